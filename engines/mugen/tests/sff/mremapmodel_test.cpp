/*
 * Checks MRemapModel, an editable table whose rows map a source group and number to a destination
 * group and number. Edits and row changes go through the usual Qt model calls, and signal spies
 * check that views are told exactly what happened. find() then reads the table as a lookup.
 */
#include "media/mremapmodel.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

TEST(MRemapModel, StartsWithOneIdentityRow)
{
    MRemapModel model;
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.columnCount(), 4);
    for (int column = 0; column < 4; ++column)
        EXPECT_EQ(model.data(model.index(0, column), Qt::DisplayRole), 1);
    EXPECT_EQ(model.find(KV::SubItem{1, 1}), (KV::SubItem{1, 1}));
    // No row has the source 2,0, so find() gives back the item it was asked for.
    EXPECT_EQ(model.find(KV::SubItem{2, 0}), (KV::SubItem{2, 0}));
}

TEST(MRemapModel, HeadersForBothOrientations)
{
    MRemapModel model;
    const QStringList expected{"Src Grp", "Src Num", "Dst Grp", "Dst Num"};
    for (int section = 0; section < 4; ++section) {
        EXPECT_EQ(model.headerData(section, Qt::Horizontal, Qt::DisplayRole).toString(), expected[section]);
        EXPECT_EQ(model.headerData(section, Qt::Vertical, Qt::DisplayRole).toString(), expected[section]);
    }
    EXPECT_FALSE(model.headerData(4, Qt::Horizontal, Qt::DisplayRole).isValid());
    EXPECT_FALSE(model.headerData(0, Qt::Horizontal, Qt::ToolTipRole).isValid());
}

TEST(MRemapModel, EditsAndFinds)
{
    MRemapModel model;
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    EXPECT_TRUE(model.setData(model.index(0, 3), 2, Qt::EditRole));
    // A role other than the edit role is refused and sends no signal, which is why the count below
    // stays at 1.
    EXPECT_FALSE(model.setData(model.index(0, 3), 5, Qt::DisplayRole));
    EXPECT_EQ(changed.count(), 1);
    // The edit turned the row 1,1,1,1 into 1,1,1,2, so the source 1,1 now leads to 1,2.
    EXPECT_EQ(model.find(KV::SubItem{1, 1}), (KV::SubItem{1, 2}));
    EXPECT_TRUE(model.flags(model.index(0, 0)) & Qt::ItemIsEditable);
    EXPECT_EQ(model.flags(QModelIndex()), Qt::ItemIsEnabled);
}

// Rows inserted past the end are announced where they land and rows removed past it are
// skipped, so views stay in step.
TEST(MRemapModel, InsertPastTheEndAppends)
{
    MRemapModel model;
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    // With one row there, position 7 becomes position 1: the two new rows are announced as 1 to 2
    // and the count is 3.
    EXPECT_TRUE(model.insertRows(7, 2));
    EXPECT_EQ(model.rowCount(), 3);
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted[0][1].toInt(), 1);
    EXPECT_EQ(inserted[0][2].toInt(), 2);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    // Asks for rows 1 to 5 of a table that ends at row 2. The signal has to name 1 to 2, since a
    // range beyond the end would put views out of step.
    EXPECT_TRUE(model.removeRows(1, 5));
    EXPECT_EQ(model.rowCount(), 1);
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed[0][2].toInt(), 2) << "only the rows there were";
    // Rows that are not there are skipped.
    EXPECT_TRUE(model.removeRows(4, 1));
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_EQ(removed.count(), 1);
}

} // namespace
