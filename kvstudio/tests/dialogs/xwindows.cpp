/*
 * Finds windows of another process with plain Xlib and asks them to close. Each public function
 * opens its own connection, and the two that look for a window poll the tree from the root until
 * process, title and visibility match or time runs out. No connection is kept between calls, but
 * the error handler installed on opening applies to the whole process and stays.
 */
#include "xwindows.h"

#include <QElapsedTimer>
#include <QThread>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace KVSTest {

namespace {

// Windows come and go while the tree is walked: a request on a window that just vanished
// fails, and Xlib's default handler would end the test process.
int ignoreError(Display*, XErrorEvent*)
{
    return 0;
}

Display* openDisplay()
{
    XSetErrorHandler(ignoreError);
    // Null selects the display named by the DISPLAY variable.
    return XOpenDisplay(nullptr);
}

// The raw bytes of a window property; empty when the window lacks it.
QByteArray property(Display* display, Window window, Atom name)
{
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    // The length counts 32-bit units, so up to 4096 bytes are read, ample for comparing a title's
    // beginning. A missing property still reports Success but delivers no data, hence the second
    // check.
    if (XGetWindowProperty(display, window, name, 0, 1024, False, AnyPropertyType, &type, &format, &count,
                           &remaining, &data)
            != Success
        || !data)
        return QByteArray();
    // 32-bit items come as longs.
    const int itemSize = format == 32 ? int(sizeof(long)) : format / 8;
    // Copies the bytes, so Xlib's buffer can be freed right after.
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(count) * itemSize);
    XFree(data);
    return bytes;
}

qint64 windowPid(Display* display, Window window)
{
    const QByteArray bytes = property(display, window, XInternAtom(display, "_NET_WM_PID", False));
    // The property is one 32-bit item, stored as one long. Without it the result is -1, which
    // matches no process.
    return bytes.size() == int(sizeof(long)) ? qint64(*reinterpret_cast<const long*>(bytes.constData())) : -1;
}

bool viewable(Display* display, Window window)
{
    XWindowAttributes attributes;
    // IsViewable also requires all ancestors to be mapped, so a window inside a hidden parent does
    // not count.
    return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
}

// Searches depth first, testing a child before its subtree. The descent is needed because window
// managers often put a program's windows inside frames of their own.
Window findWindow(Display* display, Window parent, qint64 pid, const QByteArray& prefix)
{
    Window root = 0;
    Window grandParent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    // A parent that has vanished counts as having no match, and the caller goes on with its
    // siblings.
    if (!XQueryTree(display, parent, &root, &grandParent, &children, &count))
        return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        if (property(display, children[i], XA_WM_NAME).startsWith(prefix) && windowPid(display, children[i]) == pid
            && viewable(display, children[i]))
            found = children[i];
        else
            found = findWindow(display, children[i], pid, prefix);
    }
    if (children)
        XFree(children);
    return found;
}

void sendDelete(Display* display, Window window)
{
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With no event mask the server delivers the event to the client that created the window.
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
}

} // namespace

bool hasDisplay()
{
    Display* display = openDisplay();
    if (!display)
        return false;
    XCloseDisplay(display);
    return true;
}

namespace {

Window waitForWindow(Display* display, qint64 pid, const QString& titlePrefix, int timeoutMs)
{
    const QByteArray prefix = titlePrefix.toUtf8();
    QElapsedTimer clock;
    clock.start();
    Window window = 0;
    // Searches at least once, even with a timeout of 0, and rests 100 ms between passes.
    while (!(window = findWindow(display, DefaultRootWindow(display), pid, prefix)) && clock.elapsed() < timeoutMs)
        QThread::msleep(100);
    return window;
}

} // namespace

bool closeWindow(qint64 pid, const QString& titlePrefix, int timeoutMs)
{
    Display* display = openDisplay();
    if (!display)
        return false;
    const Window window = waitForWindow(display, pid, titlePrefix, timeoutMs);
    // This is a request; whether the program ends is for the caller to find out.
    if (window)
        sendDelete(display, window);
    XCloseDisplay(display);
    return window != 0;
}

unsigned long findWindow(qint64 pid, const QString& titlePrefix, int timeoutMs)
{
    Display* display = openDisplay();
    if (!display)
        return 0;
    const Window window = waitForWindow(display, pid, titlePrefix, timeoutMs);
    XCloseDisplay(display);
    return window;
}

} // namespace KVSTest
