#pragma once

#include "kv/kvglobal.h"

#include <QWidgetAction>

namespace KV {

// A toolbar action showing one existing widget (not owned): each toolbar that shows it
// takes the widget as its child and gives it back when rebuilt, so the widget outlives
// toolbar rebuilds.
class KV_EXPORT ReusableWidgetAction : public QWidgetAction
{
    Q_OBJECT
public:
    ReusableWidgetAction(QWidget* widget, QObject* parent);
    // Gives the widget back first: the base would delete the widgets it made.
    ~ReusableWidgetAction() override;

protected:
    QWidget* createWidget(QWidget* parent) override;
    void deleteWidget(QWidget* widget) override;

private:
    QWidget* m_widget;
};

} // namespace KV
