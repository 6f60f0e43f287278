/*
 * Turns declarations of controls and actions into real Qt objects and keeps them by name, so that
 * a test can find and operate them. A declared control goes through control() to build(), and
 * wire() ties the new widget to the record's receiver by signal and slot strings. What is made
 * this way is a child of m_window and is deleted with it, while the menus are deleted by the
 * destructor. switchEditor() keeps editorShown in step with the editors' activate() and
 * deactivate() calls.
 */
#include "support/editorinterface.h"

#include "plugin/mengine.h"
#include "texts/mtranslator.h"

#include "kv/code/textcodecs.h"
#include "kv/core/translator.h"
#include "kv/propertyedit/propertyedit.h"
#include "kv/editor/editor.h"
#include "kv/widgets/control.h"
#include "support/kvtest.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>

namespace AnimEditorTest {

namespace {

// Connects the widget's change signal, the record's setter and its enable signal.
void wire(QWidget* widget, const KV::WidgetControl& record, const char* change, const char* setter)
{
    // Each link needs both of its ends. A label passes no change signal, and a group box or
    // property grid passes neither string, so those two can only be enabled and disabled by the
    // receiver.
    if (record.slot && change)
        QObject::connect(widget, change, record.receiver, record.slot);
    // With both links in place a value can come back as an echo; Qt's setters report no change for
    // a value already held, which ends the round.
    if (record.setSignal && setter)
        QObject::connect(record.receiver, record.setSignal, widget, setter);
    if (record.enableSignal)
        QObject::connect(record.receiver, record.enableSignal, widget, SLOT(setEnabled(bool)));
}

// Returns null for a type without a case. Ranges, texts and items are set before wire() connects
// the change signal, so that filling a widget doesn't reach the receiver: the first item added to
// a combo box moves its index from -1 to 0, which would otherwise call the record's slot.
QWidget* build(const KV::WidgetControl& record, QWidget* parent)
{
    switch (record.type) {
    case KV::Control::Label: {
        auto* label = new QLabel(parent);
        if (const auto* text = record.text())
            label->setText(text->translator->trText(text->textId));
        wire(label, record, nullptr, SLOT(setText(QString)));
        return label;
    }
    case KV::Control::ScrollBar: {
        auto* bar = new QScrollBar(Qt::Horizontal, parent);
        // While the range is 0 to 0, setValue() clamps every value to 0; a test that scrolls has
        // to widen it first.
        bar->setRange(0, 0);
        wire(bar, record, SIGNAL(valueChanged(int)), SLOT(setValue(int)));
        return bar;
    }
    case KV::Control::Slider: {
        auto* slider = new QSlider(Qt::Horizontal, parent);
        slider->setRange(0, 100);
        wire(slider, record, SIGNAL(valueChanged(int)), SLOT(setValue(int)));
        return slider;
    }
    case KV::Control::SpinBox: {
        auto* spin = new QSpinBox(parent);
        // Without a range record the box keeps Qt's default of 0 to 99.
        if (const auto* range = record.spinBox())
            spin->setRange(range->minimum, range->maximum);
        wire(spin, record, SIGNAL(valueChanged(int)), SLOT(setValue(int)));
        return spin;
    }
    case KV::Control::DoubleSpinBox: {
        auto* spin = new QDoubleSpinBox(parent);
        if (const auto* range = record.doubleSpinBox()) {
            spin->setRange(range->minimum, range->maximum);
            spin->setSingleStep(range->step);
        }
        wire(spin, record, SIGNAL(valueChanged(double)), SLOT(setValue(double)));
        return spin;
    }
    case KV::Control::CheckBox: {
        auto* check = new QCheckBox(parent);
        if (const auto* text = record.text())
            check->setText(text->translator->trText(text->textId));
        wire(check, record, SIGNAL(toggled(bool)), SLOT(setChecked(bool)));
        return check;
    }
    case KV::Control::ComboBox: {
        auto* combo = new QComboBox(parent);
        if (const auto* items = record.comboBox()) {
            // A negative id ends the list and 0 is an ordinary id: {0, 7, -1} adds two items. A
            // null list adds none.
            for (const int* id = items->itemTextIds; id && *id >= 0; ++id)
                combo->addItem(items->translator->trText(unsigned(*id)));
        }
        wire(combo, record, SIGNAL(currentIndexChanged(int)), SLOT(setCurrentIndex(int)));
        return combo;
    }
    case KV::Control::LineEdit: {
        auto* edit = new QLineEdit(parent);
        // The edit is the validator's parent and deletes it. Only typed input is checked, not a
        // text set through setText().
        if (const auto* line = record.lineEdit(); line && line->validator)
            edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QLatin1String(line->validator)), edit));
        wire(edit, record, SIGNAL(textChanged(QString)), SLOT(setText(QString)));
        return edit;
    }
    case KV::Control::GroupBox: {
        auto* box = new QGroupBox(parent);
        if (const auto* text = record.text())
            box->setTitle(text->translator->trText(text->textId));
        wire(box, record, nullptr, nullptr);
        return box;
    }
    case KV::Control::PropertyEdit: {
        auto* grid = new KV::PropertyEdit(parent);
        wire(grid, record, nullptr, nullptr);
        return grid;
    }
    case KV::Control::ListView: {
        auto* list = new QListView(parent);
        if (const auto* view = record.listView()) {
            list->setViewMode(view->viewMode ? QListView::IconMode : QListView::ListMode);
            list->setSelectionMode(view->extendedSelection ? QAbstractItemView::ExtendedSelection
                                                           : QAbstractItemView::SingleSelection);
        }
        return list;
    }
    default:
        return nullptr;
    }
}

} // namespace

// The window is a QWidget, so a QApplication must exist before this object is made.
EditorInterface::EditorInterface() : m_window(new QWidget)
{
    KV::TextCodecs::initialize();
}

EditorInterface::~EditorInterface()
{
    qDeleteAll(menus);
}

QString EditorInterface::resourcePath() const
{
    return KVTest::sourcePath();
}

// The places %1 to %3 are returned unfilled, and an id without a case gives a null string.
QString EditorInterface::trText(unsigned id) const
{
    switch (id) {
    case 2:
        return QStringLiteral("File error!");
    case 3:
        return QStringLiteral("The file '%1' can't be opened or is in an unsupported format!");
    case 4:
        return QStringLiteral("Can't import %1 #%2 from the project '%3'!");
    default:
        return QString();
    }
}

KV::Engine* EditorInterface::currentEngine() const
{
    return MEngine::instance(QStringLiteral("mugen"));
}

// A null widget is registered too. For a name used twice, controls keeps the newer widget while
// controlNames lists the name twice.
QWidget* EditorInterface::control(const QString& name, QWidget* widget)
{
    controls.insert(name, widget);
    controlNames << name;
    return widget;
}

// Only an action button is made here; other types need a widget record for build(). If neither way
// yields a widget, the name is still registered, with null, so a test can see that the control was
// declared.
QWidget* EditorInterface::control(const QString& name, const KV::Control& declaration)
{
    QWidget* made = nullptr;
    if (declaration.type == KV::Control::ActionButton) {
        auto* button = new QToolButton(m_window.get());
        if (declaration.action)
            button->setDefaultAction(declaration.action);
        made = button;
    } else if (const KV::WidgetControl* record = KV::WidgetControl::fromDeclaration(declaration)) {
        made = build(*record, m_window.get());
    }
    return control(name, made);
}

void EditorInterface::changeControlTranslation(const QString& name, const int* textIds)
{
    auto* combo = qobject_cast<QComboBox*>(controls.value(name));
    if (!combo)
        return;
    // The engine's combo boxes are of its own text table.
    const QSignalBlocker quiet(combo);
    // clear() moves the index to -1 and the first new item moves it to 0; unblocked, both would
    // call the connected slot. The earlier choice isn't restored.
    combo->clear();
    for (const int* id = textIds; id && *id >= 0; ++id)
        combo->addItem(MTranslator::instance()->trText(unsigned(*id)));
}

KV::Menu* EditorInterface::menu(const char* name)
{
    // A new name gets a null entry, which the reference then fills in place, so later calls with
    // that name return the same menu.
    KV::Menu*& menu = menus[QLatin1String(name)];
    if (!menu)
        menu = new KV::Menu;
    return menu;
}

QAction* EditorInterface::action(const char* const* editors, const QString& name, const KV::Translator* translator,
                                 unsigned textId, bool checkable, QObject* receiver, const char* slot,
                                 const char* enableSignal, bool)
{
    auto* made = new QAction(translator ? translator->trText(textId) : name, m_window.get());
    made->setObjectName(name);
    made->setCheckable(checkable);
    // A checkable action passes its new state; a plain one passes nothing, so its slot can't take
    // an argument.
    if (receiver && slot)
        QObject::connect(made, checkable ? SIGNAL(toggled(bool)) : SIGNAL(triggered()), receiver, slot);
    if (receiver && enableSignal)
        QObject::connect(receiver, enableSignal, made, SLOT(setEnabled(bool)));
    actions.insert(name, made);
    actionNames << name;
    // The lookup creates the entry, so an action declared with a null list still has one, though
    // empty.
    QStringList& shownIn = actionEditors[name];
    for (const char* const* editor = editors; editor && *editor; ++editor)
        shownIn << QLatin1String(*editor);
    return made;
}

// Also finds what action() made under that name. A new one shows its name as text and isn't added
// to actionNames.
QAction* EditorInterface::editorAction(const QString& name, const KV::Translator*, unsigned)
{
    QAction*& made = actions[name];
    if (!made)
        made = new QAction(name, m_window.get());
    return made;
}

void EditorInterface::switchEditor(KV::Editor* editor)
{
    // Counts requests, including one for the editor already shown.
    ++switches;
    if (editorShown == editor)
        return;
    if (editorShown)
        editorShown->deactivate();
    // Set between the two calls: deactivate() still sees the old editor as currentEditor(), and
    // activate() already sees the new one.
    editorShown = editor;
    if (editor)
        editor->activate();
}

} // namespace AnimEditorTest
