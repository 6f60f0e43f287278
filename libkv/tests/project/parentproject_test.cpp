/*
 * Checks the tree model that shows the projects and files below a game folder, and the generic
 * algorithm that updates such trees. The model tests work on a temporary copy of fixture folders,
 * so they can add, move and delete files. Opening a project takes a reference on the parent
 * project and releasing the last one deletes the parent; a test that opens none deletes it itself.
 * The algorithm is then run on a small tree of named nodes, where signals and node addresses show
 * what was kept, inserted or removed.
 */
#include "project/testproject.h"
#include "support/kvtest.h"

#include "kv/project/basepath.h"
#include "kv/archive/filesystemarchive.h"
#include "kv/models/itemmodelinfo.h"

#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace KVTest;

namespace {

// Sorted, so that callers do not depend on the order in which a project lists its files.
QStringList names(const QList<KV::ProjectFile*>& files)
{
    QStringList result;
    for (const KV::ProjectFile* file : files)
        result.append(file->displayName());
    result.sort();
    return result;
}

// Keeps the model's row order, so comparing the result also checks how the model sorts.
QStringList childNames(const QAbstractItemModel& model, const QModelIndex& parent)
{
    QStringList result;
    for (int row = 0; row < model.rowCount(parent); ++row)
        result.append(model.index(row, 0, parent).data().toString());
    return result;
}

// An absent name gives an invalid index, which the model takes for its root. Check the result
// before passing it on as a parent, or the root's rows are searched instead.
QModelIndex childIndex(const QAbstractItemModel& model, const QModelIndex& parent, const QString& name)
{
    for (int row = 0; row < model.rowCount(parent); ++row)
        if (model.index(row, 0, parent).data().toString() == name)
            return model.index(row, 0, parent);
    return QModelIndex();
}

// A parent project over a copy of fixture folders: characters, data and stages unless the
// test names others.
struct Game
{
    explicit Game(const QStringList& folders = {"chars/raptor", "chars/ryuu", "data", "stages"}) : dir(folders) {}

    // Declared before parent, whose initialiser already asks for its path; the same holds for the
    // flag below.
    FixtureCopy dir;
    bool deleted = false;
    // A plain pointer that this struct does not delete: it goes with the last project released, or
    // by hand in the test. The flag records that it has gone, so it can be checked without
    // touching the dead object.
    TestParentProject* parent =
        new TestParentProject(dir.path(), *KV::FileSystemArchive::instance(), &deleted);
};

} // namespace

TEST(ParentProject, OpensAFolderAndListsProjectsAndFilesByType)
{
    Game game;
    // Lists the sub-folders of chars before any project has been opened.
    game.parent->addPath(QStringLiteral("chars"), KV::ParentProject::ListFolders);
    KV::ParentProject& model = *game.parent;
    const QModelIndex chars = childIndex(model, QModelIndex(), QStringLiteral("chars"));
    ASSERT_TRUE(chars.isValid());
    EXPECT_EQ(childNames(model, chars), (QStringList{"raptor", "ryuu"}));
    const KV::ParentProject::Path* folder = game.parent->itemPath(childIndex(model, chars, QStringLiteral("raptor")));
    ASSERT_TRUE(folder);
    EXPECT_TRUE(folder->isProject());

    TestProject* raptor = TestProject::open(game.parent, game.dir.path(QStringLiteral("chars/raptor/raptor.def")));
    ASSERT_TRUE(raptor);
    // The open project is the parent's only holder at this point.
    EXPECT_EQ(game.parent->refCount(), 1);
    EXPECT_EQ(raptor->basePath(), QStringLiteral("chars/raptor"));
    EXPECT_EQ(names(raptor->filesByType(KV::Project::Sprites)), QStringList{"raptor.sff"});
    EXPECT_EQ(names(raptor->filesByType(KV::Project::Sounds)), QStringList{"raptor.snd"});
    EXPECT_EQ(names(raptor->filesByType(KV::Project::Animations)), QStringList{"raptor.air"});
    // stcommon falls back to the data folder.
    EXPECT_EQ(names(raptor->filesByType(KV::Project::Scripts)),
              (QStringList{"common1.cns", "raptor.cmd", "raptor.cns"}));
    EXPECT_EQ(raptor->filesByType(5).size(), 12);

    // The project's folder is reached from the root, not repeated below it.
    EXPECT_EQ(childNames(model, QModelIndex()), QStringList{"chars"});
    KV::ParentProject::Path* node = game.parent->filePath(game.dir.path(QStringLiteral("chars/raptor")));
    ASSERT_TRUE(node);
    KV::ParentProject::Path* main = game.parent->filePath(game.dir.path(QStringLiteral("chars/raptor/raptor.def")));
    ASSERT_TRUE(main);
    EXPECT_EQ(main->fileType(), 0);
    // A project's main file belongs to itself, while the sprite file further down leads back to
    // the same main file.
    EXPECT_EQ(game.parent->projectForFile(main), main);
    KV::ParentProject::Path* sprite = game.parent->filePath(game.dir.path(QStringLiteral("chars/raptor/raptor.sff")));
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->fileType(), 1);
    EXPECT_EQ(game.parent->projectForFile(sprite), main);
    // The base folder is the root of the model and has no node of its own.
    EXPECT_EQ(game.parent->filePath(game.parent->basePath()), nullptr);

    // This is the last reference, so the parent is deleted here and the model reference and node
    // pointers taken from it are dead.
    raptor->release();
    EXPECT_TRUE(game.deleted);
}

TEST(ParentProject, ReportsExactRowsWhenFilesAppearAndDisappear)
{
    Game game;
    game.parent->addPath(QStringLiteral("stages"), KV::ParentProject::ListFiles, {"*.def"});
    KV::ParentProject& model = *game.parent;
    const QModelIndex stages = childIndex(model, QModelIndex(), QStringLiteral("stages"));
    ASSERT_EQ(childNames(model, stages),
              (QStringList{"LightHouse1.1.def", "mrhodesert.def", "pacman.def"}));

    // Created after the folder was listed, so the rows that came with it are not counted.
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    writeFile(game.dir.path(QStringLiteral("stages/new.def")), "[Info]\n");
    // Does not match "*.def", so it must not cause a row.
    writeFile(game.dir.path(QStringLiteral("stages/ignored.sff")), "x");
    // Runs the event loop until the change on disk is noticed, for at most five seconds.
    ASSERT_TRUE(inserted.wait(5000));
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted.at(0).at(0).toModelIndex(), stages);
    // new.def sorts between mrhodesert.def and pacman.def, so the one new row is row 2.
    EXPECT_EQ(inserted.at(0).at(1).toInt(), 2);
    EXPECT_EQ(inserted.at(0).at(2).toInt(), 2);
    EXPECT_EQ(removed.count(), 0);

    ASSERT_TRUE(QFile::remove(game.dir.path(QStringLiteral("stages/mrhodesert.def"))));
    ASSERT_TRUE(removed.wait(5000));
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed.at(0).at(0).toModelIndex(), stages);
    // mrhodesert.def was at row 1, and the removal must not be reported as a rebuild of the
    // folder, hence the unchanged insert count below.
    EXPECT_EQ(removed.at(0).at(1).toInt(), 1);
    EXPECT_EQ(removed.at(0).at(2).toInt(), 1);
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(childNames(model, stages), (QStringList{"LightHouse1.1.def", "new.def", "pacman.def"}));
    // No project was opened, so no release does this.
    delete game.parent;
}

TEST(ParentProject, ProjectsSharingAFolderKeepTheirNode)
{
    Game game;
    const QString folder = game.dir.path(QStringLiteral("chars/raptor/"));
    // The copy has the same contents, so both projects name the same sprite, sound and script
    // files.
    QFile::copy(folder + QStringLiteral("raptor.def"), folder + QStringLiteral("second.def"));
    TestProject* first = TestProject::open(game.parent, folder + QStringLiteral("raptor.def"));
    TestProject* second = TestProject::open(game.parent, folder + QStringLiteral("second.def"));
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(game.parent->filePath(folder + QStringLiteral("second.def")));
    EXPECT_TRUE(game.parent->filePath(folder + QStringLiteral("raptor.def")));
    // The second project still holds the parent. Only the node of raptor.def goes, while files
    // that the second project also uses, such as raptor.sff, keep theirs.
    first->release();
    EXPECT_FALSE(game.deleted);
    KV::ParentProject::Path* node = game.parent->filePath(folder + QStringLiteral("second.def"));
    ASSERT_TRUE(node);
    EXPECT_EQ(game.parent->filePath(folder + QStringLiteral("raptor.def")), nullptr);
    EXPECT_TRUE(game.parent->filePath(folder + QStringLiteral("raptor.sff")));
    // The shared folder must still be in order for an update after one of its projects has gone.
    second->fileHierarchyChanged();
    second->release();
    EXPECT_TRUE(game.deleted);
}

TEST(ParentProject, MemberNamesWrittenOnWindowsAreFound)
{
    FixtureCopy dir({"chars/ryuu"});
    const QString folder = dir.path(QStringLiteral("chars/ryuu/"));
    QDir().mkpath(folder + QStringLiteral("Anims"));
    // On disk the file is now Anims/Ryuu.AIR, while the project file names it anims\ryuu.air, so
    // both the separator and the case differ.
    QFile::rename(folder + QStringLiteral("ryuu.air"), folder + QStringLiteral("Anims/Ryuu.AIR"));
    writeFile(folder + QStringLiteral("win.def"),
              "[Files]\r\nsprite = RYUU.SFF\r\nanim = anims\\ryuu.air\r\nsound = Ryuu.snd\r\n");
    auto* parent = new TestParentProject(dir.path(QStringLiteral("chars/ryuu")), *KV::FileSystemArchive::instance());
    TestProject* project = TestProject::open(parent, folder + QStringLiteral("win.def"));
    ASSERT_TRUE(project);
    // Names are reported as they are on disk, not as written: RYUU.SFF comes back as ryuu.sff.
    EXPECT_EQ(names(project->filesByType(KV::Project::Sprites)), QStringList{"ryuu.sff"});
    EXPECT_EQ(names(project->filesByType(KV::Project::Animations)), QStringList{"Ryuu.AIR"});
    EXPECT_EQ(names(project->filesByType(KV::Project::Sounds)), QStringList{"ryuu.snd"});
    EXPECT_TRUE(parent->filePath(folder + QStringLiteral("ryuu.sff")));
    EXPECT_TRUE(parent->filePath(folder + QStringLiteral("Anims/Ryuu.AIR")));
    project->release();
}

TEST(ParentProject, ASubFolderNamedLaterHoldsItsFile)
{
    Game game{QStringList{"chars/raptor"}};
    const QString folder = game.dir.path(QStringLiteral("chars/raptor/"));
    // Opened while the sprite file is still beside the project file, so the tree already has a
    // node for the old place.
    TestProject* raptor = TestProject::open(game.parent, folder + QStringLiteral("raptor.def"));
    ASSERT_TRUE(raptor);
    ASSERT_TRUE(game.parent->filePath(folder + QStringLiteral("raptor.sff")));
    // The sprite file moves into a sub-folder whose name sorts before the files shown.
    QDir().mkpath(folder + QStringLiteral("Sprites"));
    ASSERT_TRUE(QFile::rename(folder + QStringLiteral("raptor.sff"), folder + QStringLiteral("Sprites/raptor.sff")));
    auto* main = static_cast<TestFile*>(raptor->mainFile());
    // Edits the text held by the open file, not the one on disk; the call that follows makes the
    // project read its members again.
    main->content.replace("raptor.sff", "Sprites/raptor.sff");
    raptor->fileHierarchyChanged();
    KV::ParentProject& model = *game.parent;
    const QModelIndex project =
        childIndex(model, childIndex(model, QModelIndex(), QStringLiteral("chars")), QStringLiteral("raptor"));
    ASSERT_TRUE(project.isValid());
    const QModelIndex sprites = childIndex(model, project, QStringLiteral("Sprites"));
    ASSERT_TRUE(sprites.isValid()) << qPrintable(childNames(model, project).join(QLatin1Char(' ')));
    // The file must be below the new folder's node, not attached to a neighbour that was at that
    // row before.
    EXPECT_EQ(childNames(model, sprites), QStringList{"raptor.sff"});
    KV::ParentProject::Path* sprite = game.parent->filePath(folder + QStringLiteral("Sprites/raptor.sff"));
    ASSERT_TRUE(sprite);
    // The moved file is still known as the project's sprite file, the same type as in the first
    // test.
    EXPECT_EQ(sprite->fileType(), 1);
    raptor->release();
}

TEST(ParentProject, UnreadableProjectFileLeavesNothingRegistered)
{
    // Starts without any fixture folder, so the only path is the one made below.
    Game game{QStringList()};
    QDir().mkpath(game.dir.path(QStringLiteral("chars/broken/broken.def")));  // a folder, not a file
    EXPECT_EQ(TestProject::open(game.parent, game.dir.path(QStringLiteral("chars/broken/broken.def"))), nullptr);
    EXPECT_EQ(TestProject::open(game.parent, game.dir.path(QStringLiteral("chars/none.def"))), nullptr);
    // A failed open must give back its reference, but without deleting the parent, which the
    // caller still holds.
    EXPECT_EQ(game.parent->refCount(), 0);
    EXPECT_FALSE(game.deleted);
    delete game.parent;
}

TEST(ParentProject, DataWithoutInterface)
{
    Game game;
    game.parent->addPath(QStringLiteral("chars"), KV::ParentProject::ListFolders);
    const QModelIndex chars = game.parent->index(0, 0);
    // No interface is set to supply icons, so the decoration must be an empty icon rather than a
    // failure.
    EXPECT_TRUE(game.parent->data(chars, Qt::DecorationRole).value<QIcon>().isNull());
    EXPECT_EQ(game.parent->data(chars, Qt::ToolTipRole).toString(), QStringLiteral("chars"));
    EXPECT_EQ(game.parent->rowCount(chars), 2);
    EXPECT_FALSE(game.parent->parent(chars).isValid());
    // index() and parent() must agree: the parent of a child of chars is chars again.
    EXPECT_EQ(game.parent->parent(game.parent->index(1, 0, chars)), chars);
    game.parent->removePath(game.dir.path(QStringLiteral("chars")));
    EXPECT_EQ(game.parent->rowCount(), 0);
    // The root of the file system lies outside the project's base folder, so no node is made for
    // it.
    EXPECT_EQ(game.parent->addPath(QStringLiteral("/"), 0), nullptr);
    delete game.parent;
}

// A tree of named nodes as an engine might keep it, reconciled by the generic algorithm.
namespace {

// Owns its children and deletes them with itself, so the model's root frees the whole tree. A
// copied node would delete the same children twice.
struct Node
{
    QString name;
    QList<Node*> children;
    ~Node() { qDeleteAll(children); }
};

struct NodeData
{
    QString name;
};

} // namespace

namespace KV {
// The three hooks the algorithm needs for a node type: compare a node with wanted data, create a
// node, and reach its children. The new node ignores its parent because Node keeps no link to it.
// The list is returned by reference, since the algorithm edits it in place. They must be declared
// before NodeModel uses them, or the general templates would be instantiated first.
template<> bool ItemNodeIsEqual<Node, NodeData>(const Node* node, const NodeData& data) { return node->name == data.name; }
template<> Node* ItemNodeData<Node, NodeData>(const NodeData& data, Node*) { return new Node{data.name, {}}; }
template<> QList<Node*>& ItemNodeChilds<Node>(Node* node) { return node->children; }
} // namespace KV

namespace {

// The least model the algorithm can run on. Its update() brings the tree below root in line with
// the wanted one.
class NodeModel : public KV::ItemModel
{
public:
    Node root;
    void update(const QList<KV::ItemModelInfo<NodeData>>& wanted)
    {
        _updateNode(QModelIndex(), &root, root.children, wanted, true, true, true);
    }
    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override
    {
        const Node* node = parent.isValid() ? static_cast<Node*>(parent.internalPointer()) : &root;
        // The index carries the node itself, which is how rowCount and index find the children of
        // a parent later.
        return row < node->children.size() ? createIndex(row, column, node->children.at(row)) : QModelIndex();
    }
    // Every index claims to be at the top level, so the tests look at nested nodes through root
    // and not through the model.
    QModelIndex parent(const QModelIndex&) const override { return QModelIndex(); }
    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        const Node* node = parent.isValid() ? static_cast<Node*>(parent.internalPointer()) : &root;
        return node->children.size();
    }
    int columnCount(const QModelIndex& = QModelIndex()) const override { return 1; }
    QVariant data(const QModelIndex&, int) const override { return QVariant(); }
};

KV::ItemModelInfo<NodeData> info(const QString& name, const QList<KV::ItemModelInfo<NodeData>>& children = {})
{
    return {children, NodeData{name}};
}

} // namespace

TEST(UpdateNode, SwappedNodesInsertBeforeAndRemoveAfter)
{
    NodeModel model;
    model.update({info("A", {info("a1")}), info("B")});
    // The addresses are kept so that the end of the test can tell a node that was reused from an
    // equal one made anew.
    Node* a = model.root.children.at(0);
    Node* a1 = a->children.at(0);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    // A, B becomes B, A in two steps: a new B is inserted at row 0, giving B, A, B, and then the
    // old B at row 2 is removed. A is matched and stays, with its child.
    model.update({info("B"), info("A", {info("a1")})});
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted.at(0).at(1).toInt(), 0);
    EXPECT_EQ(inserted.at(0).at(2).toInt(), 0);
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed.at(0).at(1).toInt(), 2);
    EXPECT_EQ(model.root.children.at(1), a);
    EXPECT_EQ(a->children.at(0), a1);
}

TEST(UpdateNode, SupersetOnlyInsertsAndAppendedChildrenComeSilently)
{
    NodeModel model;
    model.update({info("B")});
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    // B is matched and stays. A goes in before it at row 0, and C is then appended at row 2, which
    // is its place once A is there.
    model.update({info("A"), info("B"), info("C", {info("c1"), info("c2")})});
    ASSERT_EQ(inserted.count(), 2);
    EXPECT_EQ(inserted.at(0).at(1).toInt(), 0);
    EXPECT_EQ(inserted.at(1).at(1).toInt(), 2);
    EXPECT_EQ(inserted.at(1).at(2).toInt(), 2);
    EXPECT_EQ(removed.count(), 0);
    // c1 and c2 are in the tree although only two inserts were reported: a view asks for the
    // children of a new row itself.
    EXPECT_EQ(model.root.children.at(2)->children.size(), 2);
}

TEST(UpdateNode, NodesInsertedBeforeAMatchGetTheirChildren)
{
    NodeModel model;
    model.update({info("B")});
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    // A comes before a node that already exists and brings two further levels, which must be built
    // in full although only A is new to the top level.
    model.update({info("A", {info("a1", {info("a11")}), info("a2")}), info("B")});
    ASSERT_EQ(model.root.children.size(), 2);
    const Node* a = model.root.children.at(0);
    EXPECT_EQ(a->name, QStringLiteral("A"));
    ASSERT_EQ(a->children.size(), 2);
    EXPECT_EQ(a->children.at(0)->name, QStringLiteral("a1"));
    ASSERT_EQ(a->children.at(0)->children.size(), 1);
    EXPECT_EQ(a->children.at(0)->children.at(0)->name, QStringLiteral("a11"));
    EXPECT_EQ(a->children.at(1)->name, QStringLiteral("a2"));
    // The inserted row is announced; its sub-tree comes with it silently.
    ASSERT_EQ(inserted.count(), 1);
    // An invalid parent index means the insert was reported at the top level.
    EXPECT_FALSE(inserted.at(0).at(0).value<QModelIndex>().isValid());
}

struct RelativeCase
{
    const char* path;
    const char* base;
    const char* expected;
};

class Relative : public ::testing::TestWithParam<RelativeCase> {};

TEST_P(Relative, Path)
{
    const RelativeCase& c = GetParam();
    // Neither path has to exist, as only the text is compared.
    EXPECT_EQ(KV::absolutePathToRelative(QLatin1String(c.path), QLatin1String(c.base)), QLatin1String(c.expected));
}

// Paths are compared folder by folder: kfm and kfm2 share letters but are different folders, so
// one step up is needed. A slash at the end of the base adds no step, backslashes come out as
// slashes, and a path that is already relative is returned as it is.
INSTANTIATE_TEST_SUITE_P(Paths, Relative, ::testing::Values(
    RelativeCase{"/games/chars/kfm/kfm.sff", "/games/chars/kfm", "kfm.sff"},
    RelativeCase{"/games/chars/kfm/kfm.sff", "/games/chars/kfm2", "../kfm/kfm.sff"},
    RelativeCase{"/games/data/common1.cns", "/games/chars/kfm/", "../../data/common1.cns"},
    RelativeCase{"C:\\games\\data\\x.cns", "C:\\games\\chars", "../data/x.cns"},
    RelativeCase{"kfm.def", "/", "kfm.def"}));

// Only the part after the last dot counts, so x.tar.gz gives GZ. A dot in a folder name is no
// suffix, so /a.b/none gives an empty result.
TEST(FileExtension, UpperCaseSuffix)
{
    EXPECT_EQ(KV::fileExtension(QStringLiteral("/a/kfm.Sff")), QByteArray("SFF"));
    EXPECT_EQ(KV::fileExtension(QStringLiteral("/a.b/none")), QByteArray());
    EXPECT_EQ(KV::fileExtension(QStringLiteral("x.tar.gz")), QByteArray("GZ"));
}

TEST(ParentProject, GameAndTypeNameFromTheEngine)
{
    Game game;
    // Declared after game and so destroyed first; the release at the end deletes the parent while
    // the engine it points to still exists.
    TestEngine engine;
    game.parent->m_engine = &engine;
    EXPECT_FALSE(game.parent->isGame());
    writeFile(game.dir.path(QStringLiteral("mugen.exe")), "MZ");
    // The answer changes as soon as the program file appears, so the earlier result must not have
    // been kept.
    EXPECT_TRUE(game.parent->isGame());
    TestProject* raptor = TestProject::open(game.parent, game.dir.path(QStringLiteral("chars/raptor/raptor.def")));
    ASSERT_TRUE(raptor);
    // The project gets its type name from the engine set on its parent.
    EXPECT_EQ(raptor->typeName(), QStringLiteral("character"));
    raptor->release();
}
