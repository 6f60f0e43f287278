#include "xwindows.h"

#include <QElapsedTimer>
#include <QThread>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace KVSTest {

namespace {

QByteArray windowName(Display* display, Window window)
{
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, XA_WM_NAME, 0, 1024, False, AnyPropertyType, &type, &format, &count,
                           &remaining, &data)
            != Success
        || !data)
        return QByteArray();
    const QByteArray name(reinterpret_cast<const char*>(data), int(count));
    XFree(data);
    return name;
}

bool viewable(Display* display, Window window)
{
    XWindowAttributes attributes;
    return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
}

Window findWindow(Display* display, Window parent, const QByteArray& prefix)
{
    Window root = 0;
    Window grandParent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, parent, &root, &grandParent, &children, &count))
        return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        if (windowName(display, children[i]).startsWith(prefix) && viewable(display, children[i]))
            found = children[i];
        else
            found = findWindow(display, children[i], prefix);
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
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
}

} // namespace

bool hasDisplay()
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    XCloseDisplay(display);
    return true;
}

bool closeWindow(const QString& titlePrefix, int timeoutMs)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    const QByteArray prefix = titlePrefix.toUtf8();
    QElapsedTimer clock;
    clock.start();
    Window window = 0;
    while (!(window = findWindow(display, DefaultRootWindow(display), prefix)) && clock.elapsed() < timeoutMs)
        QThread::msleep(100);
    if (window)
        sendDelete(display, window);
    XCloseDisplay(display);
    return window != 0;
}

} // namespace KVSTest
