#pragma once

#include "kv/kvglobal.h"

#include <QWidget>

#include <memory>

class QLayout;

namespace KV {

struct SectionPrivate;

// A header button over a content area that the button expands and collapses, the heights
// optionally animated. The section fixes its own height to the header plus the visible
// part of the content, so a stack of sections reflows when one opens or closes.
class KV_EXPORT Section : public QWidget
{
    Q_OBJECT
public:
    // A duration of 0 or less switches without animation. The button starts unchecked,
    // pointing right, whatever `expanded` says; the first toggle brings it in line.
    Section(const QString& title, int animationDuration, bool expanded, QWidget* parent = nullptr);
    ~Section() override;

    // Takes `layout` as the content (deleting the previous one) and measures the header.
    void setContentLayout(QLayout* layout);
    bool isExpanded() const;
    void setTitle(const QString& title);
    void setAnimationDuration(int duration);
    // Applies the heights for the content's current size.
    void updateHeights();
    // The content changed size: re-measures it 10 ms later with `duration`.
    void contentResized(int duration);

public slots:
    void toggle(bool expanded);
    void delayedUpdate();

signals:
    void toggled(bool expanded);

private:
    void updateHeights(int from, int to, int duration);
    int contentHeight() const;

    std::unique_ptr<SectionPrivate> d;
};

} // namespace KV
