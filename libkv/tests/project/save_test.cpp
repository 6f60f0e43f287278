#include "project/testproject.h"
#include "support/kvtest.h"
#include "support/nullinterface.h"

#include "kv/archive/filesystemarchive.h"
#include "kv/extension/extensionmanager.h"
#include "kv/archive/filewatchobject.h"

#include <QDir>
#include <QFile>
#include <QPair>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace KVTest;

namespace {

// One character opened from a copy of the fixtures, root = the copy.
// root: the parent project's root below the copy; missing: a member removed before opening.
struct Opened
{
    // The file named by missing goes before the project is opened, so the project is opened with
    // that member already absent. Opening can fail and leave project null, which is why tests
    // assert it before using file().
    explicit Opened(const QString& root = QString(), const QString& missing = QString())
        : parent(new TestParentProject(dir.path(root), *KV::FileSystemArchive::instance()))
    {
        if (!missing.isEmpty())
            QFile::remove(dir.path(missing));
        // A character folder that is its own root holds its common states.
        if (!root.isEmpty())
            QFile::copy(dir.path(QStringLiteral("data/common1.cns")), dir.path(root + QStringLiteral("/common1.cns")));
        project = TestProject::open(parent, dir.path(QStringLiteral("chars/raptor/raptor.def")));
    }

    // Declared before parent because the parent's path is built from it. It also outlives the
    // destructor body, so the folder is still there while the project is released.
    FixtureCopy dir{{"chars/raptor", "chars/ryuu", "data"}};
    TestParentProject* parent;
    TestProject* project = nullptr;

    ~Opened()
    {
        if (project)
            project->release();
    }
    // The cast is unchecked and relies on the group's selected file being a TestFile or derived
    // from it.
    TestFile* file(int type) { return static_cast<TestFile*>(project->file(type)); }
    QString path(const QString& relative) const { return dir.path(relative); }
    // The entries of the backup folder.
    QStringList backups() const
    {
        // A backup folder that does not exist gives an empty list, which the zip test relies on.
        return QDir(dir.path(QStringLiteral("backup"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    }
};

// Group 1 is am or pm and group 2 is the name passed to backup(). An empty name still leaves the
// underscore before it, so group 2 may match nothing.
const QRegularExpression backupName(QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d{4}_\\d{1,2}\\.\\d{1,2}\\.\\d{1,2}_(am|pm)_(.*)$"));

} // namespace

TEST(Save, WritesModifiedFilesInPlace)
{
    Opened o;
    ASSERT_TRUE(o.project);
    // The bytes of a member that is not edited are read before the save, to show afterwards that
    // saving left them alone.
    const QByteArray sounds = readFile(o.path(QStringLiteral("chars/raptor/raptor.snd")));
    o.file(KV::Project::Scripts)->edit("; edited\r\n");
    const QString edited = o.file(KV::Project::Scripts)->fileName();
    EXPECT_TRUE(o.parent->save(nullptr));
    EXPECT_TRUE(o.parent->failedFiles().isEmpty());
    EXPECT_EQ(readFile(edited), QByteArray("; edited\r\n"));
    EXPECT_FALSE(o.file(KV::Project::Scripts)->isModified());
    EXPECT_EQ(readFile(o.path(QStringLiteral("chars/raptor/raptor.snd"))), sounds);
}

// No window is set up here to take the file, so the save has to fail, name the file, and leave it
// marked as modified so that the edit is not taken for saved.
TEST(Save, ReportsAFileThatHasNowhereToGo)
{
    Opened o;
    ASSERT_TRUE(o.project);
    TestFile* sprites = o.file(KV::Project::Sprites);
    sprites->edit("new sprites");
    ASSERT_TRUE(QFile::remove(sprites->fileName()));  // never written: needs a save-as
    EXPECT_FALSE(o.parent->save(nullptr));
    EXPECT_EQ(o.parent->failedFiles(), QStringList{sprites->fileName()});
    EXPECT_TRUE(sprites->isModified());
}

namespace {

// A main window whose Save As takes every file it is handed.
class SaveAsInterface : public KVTest::NullInterface
{
public:
    // Registering in the constructor means that a test only has to create the object before it
    // calls save.
    SaveAsInterface() { setGlobalInterface(this); }

    bool saveFileAs(KV::ProjectFile* file, int fileType) override
    {
        handed.append({file, fileType});
        // True tells the save that the file has been dealt with, so it is not listed as failed
        // even though nothing was written.
        return true;
    }

    // Plain pointers that own nothing, valid only while the project keeps its files.
    QList<QPair<KV::ProjectFile*, int>> handed;
};

} // namespace

TEST(Save, HandsAFileThatHasNowhereToGoToTheSaveAsOfItsEditor)
{
    Opened o;
    ASSERT_TRUE(o.project);
    TestFile* sprites = o.file(KV::Project::Sprites);
    sprites->edit("new sprites");
    ASSERT_TRUE(QFile::remove(sprites->fileName()));
    SaveAsInterface window;
    EXPECT_TRUE(o.parent->save(nullptr));
    EXPECT_TRUE(o.parent->failedFiles().isEmpty());
    // One entry means that only the file without a target was handed over, and it guards the calls
    // to first() below.
    ASSERT_EQ(window.handed.size(), 1);
    EXPECT_EQ(window.handed.first().first, sprites);
    EXPECT_EQ(window.handed.first().second, int(KV::Project::Sprites));
}

TEST(SaveAs, SingleProjectUnderANewName)
{
    // With the character's folder as root, members sit directly below the base path, so they land
    // in moved/ and not in moved/chars/raptor/.
    Opened o(QStringLiteral("chars/raptor"));
    ASSERT_TRUE(o.project);
    o.file(KV::Project::Sounds)->edit("unsaved sounds");
    // Only the definition takes the new name. The other members keep theirs, so raptor.snd becomes
    // moved/raptor.snd.
    const QString target = o.path(QStringLiteral("moved/renamed.def"));
    EXPECT_TRUE(o.parent->saveAs(target, nullptr));
    EXPECT_EQ(readFile(o.path(QStringLiteral("moved/raptor.snd"))), QByteArray("unsaved sounds"));
    EXPECT_EQ(readFile(o.path(QStringLiteral("moved/raptor.sff"))),
              readFile(o.path(QStringLiteral("chars/raptor/raptor.sff"))));
    EXPECT_EQ(readFile(target), readFile(o.path(QStringLiteral("chars/raptor/raptor.def"))));
    EXPECT_EQ(o.project->fileName(), target);
    // The base path follows the project to the new folder and ends in a slash.
    EXPECT_EQ(o.parent->basePath(), o.path(QStringLiteral("moved/")));
    EXPECT_TRUE(o.parent->filePath(o.path(QStringLiteral("moved/renamed.def"))));
}

TEST(SaveAs, ReadOnlyTargetFailsAndKeepsEverything)
{
    Opened o;
    ASSERT_TRUE(o.project);
    o.file(KV::Project::Sounds)->edit("unsaved sounds");
    const QByteArray sounds = readFile(o.path(QStringLiteral("chars/raptor/raptor.snd")));
    // The target is blocked by a plain file in place of its folder, so the save-as fails whatever
    // the permissions are.
    writeFile(o.path(QStringLiteral("plain")), "a file where a folder should be");
    const QString base = o.parent->basePath();
    EXPECT_FALSE(o.parent->saveAs(o.path(QStringLiteral("plain/new.def")), nullptr));
    EXPECT_FALSE(o.parent->failedFiles().isEmpty());
    EXPECT_EQ(o.parent->basePath(), base);
    EXPECT_EQ(readFile(o.path(QStringLiteral("plain"))), QByteArray("a file where a folder should be"));
    EXPECT_EQ(readFile(o.path(QStringLiteral("chars/raptor/raptor.snd"))), sounds);
    // The edit exists only in memory after the failure, so the modified mark must survive as well.
    EXPECT_TRUE(o.file(KV::Project::Sounds)->isModified());
}

TEST(Backup, FolderKindThenRestore)
{
    Opened o;
    ASSERT_TRUE(o.project);
    const QString cmd = o.path(QStringLiteral("chars/raptor/raptor.cmd"));
    const QByteArray original = readFile(cmd);
    TestFile* sounds = o.file(KV::Project::Sounds);
    // Edited but not saved, so the file on disk and the member in memory differ when the backup is
    // made.
    sounds->edit("sounds in memory");
    EXPECT_TRUE(o.parent->backup(QStringLiteral("x"), nullptr));
    const QStringList backups = o.backups();
    ASSERT_EQ(backups.size(), 1);
    const QRegularExpressionMatch name = backupName.match(backups.first());
    ASSERT_TRUE(name.hasMatch()) << backups.first().toStdString();
    EXPECT_EQ(name.captured(2), QStringLiteral("x"));
    const QString saved = o.path(QStringLiteral("backup/") + backups.first() + QStringLiteral("/chars/raptor/"));
    EXPECT_EQ(readFile(saved + QStringLiteral("raptor.snd")), QByteArray("sounds in memory"));
    EXPECT_EQ(readFile(saved + QStringLiteral("raptor.cmd")), original);
    EXPECT_EQ(readFile(saved + QStringLiteral("raptor.def")), readFile(o.path(QStringLiteral("chars/raptor/raptor.def"))));
    // A copy leaves the bindings and the unsaved state alone.
    EXPECT_TRUE(sounds->isModified());
    EXPECT_EQ(sounds->fileName(), o.path(QStringLiteral("chars/raptor/raptor.snd")));

    // Damaged after the backup was made, so the original bytes can only come back from the backup.
    writeFile(cmd, "damaged");
    const int loads = o.file(KV::Project::Scripts)->loads;
    EXPECT_TRUE(o.parent->restoreBackup(backups.first(), nullptr));
    EXPECT_EQ(readFile(cmd), original);
    // The edit was never saved to this path. It arrives here because the backup stored the member
    // from memory and the restore copied it back.
    EXPECT_EQ(readFile(o.path(QStringLiteral("chars/raptor/raptor.snd"))), QByteArray("sounds in memory"));
    EXPECT_EQ(o.file(KV::Project::Scripts)->loads, loads + 1);
}

TEST(Backup, MissingMemberIsNamedAndTheRestIsKept)
{
    Opened o(QString(), QStringLiteral("chars/raptor/raptor7.act"));
    ASSERT_TRUE(o.project);
    EXPECT_FALSE(o.parent->backup(QString(), nullptr));
    ASSERT_EQ(o.parent->failedFiles().size(), 1);
    EXPECT_TRUE(o.parent->failedFiles().first().endsWith(QStringLiteral("/chars/raptor/raptor7.act")));
    // A missing member makes the result false but does not undo the backup: the folder stays, with
    // the members that could be copied.
    const QStringList backups = o.backups();
    ASSERT_EQ(backups.size(), 1);
    EXPECT_TRUE(QFile::exists(o.path(QStringLiteral("backup/") + backups.first() + QStringLiteral("/chars/raptor/raptor.sff"))));
}

TEST(Backup, FolderThatCannotBeCreated)
{
    Opened o;
    ASSERT_TRUE(o.project);
    // This is the name that backups are stored under, so no backup folder can be made.
    writeFile(o.path(QStringLiteral("backup")), "not a folder");
    EXPECT_FALSE(o.parent->backup(QString(), nullptr));
    EXPECT_FALSE(o.parent->failedFiles().isEmpty());
    EXPECT_EQ(readFile(o.path(QStringLiteral("backup"))), QByteArray("not a folder"));
}

TEST(Restore, ReadOnlyArchiveAndMissingBackup)
{
    auto* locked = new MemoryArchive(true);
    locked->files.insert(QStringLiteral("/m/unit.def"), "[Files]\n");
    auto* parent = new TestParentProject(QStringLiteral("/m"), *locked);
    TestProject* project = TestProject::open(parent, QStringLiteral("/m/unit.def"));
    ASSERT_TRUE(project);
    // A read-only archive is refused whatever the backup name is.
    EXPECT_FALSE(parent->restoreBackup(QStringLiteral("any"), nullptr));
    project->release();
    locked->release();

    Opened o;
    ASSERT_TRUE(o.project);
    const int loads = o.file(KV::Project::Sprites)->loads;
    // An unknown backup name is not a failure. The call succeeds, and the members are still loaded
    // again once.
    EXPECT_TRUE(o.parent->restoreBackup(QStringLiteral("nothing"), nullptr));
    EXPECT_EQ(o.file(KV::Project::Sprites)->loads, loads + 1);
}

TEST(Restore, UnreadableMemberIsReported)
{
    Opened o;
    ASSERT_TRUE(o.project);
    ASSERT_TRUE(o.parent->backup(QStringLiteral("r"), nullptr));
    // The backup's copy of the sprites is a folder now: it cannot be copied back.
    const QString saved = o.path(QStringLiteral("backup/") + o.backups().first() + QStringLiteral("/chars/raptor/raptor.sff"));
    ASSERT_TRUE(QFile::remove(saved));
    QDir().mkpath(saved + QStringLiteral("/inner"));
    // The file inside keeps the folder from being empty.
    writeFile(saved + QStringLiteral("/inner/x"), "x");
    const QByteArray sprites = readFile(o.path(QStringLiteral("chars/raptor/raptor.sff")));
    EXPECT_FALSE(o.parent->restoreBackup(o.backups().first(), nullptr));
    EXPECT_FALSE(o.parent->failedFiles().isEmpty());
    // The current sprites must survive a failed copy, so a restore that removed the target before
    // it had read the source would break this.
    EXPECT_EQ(readFile(o.path(QStringLiteral("chars/raptor/raptor.sff"))), sprites);
}

TEST(Backup, ZipKindWhenTheExtensionIsThere)
{
    Opened o;
    ASSERT_TRUE(o.project);
    ZipStandIn zip;
    QList<KV::Extension*>& archives = KV::ExtensionManager::list(KV::Extension::TypeArchive);
    // The list is returned by reference, so this changes what the manager offers to everything
    // that runs later, and it holds a pointer to a local object.
    archives.append(&zip);
    o.file(KV::Project::Sounds)->edit("sounds in memory");
    // The result is only stored here. The extension has to be taken out of the list before an
    // ASSERT can leave the test early.
    const bool saved = o.parent->backup(QString(), nullptr);
    archives.removeAll(&zip);
    EXPECT_TRUE(saved);
    ASSERT_EQ(zip.made.size(), 1);
    const QString path = zip.made.firstKey();
    EXPECT_TRUE(path.startsWith(o.path(QStringLiteral("backup/"))));
    // The backup name is empty, so the last underscore is followed directly by the extension.
    EXPECT_TRUE(path.endsWith(QStringLiteral("_.zip")));
    // Cutting the folder from the front and the 4 characters of ".zip" from the end leaves a name
    // of the same form as a folder backup's.
    EXPECT_TRUE(backupName.match(path.mid(o.path(QStringLiteral("backup/")).length()).chopped(4)).hasMatch());
    const QMap<QString, QByteArray>& files = zip.made.first()->files;
    // Entries are named from the zip's own root, as a folder backup's are (the zip drops the leading slash).
    const QString inside = QStringLiteral("/chars/raptor/");
    EXPECT_EQ(files.value(inside + QStringLiteral("raptor.snd")), QByteArray("sounds in memory"));
    EXPECT_EQ(files.value(inside + QStringLiteral("raptor.sff")), readFile(o.path(QStringLiteral("chars/raptor/raptor.sff"))));
    EXPECT_TRUE(o.backups().isEmpty());  // nothing on disk: the extension writes the zip
}

TEST(SaveAs, SeveralProjectsUnderANewFolder)
{
    Opened o;
    ASSERT_TRUE(o.project);
    TestProject* second = TestProject::open(o.parent, o.path(QStringLiteral("chars/ryuu/ryuu.def")));
    ASSERT_TRUE(second);
    o.file(KV::Project::Animations)->edit("unsaved animations");
    // With the copy as root and two projects open, the target is a folder, and each project keeps
    // its relative path below it: chars/ryuu/ryuu.def goes to game2/chars/ryuu/ryuu.def.
    const QString target = o.path(QStringLiteral("game2"));
    EXPECT_TRUE(o.parent->saveAs(target, nullptr)) << o.parent->failedFiles().join(' ').toStdString();
    EXPECT_EQ(readFile(target + QStringLiteral("/chars/raptor/raptor.air")), QByteArray("unsaved animations"));
    EXPECT_TRUE(QFile::exists(target + QStringLiteral("/chars/raptor/raptor.def")));
    EXPECT_TRUE(QFile::exists(target + QStringLiteral("/chars/ryuu/ryuu.sff")));
    EXPECT_EQ(second->fileName(), target + QStringLiteral("/chars/ryuu/ryuu.def"));
    EXPECT_EQ(o.parent->basePath(), target + QStringLiteral("/"));
    // Opened releases only the project it opened itself, so the second one is released here.
    second->release();
}

namespace {

// A member that watches its file and records how the restore paused it.
class WatchedFile : public TestFile, public KV::FileWatchObject
{
public:
    QString fileName() const override { return TestFile::fileName(); }
    // Does nothing, so a call to it cannot raise the load count that the test compares.
    void reload() override {}
    void pauseWatch(bool pause) override
    {
        // Records the call first and then passes it on, so the real watch is paused as well.
        pauses.append(pause);
        KV::FileWatchObject::pauseWatch(pause);
    }
    QList<bool> pauses;
};

} // namespace

TEST(Restore, WatchingIsPausedWhileFilesAreCopiedBack)
{
    Opened o;
    ASSERT_TRUE(o.project);
    auto* watched = new WatchedFile;
    // This first load is made by hand and brings the count to 1. The reload after the restore
    // makes it 2.
    ASSERT_TRUE(watched->fromFile(*KV::FileSystemArchive::instance(), o.path(QStringLiteral("chars/raptor/raptor.act")), 0, nullptr));
    o.project->addFile(watched, 5);
    ASSERT_TRUE(o.parent->backup(QString(), nullptr));
    EXPECT_TRUE(o.parent->restoreBackup(o.backups().first(), nullptr));
    // Exactly one pause and then one resume. Without the final false the file would stay unwatched
    // after the restore.
    EXPECT_EQ(watched->pauses, (QList<bool>{true, false}));
    EXPECT_EQ(watched->loads, 2);
}
