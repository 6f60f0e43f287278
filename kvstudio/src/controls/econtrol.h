#pragma once

#include "kv/widgets/control.h"

#include <QObject>
#include <QSize>
#include <QString>
#include <QVector>

class QAction;
class QMenu;
class QWidget;

namespace KV {
class Translator;
}

// The program's object for one named control that an editor declared. Presets place it
// by name: setup() makes (or names) the widget of one placement, reset() takes the
// widgets back before a preset runs again.
class EControl
{
public:
    virtual ~EControl();
    virtual void reset() = 0;
    // The widget made last; null when there is none.
    virtual QWidget* widget() const = 0;
    virtual QWidget* setup(const QString& name) = 0;
    virtual void retranslate();
};

// A tool button per placement showing the declared action (type 0).
class EToolButtonControl : public EControl
{
public:
    explicit EToolButtonControl(QAction* action);
    ~EToolButtonControl() override;

    void reset() override;
    QWidget* widget() const override;
    QWidget* setup(const QString& name) override;

    QAction* action() const { return m_action; }

protected:
    int m_type = KV::Control::ActionButton;
    QAction* m_action;
    QVector<QWidget*> m_buttons;
};

// The same, with the declared menu (type 1): instant popup with an action, a menu button
// without one.
class EMenuToolButtonControl : public EToolButtonControl
{
public:
    EMenuToolButtonControl(QAction* action, QMenu* menu);

    QWidget* setup(const QString& name) override;

private:
    QMenu* m_menu;
};

// A widget control (types 2 to 17) or a wrapped widget (type 18). A shared control makes
// one widget per placement from its copy of the declaration and keeps their values in
// step.
class EWidgetControl : public QObject, public EControl
{
    Q_OBJECT

public:
    explicit EWidgetControl(const KV::Control* declaration);
    // Wraps a widget the caller made; the widget stays the caller's.
    EWidgetControl(QWidget* widget, const KV::WidgetControl::Events& events);
    ~EWidgetControl() override;

    void reset() override;
    QWidget* widget() const override;
    QWidget* setup(const QString& name) override;

    int type() const { return m_type; }
    bool isShared() const { return m_shared; }
    // Every widget the control has now, in order of making.
    QVector<QWidget*> widgets() const;

    // Where single widgets go when a preset takes them out of a layout: the main window's
    // control holding page. Null: they become parentless.
    static void setHoldingPage(QWidget* page);

protected:
    // Null for a type outside 2 to 17. A single widget is made on the holding page, where a
    // reset would put it, so that the preset's first run does not move it there.
    QWidget* create(const KV::WidgetControl& declaration, QWidget* parent);
    // The declaration a shared control keeps, null otherwise.
    const KV::WidgetControl* sharedDeclaration() const;

private slots:
    void deleted(QObject* object);
    void scrollChanged(int value);
    void sliderChanged(int value);
    void spinBoxChanged(int value);
    void dblSpinBoxChanged(double value);
    void lineEditChanged(const QString& text);
    void checkBoxToggled(bool checked);
    void comboIndexChanged(int index);
    void comboTextChanged(const QString& text);

private:
    struct Shared;

    void connectChange(QWidget* widget, const KV::WidgetControl& declaration, const char* changeSignal,
                       const char* forwardSlot);
    template <typename Widget, typename Value, typename Apply>
    void forward(Value value, const char* argumentType, Apply apply);

    int m_type;
    QWidget* m_widget = nullptr;
    Shared* m_sharedRecord = nullptr;
    QSize m_minimumSize{-1, -1};
    QSize m_maximumSize{-1, -1};
    bool m_shared = false;
};

// A widget control whose texts come from a text table and change with the language.
class EtrWidgetControl : public EWidgetControl
{
    Q_OBJECT

public:
    explicit EtrWidgetControl(const KV::Control* declaration);

    // A combo box takes the whole table (ended by -1); other widgets its first id.
    void setTranslation(const int* ids);
    void retranslate() override;
    void translateWidget(QWidget* widget);

private:
    const KV::Translator* m_translator = nullptr;
    unsigned m_textId = 0;
};
