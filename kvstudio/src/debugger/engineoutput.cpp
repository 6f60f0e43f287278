#include "engineoutput.h"

#include <QKeyEvent>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QPlainTextEdit>

namespace KVS {

EngineOutput::EngineOutput(QObject* parent)
    : QObject(parent)
{
    m_batch.setSingleShot(true);
    m_batch.setInterval(BatchIntervalMs);
    connect(&m_batch, &QTimer::timeout, this, &EngineOutput::flush);
}

void EngineOutput::setView(QPlainTextEdit* view)
{
    if (view == m_view)
        return;
    if (m_view)
        m_view->removeEventFilter(this);
    m_view = view;
    if (!view)
        return;
    view->document()->setMaximumBlockCount(MaxLines);
    view->installEventFilter(this);
}

bool EngineOutput::eventFilter(QObject* watched, QEvent* event)
{
    // A read-only view leaves these keys to the window, whose Copy copies from the editor.
    // The type first: a view being destroyed still sends events, and is no view by then.
    if (event->type() == QEvent::ShortcutOverride && watched == m_view) {
        auto* keys = static_cast<QKeyEvent*>(event);
        if (keys->matches(QKeySequence::Copy) || keys->matches(QKeySequence::SelectAll)) {
            event->accept();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

QPlainTextEdit* EngineOutput::view() const
{
    return m_view;
}

void EngineOutput::append(const QString& line)
{
    m_queue.append(line);
    // Lines the view would drop at once are dropped here, so a flood holds no memory.
    if (m_queue.size() > MaxLines)
        m_queue.removeFirst();
    if (!m_batch.isActive())
        m_batch.start();
}

void EngineOutput::flush()
{
    m_batch.stop();
    if (!m_view || m_queue.isEmpty())
        return;
    QScrollBar* bar = m_view->verticalScrollBar();
    const bool atEnd = bar->value() == bar->maximum();
    QTextCursor cursor(m_view->document());
    cursor.movePosition(QTextCursor::End);
    cursor.beginEditBlock();
    if (!m_view->document()->isEmpty())
        cursor.insertBlock();
    // Plain text: a line that looks like markup is shown as written.
    cursor.insertText(m_queue.join(QLatin1Char('\n')));
    cursor.endEditBlock();
    m_queue.clear();
    if (atEnd)
        bar->setValue(bar->maximum());
}

void EngineOutput::clear()
{
    m_batch.stop();
    m_queue.clear();
    if (!m_view)
        return;
    m_view->clear();
    m_view->document()->setMaximumBlockCount(MaxLines);
}

} // namespace KVS
