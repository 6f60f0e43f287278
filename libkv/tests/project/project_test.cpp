/*
 * Checks how a project keeps its member files: the groups a file sits in, the signals sent when it
 * leaves, the options it shares with the project, and the archive it is bound to after a save
 * elsewhere. The group tests build parent, main file and project by hand, while the save tests
 * open a definition so that the project loads its own members. Objects are reference counted, so a
 * test releases what it still holds, and a project goes before the heap archive that its files are
 * bound to.
 */
#include "project/testproject.h"
#include "support/kvtest.h"

#include "kv/archive/filesystemarchive.h"
#include "kv/core/names.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace KVTest;

namespace {

// Members are initialised in the order they are declared, so the flag must come before the parent
// that gets its address, and parent and main before the project built from them.
struct Groups
{
    bool deleted = false;
    TestParentProject* parent = new TestParentProject(QStringLiteral("/content"),
                                                      *KV::FileSystemArchive::instance(), &deleted);
    TestFile* main = new TestFile(QStringLiteral("/content/unit.def"));
    TestProject* project = new TestProject(parent, main);

    ~Groups()
    {
        // The project is not attached to its parent until this point. Attaching and then releasing
        // it also ends the parent, as the deleted flag shows in the options test below.
        project->addToParent();
        project->release();
    }
};

} // namespace

TEST(Project, TakeFileAnnouncesEveryGroupThenMinusOne)
{
    Groups g;
    auto* file = new TestFile(QStringLiteral("/content/a.sff"));
    g.project->addFile(file, KV::Project::Sprites);
    g.project->addFile(file, KV::Project::Animations);
    // A second add to the same group is refused, so the count below is two groups plus one closing
    // signal, three in all.
    EXPECT_FALSE(g.project->addFile(file, KV::Project::Sprites));
    QSignalSpy removed(g.project, &KV::Project::fileRemoved);
    EXPECT_EQ(g.project->takeFile(file), file);
    ASSERT_EQ(removed.count(), 3);
    // The second signal argument is the group number. The two groups come first, and -1 follows
    // once to say that the file has left the project altogether.
    EXPECT_EQ(removed.at(0).at(1).toInt(), 1);
    EXPECT_EQ(removed.at(1).at(1).toInt(), 3);
    EXPECT_EQ(removed.at(2).at(1).toInt(), -1);
    EXPECT_EQ(g.project->fileID(file), 0u);
    // takeFile gives the reference back to the caller instead of dropping it, so the test must
    // release the file.
    file->release();
}

TEST(Project, RemovingOneGroupKeepsTheFileInTheOthers)
{
    Groups g;
    auto* file = new TestFile(QStringLiteral("/content/a.sff"));
    g.project->addFile(file, KV::Project::Sprites);
    g.project->addFile(file, KV::Project::Animations);
    QSignalSpy removed(g.project, &KV::Project::fileRemoved);
    QSignalSpy closed(g.parent, &KV::ParentProject::fileClosed);
    g.project->removeFile(KV::Project::Sprites, 0);
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(closed.count(), 0);
    // The project holds one reference to a file, however many groups list it, so leaving one of
    // two groups must not drop it.
    EXPECT_EQ(file->refCount(), 1);
    // The ID is a mask with the bit 1 << group set: group 3 alone gives 8, and a file in no group
    // gives 0.
    EXPECT_EQ(g.project->fileID(file), 1u << KV::Project::Animations);
    g.project->removeFile(KV::Project::Sprites, 5);  // outside the group: nothing
}

TEST(Project, SelectedFileOutsideTheGroupGivesTheFirst)
{
    Groups g;
    EXPECT_EQ(g.project->file(KV::Project::Sounds), nullptr);
    auto* a = new TestFile(QStringLiteral("/content/a.snd"));
    auto* b = new TestFile(QStringLiteral("/content/b.snd"));
    g.project->addFile(a, KV::Project::Sounds);
    g.project->addFile(b, KV::Project::Sounds);
    EXPECT_EQ(g.project->file(KV::Project::Sounds), b);  // the newest is selected
    // Only indexes 0 and 1 exist here. The selection 7 is not an error, but reading the group then
    // falls back to index 0.
    g.project->setSelectedFile(KV::Project::Sounds, 7);
    EXPECT_EQ(g.project->file(KV::Project::Sounds), a);
    // The main file counts as a member too: 1 + 2 sounds = 3.
    EXPECT_EQ(g.project->fileCount(), 3u);
}

TEST(Project, OptionsFallBackFromFileToProject)
{
    bool deleted = false;
    auto* parent = new TestParentProject(QStringLiteral("/content"), *KV::FileSystemArchive::instance(), &deleted);
    auto* main = new TestFile(QStringLiteral("/content/unit.def"));
    // This has to be set before the project is constructed, because the constructor is what moves
    // the option over. That is why the test does not use Groups.
    main->setOption(QLatin1String(KV::Names::parseCode), true);
    auto* project = new TestProject(parent, main);
    // The code options move from the main file to the project.
    EXPECT_TRUE(project->option(QLatin1String(KV::Names::parseCode)).toBool());
    main->setOption(QLatin1String(KV::Names::parseCode), false);
    main->setOption(QLatin1String(KV::Names::parseCode), QVariant());
    // The invalid QVariant removed the file's own false, so the lookup goes on to the project and
    // finds true.
    EXPECT_TRUE(main->option(QLatin1String(KV::Names::parseCode)).toBool());
    main->setOption(QStringLiteral("zoom"), 3, true);
    EXPECT_EQ(project->option(QStringLiteral("zoom")).toInt(), 3);
    // Without the third argument the value stays with the file and hides the project's 3.
    main->setOption(QStringLiteral("zoom"), 4);
    EXPECT_EQ(main->option(QStringLiteral("zoom")).toInt(), 4);
    EXPECT_EQ(main->option(QStringLiteral("none"), 9).toInt(), 9);
    project->addToParent();
    project->release();
    EXPECT_TRUE(deleted);
}

TEST(ProjectFile, DisplayNameIsTheLastPart)
{
    TestFile* named = new TestFile(QStringLiteral("chars/kfm/kfm.def"));
    TestFile* empty = new TestFile;
    // A trailing slash leaves nothing after the last separator, so the name is empty rather than
    // "chars".
    TestFile* folder = new TestFile(QStringLiteral("chars/"));
    EXPECT_EQ(named->displayName(), QStringLiteral("kfm.def"));
    EXPECT_EQ(empty->displayName(), QString());
    EXPECT_EQ(folder->displayName(), QString());
    EXPECT_FALSE(empty->isReadOnly());
    named->release();
    empty->release();
    folder->release();
}

TEST(Project, SaveAllIntoReadOnlyArchiveChangesNothing)
{
    auto* storage = new MemoryArchive;
    storage->files.insert(QStringLiteral("/m/unit.def"), "[Files]\nsprite = a.sff\n");
    storage->files.insert(QStringLiteral("/m/a.sff"), "sprites");
    auto* parent = new TestParentProject(QStringLiteral("/m"), *storage);
    TestProject* project = TestProject::open(parent, QStringLiteral("/m/unit.def"));
    ASSERT_TRUE(project);
    auto* locked = new MemoryArchive(true);
    // With false as the third argument a successful call rebinds the project to the target, as the
    // next test shows. After a refusal the project and its files must therefore still point to the
    // old archive.
    EXPECT_FALSE(project->saveAll(*locked, QStringLiteral("/out"), false, nullptr));
    EXPECT_EQ(project->archive(), storage);
    for (KV::ProjectFile* file : project->files())
        EXPECT_EQ(file->archive(), storage);
    locked->release();
    project->release();
    storage->release();
}

TEST(Project, MovingOutOfAnotherArchiveWritesTheUnsavedChanges)
{
    auto* storage = new MemoryArchive;
    storage->files.insert(QStringLiteral("/m/unit.def"), "[Files]\nsprite = a.sff\nsound = b.snd\n");
    storage->files.insert(QStringLiteral("/m/a.sff"), "stored sprites");
    storage->files.insert(QStringLiteral("/m/b.snd"), "stored sounds");
    auto* parent = new TestParentProject(QStringLiteral("/m"), *storage);
    TestProject* project = TestProject::open(parent, QStringLiteral("/m/unit.def"));
    ASSERT_TRUE(project);
    // Only the sprites are edited, so the save must take one member from memory and the other from
    // the stored bytes.
    static_cast<TestFile*>(project->file(KV::Project::Sprites))->edit("edited sprites");

    FixtureCopy out({});
    KV::Archive& disk = *KV::FileSystemArchive::instance();
    EXPECT_TRUE(project->saveAll(disk, out.path(), false, nullptr));
    EXPECT_EQ(readFile(out.path(QStringLiteral("a.sff"))), QByteArray("edited sprites"));
    EXPECT_EQ(readFile(out.path(QStringLiteral("b.snd"))), QByteArray("stored sounds"));
    EXPECT_EQ(project->archive(), &disk);
    EXPECT_EQ(project->file(KV::Project::Sprites)->archive(), &disk);
    project->release();
    storage->release();
}

TEST(Project, SaveAllNamesTheWritesThatFailed)
{
    FixtureCopy dir({"chars/raptor"});
    auto* parent = new TestParentProject(dir.path(), *KV::FileSystemArchive::instance());
    TestProject* project = TestProject::open(parent, dir.path(QStringLiteral("chars/raptor/raptor.def")));
    ASSERT_TRUE(project);
    static_cast<TestFile*>(project->file(KV::Project::Sprites))->edit("new");
    // A plain file under this name means that no folder can be made below it, so the writes fail
    // without relying on permissions.
    writeFile(dir.path(QStringLiteral("blocked")), "a file, not a folder");
    EXPECT_FALSE(project->saveAll(*KV::FileSystemArchive::instance(), dir.path(QStringLiteral("blocked/copy")), true, nullptr));
    EXPECT_FALSE(project->failedFiles().isEmpty());
    // Failures are listed by the path that was to be written, not by the source path.
    EXPECT_TRUE(project->failedFiles().first().startsWith(dir.path(QStringLiteral("blocked/copy"))));
    EXPECT_EQ(readFile(dir.path(QStringLiteral("blocked"))), QByteArray("a file, not a folder"));
    project->release();
}

#include "kv/code/codedocument.h"
#include "kv/code/codenodefile.h"

namespace {

class Document : public KV::CodeDocument
{
public:
    Document() : KV::CodeDocument(0) {}
    void reformatCode(uint, uint, bool) override {}
    // Deletes the object itself, so instances must come from new.
    void deleteThis() override { delete this; }
};

class NodeView : public KV::CodeNodeFile
{
public:
    explicit NodeView(KV::CodeDocument* document) : KV::CodeNodeFile(document) {}
    void deleteThis() override { delete this; }
    void insertChild(KV::CodeNode*, unsigned) override {}
    void removeChild(KV::CodeNode*) override {}
};

} // namespace

TEST(Project, ANodeViewBringsItsDocumentIntoTheProject)
{
    Groups g;
    auto* document = new Document;
    auto* view = new NodeView(document);
    g.project->addFile(view, KV::Project::Animations);
    // Only the view was added. Its document must have been brought in through it.
    EXPECT_EQ(document->KV::ProjectFile::project(), g.project);
    g.project->removeFile(view);
    document->release();
}

TEST(Project, ACodeDocumentCommentsLinesAsItsEngineDoes)
{
    Groups g;
    auto* document = new Document;
    EXPECT_EQ(document->lineCommentPrefix(), QStringLiteral(";")) << "outside a project";
    g.project->addFile(document, KV::Project::Animations);
    EXPECT_EQ(document->lineCommentPrefix(), QStringLiteral(";")) << "in a project without an engine";
    TestEngine engine;
    g.parent->m_engine = &engine;
    EXPECT_EQ(document->lineCommentPrefix(), QStringLiteral("//"));
    // The engine is a local declared after g and is destroyed first, so the pointer must be
    // cleared before the parent is torn down.
    g.parent->m_engine = nullptr;
    g.project->removeFile(document);
}
