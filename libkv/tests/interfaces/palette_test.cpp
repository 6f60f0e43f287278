/*
 * Tests what the palette base classes do on top of their virtual methods. One stub supplies a
 * colour table that can be made to fail; the other records the table that reaches the raw insert.
 * The tests call the QVector versions and check the conversion, the padding to 256 colours and the
 * values used on failure.
 */
#include "kv/media/palette.h"
#include "kv/media/palettes.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A palette whose colours can fail.
class TablePalette : public KV::Palette
{
public:
    QVariant property(const QString&) const override { return QVariant(); }
    void setProperty(const QString&, const QVariant&) override {}
    unsigned index() const override { return 0; }
    KV::Palettes* parent() const override { return nullptr; }
    KV::Palette* duplicate() const override { return nullptr; }
    bool isEmpty() const override { return false; }
    bool isEqualTo(const KV::Palette*) const override { return false; }
    KV::Texture* texture() const override { return nullptr; }
    // Fills the table even when it reports failure, so a caller that ignored the result would show
    // these colours and fail the test.
    bool colors(KV::RGBA (&table)[256]) const override
    {
        for (int i = 0; i < 256; ++i)
            table[i] = KV::RGBA(std::uint8_t(i), 1, 2, 3);
        return !failing;
    }
    void setColors(const KV::RGBA*, KV::ShareMode) override {}

    bool failing = false;
};

TEST(Palette, ColorTable)
{
    TablePalette palette;
    const QVector<QRgb> table = palette.colorTable();
    ASSERT_EQ(table.size(), 256);
    EXPECT_EQ(table.at(200), qRgba(200, 1, 2, 3));
    palette.failing = true;
    // On failure the whole table is opaque black, still with 256 entries.
    EXPECT_EQ(palette.colorTable(), QVector<QRgb>(256, qRgba(0, 0, 0, 255)));
}

// Palettes that record what their RGBA insert received.
class RecordingPalettes : public KV::Palettes
{
public:
    int rowCount(const QModelIndex& = QModelIndex()) const override { return 0; }
    QVariant data(const QModelIndex&, int) const override { return QVariant(); }
    void move(unsigned, unsigned) override {}
    void beginChange() override {}
    void endChange() override {}
    void remove(unsigned) override {}
    int compare(unsigned, unsigned) const override { return 0; }
    QAbstractItemModel* remapModel() const override { return nullptr; }
    KV::Sprites* sprites() const override { return nullptr; }
    // A fixed count, so add() is expected to insert at index 7, behind the last palette.
    unsigned count() const override { return 7; }
    KV::Palette* at(unsigned) const override { return nullptr; }
    using KV::Palettes::insert;
    // Overriding this overload would hide the base class's other insert() versions, hence the
    // using line above. The table must hold at least 256 colours, because that many are copied.
    KV::Palette* insert(unsigned index, const KV::RGBA* table, const QVariant& id, KV::ShareMode) override
    {
        lastIndex = index;
        lastId = id;
        received.assign(table, table + 256);
        return nullptr;
    }
    void removeDuplicate() override {}
    void clearUnused() override {}
    void clear() override {}
    int find(unsigned, const QVariant&) const override { return -1; }

    unsigned lastIndex = 0;
    QVariant lastId;
    std::vector<KV::RGBA> received;
};

// Sixteen colours fill entries 0 to 15, and opaque black fills 16 to 255. From 300 colours the
// first 256 are taken.
TEST(Palettes, ShortAndLongColourVectors)
{
    RecordingPalettes palettes;
    palettes.add(QVector<QRgb>(16, qRgba(9, 8, 7, 6)), QStringLiteral("1,1"), KV::Share);
    EXPECT_EQ(palettes.lastIndex, 7u);
    EXPECT_EQ(palettes.lastId.toString(), QStringLiteral("1,1"));
    ASSERT_EQ(palettes.received.size(), 256u);
    EXPECT_EQ(palettes.received[15], KV::RGBA(9, 8, 7, 6));
    EXPECT_EQ(palettes.received[16], KV::RGBA(0, 0, 0, 255));
    EXPECT_EQ(palettes.received[255], KV::RGBA(0, 0, 0, 255));

    palettes.insert(2, QVector<QRgb>(300, qRgba(1, 1, 1, 1)), QVariant(), KV::NoShare);
    EXPECT_EQ(palettes.lastIndex, 2u);
    EXPECT_EQ(palettes.received[255], KV::RGBA(1, 1, 1, 1));
}

// The selection starts at 0 and is kept by the base class, since the stub has no code for it.
TEST(Palettes, SelectionIsStored)
{
    RecordingPalettes palettes;
    EXPECT_EQ(palettes.selected(), 0u);
    palettes.setSelected(4);
    EXPECT_EQ(palettes.selected(), 4u);
}

} // namespace
