// The staged program as a process of its own on the X display, beside kvbarewindow (a bare
// main window with the same shared OpenGL context): the time from starting the process to
// the map of its first window, and from a close request on that window (the window manager's
// WM_DELETE_WINDOW) to the end of the process. Run under xvfb-run; each run gets a settings
// folder of its own, marked as past the first start and without the close confirmation.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <X11/Xlib.h>

#include <benchmark/benchmark.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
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
    const char* error = nullptr;
};

// Waits for the first top-level window mapped on the display; None after the timeout.
Window waitForMap(Display* display)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(TimeoutMs);
    pollfd connection{ConnectionNumber(display), POLLIN, 0};
    while (Clock::now() < deadline) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify && !event.xmap.override_redirect)
                return event.xmap.window;
        }
        poll(&connection, 1, 50);
    }
    return None;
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

// False when the process has not ended within the timeout (it is then killed).
bool waitForEnd(pid_t pid)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(TimeoutMs);
    while (Clock::now() < deadline) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid)
            return true;
        usleep(200);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return false;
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
    const Window window = waitForMap(display);
    const auto mapped = Clock::now();
    if (window == None) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        cycle.error = "no window was mapped";
        return cycle;
    }
    // Both programs paint their first frame right after the map: that is not the exit's.
    usleep(300000);
    const auto requested = Clock::now();
    requestClose(display, window);
    if (!waitForEnd(pid))
        cycle.error = "the process did not end after the close request";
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
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    const char* program = state.range(0) == 0 ? Program : BareWindow;
    double exit = 0;
    for (auto _ : state) {
        const Cycle cycle = runOnce(display, program);
        if (cycle.error) {
            state.SkipWithError(cycle.error);
            break;
        }
        state.SetIterationTime(cycle.start);
        exit += cycle.exit;
    }
    state.counters["exit_ms"] = state.iterations() ? 1000 * exit / double(state.iterations()) : 0;
    XCloseDisplay(display);
}
BENCHMARK(BM_StartAndExit)->Arg(0)->Arg(1)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace
