/*
 * Checks batch splitting, cropping and resizing on small archives built in memory. The crop tests
 * get their selection from rangeOf(), while the resize tests fill a ResizeSprInfo themselves. A
 * CountingJob records the progress, which ties the crop and resize totals to the batch arithmetic
 * tested first. Undo is called on the archive, where one call has to take back a whole operation.
 */
#include "spriteeditor/spritebatches.h"
#include "spriteeditor/spritecrop.h"
#include "spriteeditor/spriteresize.h"
#include "spriteeditor/spritesfixture.h"

#include <QThread>

#include <gtest/gtest.h>

#include <atomic>

using namespace SpriteEditorTest;

namespace {

// Range 1 takes every sprite and range 2 one group, which interval narrows to the indexes from
// start to end.
SaveItemInfo rangeOf(std::uint8_t range, int group = 0, bool interval = false, int start = 0, int end = 0)
{
    SaveItemInfo info;
    info.range = range;
    info.group = group;
    info.interval = interval;
    info.start = start;
    info.end = end;
    return info;
}

} // namespace

TEST(SpriteBatches, SplitItemsIntoOneBatchPerThreadCount)
{
    struct Case
    {
        int items, threads;
        QVector<int> sizes;
        unsigned maximum;
    };
    // The thread count is the size of a batch, not the number of batches: 10 items on 4 threads
    // give 4, 4 and 2. The job maximum is items plus batches, here 10 + 3 = 13. A thread count of
    // 0 works like 1, so 5 items make 5 batches and a maximum of 10.
    const Case cases[] = {
        {10, 4, {4, 4, 2}, 13}, {8, 4, {4, 4}, 10}, {3, 8, {3}, 4}, {0, 4, {}, 0}, {5, 0, {1, 1, 1, 1, 1}, 10},
    };
    for (const Case& c : cases) {
        const SpriteBatches batches(c.items, c.threads);
        EXPECT_EQ(batches.sizes(), c.sizes) << c.items << " on " << c.threads;
        EXPECT_EQ(batches.batchCount(), c.sizes.size());
        EXPECT_EQ(batches.jobMaximum(), c.maximum);
    }
}

TEST(SpriteBatches, RunEveryItemOnceAndAdvanceOncePerBatch)
{
    QVector<int> items(10, 0);
    CountingJob job;
    // run() advances the job once per batch, so it ends at 3 and not at the full maximum of 13.
    SpriteBatches(items.size(), 4).run(items, [](int* item) { ++*item; }, &job);
    EXPECT_EQ(items, QVector<int>(10, 1));
    EXPECT_EQ(job.value, 3u);
}

TEST(SpriteCrop, CutsToContentAndKeepsThePictureInPlace)
{
    MSprites sprites(10);
    addPalette(sprites);
    // Content spans x 10 to 89 and y 5 to 79 of 100 x 80.
    MSprite* sprite = addSprite(sprites, 0, 0, {50, 80}, indexedImage({100, 80}, QRect(QPoint(10, 5), QPoint(89, 79))));
    ASSERT_TRUE(sprite);
    CountingJob job;
    ASSERT_TRUE(cropSprites(sprites, rangeOf(1), &job, 4));
    // The cut takes 10 columns off the left and 5 rows off the top, so the axis has to drop by
    // (10, 5) to stay on the same pixel.
    EXPECT_EQ(sprite->image().size(), QSize(80, 75));
    EXPECT_EQ(sprite->offset(), QPoint(40, 75));
    // One sprite plus one batch make 2, and a finished crop gets there.
    EXPECT_EQ(job.maximum, 2u);
    EXPECT_EQ(job.value, 2u);
}

TEST(SpriteCrop, SharedImageIsCroppedOnceAndMovesEveryHolder)
{
    MSprites sprites(10);
    addPalette(sprites);
    const QImage image = indexedImage({20, 20}, QRect(3, 2, 5, 5));
    MSprite* a = addSprite(sprites, 0, 0, {10, 10}, image, KV::Share);
    MSprite* b = addSprite(sprites, 0, 1, {4, 6}, image, KV::Share);
    ASSERT_TRUE(a && b);
    ASSERT_TRUE(a->imageIsShared());
    ASSERT_TRUE(cropSprites(sprites, rangeOf(1), nullptr, 2));
    EXPECT_EQ(a->image().size(), QSize(5, 5));
    EXPECT_TRUE(a->imageIsShared());
    // Each holder loses the content's corner (3, 2) from its own axis: (10, 10) gives (7, 8) and
    // (4, 6) gives (1, 4).
    EXPECT_EQ(a->offset(), QPoint(7, 8));
    EXPECT_EQ(b->offset(), QPoint(1, 4));
}

TEST(SpriteCrop, GroupIntervalIsOneUndoStep)
{
    MSprites sprites(10);
    addPalette(sprites);
    QVector<MSprite*> all;
    for (int index = 3; index <= 10; ++index)
        all << addSprite(sprites, 3, index, {8, 8}, indexedImage({16, 16}, QRect(2, 2, 4, 4), uchar(index)));
    // The index 5 lies inside the interval but the group does not match, so this sprite must stay
    // as it is.
    all << addSprite(sprites, 4, 5, {8, 8}, indexedImage({16, 16}, QRect(2, 2, 4, 4)));
    ASSERT_TRUE(cropSprites(sprites, rangeOf(2, 3, true, 5, 9), nullptr, 3));
    for (MSprite* sprite : all) {
        const MSprite::Properties& p = sprite->properties();
        const bool inRange = p.group == 3 && p.index >= 5 && p.index <= 9;
        EXPECT_EQ(sprite->image().size(), inRange ? QSize(4, 4) : QSize(16, 16)) << p.group << "," << p.index;
        EXPECT_EQ(sprite->offset(), inRange ? QPoint(6, 6) : QPoint(8, 8)) << p.group << "," << p.index;
    }
    sprites.undo();
    for (MSprite* sprite : all) {
        EXPECT_EQ(sprite->image().size(), QSize(16, 16));
        EXPECT_EQ(sprite->offset(), QPoint(8, 8));
    }
}

TEST(SpriteCrop, NothingToCutOrCancelledChangesNothing)
{
    MSprites sprites(10);
    addPalette(sprites);
    MSprite* full = addSprite(sprites, 0, 0, {1, 1}, indexedImage({4, 4}, QRect(0, 0, 4, 4)));
    EXPECT_FALSE(cropSprites(sprites, rangeOf(1), nullptr, 2));
    // This sprite could be cut to 1 x 1, so the next false comes from the cancelled job and not
    // from a lack of work.
    addSprite(sprites, 0, 1, {1, 1}, indexedImage({4, 4}, QRect(1, 1, 1, 1)));
    CountingJob cancelled;
    cancelled.cancelled = true;
    EXPECT_FALSE(cropSprites(sprites, rangeOf(1), &cancelled, 2));
    EXPECT_EQ(sprites.sprite(1)->image().size(), QSize(4, 4));
    EXPECT_EQ(full->offset(), QPoint(1, 1));
}

TEST(SpriteResize, ScalesImagesAndTruncatesAxesTowardZero)
{
    struct Case
    {
        QSize image;
        QPoint axis;
        double scale;
        QSize size;
        QPoint expected;
    };
    // In the second case 33 and 11 halve to 16.5 and 5.5 and lose their fractions. The axis -3
    // gives -1.5 and then -1, where rounding down would give -2.
    const Case cases[] = {
        {{32, 40}, {10, 20}, 2.0, {64, 80}, {20, 40}},
        {{33, 11}, {-3, 5}, 0.5, {16, 5}, {-1, 2}},
    };
    for (const Case& c : cases) {
        MSprites sprites(10);
        addPalette(sprites);
        MSprite* sprite = addSprite(sprites, 0, 0, c.axis, indexedImage(c.image, QRect(QPoint(), c.image)));
        ASSERT_TRUE(sprite);
        ResizeSprInfo info;
        // Range 0 resizes the sprite passed as the second argument; the tests with range 1 pass
        // null there.
        info.range = 0;
        info.xScale = info.yScale = c.scale;
        resizeSprites(sprites, sprite, info, nullptr, 2);
        EXPECT_EQ(sprite->image().size(), c.size);
        EXPECT_EQ(sprite->offset(), c.expected);
    }
}

TEST(SpriteResize, EmptyImageIsLeftAlone)
{
    MSprites sprites(10);
    MSprite* empty = addSprite(sprites, 0, 0, {3, 4}, QImage());
    ASSERT_TRUE(empty);
    ResizeSprInfo info;
    info.range = 1;
    info.xScale = info.yScale = 2.0;
    resizeSprites(sprites, nullptr, info, nullptr, 2);
    EXPECT_TRUE(empty->isEmpty());
    // The axis is not doubled to (6, 8), since there is no picture for it to follow.
    EXPECT_EQ(empty->offset(), QPoint(3, 4));
}

TEST(SpriteResize, AllRangeIsOneUndoStep)
{
    MSprites sprites(10);
    addPalette(sprites);
    MSprite* a = addSprite(sprites, 0, 0, {2, 2}, indexedImage({8, 8}, QRect(0, 0, 8, 8), 1));
    MSprite* b = addSprite(sprites, 1, 0, {4, 4}, indexedImage({10, 6}, QRect(0, 0, 10, 6), 2));
    ResizeSprInfo info;
    info.range = 1;
    info.xScale = 2.0;
    info.yScale = 0.5;
    CountingJob job;
    resizeSprites(sprites, nullptr, info, &job, 4);
    EXPECT_EQ(a->image().size(), QSize(16, 4));
    EXPECT_EQ(b->image().size(), QSize(20, 3));
    EXPECT_EQ(a->offset(), QPoint(4, 1));
    // Two sprites fit into one batch of up to 4, so the maximum is 2 + 1 = 3.
    EXPECT_EQ(job.maximum, 3u);
    sprites.undo();
    EXPECT_EQ(a->image().size(), QSize(8, 8));
    EXPECT_EQ(b->image().size(), QSize(10, 6));
    EXPECT_EQ(b->offset(), QPoint(4, 4));
}
