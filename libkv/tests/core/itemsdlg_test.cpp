/*
 * Runs the derived ItemsDlg through the same selection, icon and release checks as its base
 * dialog, and adds two of its own: hasSelection() has to agree with the selected rows, and the
 * button texts have to come from translations. The helpers read the selection through the base
 * type but click buttons on the derived one.
 */
#include "core/testinterface.h"

#include "kv/widgets/itemsdlg.h"

#include <QCoreApplication>
#include <QPointer>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTranslator>

#include <gtest/gtest.h>

namespace {

// Takes the base type, which ItemsDlg converts to. Sorting makes the comparison independent of the
// order in which rows were selected.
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

void click(ItemsDlg& dialog, const char* button)
{
    auto* found = dialog.findChild<QPushButton*>(QLatin1String(button));
    // Stops before the click on a null pointer if the form has no button of that name.
    ASSERT_NE(found, nullptr) << button;
    found->click();
}

} // namespace

TEST(ItemsDlg, PreselectsTheCurrentRowOnlyWhenItExists)
{
    QStandardItemModel model(4, 2);
    struct Case {
        int current;
        std::vector<int> selected;
    };
    for (const Case& c : {Case{2, {2}}, Case{0, {0}}, Case{-1, {}}, Case{4, {}}}) {
        ItemsDlg dialog(nullptr, "spr_saveimgas", QStringLiteral("Save"), &model, c.current);
        EXPECT_EQ(rows(dialog), c.selected) << c.current;
        // The flag must be false for -1 and 4, where no row was selected, and true for rows 2 and
        // 0.
        EXPECT_EQ(dialog.hasSelection(), !c.selected.empty()) << c.current;
    }
}

TEST(ItemsDlg, ClearInvertAndSelectAllActOnTheSelection)
{
    QStandardItemModel model(4, 1);
    ItemsDlg dialog(nullptr, "anim_export", QStringLiteral("Export..."), &model, 1);

    click(dialog, "invBut");
    EXPECT_EQ(rows(dialog), (std::vector<int>{0, 2, 3}));
    click(dialog, "invBut");
    EXPECT_EQ(rows(dialog), std::vector<int>{1});
    click(dialog, "allBut");
    EXPECT_EQ(rows(dialog), (std::vector<int>{0, 1, 2, 3}));
    click(dialog, "clearBut");
    EXPECT_TRUE(rows(dialog).empty());
    EXPECT_FALSE(dialog.hasSelection());
    // Inverting an empty selection gives the same four rows as selecting all.
    click(dialog, "invBut");
    EXPECT_EQ(rows(dialog), (std::vector<int>{0, 1, 2, 3}));
}

TEST(ItemsDlg, AnEmptyOrMissingModelSelectsNothing)
{
    QStandardItemModel empty;
    ItemsDlg dialog(nullptr, nullptr, QString(), &empty, 0);
    click(dialog, "allBut");
    click(dialog, "invBut");
    EXPECT_TRUE(dialog.selected().isEmpty());

    // Without a model even row 3 and the select-all button must leave the selection empty.
    ItemsDlg without(nullptr, "x", QString(), nullptr, 3);
    click(without, "allBut");
    EXPECT_TRUE(without.selected().isEmpty());
}

TEST(ItemsDlg, IconFromTheInterfaceAndTitleFromTheCaller)
{
    QStandardItemModel model(1, 1);
    {
        ItemsDlg dialog(nullptr, "snd_save_sample", QStringLiteral("Save sound as..."), &model, 0);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Save sound as..."));
    }
    PublishedInterface ui;
    // This dialog is built while an interface is published, so its icon request is recorded there.
    ItemsDlg dialog(nullptr, nullptr, QStringLiteral("Items"), &model, 0);
    EXPECT_EQ(ui.iconNames, QStringList{QString()}); // a null name asks for the empty name
    EXPECT_FALSE(dialog.windowIcon().isNull());
}

TEST(ItemsDlg, ReleaseDeletesTheDialog)
{
    QStandardItemModel model(1, 1);
    // The pointer is of the base type, so release() has to destroy an ItemsDlg known just as its
    // base.
    QPointer<KV::ItemsDialog> dialog = new ItemsDlg(nullptr, "x", QString(), &model, 0);
    static_cast<KV::Object*>(dialog.data())->release();
    EXPECT_TRUE(dialog.isNull());
}

// Every text of the form, whose title the caller's replaces, comes from the translations
// under the form's name.
TEST(ItemsDlg, TextsTranslateUnderTheFormsName)
{
    // Turns texts of the context "ItemsDlg" into upper case. For other contexts it returns a null
    // string, which lets Qt fall back to the next translator or the source text.
    struct Shouting : QTranslator
    {
        // A QTranslator with no file loaded counts as empty, so this has to say otherwise for Qt
        // to treat it as one with content.
        bool isEmpty() const override { return false; }
        QString translate(const char* context, const char* text, const char*, int) const override
        {
            return qstrcmp(context, "ItemsDlg") == 0 ? QString::fromUtf8(text).toUpper() : QString();
        }
    } shouting;
    // Must be installed before the dialog is built, because the form's texts are fetched then.
    QCoreApplication::installTranslator(&shouting);
    QStandardItemModel model(1, 1);
    ItemsDlg dialog(nullptr, "x", QStringLiteral("Export..."), &model, 0);
    QCoreApplication::removeTranslator(&shouting);
    QStringList texts;
    for (const char* button : {"clearBut", "invBut", "allBut"})
        texts << dialog.findChild<QPushButton*>(QLatin1String(button))->text();
    // The translator is already removed here, so upper case shows that the texts were looked up
    // under the right context during construction.
    EXPECT_EQ(texts.join(QLatin1Char('|')), QStringLiteral("CLEAR|INVERT SELECTION|SELECT ALL"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Export..."));
}
