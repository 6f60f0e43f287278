/*
 * Tests the order of file paths in a list: by value where the names differ only in their number,
 * as plain text otherwise.
 */
#include "kv/widgets/filedialogs.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace {

QStringList sorted(QStringList paths)
{
    KV::sortFileNames(paths);
    return paths;
}

TEST(NaturalFileNameOrderTest, NumbersCompareByValue)
{
    EXPECT_EQ(sorted({"/spr/a10.png", "/spr/a2.png", "/spr/b1.png"}),
              (QStringList{"/spr/a2.png", "/spr/a10.png", "/spr/b1.png"}));
    // Just the first entry is checked, since shot2 and shot002 have the same value.
    EXPECT_EQ(sorted({"/spr/shot10.png", "/spr/shot2.png", "/spr/shot002.png", "/spr/shot1.png"}).first(),
              QStringLiteral("/spr/shot1.png"));
    // Both numbers exceed 64 bits, so converting them to an integer would fail, and as text the 1
    // would wrongly sort before the 9.
    EXPECT_EQ(sorted({"/spr/shot99999999999999999999.png", "/spr/shot100000000000000000000.png"}),
              (QStringList{"/spr/shot99999999999999999999.png", "/spr/shot100000000000000000000.png"}));
}

TEST(NaturalFileNameOrderTest, OtherPathsComparePlainly)
{
    // In the second and third case true means text order: the 1 of a10 sorts before the 2 of a2,
    // although 10 is the larger number.
    const struct
    {
        const char* a;
        const char* b;
        bool less;
    } cases[] = {
        {"/spr/A10.png", "/spr/a2.png", true},  // names differ: case-sensitive text
        {"/spr2/a10.png", "/spr2/a2.png", true}, // a digit in the folder
        {"/spr/a10", "/spr/a2", true},           // no extension
        {"/spr/a10.png", "/spr/a2.png", false},
        {"/spr/a2.png", "/spr/a2.png", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KV::naturalFileNameLess(QString::fromUtf8(c.a), QString::fromUtf8(c.b)), c.less)
            << c.a << " " << c.b;
}

TEST(NaturalFileNameOrderTest, MixedNamesSortWithoutFault)
{
    // Numbered and other names together compare in a circle; sorting must still end well.
    QStringList paths;
    // Such a circle is x2.png before x10.png by value, x10.png before x1a.png as text and x1a.png
    // before x2.png as text.
    for (int i = 0; i < 2000; ++i) {
        const quint32 n = QRandomGenerator::global()->bounded(50);
        paths << (i % 3 ? QStringLiteral("x%1.png").arg(n) : QStringLiteral("x%1a.png").arg(n));
    }
    const QStringList result = sorted(paths);
    EXPECT_EQ(result.size(), paths.size());
    // The order itself has no right answer, so both lists are sorted plainly to show that no path
    // was lost or doubled.
    QStringList a = result, b = paths;
    a.sort();
    b.sort();
    EXPECT_EQ(a, b);
}

} // namespace
