/*
 * Runs the main window on character, stage, storyboard and screenpack files and checks what
 * opening, saving, backing up, restoring and closing projects do to the tabs, the history, the
 * disk and the dialogs shown. ProjectsTest adds direct access to the project lifecycle and
 * collects what it announces, while tests on WindowTest go through the window's own commands. A
 * ModalAnswers object has to exist before the call that opens a modal dialog; it gives the queued
 * answers in order and records titles and texts. A save may still be running when its call
 * returns, so waitForSaves() comes before the saved bytes are read back. Fixture files are changed
 * under content() and compared with the originals from KVTest::fixturePath().
 */
#include "window/modalanswers.h"
#include "window/testeditor.h"
#include "window/windowtest.h"

#include "managers/configmanager.h"
#include "managers/historymanager.h"
#include "shell/eengine.h"
#include "shell/names.h"
#include "shell/projectlifecycle.h"

#include "kv/archive/filesystemarchive.h"
#include "kv/code/codedocument.h"
#include "kv/core/names.h"
#include "kv/core/regexp.h"
#include "kv/extension/extensionmanager.h"
#include "kv/project/messagelist.h"
#include "kv/project/parentproject.h"
#include "kv/project/project.h"
#include "kv/project/projectfile.h"
#include "support/kvtest.h"

#include <QAbstractItemView>
#include <QAction>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMap>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <QTreeView>

#include <memory>

namespace {

// Gives one string per member, its type and its lower-cased name, so ryuu.cns of type 4 becomes "4
// ryuu.cns". Sorting makes two projects comparable whatever order they list their members in, and
// the type in front makes a member that changed its role show up as a difference.
QStringList memberNames(KV::Project* project)
{
    QStringList names;
    for (const KV::Project::FileInfo& info : project->memberFiles())
        names << QString::number(info.type) + QLatin1Char(' ') + info.name.toLower();
    names.sort();
    return names;
}

// Finds the tab bar by its object name, which must stay the same as in the window: the callers use
// the result at once, without a null check.
QTabBar* projectTabs(EInterface& window)
{
    return window.findChild<QTabBar*>(QStringLiteral("project_tabs"));
}

// The window's project lifecycle, driven directly; keeps what it said it added.
class ProjectsTest : public WindowTest
{
protected:
    // The arguments of one ProjectLifecycle::added signal. The project pointer is not owned and is
    // used for comparison, so an entry may outlive the project it was made for; the strings are
    // copies and stay readable.
    struct Added
    {
        KV::Project* project;
        QString title;
        QString toolTip;
    };

    // The base SetUp has to come first, because projects() reaches the lifecycle through the
    // window. Connecting here, before the body of the test runs, means that no project a test
    // opens is missed.
    void SetUp() override
    {
        WindowTest::SetUp();
        QObject::connect(&projects(), &ProjectLifecycle::added,
                         [this](KV::Project* project, const QString& title, const QString& toolTip) {
                             added.append({project, title, toolTip});
                         });
    }

    ProjectLifecycle& projects() const { return window->projectLifecycle(); }

    // One entry per signal in the order of arrival. Closing a project does not take its entry
    // away, which the numbering test relies on.
    QList<Added> added;
};

TEST_F(ProjectsTest, OpensADefinitionOnceAndRemembersIt)
{
    const QString path = content(QStringLiteral("chars/ryuu/ryuu.def"));
    // Made before the first open, so the single entry expected further down also shows that the
    // first open did not report the path as already open.
    QSignalSpy alreadyOpen(&projects(), &ProjectLifecycle::alreadyOpen);
    KV::Project* project = projects().open(path);
    ASSERT_TRUE(project);
    // An assertion that stops the test, since first() on an empty list is not allowed.
    ASSERT_EQ(added.size(), 1);
    EXPECT_EQ(added.first().project, project);
    EXPECT_EQ(added.first().title, QStringLiteral("Ryuu")) << "titled by its name";
    EXPECT_EQ(added.first().toolTip, path);
    EXPECT_EQ(window->projectCount(), 1u);
    EXPECT_EQ(window->currentProject(), project);
    EXPECT_EQ(project->name(), QStringLiteral("Ryuu"));
    EXPECT_TRUE(window->history()->files().contains(path));
    EXPECT_EQ(window->option(QLatin1String(KV::Names::projectPath), QString()).toString(),
              QFileInfo(path).absolutePath());
    // Every member the definition names is loaded, the common states among them.
    EXPECT_TRUE(member(project, QStringLiteral("ryuu.air")));
    EXPECT_TRUE(member(project, QStringLiteral("common1.cns")));

    // The flags 6 leave bit 1 unset. A path that is open already gives null and no second project;
    // the alreadyOpen signal reports it instead, with 0 as its first argument, the index of the
    // one project there is.
    EXPECT_EQ(projects().openProject(nullptr, *KV::FileSystemArchive::instance(), path, 6), nullptr);
    EXPECT_EQ(window->projectCount(), 1u);
    EXPECT_EQ(alreadyOpen.size(), 1);
    EXPECT_EQ(alreadyOpen.value(0).value(0).toInt(), 0) << "the open one is shown instead";

    // Flag 1 keeps an open out of the history.
    window->history()->removeEntry(0);
    // With the history entry removed and the project closed, nothing left from the first open can
    // decide the result. The flags 7 are the 6 used above plus bit 1, so a history that stays
    // empty is the work of that bit.
    window->closeProject(project, false);
    ASSERT_TRUE(projects().openProject(nullptr, *KV::FileSystemArchive::instance(), path, 7));
    EXPECT_TRUE(window->history()->files().isEmpty());
}

TEST_F(WindowTest, ShowsEachProjectInATabBesideTheWelcomeTab)
{
    KV::Project* project = openRyuu();
    ASSERT_TRUE(project);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Ryuu - Korvane"));
    EXPECT_EQ(window->currentEngine(), mugen()->engine());
    EXPECT_EQ(projectTabs(*window)->tabText(0), QStringLiteral("Ryuu"));
    EXPECT_EQ(projectTabs(*window)->tabToolTip(0), content(QStringLiteral("chars/ryuu/ryuu.def")));

    // From here two numberings differ. The welcome page takes index 0 with a null project and Ryuu
    // moves to index 1, but Ryuu's tab is still tab 0. projIndex() goes from tab to project, 0 to
    // 1, and tabIndex() goes back, 1 to 0; -1 means there is no counterpart, as for the welcome
    // page, for tab 1 and for an index of -1.
    window->welcome();
    ASSERT_EQ(window->projectCount(), 2u);
    EXPECT_EQ(window->projectAt(0), nullptr);
    EXPECT_EQ(window->projIndex(0), 1);
    EXPECT_EQ(window->projIndex(1), -1);
    EXPECT_EQ(window->tabIndex(1), 0);
    EXPECT_EQ(window->tabIndex(0), -1);
    EXPECT_EQ(window->tabIndex(-1), -1);
    EXPECT_EQ(window->currentProject(), nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Orventa Korvane"));

    // Closing the project takes the welcome tab with it.
    window->closeProject(project, true);
    EXPECT_EQ(window->projectCount(), 0u);
    EXPECT_EQ(projectTabs(*window)->count(), 0);
}

TEST_F(WindowTest, FileDialogsOfferTheEnginesPatterns)
{
    QStringList filters;
    // Builds a handler for one file dialog. The path is captured by value because the handler runs
    // after this call has returned; the list is captured by reference and outlives the handlers. A
    // handler returns false for a widget that is no file dialog, and true once it has dealt with
    // one.
    auto answer = [&filters](const QString& path) {
        return [&filters, path](QWidget* widget) {
            auto* dialog = qobject_cast<QFileDialog*>(widget);
            if (!dialog)
                return false;
            filters << dialog->nameFilters().join(QStringLiteral(";;"));
            // An empty path stands for the user cancelling. The filters are noted before this, so
            // a cancelled dialog is still checked.
            if (path.isEmpty()) {
                dialog->reject();
                return true;
            }
            dialog->selectFile(path);
            // accept() is protected in QFileDialog but public in QDialog. The call is virtual, so
            // going through the base still runs the file dialog's own version.
            static_cast<QDialog*>(dialog)->accept();
            return true;
        };
    };
    {
        ModalAnswers answers;
        // The answers are used in the order of the three calls below: the first dialog gets a path
        // and the other two are cancelled, which is why a single project is open at the end.
        answers.then(answer(content(QStringLiteral("chars/ryuu/ryuu.def")))).then(answer(QString())).then(answer(QString()));
        window->fileOpen();
        window->fileOpenArchive();
        window->fileOpenSingle();
        EXPECT_EQ(answers.titles, (QStringList{QStringLiteral("Open project"), QStringLiteral("Open archive"),
                                               QStringLiteral("Open file")}));
    }
    // The entries follow the order of the dialogs. No ExtensionManager is made in this test, and
    // the archive dialog has an empty pattern list.
    EXPECT_EQ(filters, (QStringList{QStringLiteral("Velmora (*.def)"), QStringLiteral("All supported ()"),
                                    QStringLiteral("Velmora (*.def *.sff *.snd *.air *.cns *.st *.* *.cmd *.*)")}));
    ASSERT_EQ(window->projectCount(), 1u);
    EXPECT_EQ(window->currentProject()->name(), QStringLiteral("Ryuu"));
}

TEST_F(ProjectsTest, BadInputOpensNothing)
{
    // A folder whose name ends like a definition, to show that the name alone does not make a
    // project.
    QDir(m_folder.path()).mkpath(QStringLiteral("folder.def"));
    QFile notZip(m_folder.filePath(QStringLiteral("broken.zip")));
    ASSERT_TRUE(notZip.open(QIODevice::WriteOnly));
    notZip.write("not a zip");
    notZip.close();
    QFile unreadable(m_folder.filePath(QStringLiteral("locked.def")));
    ASSERT_TRUE(unreadable.open(QIODevice::WriteOnly));
    unreadable.write("[Info]\nname = \"x\"\n");
    unreadable.close();
    // Leaves the owner with write permission and takes reading away. Some accounts can read the
    // file all the same, so it joins the list below only when it really is unreadable.
    unreadable.setPermissions(QFile::WriteOwner);
    // Takes any message box that a failed open may raise, so that the test does not wait for a
    // user.
    ModalAnswers answers;
    // missing.def and notes.txt are never created; the other two exist with content that is no
    // project.
    QStringList paths{"missing.def", "folder.def", "broken.zip", "notes.txt"};
    if (!QFileInfo(unreadable.fileName()).isReadable())
        paths << "locked.def";
    for (const QString& path : qAsConst(paths))
        EXPECT_EQ(projects().open(m_folder.filePath(path)), nullptr) << qPrintable(path);
    EXPECT_EQ(window->projectCount(), 0u);
    EXPECT_TRUE(window->history()->files().isEmpty());
}

// A file named on the command line opens as if the user had opened it: an archive as the
// project it holds.
TEST_F(ProjectsTest, AnArchiveNamedOnTheCommandLineOpensItsProject)
{
    const QString zipPath = zipRyuu(QStringLiteral("ryuu.zip"));
    // The archive support comes from the extensions folder, so the manager is made before
    // openFile(). It stays alive until the test ends, while the archive's project is still open.
    KV::ExtensionManager extensions(window->applicationPath() + QStringLiteral("/extensions"));
    window->openFile(zipPath);
    ASSERT_EQ(window->projectCount(), 1u);
    EXPECT_EQ(window->currentProject()->name(), QStringLiteral("Ryuu"));
    EXPECT_TRUE(member(window->currentProject(), QStringLiteral("ryuu.air")));
}

// One folder down only the definition named after the archive counts; the user is told
// which name that was.
TEST_F(ProjectsTest, AnArchiveWithoutItsDefinitionSaysWhatWasLookedFor)
{
    // The second argument puts the character one folder down. The archive is pack.zip, so pack.def
    // is the name looked for, and a definition named after the character does not match it.
    const QString zipPath = zipRyuu(QStringLiteral("pack.zip"), QStringLiteral("ryuu/"));
    KV::ExtensionManager extensions(window->applicationPath() + QStringLiteral("/extensions"));
    ModalAnswers answers;
    window->openFile(zipPath);
    EXPECT_EQ(window->projectCount(), 0u);
    // Has to stop the test when it fails, because the next lines take the first text. Both the
    // name looked for and the general pattern must appear in it.
    ASSERT_EQ(answers.titles, QStringList{QStringLiteral("Open archive")});
    EXPECT_TRUE(answers.texts.first().contains(QStringLiteral("pack.def"))) << answers.texts.first().toStdString();
    EXPECT_TRUE(answers.texts.first().contains(QStringLiteral("*.def"))) << answers.texts.first().toStdString();
}

// Lost changes of an earlier run that the user chose not to rebuild hold the archive: it
// opens read-only, the user is told so, a save is refused with the reason, and the changes
// are still offered at the next start.
TEST_F(ProjectsTest, AnArchiveHeldByLostChangesSaysItIsReadOnly)
{
    const QString zipPath = zipRyuu(QStringLiteral("ryuu.zip"));
    // The bytes before anything is opened, to show later that the refused save left the archive as
    // it was.
    const QByteArray stored = KVTest::readFile(zipPath);
    const QString lost = window->settingsPath() + QStringLiteral("/zipbridge.cache/lost-ryuu.cns");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(lost).absolutePath()));
    QFile change(lost);
    ASSERT_TRUE(change.open(QIODevice::WriteOnly));
    change.write("; lost\n");
    change.close();
    QFile journal(window->settingsPath() + QStringLiteral("/zipbridge.cache.xml"));
    ASSERT_TRUE(journal.open(QIODevice::WriteOnly));
    // Journals one lost change for this zip. canonicalFilePath() resolves links and gives an empty
    // string for a file that does not exist, so the archive has to be written before this line.
    journal.write(QStringLiteral("<cache><zip name=\"%1\"><file name=\"ryuu.cns\" temp=\"%2\"/></zip></cache>")
                      .arg(QFileInfo(zipPath).canonicalFilePath(), lost)
                      .toUtf8());
    journal.close();

    // Held by pointer so that the extensions can be unloaded and loaded again within the test,
    // which plays the next start of the program.
    std::unique_ptr<KV::ExtensionManager> extensions;
    {
        // Declared before the manager, whose construction already brings up the first box.
        ModalAnswers answers; // No to the lost changes, then every box as it comes
        extensions = std::make_unique<KV::ExtensionManager>(window->applicationPath() + QStringLiteral("/extensions"));
        window->openFile(zipPath);
        ASSERT_EQ(window->projectCount(), 1u);
        KV::Project* project = window->currentProject();
        edit(member(project, QStringLiteral("ryuu.air")));
        window->fileSave();
        // One box when the extensions load, one when the archive opens, one when the save is
        // refused, and then the dialog that offers another place to save to.
        ASSERT_EQ(answers.titles,
                  (QStringList{QStringLiteral("Lost cache!"), QStringLiteral("Read-only archive"),
                               QStringLiteral("Read-only archive"), QStringLiteral("Save project as...")}));
        // mid(1, 2) takes the texts at index 1 and 2, those of the two read-only boxes; both have
        // to give the reason.
        for (const QString& told : answers.texts.mid(1, 2))
            EXPECT_TRUE(told.contains(QStringLiteral("changes of an earlier run"))) << told.toStdString();
        // Closed before the manager is reset below, so that no project of the archive is open when
        // the extensions go.
        window->closeProject(project, false);
    }
    EXPECT_EQ(KVTest::readFile(zipPath), stored);

    // Reset on its own line on purpose: a plain assignment would build the second manager while
    // the first still exists, and the journal would not be met by a fresh start.
    extensions.reset();
    ModalAnswers answers;
    // Yes to the lost changes, then OK to the rebuild box that follows from it.
    answers.button(QMessageBox::Yes).accept();
    extensions = std::make_unique<KV::ExtensionManager>(window->applicationPath() + QStringLiteral("/extensions"));
    EXPECT_EQ(answers.titles, (QStringList{QStringLiteral("Lost cache!"), QStringLiteral("Archive rebuild!")}));
}

TEST_F(ProjectsTest, MissingMembersStillOpen)
{
    // The files go before the project is opened, so the definition names two members that are not
    // there. They are left out, and the rest still loads.
    QFile::remove(content(QStringLiteral("chars/ryuu/ryuu.air")));
    QFile::remove(content(QStringLiteral("chars/ryuu/ryuu.sff")));
    KV::Project* project = projects().open(content(QStringLiteral("chars/ryuu/ryuu.def")));
    ASSERT_TRUE(project);
    EXPECT_FALSE(member(project, QStringLiteral("ryuu.air")));
    EXPECT_TRUE(member(project, QStringLiteral("ryuu.cmd")));
}

TEST_F(ProjectsTest, SavesOnlyWhatChanged)
{
    KV::Project* project = openRyuu();
    ASSERT_TRUE(project);
    edit(member(project, QStringLiteral("ryuu.cns")));
    EXPECT_TRUE(projects().save(*project->parent()));
    // save() can return before the files are written; without the wait the next line might read
    // the old content.
    waitForSaves();
    EXPECT_TRUE(KVTest::readFile(content(QStringLiteral("chars/ryuu/ryuu.cns"))).startsWith("; edited\n"));
    // The files that were not edited must equal their fixtures byte for byte. common1.cns comes
    // from another folder of the fixtures: chars/ryuu/common1.cns is compared with
    // data/common1.cns, and the replacement leaves the other paths as they are.
    for (const char* file : {"chars/ryuu/ryuu.def", "chars/ryuu/ryuu.air", "chars/ryuu/ryuu.cmd",
                             "chars/ryuu/ryuu.sff", "chars/ryuu/ryuu.snd", "chars/ryuu/ryuu.act", "chars/ryuu/common1.cns"})
        EXPECT_EQ(KVTest::readFile(content(QLatin1String(file))), KVTest::readFile(KVTest::fixturePath(QString::fromLatin1(file).replace(QStringLiteral("chars/ryuu/common1"), QStringLiteral("data/common1")))))
            << file;
}

TEST_F(ProjectsTest, SaveAsGoesToANewFolderThatReopensTheSame)
{
    KV::Project* project = openRyuu();
    ASSERT_TRUE(project);
    const QStringList before = memberNames(project);
    const QString target = content(QStringLiteral("copy/ryuu2.def"));
    QDir(m_folder.path()).mkpath(QStringLiteral("copy"));
    projects().saveAs(*project, target);
    ASSERT_TRUE(QFileInfo::exists(target));
    EXPECT_TRUE(window->history()->files().contains(target));
    // Closes the original and the saved project, so that the open below reads the copy from disk
    // instead of finding it open already.
    window->fileCloseAll();
    ASSERT_EQ(window->projectCount(), 0u);
    KV::Project* copy = projects().open(target);
    ASSERT_TRUE(copy);
    // The copy's definition is ryuu2.def and the original's is ryuu.def, so the lists can be equal
    // only because the definition itself is not among the members compared.
    EXPECT_EQ(memberNames(copy), before);
}

TEST_F(WindowTest, FileSaveAsAsksForTheProjectFile)
{
    ASSERT_TRUE(openRyuu());
    const QString target = content(QStringLiteral("copy/ryuu2.def"));
    QDir(m_folder.path()).mkpath(QStringLiteral("copy"));
    QStringList filters;
    ModalAnswers answers;
    answers.then([&filters, target](QWidget* widget) {
        auto* dialog = qobject_cast<QFileDialog*>(widget);
        if (!dialog)
            return false;
        filters = dialog->nameFilters();
        dialog->selectFile(target);
        static_cast<QDialog*>(dialog)->accept();
        return true;
    });
    // The target does not exist yet, so no question about overwriting is expected, and the one
    // title below is the whole record.
    window->fileSaveAs();
    EXPECT_EQ(answers.titles, QStringList{QStringLiteral("Save project as...")});
    EXPECT_EQ(filters, QStringList{QStringLiteral("Velmora project (*.def)")});
    EXPECT_TRUE(QFileInfo::exists(target));
}

// Every file below a folder with its bytes, the backup folder left out.
QMap<QString, QByteArray> folderBytes(const QString& folder)
{
    // Keyed by the path relative to the folder and kept sorted by QMap, so two snapshots can be
    // compared with ==. The backup folder is left out only directly below the given folder, since
    // the prefix is tested on the whole relative path. A folder that does not exist gives an empty
    // map.
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString name = QDir(folder).relativeFilePath(it.next());
        if (!name.startsWith(QLatin1String("backup/")))
            files.insert(name, KVTest::readFile(it.filePath()));
    }
    return files;
}

// A backup as a folder, then as a zip (the extension loaded): each restores every file the
// character names, the palette file among them, over files changed in memory and on disk.
TEST_F(ProjectsTest, BackupsOfEachKindRestoreEveryFile)
{
    KV::Project* project = openRyuu();
    ASSERT_TRUE(project);
    KV::ParentProject& parent = *project->parent();
    const QString folder = QFileInfo(content(QStringLiteral("chars/ryuu/ryuu.def"))).absolutePath();
    const QDir backups(folder + QStringLiteral("/backup"));
    // No name is never the backup folder itself.
    const QMap<QString, QByteArray> untouched = folderBytes(folder);
    projects().restoreBackup(parent, QString());
    EXPECT_EQ(folderBytes(folder), untouched);

    std::unique_ptr<KV::ExtensionManager> extensions;
    // The folder round runs first because no extension is loaded yet; the manager made in the zip
    // round stays until the end of the test.
    for (const bool zipped : {false, true}) {
        SCOPED_TRACE(zipped ? "zip" : "folder");
        if (zipped)
            extensions = std::make_unique<KV::ExtensionManager>(window->applicationPath() + QStringLiteral("/extensions"));
        // A different marker in each round tells the backups apart. The text goes in at the top,
        // so in the second round "; zip" stands above the "; folder" that the first round
        // restored, and a restore of the wrong backup would lack it.
        edit(member(project, QStringLiteral("ryuu.cns")), zipped ? QStringLiteral("; zip") : QStringLiteral("; folder"));
        projects().save(parent);
        waitForSaves();
        const QMap<QString, QByteArray> backedUp = folderBytes(folder);
        // Listed before and after, so that the new backup is what remains once the old names are
        // removed: none are there in the first round, one in the second. A backup folder that does
        // not exist yet lists as empty.
        const QStringList before = backups.entryList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot);
        projects().backup(parent);
        QStringList made = backups.entryList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot);
        for (const QString& old : before)
            made.removeOne(old);
        ASSERT_EQ(made.size(), 1);
        EXPECT_EQ(made.first().endsWith(QLatin1String(".zip")), zipped) << made.first().toStdString();

        edit(member(project, QStringLiteral("ryuu.cns")), QStringLiteral("; changed"));
        edit(member(project, QStringLiteral("ryuu.def")), QStringLiteral("; changed"));
        projects().save(parent);
        waitForSaves();
        // Written straight to disk, past the open project, so the restore also has to replace a
        // file that the project itself has not changed.
        QFile palette(folder + QStringLiteral("/ryuu.act"));
        ASSERT_TRUE(palette.open(QIODevice::WriteOnly));
        palette.write(QByteArray(768, '\x7f'));
        palette.close();
        // Makes sure that the changes reached the disk; otherwise the comparison after the restore
        // would prove nothing.
        ASSERT_NE(folderBytes(folder), backedUp);

        QString name = made.first();
        // restoreBackup() is given the name without its ending, so the four characters of ".zip"
        // are cut off. A folder's name is used as it is.
        if (zipped)
            name.chop(4);
        projects().restoreBackup(parent, name);
        const QMap<QString, QByteArray> restored = folderBytes(folder);
        // Equal keys show that no file is missing and none was added. The bytes are compared one
        // file at a time, so that a failure names the file.
        EXPECT_EQ(restored.keys(), backedUp.keys());
        for (auto it = backedUp.cbegin(); it != backedUp.cend(); ++it)
            EXPECT_TRUE(restored.value(it.key()) == it.value()) << it.key().toStdString();
        EXPECT_TRUE(member(project, QStringLiteral("ryuu.cns"))->search(
            KV::RegExp(zipped ? QStringLiteral("^; zip") : QStringLiteral("^; folder")), 8).size() == 1)
            << "the open file reads the restored content";
    }
}

TEST_F(WindowTest, FileRestoreBackupOffersTheBackups)
{
    KV::Project* project = openRyuu();
    ASSERT_TRUE(project);
    const QString cns = content(QStringLiteral("chars/ryuu/ryuu.cns"));
    const QByteArray first = KVTest::readFile(cns);
    {
        // Without a backup OK has nothing to restore.
        ModalAnswers answers;
        // Accepts the dialog with nothing in its list. The call has to come back without a restore
        // and without a second box.
        answers.accept();
        window->fileLoadBackup();
        EXPECT_EQ(answers.titles, QStringList{QStringLiteral("Restore backup")});
    }
    window->fileBackup();
    edit(member(project, QStringLiteral("ryuu.cns")));
    window->fileSave();
    waitForSaves();
    // The saved edit must differ from the backup, or the equality after the restore would hold
    // without any restore.
    ASSERT_NE(KVTest::readFile(cns), first);
    ModalAnswers answers;
    // Returns false when there is no list or it has no rows. Otherwise the row is selected before
    // the dialog is accepted, as the selection is what says which backup to restore.
    answers.then([](QWidget* dialog) {
        auto* list = dialog->findChild<QAbstractItemView*>();
        if (!list || list->model()->rowCount() == 0)
            return false;
        list->setCurrentIndex(list->model()->index(0, 0));
        static_cast<QDialog*>(dialog)->accept();
        return true;
    });
    // Emptied so that the title check at the end can pass only if the restore sets the title anew.
    window->setWindowTitle(QString());
    window->fileLoadBackup();
    EXPECT_EQ(KVTest::readFile(cns), first);
    // The window shows its current tab's project again, its title with it.
    EXPECT_EQ(window->windowTitle(), QStringLiteral("%1 - Korvane").arg(project->name()));
}

TEST_F(WindowTest, ClosingAsksTheEditorsAboutChanges)
{
    KV::Project* project = openRyuu();
    ASSERT_TRUE(project);
    // The question about changes comes from the editors, so one for file type 4, that of ryuu.cns,
    // is added before closing.
    addEditor("states", 4);
    const QString cns = content(QStringLiteral("chars/ryuu/ryuu.cns"));
    edit(member(project, QStringLiteral("ryuu.cns")));
    {
        ModalAnswers answers;
        answers.button(QMessageBox::No);
        window->fileClose();
        // value(0) gives an empty string when no box appeared, so the check fails cleanly instead
        // of reading past the list.
        EXPECT_EQ(answers.titles.value(0), QStringLiteral("Discard changes?"));
    }
    ASSERT_EQ(window->projectCount(), 1u) << "kept open";
    {
        ModalAnswers answers;
        answers.button(QMessageBox::Yes);
        window->fileClose();
    }
    EXPECT_EQ(window->projectCount(), 0u);
    // After the Yes the file on disk still equals the fixture, so the edit was dropped and not
    // written on closing.
    EXPECT_EQ(KVTest::readFile(cns), KVTest::readFile(KVTest::fixturePath(QStringLiteral("chars/ryuu/ryuu.cns"))))
        << "discarded, not saved";

    // Saved first: nothing to ask.
    project = openRyuu();
    ASSERT_TRUE(project);
    // Added again, because the project is a newly opened one. Without an editor to ask, the
    // missing question below would say nothing about the save.
    addEditor("states", 4);
    edit(member(project, QStringLiteral("ryuu.cns")));
    window->fileSave();
    waitForSaves();
    ModalAnswers answers;
    window->fileClose();
    EXPECT_TRUE(answers.titles.isEmpty());
    EXPECT_EQ(window->projectCount(), 0u);
    EXPECT_TRUE(KVTest::readFile(cns).startsWith("; edited"));
}

TEST_F(WindowTest, ClosingWhileASaveRunsFinishesTheSave)
{
    KV::Project* project = openRyuu();
    ASSERT_TRUE(project);
    edit(member(project, QStringLiteral("ryuu.air")));
    edit(member(project, QStringLiteral("ryuu.cns")));
    window->fileSave();
    // The state editor asks about the file whose save still runs; dropping the changes
    // must not drop the save.
    ModalAnswers answers;
    answers.button(QMessageBox::Yes);
    window->fileClose();
    EXPECT_EQ(window->projectCount(), 0u);
    // There is no waitForSaves() before these reads: fileClose() itself must have brought both
    // writes to an end.
    EXPECT_TRUE(KVTest::readFile(content(QStringLiteral("chars/ryuu/ryuu.air"))).startsWith("; edited"));
    EXPECT_TRUE(KVTest::readFile(content(QStringLiteral("chars/ryuu/ryuu.cns"))).startsWith("; edited"));
}

TEST_F(WindowTest, ReopensFromTheRecentList)
{
    const QString path = content(QStringLiteral("chars/ryuu/ryuu.def"));
    ASSERT_TRUE(openRyuu());
    window->fileClose();
    ASSERT_EQ(window->projectCount(), 0u);
    // The entry has to survive the closing of its project. Triggering it opens the same path
    // again, which the file name below confirms.
    EXPECT_TRUE(window->history()->triggerEntry(path));
    ASSERT_TRUE(window->currentProject());
    EXPECT_EQ(window->currentProject()->fileName(), path);
}

TEST_F(ProjectsTest, AutosaveWritesOnlyFilesThatWereSaved)
{
    KV::Project* project = openRyuu();
    ASSERT_TRUE(project);
    edit(member(project, QStringLiteral("ryuu.cmd")));
    KV::Project* fresh = projects().newProject(mugen(), 0, 6);
    ASSERT_TRUE(fresh);
    // Gathers the text documents of the new project, which has never been given a place on disk.
    // The check after the loop keeps the later loops from passing over an empty list.
    QList<KV::ProjectFile*> documents;
    for (KV::ProjectFile* file : fresh->files())
        if (file->capabilities() & KV::ProjectFile::TextDocument)
            documents << file;
    ASSERT_FALSE(documents.isEmpty());
    for (KV::ProjectFile* file : documents) {
        edit(file);
        ASSERT_TRUE(file->isModified()) << qPrintable(file->fileName());
    }
    // Names at the top of the test folder, where a file written for the unnamed project would
    // show. The edit of ryuu.cmd changes content below it and no name here.
    const QStringList before = QDir(m_folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    projects().autoSave();
    waitForSaves();
    EXPECT_TRUE(KVTest::readFile(content(QStringLiteral("chars/ryuu/ryuu.cmd"))).startsWith("; edited"));
    EXPECT_EQ(QDir(m_folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    for (KV::ProjectFile* file : documents)
        EXPECT_TRUE(file->isModified()) << "never saved, so never autosaved: " << qPrintable(file->fileName());
}

TEST_F(ProjectsTest, UnnamedProjectsAreNumbered)
{
    // The number goes into the title that is announced, while the project's own name stays empty.
    KV::Project* first = projects().newProject(mugen(), 0, 30);
    KV::Project* second = projects().newProject(mugen(), 0, 30);
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(first->name().isEmpty());
    window->fileCloseAll();
    ASSERT_EQ(window->projectCount(), 0u);
    ASSERT_TRUE(projects().newProject(mugen(), 0, 30));
    // Besides returning null, this must announce nothing: a fourth title would break the
    // comparison below.
    EXPECT_EQ(projects().newProject(nullptr, 0, 30), nullptr) << "no engine makes nothing";
    QStringList titles;
    for (const Added& project : qAsConst(added))
        titles << project.title;
    EXPECT_EQ(titles, (QStringList{"Project 1", "Project 2", "Project 3"})) << "counted over the program's life";
}

TEST_F(WindowTest, CloseAllStopsAtTheFirstRefusal)
{
    for (int i = 0; i < 3; ++i)
        window->projectLifecycle().newProject(mugen(), 0, 6);
    ASSERT_EQ(window->projectCount(), 3u);
    // An editor for file type 0, the type of the projects' main files; it is the one that asks
    // about the edit made below.
    addEditor("definitions", 0);
    // The second-to-last project has changes the user keeps.
    edit(window->projectAt(1)->mainFile());
    ModalAnswers answers;
    // Whichever end the closing starts from, one unchanged project closes without a question, then
    // the project at index 1 asks and is kept. That leaves two projects after a single box.
    answers.button(QMessageBox::No);
    window->fileCloseAll();
    EXPECT_EQ(window->projectCount(), 2u);
    EXPECT_EQ(answers.titles.size(), 1);
}

// Closing the window asks about every project first: a No keeps all of them.
TEST_F(WindowTest, ExitAsksEveryProjectBeforeClosingAny)
{
    for (int i = 0; i < 3; ++i)
        window->projectLifecycle().newProject(mugen(), 0, 6);
    addEditor("definitions", 0);
    edit(window->projectAt(0)->mainFile());
    edit(window->projectAt(1)->mainFile());
    {
        ModalAnswers answers;
        // The changed projects are asked in turn and the unchanged third is not. The Yes for one
        // must not close it at once, because the No that follows has to leave three projects open.
        answers.button(QMessageBox::Yes).button(QMessageBox::No);
        EXPECT_FALSE(window->close());
        EXPECT_EQ(answers.titles.size(), 2);
    }
    EXPECT_EQ(window->projectCount(), 3u) << "nothing closed";
    ModalAnswers answers;
    // Both are asked again, since the earlier Yes dropped nothing. Two titles, not four, show that
    // the closing itself does not repeat the questions.
    answers.button(QMessageBox::Yes).button(QMessageBox::Yes);
    EXPECT_TRUE(window->close());
    EXPECT_EQ(answers.titles.size(), 2) << "each asked once";
    EXPECT_EQ(window->projectCount(), 0u);
}

TEST_F(WindowTest, CloseOthersKeepsTheCurrentTab)
{
    for (int i = 0; i < 3; ++i)
        window->projectLifecycle().newProject(mugen(), 0, 6);
    // Kept as a pointer because the index changes: with a project closed on either side, the
    // middle one moves from 1 to 0.
    KV::Project* middle = window->projectAt(1);
    projectTabs(*window)->setCurrentIndex(1);
    window->fileCloseAllCurr();
    ASSERT_EQ(window->projectCount(), 1u);
    EXPECT_EQ(window->projectAt(0), middle);
}

TEST_F(WindowTest, OpensAStageFromTheProjectTree)
{
    ASSERT_TRUE(openRyuu());
    window->openProject(content(QStringLiteral("stages/pacman.def")));
    ASSERT_EQ(window->projectCount(), 2u);
    // A stage opens as project type 1; further down a storyboard is checked as type 2 and a fight
    // screen as type 6.
    EXPECT_EQ(window->currentProject()->type(), 1);
    // Switching back and forth keeps each project's own parent.
    projectTabs(*window)->setCurrentIndex(0);
    EXPECT_EQ(window->currentProject()->name(), QStringLiteral("Ryuu"));
    projectTabs(*window)->setCurrentIndex(1);
    EXPECT_EQ(window->currentProject()->type(), 1);
}

// Every node of a model below `parent`, depth first.
QModelIndexList allIndexes(const QAbstractItemModel& model, const QModelIndex& parent = {})
{
    // A node comes before its children, and children are looked up below column 0. These are plain
    // indexes, valid until the model changes, so callers use them at once or search again.
    QModelIndexList found;
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        found << index << allIndexes(model, index);
    }
    return found;
}

TEST_F(WindowTest, ProjectExplorerShowsAnIconForEveryNode)
{
    ASSERT_TRUE(openRyuu());
    auto* explorer = window->findChild<QTreeView*>(QStringLiteral("project_explorer"));
    ASSERT_TRUE(explorer && explorer->model());
    const QModelIndexList nodes = allIndexes(*explorer->model());
    // Guards the loop below, which would pass without checking anything if the tree were empty.
    ASSERT_GT(nodes.size(), 3);
    for (const QModelIndex& node : nodes)
        EXPECT_FALSE(node.data(Qt::DecorationRole).value<QIcon>().isNull()) << qPrintable(node.data().toString());
    // A picture of the tree for people to look at.
    QTreeView view;
    view.setHeaderHidden(true);
    // A second view on the same model, so that expanding the nodes leaves the window's own tree as
    // it was. setModel() does not take ownership of the model.
    view.setModel(explorer->model());
    view.expandAll();
    view.resize(320, 480);
    view.grab().save(KVTest::outputPath(QStringLiteral("project-explorer.png")));
}

// A screenpack whose system file names a fight screen beside it.
QString writeScreenpack(const QString& folder)
{
    // Ends in a slash, so file names can be appended directly, here and by the callers.
    const QString pack = folder + QStringLiteral("/data/pack/");
    QDir().mkpath(pack);
    // Two text files are all that is written. The sprites, sounds and font they name do not exist,
    // so the tests also show that a fight screen without them reports no error.
    const std::pair<const char*, const char*> files[] = {
        {"system.def", "[Info]\nname = \"Pack\"\n\n[Files]\nspr = system.sff\nfight = fight.def\n"},
        {"fight.def", "[Files]\nsff = fight.sff\nsnd = fight.snd\nfont1 = name.fnt\n\n[FightFx]\nscale = 1\n"},
    };
    for (const auto& [name, text] : files) {
        QFile file(pack + QLatin1String(name));
        // A failed open or write gives an empty path, which the callers check before they go on.
        if (!file.open(QIODevice::WriteOnly) || file.write(text) < 0)
            return {};
    }
    return pack;
}

// The first node in depth-first order whose text is exactly the name, case included; an invalid
// index when there is none.
QModelIndex explorerNode(const QAbstractItemModel& model, const QString& name)
{
    for (const QModelIndex& index : allIndexes(model)) {
        if (index.data().toString() == name)
            return index;
    }
    return {};
}

TEST_F(WindowTest, ProjectExplorerListsTheStoryboardsACharacterNames)
{
    // karnov.def names "intro.def" for its "Intro.def".
    for (const char* unit : {"chars/pingu11/pingu.def", "chars/karnov/karnov.def"}) {
        SCOPED_TRACE(unit);
        window->openProject(KVTest::corpusPath(QLatin1String(unit)));
        auto* explorer = window->findChild<QTreeView*>(QStringLiteral("project_explorer"));
        ASSERT_TRUE(explorer && explorer->model());
        QStringList storyboards;
        for (const QModelIndex& node : allIndexes(*explorer->model())) {
            // The endings match both "Intro.def" and "intro.def" without regard to case, and
            // lower-casing makes one expected list serve both characters. A storyboard listed
            // twice would make a third entry and fail the comparison.
            if (node.data().toString().endsWith(QLatin1String("tro.def"), Qt::CaseInsensitive)
                || node.data().toString().endsWith(QLatin1String("nding.def"), Qt::CaseInsensitive))
                storyboards << node.data().toString().toLower();
        }
        storyboards.sort();
        EXPECT_EQ(storyboards, (QStringList{QStringLiteral("ending.def"), QStringLiteral("intro.def")}));
        // Closed so that the second character does not open beside the first.
        window->fileClose();
    }
}

TEST_F(WindowTest, AStoryboardOpensFromTheTreeAsItsOwnProjectUnchanged)
{
    const QString folder = m_folder.filePath(QStringLiteral("chars/karnov/"));
    QDir().mkpath(folder);
    // Works on copies in the test folder. The folder is made first because QFile::copy() does not
    // create it, and each copy is checked because it reports failure only by its result.
    for (const char* name : {"karnov.def", "Intro.def", "Ending.def", "karnov.cmd"})
        ASSERT_TRUE(QFile::copy(KVTest::corpusPath(QStringLiteral("chars/karnov/")) + QLatin1String(name),
                                folder + QLatin1String(name)));
    window->openProject(folder + QStringLiteral("karnov.def"));
    auto* explorer = window->findChild<QTreeView*>(QStringLiteral("project_explorer"));
    ASSERT_TRUE(explorer && explorer->model());
    QModelIndex intro;
    for (const QModelIndex& node : allIndexes(*explorer->model())) {
        if (node.data().toString() == QLatin1String("Intro.def"))
            intro = node;
    }
    ASSERT_TRUE(intro.isValid());
    // Emits the view's signal in place of a real double click. The project must be open when this
    // returns, as the next line counts the projects.
    emit explorer->doubleClicked(intro);
    ASSERT_EQ(window->projectCount(), 2u);
    KV::Project* storyboard = window->currentProject();
    ASSERT_TRUE(storyboard);
    EXPECT_EQ(storyboard->type(), 2);
    auto* document = dynamic_cast<KV::CodeDocument*>(storyboard->file(0));
    ASSERT_TRUE(document);
    EXPECT_FALSE(document->isModified());
    // Compares the number of line breaks in the editor with that on disk. Latin-1 turns each byte
    // into one character, so the count on the right does not depend on the file's encoding.
    EXPECT_EQ(document->toPlainText().count(QLatin1Char('\n')),
              QString::fromLatin1(KVTest::readFile(folder + QStringLiteral("Intro.def"))).count(QLatin1Char('\n')));
}

TEST_F(WindowTest, AScreenpacksFightScreenOpensAsAFightProject)
{
    const QString pack = writeScreenpack(m_folder.path());
    ASSERT_FALSE(pack.isEmpty());
    window->openProject(pack + QStringLiteral("system.def"));
    ASSERT_EQ(window->projectCount(), 1u);
    auto* explorer = window->findChild<QTreeView*>(QStringLiteral("project_explorer"));
    ASSERT_TRUE(explorer && explorer->model());
    const QModelIndex fight = explorerNode(*explorer->model(), QStringLiteral("fight.def"));
    ASSERT_TRUE(fight.isValid());
    emit explorer->doubleClicked(fight);
    ASSERT_EQ(window->projectCount(), 2u);
    KV::Project* project = window->currentProject();
    ASSERT_TRUE(project);
    EXPECT_EQ(project->type(), 6);
    // system.def says just "fight.def"; the name has to be resolved against the folder of the
    // screenpack.
    EXPECT_EQ(project->fileName(), pack + QStringLiteral("fight.def"));
    // The screenpack and its fight screen are now both open, and this holds although the files
    // named by fight.def are not on disk.
    EXPECT_EQ(project->messages()->count(KV::Message::Error), 0);
    // The screenpack's own members stay in the tree.
    EXPECT_TRUE(explorerNode(*explorer->model(), QStringLiteral("system.def")).isValid());
}

TEST_F(WindowTest, AFightScreenOpenedAsASingleFileIsCheckedAsAFightScreen)
{
    const QString pack = writeScreenpack(m_folder.path());
    ASSERT_FALSE(pack.isEmpty());
    window->openProject(pack + QStringLiteral("system.def"));
    ASSERT_EQ(window->projectCount(), 1u);
    // No file type is passed here, so that fight.def is a fight screen has to be worked out by the
    // program, not told by the caller.
    window->navigateTo(pack + QStringLiteral("fight.def"), 0u, 0u, false);
    KV::Project* project = window->currentProject();
    ASSERT_TRUE(project);
    EXPECT_EQ(project->type(), 6);
    EXPECT_EQ(project->messages()->count(KV::Message::Error), 0);
}

} // namespace

// State files named in GBK bytes in a definition that has too few of them for the encoding
// to be recognised; the files carry their names in UTF-8.
TEST_F(ProjectsTest, MembersNamedInALegacyCodePageAreFound)
{
    // Each case is a definition in the corpus and the member names expected once its bytes have
    // been decoded correctly.
    const struct
    {
        const char* unit;
        QStringList wanted;
    } cases[] = {
        {"chars/Foxy/foxy.def", {QStringLiteral("新1.cns"), QStringLiteral("新2.cns"), QStringLiteral("新3.cns")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unit);
        KV::Project* project = projects().open(KVTest::corpusPath(QLatin1String(c.unit)));
        ASSERT_TRUE(project);
        QStringList names;
        for (const KV::Project::FileInfo& info : project->memberFiles())
            names << info.name;
        // Two steps can fail separately: the name may be decoded wrongly, or it may be listed
        // correctly and still not lead to an opened file. The messages tell which one it was.
        for (const QString& name : c.wanted) {
            EXPECT_TRUE(names.contains(name)) << qPrintable(names.join(QLatin1String(", ")));
            EXPECT_TRUE(member(project, QLatin1Char('/') + name)) << "not opened: " << qPrintable(name);
        }
        window->closeProject(project, false);
    }
}
