#pragma once

#include "controls/econtrol.h"

#include <QPointer>

class QWidget;

// A named control with one widget made on demand; counts the calls of the preset manager.
class TestControl : public EControl
{
public:
    // `focus` decides whether the widget takes the keyboard focus.
    explicit TestControl(bool focus = true, bool* deleted = nullptr);
    ~TestControl() override;

    void reset() override { ++resets; }
    QWidget* widget() const override { return m_widget; }
    QWidget* setup(const QString& name) override;
    void retranslate() override { ++retranslations; }

    int resets = 0;
    int retranslations = 0;

private:
    bool m_focus;
    bool* m_deleted;
    QPointer<QWidget> m_widget;
};
