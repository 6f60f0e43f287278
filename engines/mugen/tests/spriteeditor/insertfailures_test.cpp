// Sprites the set refuses to insert, while adding files and importing from another project.
#include "spriteeditor/spriterig.h"
#include "spriteeditor/spritesfixture.h"
#include "support/modalscript.h"

#include "kv/archive/filesystemarchive.h"
#include "kv/project/parentproject.h"
#include "kv/project/project.h"
#include "kv/project/projectfile.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QListView>
#include <QMessageBox>
#include <QRadioButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace SpriteEditorTest;

namespace {

// A sprite set whose next `refusals` inserts fail.
class RefusingSprites : public MSprites
{
public:
    RefusingSprites() : MSprites(10) {}
    using MSprites::insert;
    // Refuses before the base class is reached, so a refused insert leaves the set as it was and
    // uses up one refusal. The using declaration above keeps the other insert overloads visible,
    // which this override would otherwise hide; they are not counted here.
    KV::Sprite* insert(unsigned index, const QVariant& id, const QImage& image, KV::ShareMode share) override
    {
        if (refusals > 0) {
            --refusals;
            return nullptr;
        }
        return MSprites::insert(index, id, image, share);
    }
    // Zero at first, so a test can fill the set normally and raise this just before the action it
    // checks.
    int refusals = 0;
};

// The least a project needs as its main file: a fixed name, never empty, and no search results. It
// deletes itself in deleteThis, so it has to be created with new.
class MainFile : public KV::ProjectFile
{
public:
    bool isEmpty() const override { return false; }
    QString fileName() const override { return QStringLiteral("/game/source/source.def"); }
    QList<SearchResult> search(const KV::RegExp&, unsigned) const override { return {}; }
    void replace(const QList<SearchResult>&, const QString&) override {}
    void deleteThis() override { delete this; }
    KV::Messages* fileMessages() const override { return nullptr; }
};

// A parent project with no engine that never saves anything to run. Like MainFile it deletes
// itself and must live on the heap.
class Parent : public KV::ParentProject
{
public:
    Parent() : KV::ParentProject(QStringLiteral("/game"), *KV::FileSystemArchive::instance()) {}
    KV::Engine* engine() const override { return nullptr; }
    bool saveToRun(ProcessInfo&) override { return false; }
    void fileListWithDependencies(const QString&, QStringList&) const override {}
    void deleteThis() override { delete this; }
};

// Another open project whose sprite list is `sprites`.
class SourceProject : public KV::Project
{
public:
    SourceProject() : KV::Project(new Parent, 0, new MainFile, true)
    {
        // The initializer of `sprites` has already run when the constructor body starts, so the
        // list exists by the time it is added.
        addFile(sprites, KV::Project::Sprites);
        addToParent();
    }
    void release() override
    {
        KV::Project::release();
        // The object is gone after this, so it must come from new, and nothing may use it once
        // release has been called.
        delete this;
    }
    QString name() const override { return QStringLiteral("source"); }
    QString versionString() const override { return QString(); }
    QPair<qint32, qint32> localCoord() const override { return {320, 240}; }
    QPair<qreal, qreal> scale() const override { return {1, 1}; }
    void fileList(QList<FileInfo>&) const override {}

    MSprites* sprites = new MSprites(10);
};

// Picks every sprite of the first other project, replacing those of the same name.
void importAllReplacing(QWidget* window)
{
    window->findChild<QAbstractButton*>(QStringLiteral("allBut"))->click();
    window->findChild<QAbstractButton*>(QStringLiteral("addBut"))->click();
    window->findChild<QRadioButton*>(QStringLiteral("replace"))->setChecked(true);
    // Accepting comes last, because the dialog's choices have to be in place when it closes.
    qobject_cast<QDialog*>(window)->accept();
}

} // namespace

TEST(SpriteEditorSet, AddSkipsTheFileWhoseInsertFails)
{
    QTemporaryDir dir;
    QImage image(6, 4, QImage::Format_ARGB32);
    image.fill(qRgba(1, 2, 3, 255));
    const QString refused = dir.filePath("3_1.png");
    const QString taken = dir.filePath("3_2.png");
    ASSERT_TRUE(image.save(refused));
    // Cut to 5 x 3 so that the size alone tells which of the two files ended up in the set.
    ASSERT_TRUE(image.copy(0, 0, 5, 3).save(taken));
    RefusingSprites sprites;
    addPalette(sprites);
    addSprite(sprites, 9, 0, {}, indexedImage({2, 2}, QRect(0, 0, 2, 2)));
    SpriteRig rig;
    rig.show(&sprites);
    rig.select(0);
    // Set only after the fixture sprite is in; otherwise that insert would be the one refused.
    sprites.refusals = 1;
    MugenTest::ModalScript script;
    script.pick({refused, taken}).accept();
    rig.action("spr_add")->trigger();
    EXPECT_TRUE(script.done());
    EXPECT_TRUE(script.unexpected.isEmpty()) << script.unexpected.join(QLatin1Char('|')).toStdString();
    // The sprite that was there plus the second file. The refusal of the first file must not stop
    // the run, and the selection moves to the sprite that was added.
    ASSERT_EQ(sprites.count(), 2u);
    EXPECT_EQ(sprites.sprite(1)->image().size(), QSize(5, 3));
    EXPECT_EQ(sprites.selected(), 1);
}

TEST(SpriteEditorSet, ImportCountsReplacementsAndSkipsFailedInserts)
{
    struct Case
    {
        int refusals;
        unsigned count;
        const char* message;
    };
    const Case cases[] = {
        {0, 2, "2 new sprite(s) were imported!"},
        // Sprite 6,0 is not inserted; the replaced 5,0 still counts.
        {1, 1, "1 new sprite(s) were imported!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refusals);
        auto* source = new SourceProject;
        addPalette(*source->sprites);
        addSprite(*source->sprites, 5, 0, {}, indexedImage({3, 3}, QRect(0, 0, 3, 3)));
        addSprite(*source->sprites, 6, 0, {}, indexedImage({4, 4}, QRect(0, 0, 4, 4)));
        RefusingSprites sprites;
        addPalette(sprites);
        // The same identifier as the source's first sprite but 2 x 2 instead of 3 x 3, so the size
        // shows whether it was replaced.
        addSprite(sprites, 5, 0, {}, indexedImage({2, 2}, QRect(0, 0, 2, 2)));
        {
            // The rig lives in its own block so that the editor is destroyed before the source
            // project is released.
            SpriteRig rig;
            rig.ui.projects << source;
            rig.show(&sprites);
            rig.select(0);
            // The single refusal falls on 6,0 because replacing 5,0 does not use it up: 5,0 still
            // becomes 3 x 3.
            sprites.refusals = c.refusals;
            MugenTest::ModalScript script;
            script.then(importAllReplacing).press(QMessageBox::Ok);
            rig.action("spr_import_proj")->trigger();
            EXPECT_TRUE(script.done());
            EXPECT_TRUE(script.unexpected.isEmpty()) << script.unexpected.join(QLatin1Char('|')).toStdString();
            ASSERT_FALSE(script.texts.isEmpty());
            EXPECT_EQ(script.texts.last(), QLatin1String(c.message));
            // Without refusals 5,0 is replaced and 6,0 added, giving 2 sprites and a message of 2.
            // With one refusal the set stays at 1 sprite, and the message still counts the
            // replacement as 1.
            ASSERT_EQ(sprites.count(), c.count);
            EXPECT_EQ(sprites.sprite(0)->image().size(), QSize(3, 3));
            // Taken off the list while the pointer is still valid; release below deletes the
            // project.
            rig.ui.projects.removeAll(source);
        }
        source->release();
    }
}
