/*
 * Gives scripts a table of Qt bindings: layout and widget types with chosen methods and
 * properties, functions that make wizards, pages and input widgets, and a text translation
 * function. registerQt() fills the table in one pass, first the types and then the makers that
 * return objects of those types. Each maker captures the destroyer pointer and passes its new
 * widget through made(), which decides from the widget's parent whether the destroyer gets it.
 * Spacers are not exposed as objects; they are created inside the layout methods.
 */
#include "scriptmanager.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QRadioButton>
#include <QWizard>
#include <QWizardPage>

namespace KVS {

namespace {

// KV.translate(text): the translation in the context of the script host, told apart by the
// script's `_SCRIPT`; the text itself without one.
int translate(lua_State* L)
{
    const QByteArray text = KV::LuaDetail::Value<QByteArray>::get(L, 1);
    // lua_getglobal() pushes one value, so it is read at index -1 and popped again; the result
    // pushed below is then the single value this call adds to the stack.
    lua_getglobal(L, "_SCRIPT");
    const QByteArray disambiguation = KV::LuaDetail::Value<QByteArray>::get(L, -1);
    lua_pop(L, 1);
    // Both texts are handed over as C strings, so the lookup sees nothing after a zero byte.
    KV::LuaDetail::pushText(L, QCoreApplication::translate("KVS::Script", text.constData(), disambiguation.constData()));
    return 1;
}

// A layout takes ownership of an item given to addItem(), so each call must make a new spacer and
// none may be shared. The 20 by 40 is only the preferred size: the height grows to fill free
// space.
QSpacerItem* verticalSpacer()
{
    return new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding);
}

QSpacerItem* horizontalSpacer()
{
    return new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
}

void registerLayouts(KV::LuaTable& table)
{
    table.usertype<QGridLayout>("GridLayout")
        .base<QLayout>()
        .overloads(
            "addWidget", [](QGridLayout* grid, QWidget& widget, int row, int column) { grid->addWidget(&widget, row, column); },
            [](QGridLayout* grid, QWidget& widget, int row, int column, int rows, int columns) {
                // The last two numbers are spans, not end positions: row 0, column 1 with spans 2
                // and 3 covers rows 0 to 1 and columns 1 to 3. A span of -1 reaches to the grid's
                // edge.
                grid->addWidget(&widget, row, column, rows, columns);
            })
        .overloads(
            "addLayout", [](QGridLayout* grid, QLayout& layout, int row, int column) { grid->addLayout(&layout, row, column); },
            [](QGridLayout* grid, QLayout& layout, int row, int column, int rows, int columns) {
                // The grid becomes the parent of the added layout, which therefore must not
                // already sit in another one.
                grid->addLayout(&layout, row, column, rows, columns);
            })
        .method("addVerticalSpacer", [](QGridLayout* grid, int row, int column) { grid->addItem(verticalSpacer(), row, column); })
        .method("addHorizontalSpacer",
                [](QGridLayout* grid, int row, int column) { grid->addItem(horizontalSpacer(), row, column); });
    table.usertype<QBoxLayout>("BoxLayout")
        .base<QLayout>()
        .method("addWidget", [](QBoxLayout* box, QWidget& widget) { box->addWidget(&widget); })
        .overloads(
            "addLayout", [](QBoxLayout* box, QLayout& layout) { box->addLayout(&layout); },
            [](QBoxLayout* box, QLayout& layout, int stretch) { box->addLayout(&layout, stretch); })
        .method("addSpacing", &QBoxLayout::addSpacing)
        .method("addVerticalSpacer", [](QBoxLayout* box) { box->addItem(verticalSpacer()); })
        .method("addHorizontalSpacer", [](QBoxLayout* box) { box->addItem(horizontalSpacer()); });
}

void registerWidgets(KV::LuaTable& table)
{
    table.usertype<QWidget>("Widget").property("windowTitle", &QWidget::windowTitle, &QWidget::setWindowTitle);
    // exec() runs its own event loop and returns when the dialog closes, so the script waits in
    // this call; the result is the dialog's code, 1 for accepted and 0 for rejected.
    table.usertype<QDialog>("Dialog").base<QWidget>().method("exec", &QDialog::exec);
    // The wizard becomes the owner of an added page. The page id that Qt returns is dropped, so
    // scripts do not receive it.
    table.usertype<QWizard>("Wizard").base<QDialog>().base<QWidget>().method(
        "addPage", [](QWizard* wizard, QWizardPage& page) { wizard->addPage(&page); });
    table.usertype<QWizardPage>("WizardPage")
        .base<QWidget>()
        .property("title", &QWizardPage::title, &QWizardPage::setTitle)
        .property("subTitle", &QWizardPage::subTitle, &QWizardPage::setSubTitle);
    table.usertype<QRadioButton>("RadioButton").base<QWidget>().property("checked", &QRadioButton::isChecked, &QRadioButton::setChecked);
    table.usertype<QCheckBox>("CheckBox").base<QWidget>().property("checked", &QCheckBox::isChecked, &QCheckBox::setChecked);
    // currentData has a getter only and gives an empty string for an entry added without data.
    // Setting currentText on a box that is not editable selects the entry with that text, and
    // changes nothing when there is none.
    table.usertype<QComboBox>("ComboBox")
        .base<QWidget>()
        .property("currentIndex", &QComboBox::currentIndex, &QComboBox::setCurrentIndex)
        .property("currentText", &QComboBox::currentText, &QComboBox::setCurrentText)
        .property("currentData", [](const QComboBox* box) { return box->currentData().toString(); })
        .overloads(
            "addItem", [](QComboBox* box, const QString& text) { box->addItem(text); },
            [](QComboBox* box, const QString& text, const QString& data) { box->addItem(text, data); });
}

// A widget the script made: one without a parent goes with the run.
template <class W>
W* made(W* widget, ScriptObjectDestroyer* destroyer)
{
    // The parent is tested once, right after construction. Wizards and pages are made without one
    // and so always go to the destroyer; for the other makers it depends on the parent the script
    // passes.
    if (!widget->parent())
        destroyer->addObject(widget);
    return widget;
}

// The closures keep the bare destroyer pointer, so the destroyer must stay alive as long as a
// script can call these functions.
void registerMakers(KV::LuaTable& table, ScriptObjectDestroyer* destroyer)
{
    // Wizards and pages take no arguments; any given are ignored.
    table.setFunction("wizard", [destroyer](lua_State* L) -> int {
        KV::LuaDetail::push(L, made(new QWizard, destroyer));
        return 1;
    });
    table.setFunction("wizardPage", [destroyer](lua_State* L) -> int {
        KV::LuaDetail::push(L, made(new QWizardPage, destroyer));
        return 1;
    });
    table.setFunction("radioButton", [destroyer](const QString& text, QWidget* parent) {
        return made(new QRadioButton(text, parent), destroyer);
    });
    table.setFunction("checkBox", [destroyer](const QString& text, QWidget* parent) {
        return made(new QCheckBox(text, parent), destroyer);
    });
    table.setFunction("comboBox",
                      [destroyer](QWidget* parent) { return made(new QComboBox(parent), destroyer); });
}

} // namespace

void Script::registerQt(KV::LuaTable& table, ScriptObjectDestroyer* destroyer)
{
    table.setFunction("translate", &translate);
    registerLayouts(table);
    registerWidgets(table);
    registerMakers(table, destroyer);
}

} // namespace KVS
