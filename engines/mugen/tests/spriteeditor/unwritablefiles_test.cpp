// Saving sprite images and exporting the set: the files that could not be written are named,
// the others are written.
#include "spriteeditor/spriterig.h"
#include "spriteeditor/spritesfixture.h"
#include "support/modalscript.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QListView>
#include <QMessageBox>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace SpriteEditorTest;

namespace {

// A folder `blocked` that makes a file of that name unwritable, and a plain file "file"
// that makes every path below it unwritable.
struct BlockedDir
{
    explicit BlockedDir(const char* blocked)
    {
        // A directory already holding the name makes opening it as a file for writing fail,
        // whatever the user's permissions are.
        QDir(dir.path()).mkdir(QLatin1String(blocked));
        QFile file(dir.filePath(QStringLiteral("file")));
        // Opening for writing is enough to create the empty file; it closes when `file` leaves the
        // scope.
        file.open(QIODevice::WriteOnly);
    }
    QString path(const char* name) const { return dir.filePath(QLatin1String(name)); }
    QTemporaryDir dir;
};

void selectAllAndAccept(QWidget* window)
{
    auto* list = window->findChild<QListView*>(QStringLiteral("list"));
    // Select before accepting, so that the dialog closes with both sprites chosen.
    list->selectAll();
    qobject_cast<QDialog*>(window)->accept();
}

// Sprites 0,0 and 0,1 shown in a rig on the first.
struct TwoSprites
{
    TwoSprites()
    {
        // The palette must come first: addSprite gives a sprite palette 0 of the list, or null
        // while the list is empty.
        addPalette(sprites);
        // The sizes differ, 2x2 and 3x3, so that a written file tells which sprite it came from.
        addSprite(sprites, 0, 0, {}, indexedImage({2, 2}, QRect(0, 0, 2, 2)));
        addSprite(sprites, 0, 1, {}, indexedImage({3, 3}, QRect(0, 0, 3, 3)));
        rig.show(&sprites);
        rig.select(0);
    }
    // Declared before the rig, so it is destroyed after it: the rig's destructor still has the
    // editor let go of this archive.
    MSprites sprites{10};
    SpriteRig rig;
};

} // namespace

TEST(SpriteEditorSet, SaveImageNamesTheFilesThatCouldNotBeWritten)
{
    struct Case
    {
        const char* picked;
        bool all;
        const char* failed;
        const char* written;
    };
    // The first case saves one image to a path below a plain file. The second saves both, each
    // name made from the picked one and the sprite's numbers: img.png gives img_0-0.png, which is
    // written, and img_0-1.png, where the folder is in the way.
    const Case cases[] = {
        {"file/one.png", false, "file/one.png", nullptr},
        {"img.png", true, "img_0-1.png", "img_0-0.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picked);
        BlockedDir target("img_0-1.png");
        TwoSprites shown;
        MugenTest::ModalScript script;
        script.pick({target.path(c.picked)});
        if (c.all)
            script.then(selectAllAndAccept);
        else
            script.accept();
        script.press(QMessageBox::Ok);
        shown.rig.action("spr_saveimgas")->trigger();
        EXPECT_TRUE(script.done());
        EXPECT_TRUE(script.unexpected.isEmpty()) << script.unexpected.join(QLatin1Char('|')).toStdString();
        // One text for each of the three scripted steps; the report is the last. This has to be an
        // ASSERT because last() needs a list that is not empty.
        ASSERT_EQ(script.texts.size(), 3);
        const QString report = script.texts.last();
        EXPECT_TRUE(report.contains(QDir::toNativeSeparators(target.path(c.failed)))) << report.toStdString();
        if (c.written) {
            EXPECT_FALSE(report.contains(QLatin1String(c.written))) << report.toStdString();
            EXPECT_EQ(QImage(target.path(c.written)).size(), QSize(2, 2));
        }
    }
}

TEST(MSpriteFileEditor, ExportNamesTheFilesThatCouldNotBeWritten)
{
    struct Case
    {
        const char* picked;
        const char* failed;
        const char* written;
    };
    // First the picked file itself cannot be written. Then out.kve can, but of the images beside
    // it, named by group and index, 0-1.png meets the folder.
    const Case cases[] = {
        {"file/out.kve", "file/out.kve", nullptr},
        {"out.kve", "0-1.png", "0-0.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picked);
        BlockedDir target("0-1.png");
        TwoSprites shown;
        MugenTest::ModalScript script;
        script.accept().pick({target.path(c.picked)}).press(QMessageBox::Ok);
        shown.rig.action("spr_export")->trigger();
        EXPECT_TRUE(script.done());
        EXPECT_TRUE(script.unexpected.isEmpty()) << script.unexpected.join(QLatin1Char('|')).toStdString();
        ASSERT_EQ(script.texts.size(), 3);
        const QString report = script.texts.last();
        EXPECT_TRUE(report.contains(QDir::toNativeSeparators(target.path(c.failed)))) << report.toStdString();
        if (c.written) {
            EXPECT_FALSE(report.contains(QLatin1String(c.written))) << report.toStdString();
            EXPECT_TRUE(QFile::exists(target.path(c.written)));
            // One failed image does not keep the set file from being written.
            EXPECT_TRUE(QFile::exists(target.path(c.picked)));
        }
    }
}
