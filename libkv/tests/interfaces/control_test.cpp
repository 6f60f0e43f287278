/*
 * Pins the layout of the records that declare controls: their type numbers, their sizes in bytes
 * and the extension each one offers. A record is built by a static make function or an action
 * function, and its accessors then return either the extension or null, depending on the type and
 * size stored in the record. The tests go from the plain action records through bare widget
 * records to each extension, and end with records whose type or size does not fit.
 */
#include "kv/widgets/control.h"
#include "kv/core/translator.h"

#include <QAction>
#include <QMenu>

#include <gtest/gtest.h>

namespace {

// Stands in where a record needs a translator. The tests compare only its address, so the null
// strings it returns do not matter.
class NoTexts : public KV::Translator
{
public:
    QString trText(unsigned) const override { return QString(); }
    QString trToolTip(unsigned) const override { return QString(); }
};

TEST(ControlDeclaration, ActionRecords)
{
    QAction action(nullptr);
    QMenu menu;
    const KV::Control button = KV::Control::actionButton(&action);
    EXPECT_EQ(button.type, KV::Control::ActionButton);
    EXPECT_EQ(button.size, 16);
    EXPECT_EQ(button.action, &action);
    // Asking a plain button for its menu is allowed and gives null; its record is eight bytes
    // shorter than that of a menu button.
    EXPECT_EQ(button.declaredMenu(), nullptr);

    const KV::Control menuButton = KV::Control::actionMenuButton(nullptr, &menu);
    EXPECT_EQ(menuButton.type, KV::Control::ActionMenuButton);
    EXPECT_EQ(menuButton.size, 24);
    EXPECT_EQ(menuButton.action, nullptr);
    EXPECT_EQ(menuButton.declaredMenu(), &menu);
}

TEST(ControlDeclaration, TypeNumbers)
{
    // The numbers are written out so that inserting or reordering an enumerator fails here, even
    // though code that uses only the names would still compile.
    const std::pair<KV::Control::Type, int> types[] = {
        {KV::Control::ActionButton, 0}, {KV::Control::ActionMenuButton, 1}, {KV::Control::Button, 2},
        {KV::Control::Label, 3},        {KV::Control::ScrollBar, 4},        {KV::Control::Slider, 5},
        {KV::Control::LineEdit, 6},     {KV::Control::SpinBox, 7},          {KV::Control::DoubleSpinBox, 8},
        {KV::Control::CheckBox, 9},     {KV::Control::ComboBox, 10},        {KV::Control::ListView, 11},
        {KV::Control::TreeView, 12},    {KV::Control::Frame, 13},           {KV::Control::GroupBox, 14},
        {KV::Control::Section, 15},     {KV::Control::FileBrowse, 16},      {KV::Control::PropertyEdit, 17},
        {KV::Control::ExternalWidget, 18}};
    for (const auto& type : types)
        EXPECT_EQ(int(type.first), type.second);
}

// The record of each widget type without an extension is 48 bytes and offers none.
TEST(ControlDeclaration, BareWidgetRecordOfEveryType)
{
    QObject receiver;
    // The loop counts from 2 to 17 and casts back to the enumeration, so it depends on the numbers
    // between Button and PropertyEdit having no gaps.
    for (int type = KV::Control::Button; type <= KV::Control::PropertyEdit; ++type) {
        // These strings are what Qt's SLOT and SIGNAL macros produce: a leading 1 marks a slot and
        // a leading 2 a signal.
        const KV::WidgetControl record = KV::WidgetControl::make(KV::Control::Type(type), &receiver,
                                                                 "1changed(int)", "2set(int)", "2writable(bool)", true);
        SCOPED_TRACE(type);
        EXPECT_EQ(record.type, type);
        EXPECT_EQ(record.size, 48);
        EXPECT_EQ(record.receiver, &receiver);
        EXPECT_STREQ(record.slot, "1changed(int)");
        EXPECT_STREQ(record.setSignal, "2set(int)");
        EXPECT_STREQ(record.enableSignal, "2writable(bool)");
        EXPECT_TRUE(record.shared);
        // A matching type alone is not enough. When the loop reaches LineEdit, lineEdit() is still
        // null, because the 48 bytes hold no extension.
        EXPECT_EQ(record.lineEdit(), nullptr);
        EXPECT_EQ(record.spinBox(), nullptr);
        EXPECT_EQ(record.doubleSpinBox(), nullptr);
        EXPECT_EQ(record.listView(), nullptr);
        EXPECT_EQ(record.text(), nullptr);
        EXPECT_EQ(record.comboBox(), nullptr);
        // The base declaration leads back to the very same record, not to a copy, so the addresses
        // must be equal.
        EXPECT_EQ(KV::WidgetControl::fromDeclaration(record.declaration()), &record);
    }
}

TEST(ControlDeclaration, InertRecordHasNoConnections)
{
    // With only the type given, the receiver, the three signatures and the shared flag take their
    // defaults, so there is nothing to connect.
    const KV::WidgetControl record = KV::WidgetControl::make(KV::Control::Frame);
    EXPECT_EQ(record.receiver, nullptr);
    EXPECT_EQ(record.slot, nullptr);
    EXPECT_EQ(record.setSignal, nullptr);
    EXPECT_EQ(record.enableSignal, nullptr);
    EXPECT_FALSE(record.shared);
}

TEST(ControlDeclaration, ExtensionsBySize)
{
    // Each extension is built on a bare 48-byte record, and its size grows from there: 56 with a
    // validator or two integer bounds, 72 with two real bounds and a step.
    const auto head = [](KV::Control::Type type) { return KV::WidgetControl::make(type); };

    const auto line = KV::WidgetControl::LineEdit::make(head(KV::Control::LineEdit), "^[0-9]+$");
    EXPECT_EQ(line.size, 56);
    ASSERT_NE(line.lineEdit(), nullptr);
    EXPECT_STREQ(line.lineEdit()->validator, "^[0-9]+$");

    const auto spin = KV::WidgetControl::SpinBox::make(head(KV::Control::SpinBox), 0, 10);
    EXPECT_EQ(spin.size, 56);
    ASSERT_NE(spin.spinBox(), nullptr);
    EXPECT_EQ(spin.spinBox()->minimum, 0);
    EXPECT_EQ(spin.spinBox()->maximum, 10);

    const auto real = KV::WidgetControl::DoubleSpinBox::make(head(KV::Control::DoubleSpinBox), -1.5, 2.5, 0.25);
    EXPECT_EQ(real.size, 72);
    ASSERT_NE(real.doubleSpinBox(), nullptr);
    EXPECT_DOUBLE_EQ(real.doubleSpinBox()->step, 0.25);

    const auto list = KV::WidgetControl::ListView::make(head(KV::Control::ListView), 1, true, false);
    EXPECT_EQ(list.size, 56);
    ASSERT_NE(list.listView(), nullptr);
    EXPECT_EQ(list.listView()->viewMode, 1);
    EXPECT_TRUE(list.listView()->uniformItemSizes);
    EXPECT_FALSE(list.listView()->extendedSelection);
    // A list view record has an extension, but not a text, so the accessor for the wrong kind
    // stays null.
    EXPECT_EQ(list.text(), nullptr);
}

TEST(ControlDeclaration, TextRecordsOfTranslatableTypes)
{
    const NoTexts texts;
    const KV::Translator* table = &texts;
    // The combo box is the telling case: it takes a text record like the other five types, yet at
    // 64 bytes it is too short for the 88-byte combo box extension, so comboBox() is null.
    for (KV::Control::Type type : {KV::Control::Button, KV::Control::Label, KV::Control::CheckBox,
                                   KV::Control::GroupBox, KV::Control::Section, KV::Control::ComboBox}) {
        SCOPED_TRACE(int(type));
        const auto record = KV::WidgetControl::Text::make(KV::WidgetControl::make(type), table, 42);
        EXPECT_EQ(record.size, 64);
        ASSERT_NE(record.text(), nullptr);
        // The record keeps the pointer it was given, so the translator has to live as long as the
        // record is used.
        EXPECT_EQ(record.text()->translator, table);
        EXPECT_EQ(record.text()->textId, 42u);
        EXPECT_EQ(record.comboBox(), nullptr);
    }
}

TEST(ControlDeclaration, ComboBoxWithItems)
{
    static const int ids[] = {5, 6, -1};
    const NoTexts texts;
    const auto record = KV::WidgetControl::ComboBox::make(KV::WidgetControl::make(KV::Control::ComboBox), &texts,
                                                          ids, true, "^\\w*$");
    EXPECT_EQ(record.size, 88);
    ASSERT_NE(record.comboBox(), nullptr);
    EXPECT_EQ(record.comboBox()->translator, &texts);
    // This compares addresses: the record refers to the caller's array and does not copy the ids,
    // so the array must outlive it.
    EXPECT_EQ(record.comboBox()->itemTextIds, ids);
    EXPECT_TRUE(record.comboBox()->editable);
    EXPECT_STREQ(record.comboBox()->validator, "^\\w*$");
    // A full combo box record also offers the text part, so one record can answer both accessors.
    EXPECT_NE(record.text(), nullptr);
}

// A record too short for its extension, or of another type, does not offer it.
TEST(ControlDeclaration, ShortOrForeignRecordsOfferNoExtension)
{
    auto spin = KV::WidgetControl::SpinBox::make(KV::WidgetControl::make(KV::Control::SpinBox), 1, 2);
    // The type is still SpinBox, but the stored size now claims a bare record, so the bounds
    // behind it must not be offered.
    spin.size = 48;
    EXPECT_EQ(spin.spinBox(), nullptr);
    // Here the bounds are present and only the type is wrong, which shows that size and type are
    // checked separately.
    const auto slider = KV::WidgetControl::SpinBox::make(KV::WidgetControl::make(KV::Control::Slider), 1, 2);
    EXPECT_EQ(slider.spinBox(), nullptr);
    // An action record is no widget record, so converting it must give null rather than a pointer
    // to fields it does not have.
    const KV::Control action = KV::Control::actionButton(nullptr);
    EXPECT_EQ(KV::WidgetControl::fromDeclaration(action), nullptr);
}

TEST(ControlDeclaration, EventsStartEmpty)
{
    const KV::WidgetControl::Events events;
    EXPECT_EQ(events.receiver, nullptr);
    EXPECT_EQ(events.slot, nullptr);
    EXPECT_EQ(events.signal, nullptr);
}

} // namespace
