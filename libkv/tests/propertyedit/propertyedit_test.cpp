// The property grid: sections from categories and their remembered states, rows and their
// editors, value routing to the provider, reloading, folding and retranslation.
#include "support/nullinterface.h"

#include "kv/models/propertyprovider.h"
#include "kv/models/propertyvalueedittranslator.h"
#include "kv/propertyedit/multivaluewidget.h"
#include "kv/propertyedit/propertyedit.h"
#include "kv/section/section.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLayout>
#include <QSpinBox>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Keeps options in a map and installs itself as the global interface on construction. The write
// counter shows a store even when the value stays the same, which the map alone could not.
class OptionsInterface : public KVTest::NullInterface
{
public:
    OptionsInterface() { setGlobalInterface(this); }
    QVariant option(const QString& key, const QVariant& defaultValue) const override
    {
        // A key that was never stored gives the caller's default, so the tests can tell unset from
        // stored false.
        return options.value(key, defaultValue);
    }
    void setOption(const QString& key, const QVariant& value) override
    {
        options.insert(key, value);
        ++writes;
    }
    QMap<QString, QVariant> options;
    int writes = 0;
};

// The prefix can be changed while a grid is alive, which plays the part of a language switch.
class Names : public KV::PropertyValueEditTranslator
{
public:
    QString itemName(unsigned index) const override { return prefix + QString::number(index); }
    QString prefix = QStringLiteral("n");
};

// Properties from a table; keeps every setValue and the section indexes it was asked for.
class TableProvider : public KV::PropertyProvider
{
public:
    struct Property
    {
        QString type;
        QString name;
        QString category;
        QVariant value;
        QMap<QString, QVariant> options;
    };

    unsigned count() const override { return unsigned(properties.size()); }
    QString type(unsigned i) const override { return properties.value(int(i)).type; }
    // QList::value gives a default Property for an index past the end, so a stale index yields
    // empty data instead of an assertion.
    QString name(unsigned i) const override { return properties.value(int(i)).name; }
    QString category(unsigned i) const override { return properties.value(int(i)).category; }
    QVariant value(unsigned i) const override { return properties.value(int(i)).value; }
    // Only records the call; the table keeps its old value. A new value seen in a widget after a
    // reload therefore comes from a test changing properties directly.
    void setValue(unsigned i, const QVariant& value) override { written.append({i, value}); }
    QMap<QString, QVariant> options(unsigned i) const override { return properties.value(int(i)).options; }
    QString categoryFoldName(unsigned section) const override
    {
        // The returned name serves both as the section's object name and as the option key of its
        // state.
        foldNames.append(section);
        return QStringLiteral("fold_") + QString::number(section);
    }

    QList<Property> properties;
    QList<QPair<unsigned, QVariant>> written;
    mutable QList<unsigned> foldNames;
};

// Fills Property in field order, so its fields must not be reordered without this line. The row
// name derives from the type: "int" gives "int row".
TableProvider::Property property(const char* type, const char* category, const QVariant& value = QVariant())
{
    return {QLatin1String(type), QLatin1String(type) + QStringLiteral(" row"), QLatin1String(category), value, {}};
}

// Direct children only, in the order they were added, so an index here is a section number.
QList<KV::Section*> sections(const KV::PropertyEdit& grid)
{
    return grid.findChildren<KV::Section*>(QString(), Qt::FindDirectChildrenOnly);
}

// Editors carry their property index as object name; the result is null when the row has no editor
// of type W.
template <typename W>
W* row(const KV::PropertyEdit& grid, unsigned index)
{
    return grid.findChild<W*>(QString::number(index));
}

// The interface is installed before a test builds its grid, and both members outlive a grid that
// is local to the test body.
class PropertyGrid : public ::testing::Test
{
protected:
    OptionsInterface interface;
    TableProvider provider;
};

} // namespace

// Only neighbours are merged: A, A, B, A gives three sections, the last a second "A" with a fold
// name of its own.
TEST_F(PropertyGrid, AdjacentCategoriesShareASection)
{
    provider.properties = {property("int", "A"), property("int", "A"), property("int", "B"), property("int", "A")};
    KV::PropertyEdit grid;
    grid.setProvider(&provider);
    const QList<KV::Section*> made = sections(grid);
    ASSERT_EQ(made.size(), 3);
    EXPECT_EQ(provider.foldNames, (QList<unsigned>{0, 1, 2}));
    EXPECT_EQ(made.at(2)->objectName(), QStringLiteral("fold_2"));
    // Unset options: every section opens and its state is stored.
    for (KV::Section* section : made)
        EXPECT_TRUE(section->isExpanded());
    EXPECT_EQ(interface.options.value(QStringLiteral("fold_0")), QVariant(true));
    EXPECT_EQ(interface.options.value(QStringLiteral("fold_2")), QVariant(true));

    // A collapsed section is remembered and restored on the next build.
    made.at(1)->toggle(false);
    EXPECT_EQ(interface.options.value(QStringLiteral("fold_1")), QVariant(false));
    // Setting the same provider again would only reload the rows. Going through null removes them,
    // so the next call builds new sections and has to read the stored states.
    grid.setProvider(nullptr);
    grid.setProvider(&provider);
    EXPECT_FALSE(sections(grid).at(1)->isExpanded());
    EXPECT_TRUE(sections(grid).at(0)->isExpanded());
}

// With one section there is nothing to fold away: the stored false is ignored, a click on its
// header does not close it, and no option is written.
TEST_F(PropertyGrid, ALoneSectionStaysOpenAndWritesNothing)
{
    interface.options.insert(QStringLiteral("fold_0"), false);
    provider.properties = {property("int", "A"), property("bool", "A")};
    KV::PropertyEdit grid;
    grid.setProvider(&provider);
    ASSERT_EQ(sections(grid).size(), 1);
    KV::Section* section = sections(grid).first();
    EXPECT_TRUE(section->isExpanded());
    // The header is the section's own child button; fold buttons of rows lie deeper and are left
    // out by the direct search.
    section->findChild<QToolButton*>(QString(), Qt::FindDirectChildrenOnly)->click();
    EXPECT_TRUE(section->isExpanded());
    EXPECT_EQ(interface.writes, 0);
}

TEST_F(PropertyGrid, EditsReachTheProviderAndLoadsDoNot)
{
    // QDoubleSpinBox rounds to two decimals by default, which 0.125 would not survive, so the
    // untouched component also checks the precision.
    provider.properties = {property("int", "A", 3), property("float2", "A", QVariantList{0.125, 2.0}),
                           property("bool", "B", true)};
    KV::PropertyEdit grid;
    grid.setProvider(&provider);
    EXPECT_TRUE(provider.written.isEmpty());
    auto* spin = row<QSpinBox>(grid, 0);
    ASSERT_NE(spin, nullptr);
    EXPECT_EQ(spin->value(), 3);
    spin->setValue(4);
    // Each change is passed on at once, so 4 and 5 give two writes, not one.
    spin->setValue(5);
    ASSERT_EQ(provider.written.size(), 2);
    EXPECT_EQ(provider.written.at(1).first, 0u);
    EXPECT_EQ(provider.written.at(1).second, QVariant(5));

    auto* pair = row<KV::MultiValueWidget>(grid, 1);
    ASSERT_NE(pair, nullptr);
    qobject_cast<QDoubleSpinBox*>(pair->itemWidget(1))->setValue(3.5);
    EXPECT_EQ(provider.written.last().first, 1u);
    // Editing one component writes the whole list, with the other component unchanged.
    EXPECT_EQ(provider.written.last().second, QVariant(QVariantList{0.125, 3.5}));

    // The provider changed by other means: the grid reloads, silently.
    provider.properties[2].value = false;
    grid.propertyChanged(2);
    EXPECT_FALSE(row<QCheckBox>(grid, 2)->isChecked());
    grid.setPropertyEnabled(2, false);
    EXPECT_FALSE(row<QCheckBox>(grid, 2)->isEnabled());
    // Two writes from the spin box and one from the pair; reloading and disabling the check box
    // added none.
    EXPECT_EQ(provider.written.size(), 3);
}

TEST_F(PropertyGrid, SameProviderReloadsAndKeepsTheRows)
{
    provider.properties = {property("int", "A", 1), property("int3", "A", QVariantList{1, 2, 3}),
                           property("text", "B", QStringLiteral("t"))};
    KV::PropertyEdit grid;
    grid.setProvider(&provider);
    // Kept as a pointer so that the later comparison proves the widget itself survived, not just
    // an equal one.
    QWidget* before = row<QWidget>(grid, 1);
    // The fold button is named by the property index as well, so it is looked up by its type.
    auto* fold = sections(grid).at(0)->findChild<QToolButton*>(QStringLiteral("1"));
    ASSERT_NE(fold, nullptr);
    // Multi-value rows start folded; the opened state must outlast the reload below.
    fold->click();
    EXPECT_FALSE(static_cast<KV::MultiValueWidget*>(before)->isFolded());
    EXPECT_EQ(fold->arrowType(), Qt::DownArrow);

    provider.properties[0].value = 8;
    provider.properties[1].value = QVariantList{7, 8, 9};
    // The same pointer means reload: values are read again into the existing editors, without any
    // write back to the provider.
    grid.setProvider(&provider);
    EXPECT_EQ(row<QWidget>(grid, 1), before);
    EXPECT_FALSE(static_cast<KV::MultiValueWidget*>(before)->isFolded());
    EXPECT_EQ(row<QSpinBox>(grid, 0)->value(), 8);
    EXPECT_EQ(qobject_cast<QSpinBox*>(static_cast<KV::MultiValueWidget*>(before)->itemWidget(2))->value(), 9);
    EXPECT_TRUE(provider.written.isEmpty());
}

TEST_F(PropertyGrid, RowsWithoutEditorsAndEmptyProviders)
{
    KV::PropertyEdit grid;
    grid.setProvider(nullptr);
    // A null provider builds nothing, not even a layout, and the calls that follow must cope with
    // having no rows.
    EXPECT_EQ(grid.layout(), nullptr);
    grid.propertyChanged(0);
    grid.updateNameStrings();

    provider.properties = {property("no such type", "A"), property("int", "A")};
    grid.setProvider(&provider);
    EXPECT_EQ(row<QWidget>(grid, 0), nullptr);
    // The unknown type still gets its name label, so two labels stand beside a single editor.
    EXPECT_EQ(grid.findChildren<QLabel*>().size(), 2);
    grid.propertyChanged(0);
    grid.setPropertyEnabled(0, false);
    // Indexes beyond the rows of the last build do nothing.
    grid.propertyChanged(7);
    grid.setPropertyEnabled(7, false);
    // The provider now has one property fewer than the rows built from it, so a reload cannot rely
    // on the old row count.
    provider.properties.removeLast();
    grid.setProvider(&provider);

    TableProvider empty;
    grid.setProvider(&empty);
    // Unlike null, a provider without properties leaves a layout, but one with no items.
    ASSERT_NE(grid.layout(), nullptr);
    EXPECT_EQ(grid.layout()->count(), 0);
    EXPECT_TRUE(sections(grid).isEmpty());
}

TEST_F(PropertyGrid, RetranslationRenamesRowsComponentsAndSections)
{
    // Declared before the grid so that it outlives it, as the grid's options hold only a raw
    // pointer to it.
    Names names;
    provider.properties = {property("int", "A"), property("int2", "B", QVariantList{1, 2})};
    // Cast to the base first: a void pointer keeps only an address, and it must be that of the
    // base part to be turned back into a translator.
    provider.properties[1].options.insert(QStringLiteral("translator"), QVariant::fromValue(static_cast<void*>(
                                                                            static_cast<KV::PropertyValueEditTranslator*>(&names))));
    KV::PropertyEdit grid;
    grid.setProvider(&provider);
    auto* pair = row<KV::MultiValueWidget>(grid, 1);
    EXPECT_EQ(pair->itemWidget(1)->toolTip(), QStringLiteral("n1"));

    provider.properties[0].name = QStringLiteral("renamed");
    provider.properties[1].category = QStringLiteral("C");
    names.prefix = QStringLiteral("m");
    // Reads row names, categories and translator names again without a rebuild, so pair still
    // points to a live widget and its tooltip goes from "n1" to "m1".
    grid.updateNameStrings();
    EXPECT_EQ(sections(grid).at(0)->findChild<QLabel*>()->text(), QStringLiteral("renamed"));
    EXPECT_EQ(sections(grid).at(1)->findChild<QToolButton*>(QString(), Qt::FindDirectChildrenOnly)->text(),
              QStringLiteral("C"));
    EXPECT_EQ(pair->itemWidget(1)->toolTip(), QStringLiteral("m1"));
}
