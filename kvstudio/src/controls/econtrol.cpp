/*
 * Builds the widgets that control declarations describe, keeps them between placements and
 * destroys them with their control. An unshared control makes one widget at construction and parks
 * it on the holding page, while a shared control copies its declaration and makes another widget
 * at every setup(). A change in one shared scroll bar, slider, line edit, spin box, check box or
 * combo box is copied to its siblings and then passed once to the receiver. Every created widget
 * reports its destruction through deleted(), so widgets destroyed from outside drop out of the
 * control's records.
 */
#include "econtrol.h"

#include "widgets/comboboxuserdata.h"
#include "widgets/elistview.h"
#include "widgets/etreeview.h"

#include "kv/core/translator.h"
#include "kv/filebrowse/filebrowseedit.h"
#include "kv/propertyedit/propertyedit.h"
#include "kv/section/section.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>

#include <algorithm>
#include <cstring>

namespace {

// Parent of unshared widgets that are not placed. The QPointer turns null when the page is
// destroyed, after which such widgets are created or reset without a parent.
QPointer<QWidget> holdingPage;

// The new validator belongs to `parent`, so it goes away with the edit or combo box it serves.
QRegularExpressionValidator* validator(const char* pattern, QObject* parent)
{
    return new QRegularExpressionValidator(QRegularExpression(QString::fromLatin1(pattern)), parent);
}

// The cast is unchecked: call this only for combo boxes from EWidgetControl::create(), which
// stores the item ids in slot 0.
ComboBoxUserData* comboData(const QWidget* widget)
{
    return static_cast<ComboBoxUserData*>(widget->userData(0));
}

// The method name of a slot text: "1valueChanged(int)" and "valueChanged" both give
// "valueChanged".
QByteArray methodName(const QString& slot)
{
    QByteArray name = slot.toLatin1();
    // SLOT() and SIGNAL() put a digit before the signature, while QMetaObject::invokeMethod()
    // looks a method up by its bare name.
    if (!name.isEmpty() && name.at(0) >= '0' && name.at(0) <= '9')
        name.remove(0, 1);
    const int parenthesis = name.indexOf('(');
    return parenthesis < 0 ? name : name.left(parenthesis);
}

// The id list must end with -1: {12, 15, -1} adds two items. A null list adds none. Without a
// translator the items are still added, with empty texts, so that indexes keep their meaning.
void fillCombo(QComboBox* combo, const int* ids, const KV::Translator* translator)
{
    for (const int* id = ids; id && *id != -1; ++id)
        combo->addItem(QIcon(), translator ? translator->trText(unsigned(*id)) : QString(), QVariant());
}

} // namespace

EControl::~EControl() = default;

void EControl::retranslate() {}

EToolButtonControl::EToolButtonControl(QAction* action) : m_action(action) {}

EToolButtonControl::~EToolButtonControl()
{
    qDeleteAll(m_buttons);
}

// Takes each button off the list before deleting it, so the list never holds a deleted button from
// this loop. The control can be set up again afterwards.
void EToolButtonControl::reset()
{
    while (!m_buttons.isEmpty())
        delete m_buttons.takeLast();
}

// Of several placed buttons this is the one from the latest setup(); null before the first and
// after reset().
QWidget* EToolButtonControl::widget() const
{
    return m_buttons.isEmpty() ? nullptr : m_buttons.last();
}

// Each call adds one more button for the same action. It has no parent yet, so the caller has to
// place it, but this control still deletes it.
QWidget* EToolButtonControl::setup(const QString& name)
{
    auto* button = new QToolButton;
    button->setObjectName(name);
    button->setDefaultAction(m_action);
    m_buttons << button;
    return button;
}

EMenuToolButtonControl::EMenuToolButtonControl(QAction* action, QMenu* menu) : EToolButtonControl(action), m_menu(menu)
{
    m_type = KV::Control::ActionMenuButton;
}

QWidget* EMenuToolButtonControl::setup(const QString& name)
{
    // The cast relies on the base setup() always returning a QToolButton.
    auto* button = static_cast<QToolButton*>(EToolButtonControl::setup(name));
    button->setPopupMode(m_action ? QToolButton::InstantPopup : QToolButton::MenuButtonPopup);
    button->setMenu(m_menu);
    return button;
}

// What a shared control keeps: its widgets and its own copy of the declaration.
struct EWidgetControl::Shared
{
    QVector<QWidget*> widgets;
    // Raw storage with the size and alignment of a combo box record, so that a record with its
    // type's extension fits and not only the common part.
    alignas(KV::WidgetControl::ComboBox) unsigned char declaration[sizeof(KV::WidgetControl::ComboBox)] = {};
    // Above zero while forward() is copying a value to the sibling widgets.
    int depth = 0;

    const KV::WidgetControl& record() const { return *reinterpret_cast<const KV::WidgetControl*>(declaration); }
};

EWidgetControl::EWidgetControl(const KV::Control* declaration) : m_type(declaration->type)
{
    const KV::WidgetControl* record = KV::WidgetControl::fromDeclaration(*declaration);
    if (!record)
        return;
    // Has to be set before create(), because connectChange() reads it to choose between a direct
    // connection and forwarding.
    m_shared = record->shared;
    if (!m_shared) {
        // setHoldingPage() has to come before this for the widget to start on the page; otherwise
        // it is created without a parent.
        m_widget = create(*record, holdingPage);
        return;
    }
    m_sharedRecord = new Shared;
    // Copies as many bytes as the record says it has, up to the buffer's size, and then stores
    // that number as the copy's own size. Pointers are copied as pointers: the texts, id lists and
    // translators they lead to must outlive this control.
    const std::size_t size = std::min<std::size_t>(std::size_t(record->size), sizeof(m_sharedRecord->declaration));
    std::memcpy(m_sharedRecord->declaration, record, size);
    reinterpret_cast<KV::WidgetControl*>(m_sharedRecord->declaration)->size = std::int32_t(size);
}

// Wraps a widget that somebody else made and owns. These are string-based connections, so the
// widget needs a changed() signal and a setColorCount(ushort) slot; a missing one shows only as a
// Qt warning at run time.
EWidgetControl::EWidgetControl(QWidget* widget, const KV::WidgetControl::Events& events)
    : m_type(KV::Control::ExternalWidget), m_widget(widget)
{
    if (events.receiver && events.slot)
        connect(widget, SIGNAL(changed()), events.receiver, events.slot);
    if (events.receiver && events.signal)
        connect(events.receiver, events.signal, widget, SLOT(setColorCount(ushort)));
    m_minimumSize = widget->minimumSize();
    m_maximumSize = widget->maximumSize();
    connect(widget, &QObject::destroyed, this, &EWidgetControl::deleted);
}

EWidgetControl::~EWidgetControl()
{
    if (m_sharedRecord) {
        // Deleting a widget calls deleted(), which edits the shared list. The loop therefore runs
        // over a copy, and the record is already null by then, so deleted() cannot reach freed
        // memory.
        const QVector<QWidget*> widgets = m_sharedRecord->widgets;
        delete m_sharedRecord;
        m_sharedRecord = nullptr;
        qDeleteAll(widgets);
        return;
    }
    // An external widget stays with its owner. For the others, deleted() has already cleared the
    // pointer if a parent destroyed the widget first, and deleting null does nothing.
    if (m_type != KV::Control::ExternalWidget)
        delete m_widget;
}

void EWidgetControl::setHoldingPage(QWidget* page)
{
    holdingPage = page;
}

// Points into the control's own copy, so it is valid only as long as the control; null for a
// control that is not shared.
const KV::WidgetControl* EWidgetControl::sharedDeclaration() const
{
    return m_sharedRecord ? &m_sharedRecord->record() : nullptr;
}

QVector<QWidget*> EWidgetControl::widgets() const
{
    if (m_sharedRecord)
        return m_sharedRecord->widgets;
    return m_widget ? QVector<QWidget*>{m_widget} : QVector<QWidget*>();
}

// For a shared control, the copy made last.
QWidget* EWidgetControl::widget() const
{
    if (m_sharedRecord)
        return m_sharedRecord->widgets.isEmpty() ? nullptr : m_sharedRecord->widgets.last();
    return m_widget;
}

// An unshared control hands out the same widget each time and only renames it. A shared one makes
// a new widget without a parent, which the caller places. The result is null when create() does
// not know the type, and nothing is listed then.
QWidget* EWidgetControl::setup(const QString& name)
{
    QWidget* placed = m_widget;
    if (m_sharedRecord) {
        placed = create(m_sharedRecord->record(), nullptr);
        if (placed)
            m_sharedRecord->widgets << placed;
    }
    if (placed)
        placed->setObjectName(name);
    return placed;
}

void EWidgetControl::reset()
{
    if (m_sharedRecord) {
        // takeLast() removes the pointer first, so the deleted() call that follows finds nothing
        // left to remove.
        while (!m_sharedRecord->widgets.isEmpty())
            delete m_sharedRecord->widgets.takeLast();
        return;
    }
    if (!m_widget)
        return;
    // A move re-polishes the widget and its children under the style sheet, even onto the
    // parent it has: one the holding page holds stays there.
    if (m_widget->parentWidget() != holdingPage)
        m_widget->setParent(holdingPage);
    // Undoes size limits set while the widget was placed, including the minimum width that
    // translateWidget() gives labels and check boxes.
    m_widget->setMinimumSize(m_minimumSize);
    m_widget->setMaximumSize(m_maximumSize);
}

// The object is already being destroyed here, so its pointer is only compared and never used to
// call anything.
void EWidgetControl::deleted(QObject* object)
{
    if (m_sharedRecord)
        m_sharedRecord->widgets.removeAll(static_cast<QWidget*>(object));
    else if (object == m_widget)
        m_widget = nullptr;
}

void EWidgetControl::connectChange(QWidget* widget, const KV::WidgetControl& declaration, const char* changeSignal,
                                   const char* forwardSlot)
{
    if (!declaration.receiver || !declaration.slot)
        return;
    // Shared widgets with a forwarding slot do not reach the receiver directly. They carry
    // receiver and slot as properties, which forward() reads back from the sender. Types that pass
    // no forwarding slot connect directly even when shared, and their copies are not kept equal.
    if (m_shared && forwardSlot) {
        widget->setProperty("receiver", QVariant::fromValue(declaration.receiver));
        widget->setProperty("slot", QString::fromLatin1(declaration.slot));
        connect(widget, changeSignal, this, forwardSlot);
        return;
    }
    connect(widget, changeSignal, declaration.receiver, declaration.slot);
}

QWidget* EWidgetControl::create(const KV::WidgetControl& declaration, QWidget* parent)
{
    const KV::WidgetControl::Text* text = declaration.text();
    auto textOf = [text] {
        return text && text->translator ? text->translator->trText(text->textId) : QString();
    };
    QWidget* widget = nullptr;
    const char* setter = nullptr;
    // Each case finishes ranges, items and validators before it connects the change signal.
    // Otherwise the setup itself would reach the receiver: a range of 5 to 10 moves a new spin box
    // from 0 to 5 and emits valueChanged(5).
    switch (declaration.type) {
    case KV::Control::Button: {
        auto* button = new QToolButton(parent);
        button->setText(textOf());
        connectChange(button, declaration, SIGNAL(clicked()), nullptr);
        widget = button;
        break;
    }
    case KV::Control::Label:
        widget = new QLabel(textOf(), parent);
        setter = SLOT(setText(QString));
        break;
    case KV::Control::ScrollBar: {
        auto* bar = new QScrollBar(parent);
        bar->setFocusPolicy(Qt::StrongFocus);
        bar->setInvertedControls(false);
        connectChange(bar, declaration, SIGNAL(valueChanged(int)), SLOT(scrollChanged(int)));
        widget = bar;
        setter = SLOT(setValue(int));
        break;
    }
    case KV::Control::Slider: {
        auto* slider = new QSlider(parent);
        slider->setFocusPolicy(Qt::StrongFocus);
        slider->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
        slider->setInvertedControls(false);
        slider->setRange(0, 100);
        connectChange(slider, declaration, SIGNAL(valueChanged(int)), SLOT(sliderChanged(int)));
        widget = slider;
        setter = SLOT(setValue(int));
        break;
    }
    case KV::Control::LineEdit: {
        auto* edit = new QLineEdit(parent);
        if (const KV::WidgetControl::LineEdit* extension = declaration.lineEdit(); extension && extension->validator)
            edit->setValidator(validator(extension->validator, edit));
        connectChange(edit, declaration, SIGNAL(textChanged(QString)), SLOT(lineEditChanged(QString)));
        widget = edit;
        setter = SLOT(setText(QString));
        break;
    }
    case KV::Control::SpinBox: {
        auto* spin = new QSpinBox(parent);
        // Serves declarations without an extension; Qt's own range would be only 0 to 99.
        spin->setRange(-99999, 99999);
        if (const KV::WidgetControl::SpinBox* extension = declaration.spinBox())
            spin->setRange(extension->minimum, extension->maximum);
        connectChange(spin, declaration, SIGNAL(valueChanged(int)), SLOT(spinBoxChanged(int)));
        widget = spin;
        setter = SLOT(setValue(int));
        break;
    }
    case KV::Control::DoubleSpinBox: {
        auto* spin = new QDoubleSpinBox(parent);
        // With Qt's default of two decimals, a value such as 0.0005 would be rounded to 0.
        spin->setDecimals(4);
        spin->setRange(-99999.0, 99999.0);
        if (const KV::WidgetControl::DoubleSpinBox* extension = declaration.doubleSpinBox()) {
            spin->setRange(extension->minimum, extension->maximum);
            spin->setSingleStep(extension->step);
        }
        connectChange(spin, declaration, SIGNAL(valueChanged(double)), SLOT(dblSpinBoxChanged(double)));
        widget = spin;
        setter = SLOT(setValue(double));
        break;
    }
    case KV::Control::CheckBox: {
        auto* check = new QCheckBox(textOf(), parent);
        connectChange(check, declaration, SIGNAL(toggled(bool)), SLOT(checkBoxToggled(bool)));
        widget = check;
        setter = SLOT(setChecked(bool));
        break;
    }
    case KV::Control::ComboBox: {
        auto* combo = new QComboBox(parent);
        const KV::WidgetControl::ComboBox* extension = declaration.comboBox();
        const bool editable = extension && extension->editable;
        combo->setEditable(editable);
        // Keeps the id list with the widget, so that translateWidget() can refill it and
        // setTranslation() can exchange it.
        combo->setUserData(0, new ComboBoxUserData(extension ? extension->itemTextIds : nullptr));
        if (extension) {
            fillCombo(combo, extension->itemTextIds, extension->translator);
            if (extension->validator)
                combo->setValidator(validator(extension->validator, combo));
        }
        // An editable combo box reports only its text, even when the user picks an item from the
        // list; a fixed one reports the index. The setter below follows the same choice.
        if (editable)
            connectChange(combo, declaration, SIGNAL(editTextChanged(QString)), SLOT(comboTextChanged(QString)));
        else
            connectChange(combo, declaration, SIGNAL(currentIndexChanged(int)), SLOT(comboIndexChanged(int)));
        widget = combo;
        setter = editable ? SLOT(setEditText(QString)) : SLOT(setCurrentIndex(int));
        break;
    }
    case KV::Control::ListView: {
        auto* list = new EListView(parent);
        if (const KV::WidgetControl::ListView* extension = declaration.listView()) {
            list->setViewMode(QListView::ViewMode(extension->viewMode));
            list->setUniformItemSizes(extension->uniformItemSizes);
            list->setSelectionMode(extension->extendedSelection ? QAbstractItemView::ExtendedSelection
                                                                 : QAbstractItemView::SingleSelection);
        }
        connectChange(list, declaration, SIGNAL(doubleClicked(QModelIndex)), nullptr);
        widget = list;
        break;
    }
    case KV::Control::TreeView: {
        auto* tree = new ETreeView(parent);
        tree->setHeaderHidden(true);
        connectChange(tree, declaration, SIGNAL(clicked(QModelIndex)), nullptr);
        // Both signals lead to the same slot, which may thus run twice for one click where the
        // style activates items on a single click.
        connectChange(tree, declaration, SIGNAL(activated(QModelIndex)), nullptr);
        widget = tree;
        break;
    }
    case KV::Control::Frame: {
        auto* frame = new QFrame(parent);
        frame->setFrameShadow(QFrame::Sunken);
        widget = frame;
        break;
    }
    case KV::Control::GroupBox:
        widget = new QGroupBox(textOf(), parent);
        break;
    case KV::Control::Section: {
        auto* section = new KV::Section(QString(), 0, true, parent);
        section->setTitle(textOf());
        connectChange(section, declaration, SIGNAL(toggled(bool)), nullptr);
        widget = section;
        setter = SLOT(toggle(bool));
        break;
    }
    case KV::Control::FileBrowse: {
        auto* edit = new KV::FileBrowseEdit(parent);
        connectChange(edit, declaration, SIGNAL(valueChanged(QString)), nullptr);
        widget = edit;
        setter = SLOT(setValue(QString));
        break;
    }
    case KV::Control::PropertyEdit:
        widget = new KV::PropertyEdit(parent);
        break;
    default:
        // Leaves before any connection is made; callers have to expect null.
        return nullptr;
    }
    // Types that left `setter` null, such as buttons and views, ignore a declared setSignal.
    if (setter && declaration.receiver && declaration.setSignal)
        connect(declaration.receiver, declaration.setSignal, widget, setter);
    if (declaration.receiver && declaration.enableSignal)
        connect(declaration.receiver, declaration.enableSignal, widget, SLOT(setEnabled(bool)));
    m_minimumSize = widget->minimumSize();
    m_maximumSize = widget->maximumSize();
    connect(widget, &QObject::destroyed, this, &EWidgetControl::deleted);
    return widget;
}

// Copies a change to the other shared widgets and then calls the receiver once. With three spin
// boxes and the first set to 7, depth goes from 0 to 1, the other two take 7, and their own
// signals come back here and return at the depth check. Depth drops to 0 and the receiver's slot
// runs with 7.
template <typename Widget, typename Value, typename Apply>
void EWidgetControl::forward(Value value, const char* argumentType, Apply apply)
{
    if (!m_sharedRecord || m_sharedRecord->depth != 0)
        return;
    // sender() is known only inside a slot called by a signal, so the forwarding slots must not be
    // called directly.
    auto* source = qobject_cast<Widget*>(sender());
    if (!source)
        return;
    QObject* receiver = source->property("receiver").template value<QObject*>();
    const QByteArray slot = methodName(source->property("slot").toString());
    ++m_sharedRecord->depth;
    for (QWidget* other : qAsConst(m_sharedRecord->widgets)) {
        if (other != source)
            if (auto* target = qobject_cast<Widget*>(other))
                apply(target, value);
    }
    // Lowered before the receiver is called, so that a value the receiver sets in response is
    // forwarded again.
    --m_sharedRecord->depth;
    if (receiver)
        QMetaObject::invokeMethod(receiver, slot.constData(), Qt::AutoConnection,
                                  QGenericArgument(argumentType, &value));
}

void EWidgetControl::scrollChanged(int value)
{
    forward<QScrollBar>(value, "int", [](QScrollBar* bar, int v) { bar->setValue(v); });
}

void EWidgetControl::sliderChanged(int value)
{
    forward<QSlider>(value, "int", [](QSlider* slider, int v) { slider->setValue(v); });
}

void EWidgetControl::spinBoxChanged(int value)
{
    forward<QSpinBox>(value, "int", [](QSpinBox* spin, int v) { spin->setValue(v); });
}

void EWidgetControl::dblSpinBoxChanged(double value)
{
    forward<QDoubleSpinBox>(value, "double", [](QDoubleSpinBox* spin, double v) { spin->setValue(v); });
}

void EWidgetControl::lineEditChanged(const QString& text)
{
    forward<QLineEdit>(text, "QString", [](QLineEdit* edit, const QString& v) { edit->setText(v); });
}

void EWidgetControl::checkBoxToggled(bool checked)
{
    forward<QCheckBox>(checked, "bool", [](QCheckBox* check, bool v) { check->setChecked(v); });
}

void EWidgetControl::comboIndexChanged(int index)
{
    // Connected for fixed combo boxes only; editable ones go through comboTextChanged().
    forward<QComboBox>(index, "int", [](QComboBox* combo, int v) { combo->setCurrentIndex(v); });
}

void EWidgetControl::comboTextChanged(const QString& text)
{
    forward<QComboBox>(text, "QString", [](QComboBox* combo, const QString& v) { combo->setEditText(v); });
}

EtrWidgetControl::EtrWidgetControl(const KV::Control* declaration) : EWidgetControl(declaration)
{
    const KV::WidgetControl* record = KV::WidgetControl::fromDeclaration(*declaration);
    const KV::WidgetControl::Text* text = record ? record->text() : nullptr;
    if (!text)
        return;
    // Kept here because an unshared control stores no copy of its declaration to look them up in
    // later.
    m_translator = text->translator;
    m_textId = text->textId;
}

// A combo box takes the whole list, ended by -1, and keeps only the pointer, so the array must
// stay alive. Other types use just the first id: {40, 41, -1} sets text 40. Null empties a combo
// box with a translator and leaves other texts as they are. Without a widget, nothing is stored.
void EtrWidgetControl::setTranslation(const int* ids)
{
    const QVector<QWidget*> made = widgets();
    if (made.isEmpty())
        return;
    if (type() == KV::Control::ComboBox) {
        for (QWidget* combo : made)
            comboData(combo)->m_ids = ids;
    } else if (ids) {
        m_textId = unsigned(ids[0]);
    }
    retranslate();
}

void EtrWidgetControl::retranslate()
{
    if (!m_translator)
        return;
    for (QWidget* made : widgets())
        translateWidget(made);
}

// The casts depend on type() matching the class that create() made for it. Callers must have
// checked m_translator.
void EtrWidgetControl::translateWidget(QWidget* widget)
{
    const QString text = m_translator->trText(m_textId);
    const QString toolTip = m_translator->trToolTip(m_textId);
    switch (type()) {
    case KV::Control::Button:
        static_cast<QToolButton*>(widget)->setText(text);
        break;
    case KV::Control::Label: {
        auto* label = static_cast<QLabel*>(widget);
        label->setText(text);
        // Keeps a layout from squeezing the label below its text in the new language; reset()
        // takes this minimum back.
        label->setMinimumWidth(QFontMetrics(label->font()).horizontalAdvance(text));
        break;
    }
    case KV::Control::LineEdit:
    case KV::Control::SpinBox:
    case KV::Control::DoubleSpinBox:
        // These widgets show a value, so the translated text can only appear as their tool tip.
        widget->setToolTip(text);
        widget->setStatusTip(toolTip);
        break;
    case KV::Control::CheckBox: {
        auto* check = static_cast<QCheckBox*>(widget);
        check->setText(text);
        check->setToolTip(text);
        check->setStatusTip(toolTip);
        check->setMinimumWidth(QFontMetrics(check->font()).horizontalAdvance(text) + 30);
        break;
    }
    case KV::Control::ComboBox: {
        auto* combo = static_cast<QComboBox*>(widget);
        // Clearing and refilling moves the index to -1 and then to 0, which the receiver must not
        // take for a user's choice. The earlier blocking state is restored afterwards, so a
        // caller's own block stays in force.
        const bool blocked = combo->blockSignals(true);
        combo->clear();
        fillCombo(combo, comboData(combo)->m_ids, m_translator);
        combo->blockSignals(blocked);
        // Id 0 stands for no text here, and the combo box then keeps the tips it has.
        if (m_textId != 0) {
            combo->setToolTip(text);
            combo->setStatusTip(toolTip);
        }
        break;
    }
    case KV::Control::GroupBox:
        static_cast<QGroupBox*>(widget)->setTitle(text);
        break;
    default:
        break;
    }
}
