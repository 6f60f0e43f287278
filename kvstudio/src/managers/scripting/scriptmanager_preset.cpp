/*
 * Lets preset scripts place the program's named controls and actions in tool bars, panels and
 * layouts. A script fetches a container by name and fills it; each control name goes through
 * Script::layoutControl(), and the widget found joins orderedWidgets() for the next
 * updateTabOrder(). With a current engine, names are looked up through its preset manager,
 * otherwise among the global ones. An unknown control or action brings a warning box and the
 * script goes on, while a wrong argument is a script error.
 */
#include "scriptmanager.h"
#include "managers/scripting/scriptmanager_pqt.h"

#include "managers/actionmanager.h"
#include "controls/econtrol.h"
#include "shell/application.h"
#include "shell/eengine.h"
#include "widgets/panel.h"
#include "managers/presetmanager.h"
#include "managers/toolbaritems.h"

#include "kv/section/section.h"

#include <QAction>
#include <QBoxLayout>
#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QScrollBar>
#include <QSlider>
#include <QToolButton>

namespace KVS {

namespace {

using KV::LuaDetail::pushResult;
using KV::LuaDetail::toInteger;
using KV::LuaDetail::toText;
using KV::LuaDetail::typeKey;

PresetManager* currentPresets()
{
    // Asked on each call because the current engine can change; null means that no engine is
    // current.
    EEngine* engine = EEngine::current();
    return engine ? engine->presetManager() : nullptr;
}

void warn(const QString& text)
{
    // Unlike a thrown LuaError this does not end the script, which waits until the box is closed.
    // The translation context is spelled out because a free function has no tr() of class Script.
    QMessageBox::warning(Application::mainWindow(), QCoreApplication::translate("KVS::Script", "Warning!"), text);
}

QAction* findAction(const QString& name)
{
    // The global search runs only without a current engine; a name that the engine's manager does
    // not find is not retried here.
    if (PresetManager* presets = currentPresets())
        return presets->actionManager()->findByIcon(name);
    return ActionManager::findGlobalByIcon(name);
}

void addButton(ToolBarItems* items, const QString& name)
{
    QAction* action = findAction(name);
    if (!action) {
        warn(QCoreApplication::translate("KVS::Script", "The action '%1' doesn't exists!").arg(name));
        return;
    }
    // Placing an action enables it, whatever its state was before.
    action->setEnabled(true);
    items->addAction(action);
}

// The object of the handle at `index` as class T; a script error for anything else.
template <class T>
T* object(lua_State* L, int index)
{
    void* pointer = nullptr;
    // toHandle() lets nil through with a null pointer, so the second test is what refuses nil.
    // Callers can use the result unchecked.
    if (!KV::LuaDetail::toHandle(L, index, typeKey<T>(), &pointer) || !pointer)
        throw KV::LuaError{KV::LuaDetail::className(L, typeKey<T>()) + " expected"};
    return static_cast<T*>(pointer);
}

// The named control's widget, set up and remembered for the tab order; null (after a
// warning) when no control has the name.
QWidget* placedControl(lua_State* L, int index)
{
    // The UTF-8 bytes are a temporary that lives until the end of this statement, long enough for
    // the call.
    QWidget* widget = Script::layoutControl(toText(L, index).toUtf8().constData());
    // The list holds guarded pointers, so a widget deleted before the focus pass does no harm
    // there.
    if (widget)
        orderedWidgets().append(widget);
    return widget;
}

int gridAddControl(lua_State* L)
{
    auto* grid = object<QGridLayout>(L, 1);
    // The grid itself is slot 1 and is not counted. `grid:addControl("x", 0, 1, 1, 2)` has six
    // slots and so five arguments: row 0, column 1, one row high, two columns wide.
    const int arguments = lua_gettop(L) - 1;
    if (arguments != 3 && arguments != 5)
        throw KV::LuaError{"expected name, row, column[, row span, column span]"};
    QWidget* widget = placedControl(L, 2);
    // For an unknown name the position is not even read, and the script gets nil.
    if (widget) {
        const int row = int(toInteger(L, 3));
        const int column = int(toInteger(L, 4));
        if (arguments == 3)
            grid->addWidget(widget, row, column);
        else
            grid->addWidget(widget, row, column, int(toInteger(L, 5)), int(toInteger(L, 6)));
    }
    // Returned so that the script can go on to size or align the control.
    pushResult(L, widget);
    return 1;
}

int gridAddLayout(lua_State* L)
{
    auto* grid = object<QGridLayout>(L, 1);
    const int arguments = lua_gettop(L) - 1;
    if (arguments != 3 && arguments != 5)
        throw KV::LuaError{"expected layout, row, column[, row span, column span]"};
    // Nil is an error here, whereas an unknown control name is only warned about.
    QLayout* layout = object<QLayout>(L, 2);
    const int row = int(toInteger(L, 3));
    const int column = int(toInteger(L, 4));
    if (arguments == 3)
        grid->addLayout(layout, row, column);
    else
        grid->addLayout(layout, row, column, int(toInteger(L, 5)), int(toInteger(L, 6)));
    return 0;
}

int boxAddControl(lua_State* L)
{
    auto* box = object<QBoxLayout>(L, 1);
    const int arguments = lua_gettop(L) - 1;
    if (arguments != 1 && arguments != 2)
        throw KV::LuaError{"expected name[, stretch]"};
    QWidget* widget = placedControl(L, 2);
    // Without a stretch argument the factor is 0, which is also Qt's default.
    if (widget)
        box->addWidget(widget, arguments == 2 ? int(toInteger(L, 3)) : 0);
    pushResult(L, widget);
    return 1;
}

// Members of `Control`: each gives the control back for chaining and does nothing to a
// widget of another kind; a nil control gives nil.
QWidget* minimumSize(QWidget* widget, int width, int height)
{
    if (widget)
        widget->setMinimumSize(width, height);
    return widget;
}

QWidget* fixedSize(QWidget* widget, int width, int height)
{
    if (widget)
        widget->setFixedSize(width, height);
    return widget;
}

QWidget* iconSize(QWidget* widget, int size)
{
    // qobject_cast gives null both for a null widget and for one of another class, so this single
    // test covers nil as well.
    if (auto* button = qobject_cast<QToolButton*>(widget))
        button->setIconSize(QSize(size, size));
    return widget;
}

QWidget* flat(QWidget* widget)
{
    if (auto* button = qobject_cast<QToolButton*>(widget))
        button->setAutoRaise(true);
    return widget;
}

QWidget* wordWrap(QWidget* widget)
{
    if (auto* label = qobject_cast<QLabel*>(widget))
        label->setWordWrap(true);
    return widget;
}

// Scroll bars and sliders turn; any other frame becomes a line.
QWidget* orientation(QWidget* widget, Qt::Orientation direction)
{
    // QLabel derives from QFrame, so a label too takes the line shape in the second branch.
    if (auto* slider = qobject_cast<QAbstractSlider*>(widget))
        slider->setOrientation(direction);
    else if (auto* frame = qobject_cast<QFrame*>(widget))
        frame->setFrameShape(direction == Qt::Horizontal ? QFrame::HLine : QFrame::VLine);
    return widget;
}

QWidget* horizontal(QWidget* widget)
{
    return orientation(widget, Qt::Horizontal);
}

QWidget* vertical(QWidget* widget)
{
    return orientation(widget, Qt::Vertical);
}

QWidget* align(QWidget* widget, int horizontalFlags, int verticalFlags)
{
    // setAlignment() replaces the horizontal and the vertical part together, which is why both are
    // asked for. Right and VCenter, for instance, are merged into one value.
    if (auto* label = qobject_cast<QLabel*>(widget))
        label->setAlignment(Qt::Alignment(horizontalFlags | verticalFlags));
    return widget;
}

// A group box gets the layout in place of its own; a section takes it as its content.
QWidget* setLayout(QWidget* widget, QLayout* layout)
{
    // Nil keeps the present layout rather than removing it.
    if (!layout)
        return widget;
    if (auto* group = qobject_cast<QGroupBox*>(widget)) {
        // Qt refuses a second layout on a widget, so the old one has to go first; deleting null is
        // harmless. The widgets it arranged stay children of the group box.
        delete group->layout();
        group->setLayout(layout);
    } else if (auto* section = qobject_cast<KV::Section*>(widget)) {
        section->setContentLayout(layout);
    }
    return widget;
}

// Registers `function` both for control handles and on the type table, where it may be
// called with nil.
template <class F>
void controlMember(KV::LuaUsertype<QWidget>& control, const char* name, F function)
{
    // The method form serves `c:flat()`, which Lua cannot even look up when `c` is nil. The
    // function form `KV.Control.flat(c)` works then too and gives nil, so a script can style a
    // control that may be missing.
    control.method(name, function).function(name, function);
}

} // namespace

QWidget* Script::layoutControl(const char* name)
{
    const QString controlName = QString::fromUtf8(name);
    PresetManager* presets = currentPresets();
    // With a current engine its preset manager alone is asked here; the global lookup serves the
    // case without one.
    EControl* control = presets ? presets->control(controlName) : PresetManager::globalControl(controlName);
    if (!control) {
        warn(QCoreApplication::translate("KVS::Script", "The control '%1' doesn't exists!").arg(controlName));
        return nullptr;
    }
    // Runs on each placement, not once per control, and before the widget is fetched.
    control->setup(controlName);
    return control->widget();
}

void Script::registerPreset(KV::LuaTable& table)
{
    table.setFunction("toolBar", [](const QString& name) -> ToolBarItems* {
        // Tested first so that the start tool bar can be had without an engine. Other names then
        // give null, with no warning.
        if (name == QLatin1String("start"))
            return PresetManager::startToolBar();
        PresetManager* presets = currentPresets();
        return presets ? presets->filledToolBar(name) : nullptr;
    });
    // A null action is what stands for a separator in addSeparator.
    table.usertype<ToolBarItems>("ToolBar")
        .property("iconSize", &ToolBarItems::iconSize, &ToolBarItems::setIconSize)
        .method("addButton", &addButton)
        .method("addSeparator", [](ToolBarItems* items) { items->addAction(nullptr); });

    // Kept in a variable because controlMember() adds to the same type entry again and again.
    KV::LuaUsertype<QWidget> control = table.usertype<QWidget>("Control");
    controlMember(control, "minsize", &minimumSize);
    controlMember(control, "size", &fixedSize);
    controlMember(control, "icon", &iconSize);
    controlMember(control, "flat", &flat);
    controlMember(control, "wordwrap", &wordWrap);
    controlMember(control, "horizontal", &horizontal);
    controlMember(control, "vertical", &vertical);
    controlMember(control, "align", &align);
    controlMember(control, "layout", &setLayout);

    // Both panel functions give null without a current engine, so scripts that may run then have
    // to check the result.
    table.setFunction("panel", [](const QString& name) -> Panel* {
        PresetManager* presets = currentPresets();
        return presets ? presets->filledEditorPanel(name) : nullptr;
    });
    table.setFunction("extraPanel", [](const QString& name) -> Panel* {
        PresetManager* presets = currentPresets();
        return presets ? presets->filledExtraPanel(name) : nullptr;
    });

    // With QWidget as its base, a panel can be handed to functions that expect a widget, such as
    // `verticalLayout(panel)`.
    table.usertype<Panel>("Panel").base<QWidget>().property(
        "layout", [](Panel* panel) { return panel->layout(); },
        [](Panel* panel, QLayout* layout) { panel->setLayout(layout); });

    // The QLayout base is what lets a grid be nested through addLayout, which asks for a QLayout
    // handle.
    table.usertype<QGridLayout>("GridLayout")
        .base<QLayout>()
        .method("addControl", &gridAddControl)
        .method("addLayout", &gridAddLayout)
        .method("addVerticalSpacer",
                [](QGridLayout* grid, int row, int column) {
                    // The size policies are horizontal first, then vertical, so this spacer takes
                    // up spare height only. The grid owns the item from here on.
                    grid->addItem(new QSpacerItem(2, 2, QSizePolicy::Minimum, QSizePolicy::Expanding), row, column);
                })
        .method("addHorizontalSpacer", [](QGridLayout* grid, int row, int column) {
            // The same with the policies swapped: it takes up spare width.
            grid->addItem(new QSpacerItem(2, 2, QSizePolicy::Expanding, QSizePolicy::Minimum), row, column);
        });

    // `HorizontalLayout` and `VerticalLayout` name QBoxLayout as a base, so these members serve
    // both of them.
    table.usertype<QBoxLayout>("BoxLayout")
        .base<QLayout>()
        .method("addControl", &boxAddControl)
        .method("addLayout", [](QBoxLayout* box, QLayout* layout, int stretch) { box->addLayout(layout, stretch); })
        .method("addSpacing", &QBoxLayout::addSpacing)
        .method("addVerticalSpacer",
                [](QBoxLayout* box) { box->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding)); })
        .method("addHorizontalSpacer", [](QBoxLayout* box) {
            // Prefers 40 by 20 pixels, the vertical spacer's 20 by 40 turned round, and grows in
            // width.
            box->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        });
}

} // namespace KVS
