/*
 * Builds and reads the size-stamped records that declare buttons and widgets to the interface. A
 * widget record starts with a common head, and its make function adds the fields of one widget
 * type and stamps the full size. The record travels as a plain Control reference through
 * declaration(), and the receiver gets the head back with fromDeclaration(). The accessors then
 * check type and size before they expose the added fields.
 */
#include "control.h"

#include <cstddef>
#include <initializer_list>

namespace KV {

// The record sizes are part of the contract between the libraries and the program.
static_assert(offsetof(Control, menu) == Control::ActionRecordSize, "type-0 record ends before the menu");
static_assert(sizeof(Control) == Control::MenuRecordSize, "action record with menu");
static_assert(sizeof(WidgetControl) == WidgetControl::BaseSize, "widget record without extension");
// Line edit, spin box and list view records are all 56 bytes long, so size alone cannot tell them
// apart; the accessors test the type as well.
static_assert(sizeof(WidgetControl::LineEdit) == 56, "line edit record");
static_assert(sizeof(WidgetControl::SpinBox) == 56, "spin box record");
static_assert(sizeof(WidgetControl::DoubleSpinBox) == 72, "double spin box record");
static_assert(sizeof(WidgetControl::ListView) == 56, "list view record");
static_assert(sizeof(WidgetControl::Text) == 64, "text record");
static_assert(sizeof(WidgetControl::ComboBox) == 88, "combo box record");
// declaration() and fromDeclaration() depend on this: type and size are read through a Control
// before it is known which record lies behind it.
static_assert(offsetof(WidgetControl, type) == offsetof(Control, type)
                  && offsetof(WidgetControl, size) == offsetof(Control, size),
              "both records begin with type and size");

// The stamped size ends before the menu field, so a reader that goes by the size does not look at
// the menu.
Control Control::actionButton(QAction* action)
{
    return Control{ActionButton, ActionRecordSize, action, nullptr};
}

Control Control::actionMenuButton(QAction* action, QMenu* menu)
{
    return Control{ActionMenuButton, MenuRecordSize, action, menu};
}

// Makes a bare head with BaseSize. The extended make functions copy it, so one head can serve for
// several records.
WidgetControl WidgetControl::make(Control::Type type, QObject* receiver, const char* slot, const char* setSignal,
                                  const char* enableSignal, bool shared)
{
    return WidgetControl{type, BaseSize, receiver, slot, setSignal, enableSignal, shared};
}

namespace {

// The extension `Record` of `head` when its type is one of `types` and it is large
// enough to hold it.
template <typename Record>
const Record* extension(const WidgetControl& head, std::initializer_list<Control::Type> types)
{
    // Larger records are accepted, but a bare head is too short for any extension and gives null.
    if (head.size < std::int32_t(sizeof(Record)))
        return nullptr;
    for (Control::Type type : types)
        if (head.type == type)
            return static_cast<const Record*>(&head);
    return nullptr;
}

// Stamps the head of an extended record with the record's size.
template <typename Record>
Record withHead(const WidgetControl& head)
{
    // The empty braces zero the added fields. Copying the head brings in the head's own size, so
    // the stamp must come after the copy.
    Record record{};
    static_cast<WidgetControl&>(record) = head;
    record.size = std::int32_t(sizeof(Record));
    return record;
}

} // namespace

const WidgetControl::LineEdit* WidgetControl::lineEdit() const
{
    return extension<LineEdit>(*this, {Control::LineEdit});
}

const WidgetControl::SpinBox* WidgetControl::spinBox() const
{
    return extension<SpinBox>(*this, {Control::SpinBox});
}

const WidgetControl::DoubleSpinBox* WidgetControl::doubleSpinBox() const
{
    return extension<DoubleSpinBox>(*this, {Control::DoubleSpinBox});
}

const WidgetControl::ListView* WidgetControl::listView() const
{
    return extension<ListView>(*this, {Control::ListView});
}

const WidgetControl::Text* WidgetControl::text() const
{
    // Every widget type may carry a text except those whose 56- or 72-byte extension
    // overlaps it.
    if (type == Control::LineEdit || type == Control::SpinBox || type == Control::DoubleSpinBox
        || type == Control::ListView || type < Control::Button || type > Control::PropertyEdit)
        return nullptr;
    // The size test alone would not do: a double spin box has 72 bytes, more than the 64 of Text,
    // and is kept out by its type above.
    return size >= std::int32_t(sizeof(Text)) ? static_cast<const Text*>(this) : nullptr;
}

const WidgetControl::ComboBox* WidgetControl::comboBox() const
{
    return extension<ComboBox>(*this, {Control::ComboBox});
}

// The result refers to this very record, so it must not be used after the record is gone; a
// temporary lasts until the end of the full expression.
const Control& WidgetControl::declaration() const
{
    // Both records begin with type and size; the interface reads the head and turns
    // it back with fromDeclaration().
    return *reinterpret_cast<const Control*>(this);
}

// Returns null when the type lies outside the range from Button to PropertyEdit or the size is
// less than a head. Otherwise the result points at the argument itself and makes no copy.
const WidgetControl* WidgetControl::fromDeclaration(const Control& declaration)
{
    if (declaration.type < Control::Button || declaration.type > Control::PropertyEdit
        || declaration.size < BaseSize)
        return nullptr;
    return reinterpret_cast<const WidgetControl*>(&declaration);
}

// The type comes unchanged from the head, so that must have been made as Control::LineEdit, or
// lineEdit() returns null. The other make functions depend on a matching head in the same way.
WidgetControl::LineEdit WidgetControl::LineEdit::make(const WidgetControl& head, const char* validator)
{
    LineEdit record = withHead<LineEdit>(head);
    record.validator = validator;
    return record;
}

WidgetControl::SpinBox WidgetControl::SpinBox::make(const WidgetControl& head, std::int32_t minimum,
                                                    std::int32_t maximum)
{
    SpinBox record = withHead<SpinBox>(head);
    record.minimum = minimum;
    record.maximum = maximum;
    return record;
}

WidgetControl::DoubleSpinBox WidgetControl::DoubleSpinBox::make(const WidgetControl& head, double minimum,
                                                                double maximum, double step)
{
    DoubleSpinBox record = withHead<DoubleSpinBox>(head);
    record.minimum = minimum;
    record.maximum = maximum;
    record.step = step;
    return record;
}

WidgetControl::ListView WidgetControl::ListView::make(const WidgetControl& head, std::int32_t viewMode,
                                                      bool uniformItemSizes, bool extendedSelection)
{
    ListView record = withHead<ListView>(head);
    record.viewMode = viewMode;
    record.uniformItemSizes = uniformItemSizes;
    record.extendedSelection = extendedSelection;
    return record;
}

WidgetControl::Text WidgetControl::Text::make(const WidgetControl& head, const Translator* translator,
                                              std::uint32_t textId)
{
    Text record = withHead<Text>(head);
    record.translator = translator;
    record.textId = textId;
    return record;
}

// The item texts are given as ids to go with the translator, while the record's own text id is 0.
WidgetControl::ComboBox WidgetControl::ComboBox::make(const WidgetControl& head, const Translator* translator,
                                                      const int* itemTextIds, bool editable, const char* validator)
{
    ComboBox record = withHead<ComboBox>(head);
    record.translator = translator;
    record.textId = 0;
    record.validator = validator;
    record.itemTextIds = itemTextIds;
    record.editable = editable;
    return record;
}

} // namespace KV
