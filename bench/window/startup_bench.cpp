// The staged program as a process of its own on the X display, beside kvbarewindow (a bare
// main window with the same shared OpenGL context): the time from starting the process to
// the map of its first window, and from a close request on that window (the window manager's
// WM_DELETE_WINDOW) to the end of the process. Run under xvfb-run; each run gets a settings
// folder of its own, marked as past the first start and without the close confirmation. The
// windows of other clients of the display are never taken for the process's own. A cycle
// fails when no window of the process is mapped, the process does not end, or it ends
// otherwise than with exit code 0; why is printed on the standard error too, since a
// benchmark's error text is not shown when only aggregates are.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <benchmark/benchmark.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

const char* const Program = KV_STAGE_DIR "/bin/kvstudio";
const char* const BareWindow = KV_BARE_WINDOW;
const int TimeoutMs = 20000;

struct Cycle
{
    double start = 0; // seconds to the first map
    double exit = 0; // seconds from the close request to the end
    std::string error; // empty when the cycle succeeded
};

// The process that owns a window, as Qt marks its windows (_NET_WM_PID); 0 when unmarked.
pid_t ownerOf(Display* display, Window window)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    const bool read = XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), 0, 1, False,
                                         XA_CARDINAL, &type, &format, &count, &after, &data)
                      == Success;
    const pid_t owner = read && data && format == 32 && count == 1 ? pid_t(*reinterpret_cast<unsigned long*>(data)) : 0;
    if (data)
        XFree(data);
    return owner;
}

// Waits for the first top-level window of `pid` mapped on the display; None after the
// timeout. Windows of other clients of the display are passed over.
Window waitForMap(Display* display, pid_t pid)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(TimeoutMs);
    pollfd connection{ConnectionNumber(display), POLLIN, 0};
    while (Clock::now() < deadline) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify && !event.xmap.override_redirect && ownerOf(display, event.xmap.window) == pid)
                return event.xmap.window;
        }
        poll(&connection, 1, 50);
    }
    return None;
}

// A window gone before a request on it (its process ended) is an X error, which would end
// this process; the cycle reports how the process ended instead.
int ignoreError(Display*, XErrorEvent*)
{
    return 0;
}

void requestClose(Display* display, Window window)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
}

// How an ended process went, for an error text; empty for exit code 0.
std::string endOf(int status)
{
    if (WIFSIGNALED(status))
        return "the process ended by signal " + std::to_string(WTERMSIG(status));
    if (WEXITSTATUS(status) != 0)
        return "the process ended with exit code " + std::to_string(WEXITSTATUS(status));
    return {};
}

// Why the process did not end well: empty for exit code 0; a process that has not ended
// within the timeout is killed.
std::string waitForEnd(pid_t pid)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(TimeoutMs);
    while (Clock::now() < deadline) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid)
            return endOf(status);
        usleep(200);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return "the process did not end after the close request";
}

// The environment of a run: the parent's with the X platform and a settings folder of its own.
std::vector<QByteArray> environmentFor(const QString& home)
{
    std::vector<QByteArray> environment;
    for (char** entry = environ; *entry; ++entry) {
        const QByteArray variable(*entry);
        if (!variable.startsWith("HOME=") && !variable.startsWith("XDG_CONFIG_HOME=")
            && !variable.startsWith("QT_QPA_PLATFORM="))
            environment.push_back(variable);
    }
    environment.push_back("QT_QPA_PLATFORM=xcb");
    environment.push_back("HOME=" + home.toLocal8Bit());
    environment.push_back("XDG_CONFIG_HOME=" + home.toLocal8Bit());
    return environment;
}

bool writeSettings(const QString& home)
{
    QDir().mkpath(home + QStringLiteral("/Korvane"));
    QFile config(home + QStringLiteral("/Korvane/config.xml"));
    return config.open(QIODevice::WriteOnly)
        && config.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<configuration>\n"
                        "    <config name=\"initialized\" value=\"true\"/>\n"
                        "    <config name=\"confirm_close\" value=\"false\"/>\n"
                        "    <config name=\"language\" value=\"en-us\"/>\n"
                        "    <config name=\"preset\" value=\"Neo\"/>\n"
                        "</configuration>\n")
        > 0;
}

Cycle runOnce(Display* display, const char* program)
{
    Cycle cycle;
    QTemporaryDir home;
    if (!home.isValid() || !writeSettings(home.path())) {
        cycle.error = "cannot make the settings folder";
        return cycle;
    }
    std::vector<QByteArray> environment = environmentFor(home.path());
    std::vector<char*> envp;
    for (QByteArray& variable : environment)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    char* argv[] = {const_cast<char*>(program), nullptr};

    XSync(display, True);
    const auto started = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        execve(program, argv, envp.data());
        _exit(127);
    }
    const Window window = waitForMap(display, pid);
    const auto mapped = Clock::now();
    if (window == None) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            const std::string end = endOf(status);
            cycle.error = "no window was mapped; " + (end.empty() ? std::string("the process ended") : end);
        } else {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            cycle.error = "no window was mapped";
        }
        return cycle;
    }
    // Both programs paint their first frame right after the map: that is not the exit's.
    usleep(300000);
    const auto requested = Clock::now();
    requestClose(display, window);
    cycle.error = waitForEnd(pid);
    cycle.start = std::chrono::duration<double>(mapped - started).count();
    cycle.exit = std::chrono::duration<double>(Clock::now() - requested).count();
    return cycle;
}

// Arguments: 0 the program, 1 the bare window. Manual time: the start-up; the exit is the
// counter "exit_ms".
void BM_StartAndExit(benchmark::State& state)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        state.SkipWithError("no X display: run under xvfb-run");
        return;
    }
    const XErrorHandler previousHandler = XSetErrorHandler(ignoreError);
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    const char* program = state.range(0) == 0 ? Program : BareWindow;
    double exit = 0;
    int cycles = 0;
    for (auto _ : state) {
        const Cycle cycle = runOnce(display, program);
        ++cycles;
        if (!cycle.error.empty()) {
            std::fprintf(stderr, "BM_StartAndExit/%lld, cycle %d: %s\n", static_cast<long long>(state.range(0)), cycles,
                         cycle.error.c_str());
            state.SkipWithError(cycle.error.c_str());
            break;
        }
        state.SetIterationTime(cycle.start);
        exit += cycle.exit;
    }
    state.counters["exit_ms"] = state.iterations() ? 1000 * exit / double(state.iterations()) : 0;
    XCloseDisplay(display);
    XSetErrorHandler(previousHandler);
}
BENCHMARK(BM_StartAndExit)->Arg(0)->Arg(1)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace
