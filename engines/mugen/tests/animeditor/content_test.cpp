// The animation editor over the real characters: what every frame shows, the timeline's
// markers and playback fed tick by tick.
#include "animeditor/editorrig.h"

#include "kv/code/animationcode.h"
#include "kv/code/animations.h"
#include "kv/code/framecode.h"
#include "kv/graphics/timeline.h"
#include "kv/graphics/timelinewidget.h"
#include "kv/image/imageinfo.h"
#include "kv/media/sprite.h"
#include "support/spriterenderer.h"
#include "support/kvtest.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QSpinBox>

#include <gtest/gtest.h>

using AnimEditorTest::EditorRig;

namespace {

// Each path becomes one run of every `RealContent` test. The parameters are bare pointers, which
// is fine for literals because they live as long as the program.
const char* const s_contentCharacters[] = {"chars/raptor/raptor.def", "chars/ryuu/ryuu.def", "chars/sonic/sonic.def"};

// What the frame label must read, from the frame nodes themselves.
QString expectedLabel(const KV::AnimationCode* animation, unsigned index, unsigned& start)
{
    // Adds up the times through `index`, leaving in `start` the tick at which that frame begins.
    // Times 5, 7, -1 give start 5 and "2 / 3 - 12 ticks" for index 1, and start 12 and "3 / 3 - -1
    // ticks" for index 2.
    int sum = 0;
    start = 0;
    bool endless = false;
    // Stops at the first endless frame, because nothing after it has a start of its own. Later
    // frames therefore report the endless frame's start and -1 ticks.
    for (unsigned i = 0; i <= index && !endless; ++i) {
        const int delay = animation->frameAt(i)->delay();
        start = unsigned(sum);
        if (delay < 0)
            endless = true;
        else
            sum += delay;
    }
    return QStringLiteral("%1 / %2 - %3 ticks").arg(index + 1).arg(animation->frameCount()).arg(endless ? -1 : sum);
}

// The order of the checks matters: an endless frame that is also the loop point gets the endless
// colour.
QColor expectedFrameColour(const KV::FrameCode* frame)
{
    if (frame->delay() < 0)
        return QColor(190, 110, 40);
    if (frame->property(QStringLiteral("LoopPoint")).toBool())
        return QColor(140, 190, 40);
    return QColor(160, 140, 40);
}

class RealContent : public ::testing::TestWithParam<const char*>
{
};

} // namespace

TEST_P(RealContent, EveryFrameShowsItsLabelTimeSpriteAndMarker)
{
    EditorRig rig;
    ASSERT_TRUE(rig.open(QString::fromLatin1(GetParam())));
    KV::Animations* list = rig.list();
    ASSERT_GT(list->count(), 10u);
    // Both counters exist to show at the end that the loops met real data; without them, a
    // character whose animations had no frames would pass.
    unsigned frames = 0;
    unsigned endless = 0;
    for (unsigned a = 0; a < list->count(); ++a) {
        const KV::AnimationCode* animation = list->at(a);
        rig.select(int(a), 0);
        ASSERT_EQ(rig.editor->currentAnimation(), animation);
        ASSERT_EQ(rig.label("anim_sel_lb"), QStringLiteral("%1 / %2").arg(a + 1).arg(list->count()));
        for (unsigned f = 0; f < animation->frameCount(); ++f, ++frames) {
            rig.select(int(a), int(f));
            const KV::FrameCode* frame = animation->frameAt(f);
            unsigned start = 0;
            // This call also fills `start`, which the tick and marker checks below depend on, so
            // it has to come first.
            ASSERT_EQ(rig.label("anim_frame_sel_lb"), expectedLabel(animation, f, start)) << a << " " << f;
            ASSERT_EQ(rig.timeLineWidget().currentTick(), start) << a << " " << f;
            ASSERT_EQ(rig.editor->currentFrame(), frame);
            // The view draws the frame's sprite at its offset, flipped and scaled.
            ASSERT_EQ(rig.info.sprite, frame->sprite());
            ASSERT_EQ(rig.info.position, QPointF(frame->offset()));
            ASSERT_EQ(rig.info.flipFlags, frame->flipFlags());
            ASSERT_EQ(rig.info.scale, frame->scaleFactor());
            // A frame without a sprite is valid. The pointer comparison above has covered it, and
            // there is no size to compare.
            if (const KV::Sprite* sprite = frame->sprite()) {
                const KV::ImageInfo image = sprite->imageInformation();
                ASSERT_EQ(rig.info.size, QSizeF(image.width, image.height));
            }
            // Before an endless frame every frame start has a marker, that of the first frame
            // starting there (frames of time 0 share their start).
            bool earlierEndless = false;
            // `f` doubles as the mark for "no earlier frame found", which is right as well when
            // the frame has its start to itself.
            unsigned first = f;
            unsigned at = 0;
            // Walks the earlier frames with `at` as the start of frame `g`. Times 5, 0, 4 start at
            // 0, 5, 5, so for the third frame the search settles on the second, and the marker
            // must carry that one's colour and its length of 0.
            for (unsigned g = 0; g < f; ++g) {
                earlierEndless = earlierEndless || animation->frameAt(g)->delay() < 0;
                if (at == start && first == f)
                    first = g;
                // A negative time is taken as 0, since converted to unsigned it would become a
                // huge tick.
                at += unsigned(qMax(0, animation->frameAt(g)->delay()));
            }
            KV::TimeLine::Marker marker;
            // Only frames before `f` count here, so an endless frame itself still needs a marker,
            // with its negative time as the length.
            if (!earlierEndless) {
                ASSERT_TRUE(rig.timeLine().markerAtTick(start, marker)) << a << " " << f;
                ASSERT_EQ(marker.color, expectedFrameColour(animation->frameAt(first))) << a << " " << f;
                ASSERT_EQ(marker.length, animation->frameAt(first)->delay());
            }
            endless += frame->delay() < 0;
        }
    }
    // More frames than animations means that at least one animation has several, so frame changes
    // within an animation were tested too.
    EXPECT_GT(frames, list->count());
    EXPECT_GT(endless, 0u);
    // The sprites of the archive are found.
    EXPECT_NE(rig.editor->sprites(), nullptr);
}

TEST_P(RealContent, PlaybackStepsOncePerTickAndLoopsBack)
{
    EditorRig rig;
    ASSERT_TRUE(rig.open(QString::fromLatin1(GetParam())));
    KV::Animations* list = rig.list();
    // The first animation of several finite frames.
    unsigned row = 0;
    int total = 0;
    for (; row < list->count(); ++row) {
        const KV::AnimationCode* animation = list->at(row);
        total = 0;
        // Once an endless frame is met the total stays at -1 whatever follows: 4, -1, 5 gives 4,
        // -1, -1. Such animations then fail the `total > 3` test, as playback would not reach a
        // loop in them.
        for (const KV::FrameCode* frame : animation->frames())
            total = frame->delay() < 0 || total < 0 ? -1 : total + frame->delay();
        if (animation->frameCount() >= 3 && total > 3)
            break;
    }
    ASSERT_LT(row, list->count());
    // Playback begins with the second frame selected, while the ticks fed below start from 1.
    rig.select(int(row), 1);
    const KV::AnimationCode* animation = list->at(row);
    rig.action("anim_play")->trigger();
    EXPECT_TRUE(rig.action("anim_play")->isChecked());
    EXPECT_FALSE(rig.action("anim_stop")->isChecked());
    // Actions that change frames are locked while the animation plays; the end of the test checks
    // that stopping unlocks them.
    EXPECT_FALSE(rig.action("anim_frame_delete")->isEnabled());
    EXPECT_FALSE(rig.action("anim_frameall_time")->isEnabled());
    EXPECT_TRUE(rig.timeLineWidget().isPlaying());
    // The tick at which the loop frame starts. Plain addition is enough, since the chosen
    // animation has no endless frame.
    int loopStart = 0;
    for (unsigned f = 0; f < animation->loopStartFrame(); ++f)
        loopStart += animation->frameAt(f)->delay();
    // The test sets the ticks itself instead of waiting for a timer, so the result does not depend
    // on the machine's speed.
    for (unsigned tick = 1; tick <= unsigned(total); ++tick) {
        rig.timeLineWidget().setCurrentTick(tick);
        if (tick < unsigned(total)) {
            // The frame shown is the one whose time holds the tick.
            unsigned f = 0;
            unsigned start = 0;
            // The `<=` moves on at the very tick where a frame ends and skips frames of time 0.
            // With times 4, 0, 3, tick 4 passes the first two and lands on the third. The search
            // can't run off the end because `tick` is below the total.
            while (start + unsigned(animation->frameAt(f)->delay()) <= tick) {
                start += unsigned(animation->frameAt(f)->delay());
                ++f;
            }
            ASSERT_EQ(rig.editor->currentFrame(), animation->frameAt(f)) << tick;
            ASSERT_EQ(rig.timeLineWidget().currentTick(), tick);
        }
    }
    // The total time reached: the timeline jumps back to the loop's start.
    EXPECT_EQ(rig.timeLineWidget().currentTick(), unsigned(loopStart));
    EXPECT_EQ(rig.editor->currentFrame(), animation->frameAt(animation->loopStartFrame()));
    // Jumping back is not stopping: the editing actions stay locked.
    EXPECT_FALSE(rig.action("anim_frame_delete")->isEnabled());

    // Every 60th tick reports the frame rate, on an animation that lasts that long.
    unsigned slow = 0;
    for (; slow < list->count(); ++slow) {
        int time = 0;
        for (const KV::FrameCode* frame : list->at(slow)->frames())
            time = frame->delay() < 0 || time < 0 ? -1 : time + frame->delay();
        // Has to be more than 60, so that tick 60 still lies before the jump back.
        if (time > 60)
            break;
    }
    ASSERT_LT(slow, list->count());
    rig.select(int(slow), 0);
    // The earlier run was never stopped explicitly and this action is checkable, so the next
    // assertion makes sure that the trigger left playback on.
    rig.action("anim_play")->trigger();
    ASSERT_TRUE(rig.timeLineWidget().isPlaying());
    // Removes any message from the run before, so that a frame rate found below was written by
    // this one.
    rig.ui.status.remove(0);
    for (unsigned tick = 1; tick < 60; ++tick) {
        rig.timeLineWidget().setCurrentTick(tick);
        ASSERT_EQ(rig.ui.status.value(0).endsWith(QLatin1String(" FPS")), false) << tick;
    }
    rig.timeLineWidget().setCurrentTick(60);
    // The measured rate varies from run to run, so the expected text is built from the widget's
    // own value instead of a fixed number.
    EXPECT_EQ(rig.ui.status.value(0), QStringLiteral("%1 FPS").arg(double(rig.timeLineWidget().currentFPS()), 0, 'g'));

    rig.action("anim_stop")->trigger();
    EXPECT_FALSE(rig.timeLineWidget().isPlaying());
    EXPECT_TRUE(rig.action("anim_frame_delete")->isEnabled());
    EXPECT_GE(rig.editor->stops, 1);
}

INSTANTIATE_TEST_SUITE_P(Characters, RealContent, ::testing::ValuesIn(s_contentCharacters));

TEST(AnimationEditorControls, TablesInOrderAndTheFlipCombo)
{
    EditorRig rig;
    // The order is part of what is tested, not just the presence of the names.
    const QStringList menu = {QStringLiteral("anim_editcode"),
                              QStringLiteral("anim_code"),
                              QStringLiteral("anim_add"),
                              QStringLiteral("anim_delete"),
                              QStringLiteral("anim_duplicate"),
                              QStringLiteral("anim_save_gif"),
                              QStringLiteral("anim_play"),
                              QStringLiteral("anim_stop"),
                              QStringLiteral("anim_frame_add"),
                              QStringLiteral("anim_frame_delete"),
                              QStringLiteral("anim_frameall_offset"),
                              QStringLiteral("anim_frameall_time"),
                              QStringLiteral("anim_frameall_flip"),
                              QStringLiteral("anim_frameall_scale"),
                              QStringLiteral("anim_frame_align"),
                              QStringLiteral("anim_box_add_attack"),
                              QStringLiteral("anim_box_add_collision"),
                              QStringLiteral("anim_box_del"),
                              QStringLiteral("anim_box_delall"),
                              QStringLiteral("anim_box_delall_anim"),
                              QStringLiteral("anim_box_type"),
                              QStringLiteral("anim_box_prev"),
                              QStringLiteral("anim_box_allinst"),
                              QStringLiteral("anim_optimize"),
                              QStringLiteral("anim_import_proj")};
    // The slice begins at the first name and is as long as the list. An action missing, moved or
    // inserted in between breaks the match, while those registered outside this stretch do not
    // matter.
    EXPECT_EQ(rig.ui.actionNames.mid(rig.ui.actionNames.indexOf(QStringLiteral("anim_editcode")), menu.size()), menu);
    // The buttons come with the actions; the fields, made when the editor is first shown, after.
    const QStringList& names = rig.ui.controlNames;
    const QStringList buttons = {"anim_pos_left",  "anim_pos_up",     "anim_pos_right",
                                 "anim_pos_down",  "anim_onion_find", "anim_prev_anim",
                                 "anim_next_anim", "anim_prev_frame", "anim_next_frame"};
    EXPECT_EQ(names.mid(names.indexOf(QStringLiteral("anim_pos_left")), buttons.size()), buttons);
    // Has no length, so it runs to the last control and an extra field at the end is noticed too.
    const QStringList controls = names.mid(names.indexOf(QStringLiteral("anim_sel")));
    const QStringList expected = {
        "anim_sel", "anim_sel_lb", "anim_frame_lb", "anim_frame_sel", "anim_frame_sel_lb", "anim_frame_xaxis_lb",
        "anim_frame_xaxis", "anim_frame_yaxis_lb", "anim_frame_yaxis", "anim_frame_flip_lb", "anim_frame_flip",
        "anim_frame_xscale_lb", "anim_frame_xscale", "anim_frame_yscale_lb", "anim_frame_yscale",
        "anim_frame_angle_lb", "anim_frame_angle", "anim_frame_time_lb", "anim_frame_time", "anim_onion_skin",
        "anim_onion_sel", "anim_onion_framesel", "anim_onion_lb"};
    EXPECT_EQ(controls, expected);
    // Without exporters and importers their actions do not exist; the sprite pane's four
    // come last.
    EXPECT_EQ(rig.action("anim_export"), nullptr);
    EXPECT_EQ(rig.action("anim_import"), nullptr);
    EXPECT_EQ(rig.ui.actionNames.mid(rig.ui.actionNames.indexOf(QStringLiteral("anim_thumb_add"))),
              QStringList({"anim_thumb_add", "anim_thumb_add_all", "anim_thumb_new", "anim_thumb_new_all"}));
    const auto* flip = rig.ui.widget<QComboBox>("anim_frame_flip");
    ASSERT_NE(flip, nullptr);
    QStringList items;
    for (int i = 0; i < flip->count(); ++i)
        items << flip->itemText(i);
    EXPECT_EQ(items, QStringList({"None", "Horizontally", "Vertically", "Both"}));
    // The fields span the whole `int` range, so a large offset or time in a file is not clamped
    // when shown.
    EXPECT_EQ(rig.ui.widget<QSpinBox>("anim_frame_xaxis")->minimum(), INT32_MIN);
    EXPECT_EQ(rig.ui.widget<QSpinBox>("anim_frame_time")->maximum(), INT32_MAX);
    EXPECT_TRUE(rig.action("anim_editcode")->isCheckable());
    EXPECT_TRUE(rig.action("anim_play")->isCheckable());
    EXPECT_FALSE(rig.action("anim_add")->isCheckable());
}

TEST(AnimationEditorView, ThePaneDrawsTheFrameSprite)
{
    EditorRig rig;
    ASSERT_TRUE(rig.open(QStringLiteral("chars/sonic/sonic.def")));
    unsigned row = 0;
    // Looks for an animation whose first two frames show different sprites, since equal ones could
    // draw the same picture. The count is tested first so that frame 1 is not asked for where it
    // does not exist.
    while (row < rig.list()->count()
           && (rig.animation(row)->frameCount() < 2 || !rig.frame(row, 0)->sprite() || !rig.frame(row, 1)->sprite()
               || rig.frame(row, 0)->sprite() == rig.frame(row, 1)->sprite()))
        ++row;
    ASSERT_LT(row, rig.list()->count());
    rig.select(int(row), 1);
    QWidget* pane = rig.graphics.widget();
    // Size and origin are fixed before the first grab and stay the same for the second, leaving
    // the selected frame as the difference between the pictures. The origin is centred across and
    // 80 pixels above the bottom edge.
    pane->resize(640, 480);
    KV::GraphicsRenderer::setOrigin(QPoint(320, 400));
    // The cast is unchecked and relies on the rig installing this type of renderer.
    auto* renderer = static_cast<KVTest::SpriteRenderer*>(rig.editor->renderer());
    // Reset so that only drawing done from here on is counted, not what selecting or resizing may
    // have painted.
    renderer->paintedSprites = 0;
    const QImage shown = pane->grab().toImage();
    EXPECT_GT(renderer->paintedSprites, 0);
    // The view is the current frame's: another frame draws other pixels.
    rig.select(int(row), 0);
    // Grabbed with the first frame selected, while `shown` holds the second.
    const QImage other = pane->grab().toImage();
    EXPECT_NE(shown, other);
    // Kept for looking at.
    ASSERT_TRUE(QDir().mkpath(KVTest::outputPath()));
    // Saving does not create folders, which is why the path is made first.
    EXPECT_TRUE(shown.save(KVTest::outputPath(QStringLiteral("animation-pane.png"))));
}
