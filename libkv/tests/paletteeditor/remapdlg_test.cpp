/*
 * Checks the remap dialog from the outside, finding its buttons and table by object name or type.
 * A model that logs removal requests shows which rows the dialog asks to delete and in what order,
 * which the final contents alone would not tell. The second test needs a window that is really
 * shown, because column widths are only settled then.
 */
#include "support/kvtest.h"

#include "kv/paletteeditor/remapdlg.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Counts the removals it is asked for.
class CountingModel : public QStandardItemModel
{
public:
    CountingModel(int rows) : QStandardItemModel(rows, 4)
    {
        // The first column holds the original row number, so the rows left after a removal can
        // still be told apart.
        for (int r = 0; r < rows; ++r)
            setItem(r, 0, new QStandardItem(QString::number(r)));
    }
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override
    {
        // Logged before the call is passed on, so a request counts whether or not the base class
        // can carry it out.
        removals << qMakePair(row, count);
        return QStandardItemModel::removeRows(row, count, parent);
    }
    QList<QPair<int, int>> removals;
};

// Gives null for an unknown name, and the tests click the result at once, so the name must exist
// in the dialog.
QPushButton* button(RemapDlg& dialog, const char* name)
{
    return dialog.findChild<QPushButton*>(QLatin1String(name));
}

} // namespace

TEST(RemapDlg, ButtonsActOnTheModelAndAnnounceEveryPress)
{
    RemapDlg dialog(nullptr);
    QSignalSpy updates(&dialog, &RemapDlg::updateView);
    // No model is set yet; the buttons must cope with that and still announce each press.
    for (const char* name : {"pushButton", "pushButton_2", "pushButton_3"})
        button(dialog, name)->click();
    EXPECT_EQ(updates.count(), 3);

    CountingModel model(7);
    dialog.setModel(&model);
    auto* view = dialog.findChild<QTableView*>(QStringLiteral("tableView"));
    // Two cells of row 2 and one of row 5 are selected, so row 2 must be removed once, not twice.
    view->selectionModel()->select(model.index(2, 0), QItemSelectionModel::Select);
    view->selectionModel()->select(model.index(2, 1), QItemSelectionModel::Select);
    view->selectionModel()->select(model.index(5, 3), QItemSelectionModel::Select);
    button(dialog, "pushButton_2")->click();
    // The higher row goes first. Removing row 2 before it would shift row 5 to 4, and the wrong
    // row would be deleted.
    EXPECT_EQ(model.removals, (QList<QPair<int, int>>{{5, 1}, {2, 1}}));
    EXPECT_EQ(model.rowCount(), 5);
    // Row 2 is gone, so the row that was 3 has moved up into its place.
    EXPECT_EQ(model.item(2, 0)->text(), QStringLiteral("3"));

    button(dialog, "pushButton")->click();
    EXPECT_EQ(model.rowCount(), 6);
    button(dialog, "pushButton_3")->click();
    EXPECT_EQ(model.rowCount(), 0);
    // The log is emptied so that the next press, on a model without rows, can be seen to request
    // no removal.
    model.removals.clear();
    button(dialog, "pushButton_3")->click();
    EXPECT_TRUE(model.removals.isEmpty());
    // Three presses without a model and four with one; the press that had nothing to remove counts
    // too.
    EXPECT_EQ(updates.count(), 7);
}

TEST(RemapDlg, EveryColumnFitsTheWindowAndOkClosesIt)
{
    RemapDlg dialog(nullptr);
    CountingModel model(1);
    model.setHorizontalHeaderLabels({QStringLiteral("Src Grp"), QStringLiteral("Src Num"), QStringLiteral("Dst Grp"),
                                     QStringLiteral("Dst Num")});
    dialog.setModel(&model);
    dialog.show();
    // Sizes read before the window is exposed could still be those from before the layout.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    auto* table = dialog.findChild<QTableView*>();
    ASSERT_NE(table, nullptr);
    const QHeaderView* header = table->horizontalHeader();
    int right = 0;
    for (int column = 0; column < 4; ++column) {
        const QString title = model.headerData(column, Qt::Horizontal).toString();
        // Each column must be at least as wide as its title, while the right edge of the last one,
        // kept in right, must stay inside the viewport so that no scrolling is needed.
        EXPECT_GE(header->sectionSize(column), header->fontMetrics().horizontalAdvance(title)) << column;
        right = header->sectionViewportPosition(column) + header->sectionSize(column);
    }
    EXPECT_LE(right, table->viewport()->width());
    dialog.grab().save(KVTest::outputPath(QStringLiteral("remap.png")));

    auto* buttons = dialog.findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
    ASSERT_NE(ok, nullptr);
    ok->click();
    EXPECT_FALSE(dialog.isVisible());
}
