/*
 * Tests how the shared base model turns drag and drop into single move() calls, using a list of
 * letters as the concrete model. Drops are built by hand in Qt's own drag format and passed to
 * dropMimeData(). The list's recorded moves and final letters then show what was done.
 */
#include "interfaces/letterlist.h"

#include <QDataStream>
#include <QMimeData>
#include <QSignalSpy>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

// The item-model framework's drag encoding of `rows`.
QMimeData* dragOf(const QList<int>& rows)
{
    QByteArray encoded;
    QDataStream stream(&encoded, QIODevice::WriteOnly);
    // Each item is its row, its column and a map of role data, in the order in which Qt's models
    // write them.
    for (int row : rows)
        stream << qint32(row) << qint32(0) << QMap<int, QVariant>{{Qt::DisplayRole, QString::number(row)}};
    auto* data = new QMimeData;
    data->setData(QStringLiteral("application/x-qabstractitemmodeldatalist"), encoded);
    return data;
}

// One drop on ABCDE: the dragged rows, the gap they are dropped into, and the expected moves and
// letters. An `at` of -1 means that no gap was given.
struct DropCase
{
    QList<int> rows;
    int at;
    QList<QPair<unsigned, unsigned>> moves;
    const char* result;
};

class DropTest : public ::testing::TestWithParam<DropCase>
{
};

TEST_P(DropTest, TurnsADropIntoSingleMoves)
{
    const DropCase& c = GetParam();
    LetterList list(QStringLiteral("ABCDE"));
    QScopedPointer<QMimeData> data(dragOf(c.rows));

    // The result is false even when rows have moved. On true, the view would accept the drop as a
    // move, and the source view could then remove the dragged rows itself.
    EXPECT_FALSE(list.dropMimeData(data.data(), Qt::MoveAction, c.at, 0, QModelIndex()));
    EXPECT_EQ(list.moves, c.moves);
    EXPECT_EQ(list.letters(), QString::fromLatin1(c.result));
}

// In the first case A goes from 0 to 2, giving BCADE; B is now at 0 and also goes to 2, giving
// CABDE. Rows 3 and 1 are handled in ascending order. Row 1 dropped into gap 2 is already in
// place, so nothing moves.
INSTANTIATE_TEST_SUITE_P(
    Organizable, DropTest,
    ::testing::Values(DropCase{{0, 1}, 3, {{0, 2}, {0, 2}}, "CABDE"}, DropCase{{4}, 1, {{4, 1}}, "AEBCD"},
                      DropCase{{3, 1}, 0, {{1, 0}, {3, 1}}, "BDACE"}, DropCase{{0}, 5, {{0, 3}}, "BCDAE"},
                      DropCase{{2}, -1, {{2, 0}}, "CABDE"}, DropCase{{1}, 2, {}, "ABCDE"}));

TEST(Organizable, RefusesCopiesAndMissingData)
{
    LetterList list(QStringLiteral("ABC"));
    QScopedPointer<QMimeData> data(dragOf({0}));
    EXPECT_FALSE(list.dropMimeData(data.data(), Qt::CopyAction, 2, 0, QModelIndex()));
    EXPECT_FALSE(list.dropMimeData(nullptr, Qt::MoveAction, 2, 0, QModelIndex()));
    EXPECT_TRUE(list.moves.isEmpty());
}

TEST(Organizable, IgnoresTruncatedAndForeignRows)
{
    LetterList list(QStringLiteral("ABC"));
    QMimeData data;
    // Two bytes are too few for a row number. The length is given because the data contains zero
    // bytes.
    data.setData(QStringLiteral("application/x-qabstractitemmodeldatalist"), QByteArray("\x00\x00", 2));
    EXPECT_FALSE(list.dropMimeData(&data, Qt::MoveAction, 0, 0, QModelIndex()));
    // ABC has rows 0 to 2, so 7 and -2 both lie outside.
    QScopedPointer<QMimeData> foreign(dragOf({7, -2}));
    EXPECT_FALSE(list.dropMimeData(foreign.data(), Qt::MoveAction, 0, 0, QModelIndex()));
    EXPECT_TRUE(list.moves.isEmpty());
    EXPECT_EQ(list.letters(), QStringLiteral("ABC"));
}

TEST(Organizable, ItemsDragAndTheGapsAcceptDrops)
{
    LetterList list(QStringLiteral("ABC"));
    LetterList other(QStringLiteral("ABC"));
    const Qt::ItemFlags item = list.flags(list.index(2));
    EXPECT_TRUE(item & Qt::ItemIsDragEnabled);
    EXPECT_TRUE(item & Qt::ItemIsSelectable);
    EXPECT_TRUE(item & Qt::ItemNeverHasChildren);
    EXPECT_FALSE(item & Qt::ItemIsDropEnabled);
    EXPECT_EQ(list.flags(QModelIndex()), Qt::ItemIsDropEnabled);
    // An index of another model is treated like no item at all.
    EXPECT_EQ(list.flags(other.index(0)), Qt::ItemIsDropEnabled);
    EXPECT_EQ(list.supportedDropActions(), Qt::MoveAction);
}

TEST(Organizable, MoveAndRemoveReportToViews)
{
    LetterList list(QStringLiteral("ABCD"));
    QSignalSpy moved(&list, &QAbstractItemModel::rowsMoved);
    QSignalSpy removed(&list, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(&list, &KV::OrganizableObject::changed);
    QSignalSpy modified(&list, &KV::OrganizableObject::modified);

    list.beginChange();
    list.move(0, 2);
    // The list is BCAD after the move, so row 1 is C. The later remove(9) is out of range and
    // emits nothing.
    list.remove(1);
    list.remove(9);
    list.endChange();

    EXPECT_EQ(list.letters(), QStringLiteral("BAD"));
    ASSERT_EQ(moved.size(), 1);
    EXPECT_EQ(moved.at(0).at(1).toInt(), 0);
    // Argument 4 of rowsMoved is the row before which the item lands, hence 3 for a move to row 2.
    EXPECT_EQ(moved.at(0).at(4).toInt(), 3);
    ASSERT_EQ(removed.size(), 1);
    EXPECT_EQ(removed.at(0).at(1).toInt(), 1);
    ASSERT_EQ(changed.size(), 2);
    EXPECT_FALSE(changed.at(0).at(0).toBool());
    EXPECT_TRUE(changed.at(1).at(0).toBool());
    EXPECT_EQ(modified.size(), 2);
    EXPECT_EQ(list.batches, 0);
}

} // namespace
