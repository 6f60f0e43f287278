#pragma once

#include "kv/kvglobal.h"

#include <QWidget>

#include <memory>

namespace KV {

class TimeLine;
class TimeLinePrivate;

// The tick timeline under the graphics pane's render target: a ruler of game ticks, one row
// a TimeLine with its markers, and the current tick, moved by mouse, arrow keys or playback.
class KV_EXPORT TimeLineWidget : public QWidget
{
    Q_OBJECT
public:
    explicit TimeLineWidget(QWidget* parent = nullptr);
    ~TimeLineWidget() override;

    // Not owned. Shows the widget.
    void addTimeLine(TimeLine* timeLine);
    // Hides the widget.
    void clearTimeLines();
    unsigned int currentTick() const;
    // Emits tickChanged when the tick differs or `force` is set.
    void setCurrentTick(unsigned int tick, bool force = false);
    unsigned int ticksPerSecond() const;
    void setTicksPerSecond(unsigned int ticks);
    void play();
    void stop();
    bool isPlaying() const;
    float currentFPS() const;
    // The tick of the leftmost column.
    int firstTick() const;

signals:
    void tickChanged(unsigned int tick);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::unique_ptr<TimeLinePrivate> d;
};

} // namespace KV
