#pragma once

#include <QSet>

class QWidget;

// Qt polishes every new widget at the next turn of the event loop, shown or not. Widgets
// made during this object's life that are hidden when it ends (the panels and pages of
// editors not current) are polished when they first show instead; showing a widget
// polishes its children with it. The style-change notices of hidden, unpolished widgets
// wait for their polish too (HeldStyleChanges).
class DeferredPolish
{
public:
    DeferredPolish();
    ~DeferredPolish();
    DeferredPolish(const DeferredPolish&) = delete;
    DeferredPolish& operator=(const DeferredPolish&) = delete;

private:
    QSet<QWidget*> m_before;
};
