#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

class QPlainTextEdit;

namespace KVS {

// The engine output view's feed during a debug run. Lines are queued as the engine writes
// them and the view takes them in one batch a few times a second, keeping only the last
// lines, so a run that writes every tick costs the game no more than the queueing.
class EngineOutput : public QObject
{
    Q_OBJECT
public:
    // Lines kept in the queue and in the view.
    static constexpr int MaxLines = 2000;
    static constexpr int BatchIntervalMs = 250;

    explicit EngineOutput(QObject* parent = nullptr);

    // The view that shows the lines; not owned. It keeps at most MaxLines lines and takes
    // its own copy and select-all keys before the window's commands do.
    void setView(QPlainTextEdit* view);
    QPlainTextEdit* view() const;
    // Queues one line; the next batch shows it.
    void append(const QString& line);
    // Shows every queued line now.
    void flush();
    // Empties the queue and the view.
    void clear();
    int queued() const { return m_queue.size(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QPlainTextEdit> m_view;
    QStringList m_queue;
    QTimer m_batch;
};

} // namespace KVS
