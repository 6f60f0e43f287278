/*
 * Opens a new self-owned window for each page, placed by the mouse position and the size of one
 * screen. Showing it takes the focus, and losing the focus ends its life, so callers keep no
 * pointer to it.
 */
#include "texttooltip.h"

#include "kv/core/interface.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

namespace {

QWidget* mainWindow()
{
    const KV::Interface* interface = KV::Interface::instance();
    return interface ? interface->mainWindow() : nullptr;
}

QScreen* screenOf(const QWidget* widget)
{
    // While the constructor runs, the widget has no native window yet, so the main window's screen
    // decides, then the primary screen.
    if (const QWindow* window = widget->windowHandle())
        return window->screen();
    const QWidget* main = mainWindow();
    if (const QWindow* window = main ? main->windowHandle() : nullptr)
        return window->screen();
    return QGuiApplication::primaryScreen();
}

} // namespace

TextToolTip::TextToolTip(QPoint globalPos)
    : QTextEdit(mainWindow())
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    QRect area(globalPos, QSize(640, 480));
    if (const QScreen* screen = screenOf(this)) {
        // Only the screen's size counts, not its place on the desktop.
        const QSize size = screen->size();
        // Moves the window without shrinking it: from x 1500 on a width of 1920, the right edge
        // goes from 2139 to 1920 and the left to 1281.
        if (area.right() > size.width())
            area.moveRight(size.width());
        if (area.bottom() > size.height())
            area.moveBottom(size.height());
    }
    setGeometry(area);
    setReadOnly(true);
    setWordWrapMode(QTextOption::WordWrap);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

bool TextToolTip::showPage(const QString& html)
{
    auto* tip = new TextToolTip(QCursor::pos());
    tip->setHtml(html);
    tip->show();
    return true;
}

void TextToolTip::showEvent(QShowEvent* event)
{
    QTextEdit::showEvent(event);
    activateWindow();
    setFocus();
}

void TextToolTip::focusOutEvent(QFocusEvent* event)
{
    QTextEdit::focusOutEvent(event);
    // Deletion waits for the event loop, because the object is still inside its own event handler
    // here.
    close();
    deleteLater();
}
