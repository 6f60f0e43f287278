/*
 * Checks KV::AudioData, which holds a sample, a selection in frames and an undo stack. An edit
 * replaces the selected frames with the bytes given, or inserts them when both ends of the
 * selection are equal. The tests select first and edit second, then compare frame counts and raw
 * bytes, also after undo and redo. The arguments of ramp() are channels, bits, rate and frames.
 */
#include "support/soundtestdata.h"

#include "kv/sound_editor/audiodata.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace SoundTest;

TEST(AudioData, SelectionIsClampedToTheSample)
{
    KV::AudioData data;
    data.setSample(ramp(1, 16, 8000, 100));
    struct Case
    {
        unsigned a, b;
        unsigned start, end;
    };
    // The direction of a selection is kept, so 1000 to 0 becomes 100 to 0. With 100 to 1000 the
    // ends differ, so the range must cover a frame and its start moves back to the last one, 99.
    const Case cases[] = {
        {5, 2, 5, 2},       {0, 1000, 0, 100}, {1000, 0, 100, 0}, {2, 5, 2, 5},
        // an insertion point may stand at the end, and only there beyond the last frame
        {100, 100, 100, 100}, {500, 500, 100, 100}, {40, 40, 40, 40}, {100, 1000, 99, 100},
    };
    QSignalSpy spy(&data, &KV::AudioData::selectionChanged);
    for (const Case& c : cases) {
        data.select(c.a, c.b);
        EXPECT_EQ(data.selectionStart(), c.start) << c.a << "," << c.b;
        EXPECT_EQ(data.selectionEnd(), c.end) << c.a << "," << c.b;
        // takeLast() needs a signal to take, so select() must emit even when clamping gives the
        // same selection again, as 500,500 does after 100,100.
        EXPECT_EQ(spy.takeLast().at(1).toUInt(), c.end);
    }
    unsigned from, to;
    // Unlike selectionStart() and selectionEnd(), getSelection() gives the two ends in ascending
    // order.
    data.select(5, 2);
    data.getSelection(from, to);
    EXPECT_EQ(from, 2u);
    EXPECT_EQ(to, 5u);
    KV::AudioData empty;
    empty.select(3, 9);
    EXPECT_EQ(empty.selectionEnd(), 0u);
}

TEST(AudioData, ChangesAreWholeFramesAndUndoToTheExactBytes)
{
    const KV::SoundSample original = ramp(2, 16, 8000, 100); // 4-byte frames
    KV::AudioData data;
    data.setSample(original);
    QSignalSpy changed(&data, &KV::AudioData::sampleChanged);

    data.select(10, 10);
    // Six bytes are one and a half frames of 4 bytes and are refused. Empty data at an insertion
    // point would change nothing, so it is refused too. Neither may emit a signal or leave an undo
    // step.
    EXPECT_FALSE(data.changeSelectedSamples(QByteArray(6, 'x')));
    EXPECT_FALSE(data.changeSelectedSamples(QByteArray()));
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(data.undoStack()->count(), 0);

    struct Case
    {
        unsigned from, to;
        int bytes;
        unsigned frames;
    };
    // The frame count is 100 minus the selected frames plus bytes / 4: for 10 to 13 with 20 bytes,
    // 100 - 3 + 5 = 102.
    const Case cases[] = {
        {10, 10, 8, 102},  // insert two frames
        {10, 13, 12, 100}, // the same count: one change
        {10, 13, 20, 102}, // more: a removal and an insertion, one step
        {10, 13, 0, 97},   // delete
        {0, 100, 4, 1},    // everything by one frame
    };
    for (const Case& c : cases) {
        data.select(c.from, c.to);
        ASSERT_TRUE(data.changeSelectedSamples(QByteArray(c.bytes, '\x5A'))) << c.from << "-" << c.to;
        EXPECT_EQ(data.sample().info.numSamples, c.frames);
        EXPECT_EQ(data.sample().data.size(), int(c.frames * 4));
        // One step, even where the edit consists of a removal and an insertion.
        EXPECT_EQ(data.undoStack()->count(), 1);
        data.undoStack()->undo();
        EXPECT_EQ(data.sample().info, original.info);
        EXPECT_TRUE(data.sample().data == original.data);
        data.undoStack()->redo();
        EXPECT_EQ(data.sample().info.numSamples, c.frames);
        data.undoStack()->undo();
        // The second undo restores the original, and clearing the stack lets the next case expect
        // a count of 1 again.
        data.undoStack()->clear();
    }
}

TEST(AudioData, InsertionAtTheEndKeepsEveryFrame)
{
    const KV::SoundSample original = ramp(1, 8, 8000, 50);
    KV::AudioData data;
    data.setSample(original);
    // Frame 50 is one past the last frame, the place for appending. A frame is one byte here, so
    // three bytes make 53 frames.
    data.select(50, 50);
    ASSERT_TRUE(data.changeSelectedSamples(QByteArray(3, '\x01')));
    EXPECT_EQ(data.sample().info.numSamples, 53u);
    EXPECT_TRUE(data.sample().data.left(50) == original.data);
    EXPECT_EQ(data.sample().data.mid(50), QByteArray(3, '\x01'));
}

TEST(AudioData, MacrosAndNewSamples)
{
    KV::AudioData data;
    data.setSample(ramp(1, 16, 8000, 100));
    // Everything up to endMacro() becomes one step: ten frames go and one is inserted, and a
    // single undo returns to 100 frames.
    data.beginChange();
    data.select(0, 10);
    data.changeSelectedSamples(QByteArray());
    data.select(0, 0);
    data.changeSelectedSamples(QByteArray(2, 'a'));
    data.undoStack()->endMacro();
    EXPECT_EQ(data.undoStack()->count(), 1);
    data.undoStack()->undo();
    EXPECT_EQ(data.sample().info.numSamples, 100u);

    // The redo puts a step back on the stack, so that setSample() has something to clear.
    data.undoStack()->redo();
    const KV::SoundSample fresh = ramp(1, 8, 8000, 7);
    data.setSample(fresh);
    EXPECT_EQ(data.undoStack()->count(), 0);
    data.undoStack()->undo();
    EXPECT_TRUE(data.sample().data == fresh.data);

    // no frame size: nothing to divide by, nothing changes
    KV::AudioData none;
    none.select(0, 0);
    EXPECT_FALSE(none.changeSelectedSamples(QByteArray(4, 'a')));
    KV::SoundSample narrow = ramp(1, 8, 8000, 4);
    // One channel of 4 bits is less than a byte, so the frame size comes out as 0.
    narrow.info.bits = 4;
    none.setSample(narrow);
    EXPECT_EQ(none.frameSize(), 0u);
    EXPECT_FALSE(none.changeSelectedSamples(QByteArray(4, 'a')));
}

TEST(AudioData, AFrameCountBeyondTheDataIsNotBelieved)
{
    KV::SoundSample claimed = ramp(1, 16, 8000, 10);
    // The data holds 10 frames in 20 bytes. The claimed count times 2 bytes would also overflow 32
    // bits, so the limit must come from the data: position 1000 becomes 10, and the insertion
    // gives 22 bytes.
    claimed.info.numSamples = 1u << 31;
    KV::AudioData data;
    data.setSample(claimed);
    data.select(0, 1u << 31);
    EXPECT_EQ(data.selectionEnd(), 10u);
    data.select(1000, 1000);
    ASSERT_TRUE(data.changeSelectedSamples(QByteArray(2, 'z')));
    EXPECT_EQ(data.sample().data.size(), 22);
    EXPECT_EQ(data.sample().data.right(2), "zz");
}
