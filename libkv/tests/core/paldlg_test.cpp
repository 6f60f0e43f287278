/*
 * Checks what the palette dialog reports after its widgets are changed, how its two closing
 * buttons end it, and where its icon comes from. The dialog is never shown: buttons are clicked in
 * code, and getInfo() reads the form's current state on each call, so it must be called again
 * after a change.
 */
#include "core/testinterface.h"

#include "kv/widgets/paldlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QStandardItemModel>

#include <gtest/gtest.h>

namespace {

void click(PalDlg& dialog, const char* button)
{
    auto* found = dialog.findChild<QPushButton*>(QLatin1String(button));
    ASSERT_NE(found, nullptr) << button;
    found->click();
}

// Returns null if either the button box or the requested button is absent.
QAbstractButton* boxButton(PalDlg& dialog, QDialogButtonBox::StandardButton which)
{
    auto* box = dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    return box ? box->button(which) : nullptr;
}

} // namespace

TEST(PalDlg, InfoFromTheFormAndTheFirstSelectedRow)
{
    QStandardItemModel model(4, 1);
    PalDlg dialog(nullptr, &model, 2);
    PalDlg::Info info = dialog.getInfo();
    // The mode is one more than the index of the combo box: 1 at the start, 2 once index 1 is
    // chosen.
    EXPECT_EQ(info.mode, 1);
    EXPECT_EQ(info.palette, 2);
    EXPECT_FALSE(info.reversed);
    dialog.findChild<QComboBox*>(QStringLiteral("pal"))->setCurrentIndex(1);
    dialog.findChild<QCheckBox*>(QStringLiteral("reversed"))->setChecked(true);
    click(dialog, "pushButton"); // clear
    info = dialog.getInfo();
    EXPECT_EQ(info.mode, 2);
    // With nothing selected the palette is 0, the same value as for row 0.
    EXPECT_EQ(info.palette, 0);
    EXPECT_TRUE(info.reversed);
    click(dialog, "pushButton_2"); // select all
    // Of several selected rows the first one counts, here row 0.
    EXPECT_EQ(dialog.getInfo().palette, 0);
    click(dialog, "pushButton"); // clear
    click(dialog, "pushButton_3"); // invert: every row
    EXPECT_EQ(dialog.getInfo().palette, 0);
}

TEST(PalDlg, IgnoreRejectsOkAccepts)
{
    QStandardItemModel model(1, 1);
    PalDlg dialog(nullptr, &model, -1);
    // A starting row of -1 selects nothing, which again reads as palette 0.
    EXPECT_EQ(dialog.getInfo().palette, 0);
    ASSERT_NE(boxButton(dialog, QDialogButtonBox::Ignore), nullptr);
    // Qt gives the Ignore button the accept role, so rejecting needs its own connection in the
    // dialog.
    boxButton(dialog, QDialogButtonBox::Ignore)->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    boxButton(dialog, QDialogButtonBox::Ok)->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST(PalDlg, IconFromTheInterface)
{
    PublishedInterface ui;
    QStandardItemModel model(1, 1);
    PalDlg dialog(nullptr, &model, 0);
    EXPECT_EQ(ui.iconNames, QStringList{QStringLiteral("pal_add")});
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Palette"));
}
