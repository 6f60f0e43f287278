/*
 * Drives the sound editor's mouse tools with hand-made events and checks what they leave in the
 * sample, the undo stack, the view and the cursor. Every case builds a Bench, which ties a sample
 * to a waveform, and constructs a tool over both. The tool then gets press, move and release
 * calls, either through drag() or one by one where the preview between move and release matters.
 * Previews show up in the sample or in the waveform's selection scale, while the undo stack gains
 * its step only on release.
 */
#include "support/soundtestdata.h"

#include "kv/sound_editor/audio_tools/hresizetool.h"
#include "kv/sound_editor/audio_tools/movetool.h"
#include "kv/sound_editor/audio_tools/selectionmovetool.h"
#include "kv/sound_editor/audio_tools/selectiontool.h"
#include "kv/sound_editor/audio_tools/vresizetool.h"
#include "kv/sound_editor/audio_tools/zoomtool.h"
#include "kv/sound_editor/audiodata.h"
#include "kv/sound_editor/audiowaveform.h"

#include <QCursor>
#include <QtEndian>

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

using namespace SoundTest;

namespace {

// A sound and its waveform in an 800-pixel view, and a tool's drags over them.
struct Bench
{
    explicit Bench(const KV::SoundSample& sample)
        : waveform(data)
    {
        data.setSample(sample);
        waveform.setScreenWidth(800);
    }
    // Sends the press at the start, then move and release at the target. The frame number doubles
    // as pixel x whatever the zoom is, so this suits tools whose result follows the frame or value
    // arguments; the panning case passes its own pixel positions instead.
    void drag(KV::AudioTool& tool, unsigned from, unsigned to, float fromValue = 0, float toValue = 0)
    {
        tool.mousePressed(Qt::NoModifier, Qt::LeftButton, QPoint(int(from), 50), from, fromValue, cursor);
        tool.mouseMoved(Qt::NoModifier, QPoint(int(to), 50), to, toValue, cursor);
        tool.mouseReleased(Qt::NoModifier, Qt::LeftButton, QPoint(int(to), 50), to, toValue, cursor);
    }
    // The frames of a mono 16-bit sound, sorted: what a move must keep.
    QVector<qint16> sortedFrames() const
    {
        QVector<qint16> values;
        // The bound i + 1 keeps the two-byte read inside the data should its size be odd.
        for (int i = 0; i + 1 < data.sample().data.size(); i += 2)
            values.append(qFromLittleEndian<qint16>(data.sample().data.constData() + i));
        // Sorting drops the order, so two lists are equal exactly when the same values occur
        // equally often, wherever a move has put them.
        std::sort(values.begin(), values.end());
        return values;
    }

    // Must stay declared before the waveform, which is constructed from it: members are
    // initialised in declaration order, not in the order of the initialiser list.
    KV::AudioData data;
    KV::AudioWaveform waveform;
    QCursor cursor;
};

} // namespace

TEST(AudioTools, PanSelectAndZoom)
{
    Bench b(sine(1, 44100, 44100));
    KV::MoveTool pan(b.data, b.waveform);
    b.waveform.setPixelsPerSample(0.1);
    b.waveform.setOffset(1500);
    pan.mousePressed(Qt::NoModifier, Qt::LeftButton, QPoint(10, 50), 0, 0, b.cursor);
    EXPECT_EQ(b.cursor.shape(), Qt::ClosedHandCursor);
    // 100 pixels to the right at 0.1 pixels per frame are 1000 frames, so the view goes back from
    // 1500 to 500.
    pan.mouseMoved(Qt::NoModifier, QPoint(110, 50), 0, 0, b.cursor);
    EXPECT_EQ(b.waveform.offset(), 500u);
    // 300 pixels from the press would be 3000 frames, giving 1500 - 3000 = -1500; the unsigned
    // offset has to stop at 0 instead of wrapping.
    pan.mouseMoved(Qt::NoModifier, QPoint(310, 50), 0, 0, b.cursor);
    EXPECT_EQ(b.waveform.offset(), 0u);
    pan.mouseReleased(Qt::NoModifier, Qt::LeftButton, QPoint(310, 50), 0, 0, b.cursor);
    EXPECT_EQ(b.cursor.shape(), Qt::OpenHandCursor);

    KV::SelectionTool select(b.data, b.waveform);
    // A leftward drag keeps its direction: the start stays at the pressed frame 500 and the end
    // lies before it. Code that uses a selection must therefore cope with a start greater than its
    // end.
    b.drag(select, 500, 200);
    EXPECT_EQ(b.data.selectionStart(), 500u);
    EXPECT_EQ(b.data.selectionEnd(), 200u);
    // Shift with an arrow key moves the end by one frame; without Shift the tool returns false and
    // so reports the key as not handled.
    EXPECT_TRUE(select.keyPressed(Qt::ShiftModifier, Qt::Key_Right));
    EXPECT_EQ(b.data.selectionEnd(), 201u);
    EXPECT_FALSE(select.keyPressed(Qt::NoModifier, Qt::Key_Right));

    KV::ZoomTool zoom(b.data, b.waveform);
    // The 1000 dragged frames are fitted to the 800-pixel view: 800 / 1000 = 0.8 pixels per frame,
    // beginning at frame 1000.
    b.drag(zoom, 1000, 2000);
    EXPECT_EQ(b.waveform.offset(), 1000u);
    EXPECT_DOUBLE_EQ(b.waveform.pixelsPerSample(), 0.8);
    // The selection that ran backwards from 500 to 201 now reads in ascending order, with the same
    // two bounds.
    EXPECT_EQ(b.data.selectionStart(), 201u);
    EXPECT_EQ(b.data.selectionEnd(), 500u);
    // a click spans no frames: the view stays and nothing divides by zero
    b.drag(zoom, 3000, 3000);
    EXPECT_EQ(b.waveform.offset(), 1000u);
    EXPECT_DOUBLE_EQ(b.waveform.pixelsPerSample(), 0.8);
}

TEST(AudioTools, MovingTheSelectionIsOneStepAndKeepsEveryFrame)
{
    const KV::SoundSample original = ramp(1, 16, 8000, 1000);
    Bench b(original);
    const QVector<qint16> frames = b.sortedFrames();
    KV::SelectionMoveTool move(b.data, b.waveform);
    b.data.select(200, 300);
    // The block is grabbed at frame 250 and pulled to 100, a shift of -150, which takes its start
    // from 200 to 50.
    move.mousePressed(Qt::NoModifier, Qt::LeftButton, QPoint(250, 50), 250, 0, b.cursor);
    move.mouseMoved(Qt::NoModifier, QPoint(100, 50), 100, 0, b.cursor);
    // the preview: the block already at frame 50, without an undo step
    EXPECT_EQ(b.data.selectionStart(), 50u);
    // At two bytes a frame, byte 100 is frame 50, and the 200 bytes from 400 are the originally
    // selected frames 200 to 299.
    EXPECT_TRUE(b.data.sample().data.mid(100, 200) == original.data.mid(400, 200));
    EXPECT_EQ(b.data.undoStack()->count(), 0);
    // The release must add exactly one step, and undoing it has to bring back the sound from
    // before the press, not the previewed one.
    move.mouseReleased(Qt::NoModifier, Qt::LeftButton, QPoint(100, 50), 100, 0, b.cursor);
    EXPECT_EQ(b.data.undoStack()->count(), 1);
    EXPECT_TRUE(b.data.sample().data.mid(100, 200) == original.data.mid(400, 200));
    EXPECT_EQ(b.data.selectionStart(), 50u);
    EXPECT_EQ(b.data.selectionEnd(), 150u);
    b.data.undoStack()->undo();
    EXPECT_TRUE(b.data.sample().data == original.data);
    b.data.undoStack()->redo();

    // to the very end: the block ends at the last frame and no frame is overwritten
    move.move(5000);
    // The block is 100 frames long, so its start can go no further than 1000 - 100 = 900.
    EXPECT_EQ(b.data.selectionStart(), 900u);
    EXPECT_EQ(b.data.selectionEnd(), 1000u);
    EXPECT_EQ(b.data.sample().info.numSamples, 1000u);
    EXPECT_TRUE(b.data.sample().data.right(200) == original.data.mid(400, 200));
    // An overwritten frame would show here as one value missing and another occurring once too
    // often, even if the length were right.
    EXPECT_EQ(b.sortedFrames(), frames);

    // at frame 0 a step left goes nowhere and adds no step
    const int steps = b.data.undoStack()->count();
    b.data.select(0, 10);
    // The key counts as handled although nothing moves, hence true with an unchanged step count.
    EXPECT_TRUE(move.keyPressed(Qt::ShiftModifier, Qt::Key_Left));
    EXPECT_EQ(b.data.undoStack()->count(), steps);
    EXPECT_TRUE(move.keyPressed(Qt::ShiftModifier, Qt::Key_Right));
    EXPECT_EQ(b.data.undoStack()->count(), steps + 1);
    EXPECT_EQ(b.data.selectionStart(), 1u);
    EXPECT_EQ(b.sortedFrames(), frames);
}

TEST(AudioTools, AClickOnTheSelectionMovesNothing)
{
    const KV::SoundSample original = ramp(1, 16, 8000, 1000);
    // A selection made left to right and one made right to left.
    for (const auto& [from, to] : {std::pair<unsigned, unsigned>{200, 300}, {300, 200}}) {
        // A new bench for each direction, so the undo count starts from 0 both times.
        Bench b(original);
        KV::SelectionMoveTool move(b.data, b.waveform);
        b.data.select(from, to);
        // No move comes between press and release, so the release has to cope with a shift of 0.
        // Frame 250 lies inside the selection in either direction.
        move.mousePressed(Qt::NoModifier, Qt::LeftButton, QPoint(250, 50), 250, 0, b.cursor);
        move.mouseReleased(Qt::NoModifier, Qt::LeftButton, QPoint(250, 50), 250, 0, b.cursor);
        EXPECT_TRUE(b.data.sample().data == original.data) << from << " to " << to;
        EXPECT_EQ(b.data.undoStack()->count(), 0);
    }
}

TEST(AudioTools, StretchingResamplesTheSelection)
{
    Bench b(sine(1, 22050, 4000));
    KV::HResizeTool stretch(b.data, b.waveform);
    b.data.select(1000, 2000);
    stretch.mousePressed(Qt::NoModifier, Qt::LeftButton, QPoint(), 2000, 0, b.cursor);
    // The right edge goes from 2000 to 2500 while the start stays at 1000: 1500 / 1000 gives a
    // scale of 1.5.
    stretch.mouseMoved(Qt::NoModifier, QPoint(), 2500, 0, b.cursor);
    EXPECT_DOUBLE_EQ(b.waveform.selectionScale().x(), 1.5);
    stretch.mouseReleased(Qt::NoModifier, Qt::LeftButton, QPoint(), 2500, 0, b.cursor);
    // The 1000 selected frames became 1500, so 4000 grew to 4500 frames of two bytes each. The
    // preview scale must return to 1, or the view would stretch the already stretched frames
    // again.
    EXPECT_EQ(b.data.sample().info.numSamples, 4500u);
    EXPECT_EQ(b.data.sample().data.size(), 9000);
    EXPECT_EQ(b.data.selectionEnd(), 2500u);
    EXPECT_EQ(b.waveform.selectionScale(), QPointF(1, 1));
    EXPECT_EQ(b.data.undoStack()->count(), 1);

    // dragged left past its start: the selection goes
    b.data.select(1000, 2000);
    // Frame 900 lies before the start at 1000, which leaves no length to stretch to; 4500 - 1000 =
    // 3500 frames remain.
    b.drag(stretch, 2000, 900);
    EXPECT_EQ(b.data.sample().info.numSamples, 3500u);

    // beyond what the converter can do: the sound stays as it is
    b.data.select(0, 2);
    const int steps = b.data.undoStack()->count();
    // Two frames stretched to 3000 would be a factor of 1500. A refused conversion must not leave
    // an empty undo step behind either.
    b.drag(stretch, 2, 3000);
    EXPECT_EQ(b.data.sample().info.numSamples, 3500u);
    EXPECT_EQ(b.data.undoStack()->count(), steps);
}

TEST(AudioTools, AmplitudeSaturates)
{
    KV::SoundSample sample;
    sample.info = {1, 16, 8000, 3};
    sample.data.resize(6);
    const qint16 values[] = {20000, -20000, 100};
    for (int i = 0; i < 3; ++i)
        qToLittleEndian(values[i], sample.data.data() + 2 * i);
    Bench b(sample);
    KV::VResizeTool amplitude(b.data, b.waveform);
    b.data.select(0, 3);
    // The scale is 1 plus the dragged distance, 1 + (1.25 - 0.25) = 2, and not the ratio of the
    // two values, which would be 5.
    amplitude.mousePressed(Qt::NoModifier, Qt::LeftButton, QPoint(), 0, 0.25f, b.cursor);
    amplitude.mouseMoved(Qt::NoModifier, QPoint(), 0, 1.25f, b.cursor);
    EXPECT_DOUBLE_EQ(b.waveform.selectionScale().y(), 2.0);
    amplitude.mouseReleased(Qt::NoModifier, Qt::LeftButton, QPoint(), 0, 1.25f, b.cursor);
    const char* p = b.data.sample().data.constData();
    // Doubling gives 40000 and -40000, outside 16 bits. They have to stop at the limits, since
    // wrapping would flip their sign; 100 has room and becomes 200.
    EXPECT_EQ(qFromLittleEndian<qint16>(p), 32767);
    EXPECT_EQ(qFromLittleEndian<qint16>(p + 2), -32768);
    EXPECT_EQ(qFromLittleEndian<qint16>(p + 4), 200);
    EXPECT_EQ(b.data.undoStack()->count(), 1);
    EXPECT_EQ(b.waveform.selectionScale(), QPointF(1, 1));
}
