/*
 * Tests the backup list and the template chooser, first as objects of their own, then the chooser
 * as part of making a project. The backup test needs no window: it lays out a temporary folder
 * tree and reads the model built over it. The template test hands ModalAnswers its step before
 * calling fileNew, because the dialog is filled in and accepted during that call. Projects made in
 * the loop stay open, so the expected count grows with each pass.
 */
#include "window/modalanswers.h"
#include "window/windowtest.h"

#include "dialogs/backupdlg.h"
#include "dialogs/projdlg.h"
#include "managers/backupmanager.h"

#include "kv/project/messagelist.h"
#include "kv/project/project.h"

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QTabWidget>
#include <QTemporaryDir>

namespace {

// Folder and zip backups, by name; a zip beside a folder of its name is listed once.
TEST(BackupChooser, ListsFolderAndZipBackupsByName)
{
    QTemporaryDir base;
    QDir folder(base.path());
    folder.mkpath(QStringLiteral("backup/14.12.2023_3.5.7_pm_kfm"));
    folder.mkpath(QStringLiteral("backup/14.12.2023_9.0.0_am_kfm"));
    folder.mkpath(QStringLiteral("backup/junk"));
    // junk.zip shares its name with the junk folder and note.txt is no backup, so three folders
    // and three files give four rows.
    for (const char* file : {"backup/15.12.2023_1.0.0_am_.zip", "backup/junk.zip", "backup/note.txt"}) {
        QFile made(folder.filePath(QLatin1String(file)));
        ASSERT_TRUE(made.open(QIODevice::WriteOnly));
    }
    BackupManager backups(base.path() + QLatin1Char('/'));
    ASSERT_EQ(backups.rowCount(), 4);
    // Rows sort by the name as text: "3.5.7_pm" comes before "9.0.0_am" although it is later in
    // the day. The label drops the am/pm part and pads nothing, and a name without a date reads
    // "Unknown".
    const QStringList shown{QStringLiteral("14/12/2023 3:5:7"), QStringLiteral("14/12/2023 9:0:0"),
                            QStringLiteral("15/12/2023 1:0:0"), QStringLiteral("Unknown")};
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(backups.index(row).data().toString(), shown.at(row)) << row;
    EXPECT_EQ(backups.get(backups.index(0)), QStringLiteral("14.12.2023_3.5.7_pm_kfm"));
    // The zip's name comes back without its ending, in the same form as a folder's.
    EXPECT_EQ(backups.get(backups.index(2)), QStringLiteral("15.12.2023_1.0.0_am_"));
    EXPECT_EQ(backups.get(backups.index(3)), QStringLiteral("junk"));
    EXPECT_EQ(backups.get(QModelIndex()), QString());
    EXPECT_FALSE(backups.index(9).data().isValid());

    BackupManager none(base.path() + QStringLiteral("/absent"));
    EXPECT_EQ(none.rowCount(), 0);
    BackupDlg dialog(nullptr, base.path() + QStringLiteral("/absent"));
    EXPECT_EQ(dialog.get(), QString()) << "nothing chosen";
}

TEST_F(WindowTest, TemplatesListTheEnginesTemplatesAndMakeCleanProjects)
{
    {
        // This chooser lives in its own block, so it is gone before fileNew shows another.
        ProjDlg chooser(window.get());
        auto* tabs = chooser.findChild<QTabWidget*>();
        ASSERT_TRUE(tabs);
        QStringList groups;
        for (int i = 0; i < tabs->count(); ++i)
            groups << tabs->tabText(i);
        EXPECT_EQ(groups, (QStringList{QStringLiteral("Character"), QStringLiteral("Font"),
                                       QStringLiteral("Screenpack"), QStringLiteral("Stage"),
                                       QStringLiteral("Storyboard")}));
        EXPECT_EQ(chooser.getScript(), QString()) << "nothing selected";
        auto* list = tabs->widget(0)->findChild<QListWidget*>();
        ASSERT_EQ(list->count(), 1);
        EXPECT_EQ(list->item(0)->text(), QStringLiteral("Empty (Velmora)"));
        list->item(0)->setSelected(true);
        // The path ends in "Empty", not in the label "Empty (Velmora)", so the label cannot be
        // used to build it.
        EXPECT_EQ(chooser.getScript(), QStringLiteral("engines/mugen/scripts/project/Character/Empty"));
    }
    for (int group = 0; group < 5; ++group) {
        ModalAnswers answers;
        answers.then([group](QWidget* dialog) {
            auto* tabs = dialog->findChild<QTabWidget*>();
            if (!tabs)
                return false;
            // The tab goes first: the list is looked up in the current page.
            tabs->setCurrentIndex(group);
            tabs->currentWidget()->findChild<QListWidget*>()->item(0)->setSelected(true);
            static_cast<QDialog*>(dialog)->accept();
            return true;
        });
        window->fileNew();
        ASSERT_EQ(window->projectCount(), unsigned(group + 1)) << group;
        KV::Project* made = window->currentProject();
        ASSERT_TRUE(made);
        EXPECT_EQ(made->messages()->count(KV::Message::Error), 0) << group;
        // Title 0 belongs to the chooser; a second dialog would be title 1, and value() gives an
        // empty string when there is none.
        EXPECT_EQ(answers.titles.value(1), QString()) << "no script error";
    }
    ModalAnswers cancel;
    window->fileNew();
    EXPECT_EQ(window->projectCount(), 5u) << "Cancel runs nothing";
}

} // namespace
