#pragma once

#include <QScrollArea>

// A transparent scroll area without frame that scrolls only vertically. It reports when
// the widget it holds changes its size, asks for a new layout or changes its style, so
// that its owner can keep as wide as the content.
class EVerticalScrollArea : public QScrollArea
{
    Q_OBJECT

public:
    explicit EVerticalScrollArea(QWidget* parent = nullptr);

    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void contentChanged();
};
