#include "closerequest.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QWidget>

#include <sys/socket.h>
#include <unistd.h>

#include <csignal>

namespace {

// A signal handler may only write to a descriptor; the GUI thread reads the other end.
int signalPipe[2] = {-1, -1};

void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[0], &byte, 1);
}

const int requests[] = {SIGTERM, SIGINT, SIGHUP};

} // namespace

CloseRequest::CloseRequest(QObject* parent) : QObject(parent)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0)
        return;
    m_notifier = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &CloseRequest::closeWindows);
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int request : requests)
        sigaction(request, &action, nullptr);
}

CloseRequest::~CloseRequest()
{
    if (!m_notifier)
        return;
    for (int request : requests)
        std::signal(request, SIG_DFL);
    ::close(signalPipe[0]);
    ::close(signalPipe[1]);
}

void CloseRequest::closeWindows()
{
    char byte = 0;
    [[maybe_unused]] const ssize_t read = ::read(signalPipe[1], &byte, 1);
    // The modal dialog on top first (a first-run dialog closed is cancelled), then the rest.
    if (QWidget* modal = QApplication::activeModalWidget())
        modal->close();
    else
        QApplication::closeAllWindows();
}
