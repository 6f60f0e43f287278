/*
 * Runs the crop on a sprite archive read from a fixture file instead of images made in memory. It
 * takes a snapshot of the images and axes first, crops with range 1 and compares again after undo.
 */
#include "spriteeditor/spritecrop.h"
#include "spriteeditor/spritesfixture.h"

#include "kv/archive/filesystemarchive.h"
#include "support/kvtest.h"

#include <QVector>

#include <gtest/gtest.h>

using namespace SpriteEditorTest;

// Cropping every sprite of a real character is one undo step that brings back every image
// and axis.
TEST(SpriteCropContent, RaptorCropIsOneUndoStep)
{
    MSprites sprites(10);
    ASSERT_TRUE(sprites.fromFile(*KV::FileSystemArchive::instance(), KVTest::fixturePath("chars/raptor/raptor.sff"),
                                 0x400, nullptr));
    ASSERT_GT(sprites.count(), 0u);
    // QImage shares its data and copies on write, so these entries keep the old pixels whatever
    // the crop does to the sprites.
    QVector<QImage> images;
    QVector<QPoint> axes;
    for (unsigned i = 0; i < sprites.count(); ++i) {
        images << sprites.sprite(i)->image(MSprite::NoPalette);
        axes << sprites.sprite(i)->offset();
    }
    SaveItemInfo all;
    all.range = 1;
    CountingJob job;
    ASSERT_TRUE(cropSprites(sprites, all, &job, 2));
    EXPECT_EQ(job.value, job.maximum);
    int changed = 0;
    for (unsigned i = 0; i < sprites.count(); ++i)
        changed += sprites.sprite(i)->image(MSprite::NoPalette).size() != images.at(int(i)).size();
    // Without at least one changed size, the comparison after undo would pass even if undo did
    // nothing.
    EXPECT_GT(changed, 0);
    sprites.undo();
    for (unsigned i = 0; i < sprites.count(); ++i) {
        ASSERT_EQ(sprites.sprite(i)->image(MSprite::NoPalette), images.at(int(i))) << i;
        ASSERT_EQ(sprites.sprite(i)->offset(), axes.at(int(i))) << i;
    }
}
