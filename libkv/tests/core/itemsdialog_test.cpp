/*
 * Drives the items dialog through its buttons, found by object name, and reads back the selection
 * it reports. The cases cover the initial row, the three selection buttons, absent data, the icon
 * and title, and deletion through release().
 */
#include "core/testinterface.h"

#include "kv/widgets/itemsdialog.h"

#include <QPointer>
#include <QPushButton>
#include <QStandardItemModel>

#include <gtest/gtest.h>

namespace {

// Gives the selected rows in ascending order, since a selection promises no order of its own. The
// column check also means that a two-column model still yields one index per row.
std::vector<int> rows(const KV::ItemsDialog& dialog)
{
    std::vector<int> result;
    for (const QModelIndex& index : dialog.selected()) {
        EXPECT_EQ(index.column(), 0);
        result.push_back(index.row());
    }
    std::sort(result.begin(), result.end());
    return result;
}

void click(KV::ItemsDialog& dialog, const char* button)
{
    auto* found = dialog.findChild<QPushButton*>(QLatin1String(button));
    // A failed assertion here leaves just this helper; the calling test goes on.
    ASSERT_NE(found, nullptr) << button;
    found->click();
}

} // namespace

TEST(ItemsDialog, PreselectsTheCurrentRowOnlyWhenItExists)
{
    QStandardItemModel model(4, 2);
    struct Case {
        int current;
        std::vector<int> selected;
    };
    // With four rows, 2 and 0 are selected, while -1 and 4, the first row past the end, select
    // nothing.
    for (const Case& c : {Case{2, {2}}, Case{0, {0}}, Case{-1, {}}, Case{4, {}}}) {
        KV::ItemsDialog dialog(nullptr, "spr_saveimgas", QStringLiteral("Save"), &model, c.current);
        EXPECT_EQ(rows(dialog), c.selected) << c.current;
    }
}

TEST(ItemsDialog, ClearInvertAndSelectAllActOnTheSelection)
{
    QStandardItemModel model(4, 1);
    KV::ItemsDialog dialog(nullptr, "anim_export", QStringLiteral("Export..."), &model, 1);

    // Row 1 of 0 to 3 is selected, so inverting gives 0, 2 and 3, and inverting again brings back
    // row 1.
    click(dialog, "invBut");
    EXPECT_EQ(rows(dialog), (std::vector<int>{0, 2, 3}));
    click(dialog, "invBut");
    EXPECT_EQ(rows(dialog), std::vector<int>{1});
    click(dialog, "allBut");
    EXPECT_EQ(rows(dialog), (std::vector<int>{0, 1, 2, 3}));
    click(dialog, "clearBut");
    EXPECT_TRUE(rows(dialog).empty());
    click(dialog, "invBut");
    EXPECT_EQ(rows(dialog), (std::vector<int>{0, 1, 2, 3}));
}

TEST(ItemsDialog, AnEmptyOrMissingModelSelectsNothing)
{
    QStandardItemModel empty;
    // Row 0 is asked for but does not exist in an empty model.
    KV::ItemsDialog dialog(nullptr, nullptr, QString(), &empty, 0);
    click(dialog, "allBut");
    click(dialog, "invBut");
    EXPECT_TRUE(dialog.selected().isEmpty());

    KV::ItemsDialog without(nullptr, "x", QString(), nullptr, 3);
    click(without, "allBut");
    EXPECT_TRUE(without.selected().isEmpty());
}

TEST(ItemsDialog, IconFromTheInterfaceAndTitleFromTheCaller)
{
    QStandardItemModel model(1, 1);
    {
        // Built before any interface is published, so the title must not depend on one.
        KV::ItemsDialog dialog(nullptr, "snd_save_sample", QStringLiteral("Save sound as..."), &model, 0);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Save sound as..."));
    }
    PublishedInterface ui;
    KV::ItemsDialog dialog(nullptr, nullptr, QStringLiteral("Items"), &model, 0);
    EXPECT_EQ(ui.iconNames, QStringList{QString()}); // a null name asks for the empty name
    EXPECT_FALSE(dialog.windowIcon().isNull());
}

TEST(ItemsDialog, ReleaseDeletesTheDialog)
{
    QStandardItemModel model(1, 1);
    // QPointer turns null when its object is destroyed, which makes the deletion visible.
    QPointer<KV::ItemsDialog> dialog = new KV::ItemsDialog(nullptr, "x", QString(), &model, 0);
    // Released through the base class, so the call must still destroy the whole dialog.
    static_cast<KV::Object*>(dialog.data())->release();
    EXPECT_TRUE(dialog.isNull());
}
