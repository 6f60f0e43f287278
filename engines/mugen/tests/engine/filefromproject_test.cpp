// The project's documents that the emulator reads before the disk.
#include "engine/platform/filefromproject.h"

#include "kv/archive/filesystemarchive.h"
#include "kv/project/parentproject.h"
#include "kv/project/project.h"
#include "kv/project/projectfile.h"

#include <QString>

#include <gtest/gtest.h>

namespace {

// A document with nothing but a name, which is all the lookup compares. The remaining overrides
// only satisfy the abstract base. It deletes itself through deleteThis(), so it has to be made
// with new.
class NamedFile : public KV::ProjectFile
{
public:
    explicit NamedFile(const QString& name) : m_name(name) {}
    bool isEmpty() const override { return false; }
    QString fileName() const override { return m_name; }
    QList<SearchResult> search(const KV::RegExp&, unsigned) const override { return {}; }
    void replace(const QList<SearchResult>&, const QString&) override {}
    void deleteThis() override { delete this; }
    KV::Messages* fileMessages() const override { return nullptr; }

private:
    QString m_name;
};

// The parent project that a unit needs, with /game as its folder and the disk as its archive. It
// too deletes itself and has to live on the heap.
class Parent : public KV::ParentProject
{
public:
    Parent() : KV::ParentProject(QStringLiteral("/game"), *KV::FileSystemArchive::instance()) {}
    KV::Engine* engine() const override { return nullptr; }
    bool saveToRun(ProcessInfo&) override { return false; }
    void fileListWithDependencies(const QString&, QStringList&) const override {}
    void deleteThis() override { delete this; }
};

class Unit : public KV::Project
{
public:
    Unit(KV::ParentProject* parent, KV::ProjectFile* main) : KV::Project(parent, 0, main, true) {}
    // The base has to finish its own release while the object still exists; after this call the
    // pointer is dead.
    void release() override
    {
        KV::Project::release();
        delete this;
    }
    QString name() const override { return QStringLiteral("unit"); }
    QString versionString() const override { return QString(); }
    QPair<qint32, qint32> localCoord() const override { return {320, 240}; }
    QPair<qreal, qreal> scale() const override { return {1, 1}; }
    void fileList(QList<FileInfo>&) const override {}
};

TEST(FileFromProject, FindsTheDocumentByTheEndOfItsNameWithEitherSeparator)
{
    auto* parent = new Parent;
    auto* unit = new Unit(parent, new NamedFile(QStringLiteral("/game/chars/kfm/kfm.def")));
    // One name is stored with backslashes and one with slashes, and each is looked up with the
    // other kind or its own, so both sides of the comparison have to treat the separators as
    // equal.
    auto* states = new NamedFile(QStringLiteral("C:\\game\\chars\\kfm\\kfm.cns"));
    auto* common = new NamedFile(QStringLiteral("/game/data/common1.cns"));
    unit->addFile(states, 7);
    unit->addFile(common, 7);
    EXPECT_EQ(Engine::fileFromProject(unit, "chars/kfm/kfm.cns", 7), states);
    EXPECT_EQ(Engine::fileFromProject(unit, "data\\common1.cns", 7), common);
    // Letter case counts, and so does the type: the same name under type 8 finds nothing, as the
    // files were added as 7. Without a project the answer is null.
    EXPECT_EQ(Engine::fileFromProject(unit, "chars/kfm/KFM.cns", 7), nullptr);
    EXPECT_EQ(Engine::fileFromProject(unit, "chars/kfm/kfm.cns", 8), nullptr);
    EXPECT_EQ(Engine::fileFromProject(nullptr, "kfm.cns", 7), nullptr);
    // The unit joins its parent before the release. Neither it nor its files may be used after
    // that.
    unit->addToParent();
    unit->release();
}

} // namespace
