#pragma once

#include "kv/kvglobal.h"

#include <cstdint>

class QAction;
class QMenu;
class QObject;

namespace KV {

class Translator;

// The declaration of a named control that an editor hands to the interface
// (Interface::control). The record carries its own size in bytes; the size tells which
// fields are present. This head is the whole record of the action types 0 and 1: a
// type-0 record of size 16 has no menu.
struct KV_EXPORT Control
{
    enum Type : std::int32_t {
        ActionButton = 0,
        ActionMenuButton = 1,
        Button = 2,
        Label = 3,
        ScrollBar = 4,
        Slider = 5,
        LineEdit = 6,
        SpinBox = 7,
        DoubleSpinBox = 8,
        CheckBox = 9,
        ComboBox = 10,
        ListView = 11,
        TreeView = 12,
        Frame = 13,
        GroupBox = 14,
        Section = 15,
        FileBrowse = 16,
        PropertyEdit = 17,
        ExternalWidget = 18,
    };

    // Size of a type-0 record: the head up to the action.
    static constexpr std::int32_t ActionRecordSize = 16;
    // Size of a record with a menu (type 1).
    static constexpr std::int32_t MenuRecordSize = 24;

    std::int32_t type;
    std::int32_t size;
    QAction* action;
    QMenu* menu;

    // A tool button showing `action`.
    static Control actionButton(QAction* action);
    // A tool button showing `action` (may be null) and opening `menu`.
    static Control actionMenuButton(QAction* action, QMenu* menu);

    // The menu, or null when the record is too short to hold one.
    QMenu* declaredMenu() const { return size >= MenuRecordSize ? menu : nullptr; }
};

// The declaration of a widget control (types 2 to 17). It begins with the same type and
// size fields as Control; the kind-specific extensions below follow the shared flag,
// and the size tells which one is present.
struct KV_EXPORT WidgetControl
{
    struct LineEdit;
    struct SpinBox;
    struct DoubleSpinBox;
    struct ListView;
    struct Text;
    struct ComboBox;

    // What an existing widget registered as a control (type 18) is bound to; every
    // field may be null.
    struct Events
    {
        QObject* receiver = nullptr;
        // Receiver slot, SLOT() form, connected from the widget's changed() signal.
        const char* slot = nullptr;
        // Receiver signal, SIGNAL() form, connected to the widget's setColorCount(ushort).
        const char* signal = nullptr;
    };

    static constexpr std::int32_t BaseSize = 48;

    std::int32_t type;
    std::int32_t size;
    // Receives the widget's changes and drives it.
    QObject* receiver;
    // Receiver slot in SLOT() form connected from the widget's change signal; for a
    // shared control the bare method name. Null for none.
    const char* slot;
    // Receiver signal in SIGNAL() form connected to the widget's setter; null for none.
    const char* setSignal;
    // Receiver signal connected to the widget's setEnabled(bool); null for none.
    const char* enableSignal;
    // The control may be placed several times, one widget per placement.
    bool shared;

    // A record of `type` without extension.
    static WidgetControl make(Control::Type type, QObject* receiver = nullptr, const char* slot = nullptr,
                              const char* setSignal = nullptr, const char* enableSignal = nullptr,
                              bool shared = false);

    // The extensions, each present only when the type matches and the record is large
    // enough; null otherwise.
    const LineEdit* lineEdit() const;
    const SpinBox* spinBox() const;
    const DoubleSpinBox* doubleSpinBox() const;
    const ListView* listView() const;
    const Text* text() const;
    const ComboBox* comboBox() const;

    // The record as the head the interface takes.
    const Control& declaration() const;
    // The widget record behind a head, or null when the head is not one of types 2 to 17
    // of at least the base size.
    static const WidgetControl* fromDeclaration(const Control& declaration);
};

// Line edit (type 6): a case-sensitive regular expression that input must match.
struct KV_EXPORT WidgetControl::LineEdit : WidgetControl
{
    const char* validator;
    static LineEdit make(const WidgetControl& head, const char* validator);
};

// Spin box (type 7): the value range.
struct KV_EXPORT WidgetControl::SpinBox : WidgetControl
{
    std::int32_t minimum;
    std::int32_t maximum;
    static SpinBox make(const WidgetControl& head, std::int32_t minimum, std::int32_t maximum);
};

// Double spin box (type 8): the value range and the single step.
struct KV_EXPORT WidgetControl::DoubleSpinBox : WidgetControl
{
    double minimum;
    double maximum;
    double step;
    static DoubleSpinBox make(const WidgetControl& head, double minimum, double maximum, double step);
};

// List view (type 11): view mode (0 list, 1 icons), uniform item sizes, extended
// (else single) selection.
struct KV_EXPORT WidgetControl::ListView : WidgetControl
{
    std::int32_t viewMode;
    bool uniformItemSizes;
    bool extendedSelection;
    static ListView make(const WidgetControl& head, std::int32_t viewMode, bool uniformItemSizes,
                         bool extendedSelection);
};

// The text of a widget (buttons, labels, check boxes, group boxes, sections): a table and
// an id in it. For a combo box, the table of later item texts.
struct KV_EXPORT WidgetControl::Text : WidgetControl
{
    const Translator* translator;
    std::uint32_t textId;
    static Text make(const WidgetControl& head, const Translator* translator, std::uint32_t textId);
};

// Combo box (type 10) with items: the item texts by id (ended by -1) from the table,
// an optional validator and whether typed text is accepted. textId is not used.
struct KV_EXPORT WidgetControl::ComboBox : WidgetControl::Text
{
    const char* validator;
    const int* itemTextIds;
    bool editable;
    static ComboBox make(const WidgetControl& head, const Translator* translator, const int* itemTextIds,
                         bool editable, const char* validator = nullptr);
};

} // namespace KV
