// The engine's animation editor: its fields written into the frame lines, the sprite it
// draws, the interpolated preview, contact boxes, its declarations and the real characters.
#include "animeditor/fileeditorrig.h"

#include "animation/mclsnlist.h"
#include "project/mproject.h"
#include "support/messageboxcloser.h"

#include "kv/animeditor/animedittxt.h"
#include "kv/code/animations.h"
#include "kv/code/codedocument.h"
#include "kv/code/contactboxescode.h"
#include "kv/graphics/timeline.h"
#include "kv/graphics/timelinewidget.h"
#include "kv/image/imageinfo.h"
#include "kv/media/sprite.h"
#include "kv/project/project.h"
#include "support/kvtest.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using AnimEditorTest::FileEditorRig;

namespace {

// Definition files of the characters that the content test at the end of the list of fixtures runs
// through, one run for each.
const char* const s_characters[] = {"chars/raptor/raptor.def", "chars/ryuu/ryuu.def", "chars/sonic/sonic.def"};

class AnimFileEditor : public ::testing::Test
{
public:
    // A character of engine version 1.0: frames have scale, angle and interpolation.
    void SetUp() override { ASSERT_TRUE(rig.open(QStringLiteral("chars/ryuu/ryuu.def"))); }

    // These read what the widgets show, found by object name, so a test can compare the fields
    // with the frame or the text.
    QString combo(const char* name) const { return rig.widget<QComboBox>(name)->currentText(); }
    int spin(const char* name) const { return rig.widget<QSpinBox>(name)->value(); }

    FileEditorRig rig;
};

} // namespace

// A1 alone is shown as Addition 50%; other factors, such as 256 and 125, stay plain Addition with
// the numbers in the two spin boxes. Lines without written factors show 256, which stands for 1.0.
TEST_F(AnimFileEditor, TransparencyFieldsReadTheBlend)
{
    const struct
    {
        const char* blend;
        const char* shown;
        int source;
        int destination;
    } cases[] = {
        {"A1", "Addition 50%", 256, 128},
        {"AS256D125", "Addition", 256, 125},
        {"A", "Addition", 256, 256},
        {"S", "Subtraction", 256, 256},
        {"", "None", 256, 256},
    };
    // Each case gets an animation of its own with the next number. The last check of the loop
    // reads that number from the field, which shows that append also selects the new animation.
    int number = 9000;
    for (const auto& c : cases) {
        rig.append(++number, QStringLiteral("0,0, 0,0, 5, , %1").arg(QLatin1String(c.blend)));
        EXPECT_EQ(combo("anim_frame_trans"), QLatin1String(c.shown)) << c.blend;
        EXPECT_EQ(spin("anim_frame_transsrc"), c.source) << c.blend;
        EXPECT_EQ(spin("anim_frame_transdst"), c.destination) << c.blend;
        EXPECT_EQ(spin("anim_number"), number);
    }
}

TEST_F(AnimFileEditor, SourceStepsWithinTheToleranceWriteNothing)
{
    const unsigned row = rig.append(9100, QStringLiteral("0,0, 0,0, 5, , AS128D128"));
    ASSERT_EQ(rig.frame(row, 0)->blendSource(), 0.5);
    const QString original = rig.text();
    // 129 / 256 = 0.50390625 is only 0.0039 away from the 0.5 of the line, so the text must stay
    // as it is.
    rig.widget<QSpinBox>("anim_frame_transsrc")->setValue(129);
    EXPECT_EQ(rig.text(), original);
    // 130 / 256 = 0.5078125 is 0.0078 away from the written 0.5 and goes into the line. The
    // unwritten step before must not swallow this one.
    rig.widget<QSpinBox>("anim_frame_transsrc")->setValue(130);
    EXPECT_EQ(rig.frame(row, 0)->blendSource(), 0.5078125);
    EXPECT_TRUE(rig.text().contains(QLatin1String("0,0, 0,0, 5, , AS130D128")));
    // A single undo has to be enough, which also shows that the step to 129 left no undo step of
    // its own.
    rig.list()->undo();
    EXPECT_EQ(rig.text(), original);

    // Subtraction keeps the factors; Addition 50% writes both.
    const unsigned other = rig.append(9101, QStringLiteral("0,0, 0,0, 5, , AS77D200"));
    // Index 3 is Subtraction and index 2, used below, Addition 50%. The line for Subtraction is a
    // bare S, without the 77 and 200 it had before.
    rig.widget<QComboBox>("anim_frame_trans")->setCurrentIndex(3);
    EXPECT_EQ(rig.frame(other, 0)->blendMode(), KV::FrameCode::Blend::Subtraction);
    EXPECT_TRUE(rig.text().contains(QLatin1String("[Begin Action 9101]\n0,0, 0,0, 5, , S\n")));
    rig.widget<QComboBox>("anim_frame_trans")->setCurrentIndex(2);
    EXPECT_EQ(rig.frame(other, 0)->blendSource(), 1.0);
    EXPECT_EQ(rig.frame(other, 0)->blendDestination(), 0.5);
    EXPECT_EQ(spin("anim_frame_transdst"), 128);
    // The drawn sprite has to follow the field too, not just the text and the frame.
    EXPECT_EQ(rig.editor->spriteInfo().destinationAlpha, 0.5);
}

TEST_F(AnimFileEditor, EachFieldIsOneUndoStepOfTheText)
{
    // The edits go to the second frame, so the loop and interpolation flags have a previous frame
    // to stand below.
    const unsigned row = rig.append(9200, QStringLiteral("0,0, 0,0, 5\n0,1, 0,0, 5"));
    using Check = std::function<bool(const MFrame*)>;
    // One row for each field: the edit is made through the widget as a user would, and `done` then
    // checks the parsed nodes. The number and name rows ignore the frame they are given and look
    // at the animation.
    const struct
    {
        const char* name;
        std::function<void()> edit;
        Check done;
    } edits[] = {
        {"number", [&] { rig.widget<QSpinBox>("anim_number")->setValue(9201); },
         [&](const MFrame*) { return rig.animation(row)->number() == 9201; }},
        {"name", [&] { rig.widget<QLineEdit>("anim_name")->setText(QStringLiteral("Jump")); },
         [&](const MFrame*) { return rig.animation(row)->name() == QLatin1String("Jump"); }},
        {"group", [&] { rig.widget<QSpinBox>("anim_frame_grp")->setValue(7); },
         [](const MFrame* f) { return f->properties().group == 7; }},
        {"index", [&] { rig.widget<QSpinBox>("anim_frame_num")->setValue(3); },
         [](const MFrame* f) { return f->properties().index == 3; }},
        {"transparency", [&] { rig.widget<QComboBox>("anim_frame_trans")->setCurrentIndex(1); },
         [](const MFrame* f) { return f->blendMode() == KV::FrameCode::Blend::Addition; }},
        {"loop start", [&] { rig.widget<QCheckBox>("anim_frame_loop")->setChecked(true); },
         [](const MFrame* f) { return f->checkExtraProperty(MFrame::LoopStart); }},
        {"interpolate offset", [&] { rig.widget<QCheckBox>("anim_frame_intp_offset")->setChecked(true); },
         [](const MFrame* f) { return f->checkExtraProperty(MFrame::InterpolateOffset); }},
        {"interpolate blend", [&] { rig.widget<QCheckBox>("anim_frame_intp_blend")->setChecked(true); },
         [](const MFrame* f) { return f->checkExtraProperty(MFrame::InterpolateBlend); }},
        {"interpolate scale", [&] { rig.widget<QCheckBox>("anim_frame_intp_scale")->setChecked(true); },
         [](const MFrame* f) { return f->checkExtraProperty(MFrame::InterpolateScale); }},
        {"interpolate angle", [&] { rig.widget<QCheckBox>("anim_frame_intp_angle")->setChecked(true); },
         [](const MFrame* f) { return f->checkExtraProperty(MFrame::InterpolateAngle); }},
    };
    const QString original = rig.text();
    for (const auto& e : edits) {
        // Selected anew for each row, because the row before ended on the first frame. The frame
        // for the check is likewise fetched after the edit, since the edit may have replaced the
        // node.
        rig.select(int(row), 1);
        e.edit();
        EXPECT_NE(rig.text(), original) << e.name;
        EXPECT_TRUE(e.done(rig.frame(row, 1))) << e.name;
        rig.list()->undo();
        EXPECT_EQ(rig.text(), original) << e.name;
        // The fields show the frame again: a second undo step would show here.
        rig.select(int(row), 0);
    }
    // The group edit draws the sprite looked up again, or none.
    rig.select(int(row), 1);
    // Group -1 is a frame of no sprite. The editor must drop the sprite it drew before and report
    // the size -1, -1 with it.
    rig.widget<QSpinBox>("anim_frame_grp")->setValue(-1);
    EXPECT_EQ(rig.editor->spriteInfo().sprite, nullptr);
    EXPECT_EQ(rig.editor->spriteInfo().size, QSizeF(-1, -1));
}

TEST_F(AnimFileEditor, TransparencyToAllNextFrames)
{
    const unsigned single = rig.append(9300, QStringLiteral("0,0, 0,0, 5, , A"));
    const QString before = rig.text();
    // The only frame has none after it, so the command must leave the text alone.
    rig.action("anim_frameall_trans")->trigger();
    EXPECT_EQ(rig.text(), before);
    (void)single;

    const unsigned row = rig.append(9301, QStringLiteral("0,0, 0,0, 5\n0,1, 0,0, 5\n0,2, 0,0, 5, , A1\n"
                                                         "0,3, 0,0, 5\n0,4, 0,0, 5, H"));
    // Started from the third of five frames: the two before it keep no blend, the two after it
    // take A1, and the flip H of the last one stays.
    rig.select(int(row), 2);
    const QString original = rig.text();
    rig.action("anim_frameall_trans")->trigger();
    EXPECT_EQ(rig.frame(row, 0)->blendMode(), KV::FrameCode::Blend::None);
    EXPECT_EQ(rig.frame(row, 1)->blendMode(), KV::FrameCode::Blend::None);
    EXPECT_TRUE(rig.text().contains(QLatin1String("0,3, 0,0, 5, , A1\n0,4, 0,0, 5, H, A1")));
    // Both changed lines go back with one undo, so the command is a single step however many
    // frames it touches.
    rig.list()->undo();
    EXPECT_EQ(rig.text(), original);
}

TEST_F(AnimFileEditor, InterpolatedOffsetAndItsInverse)
{
    // Four frames: the flag lines stand above the second and the third, the last has none. The
    // first frame lasts 4 ticks, which is the divisor in the numbers below.
    const unsigned row = rig.append(9400, QStringLiteral("0,0, 0,0, 4\nInterpolate Offset\n0,0, 12,0, 4\n"
                                                         "Interpolate Offset\n0,0, 10,0, 4\n0,0, 0,0, 4"));
    MAnimFileEditor& editor = *rig.editor;
    // The cross moves from the shown frame's offset towards that of the frame given: 0 + 12 * 1 /
    // 4 = 3 at tick 1.
    ASSERT_TRUE(editor.interpolateFrames(rig.frame(row, 1), 1));
    EXPECT_EQ(rig.cross(), QPointF(3, 0));
    // The way back from a dragged cross to the shown frame's offset: the step of 3 for one tick is
    // taken off, so 3 - 3 = 0.
    EXPECT_EQ(editor.offsetToParentFromInterpolation(QPoint(3, 0)), QPoint(0, 0));
    // Still starting from the first frame, which stays the shown one: 10 * 2 / 4 = 5.
    ASSERT_TRUE(editor.interpolateFrames(rig.frame(row, 2), 2));
    EXPECT_EQ(rig.cross(), QPointF(5, 0));
    // The step 2.5 rounds up to 3.
    EXPECT_EQ(editor.offsetToParentFromInterpolation(QPoint(5, 0)), QPoint(-1, 0));
    // Dragging the cross there shows that offset in the fields.
    emit editor.renderer()->itemMoved(KV::GraphicsRenderer::SecondaryCrossItem, 0, QPoint(5, 0));
    EXPECT_EQ(rig.widget<QSpinBox>("anim_frame_xaxis")->value(), -1);
    // Stopping forgets the next frame.
    editor.stoppedAnimation();
    // With no next frame to reckon with, the point comes back as it was passed in.
    EXPECT_EQ(editor.offsetToParentFromInterpolation(QPoint(5, 0)), QPoint(5, 0));

    // Nothing to interpolate: false, the picture as drawn.
    rig.select(int(row), 2);
    const QPointF drawn = rig.cross();
    // The last frame has no flag line above it, so there is nothing to blend towards, although
    // both frames have a time.
    EXPECT_FALSE(editor.interpolateFrames(rig.frame(row, 3), 1));
    EXPECT_EQ(rig.cross(), drawn);
    EXPECT_FALSE(editor.interpolateFrames(nullptr, 1));

    // Playback feeds the ticks: at tick 1 of the first frame the cross stands at (3, 0).
    rig.select(int(row), 0);
    // From here the time line calls the interpolation by itself; the test just moves the tick.
    // Tick 1 still lies in the first frame, so the current frame doesn't change.
    rig.action("anim_play")->trigger();
    ASSERT_TRUE(rig.graphics.timeLine()->isPlaying());
    rig.graphics.timeLine()->setCurrentTick(1);
    EXPECT_EQ(editor.currentFrame(), rig.frame(row, 0));
    EXPECT_EQ(rig.cross(), QPointF(3, 0));
    // Stopping must put the cross back to the frame's own offset, not leave it at the interpolated
    // place.
    rig.action("anim_stop")->trigger();
    EXPECT_EQ(rig.cross(), QPointF(0, 0));
}

// A frame of no time or of all time has no way into the next one: nothing is interpolated
// and dragging maps nothing.
TEST_F(AnimFileEditor, NoInterpolationOutOfFramesOfNoOrEndlessTime)
{
    for (const char* time : {"-1", "0"}) {
        // The time also makes the number, 9499 and 9500, so the two animations stay apart.
        const unsigned row = rig.append(QString::fromLatin1(time).toInt() + 9500,
                                        QStringLiteral("0,0, 0,0, %1\nInterpolate Offset\nInterpolate Scale\n"
                                                       "0,0, 12,0, 4, , , 2,2")
                                            .arg(QLatin1String(time)));
        const QPointF drawn = rig.cross();
        const QPointF scale = rig.editor->spriteInfo().scale;
        // With a time of 0 the share of the way would be a division by zero, and with -1 it would
        // run backwards. The call has to refuse before it touches cross or scale, as the next two
        // checks show.
        EXPECT_FALSE(rig.editor->interpolateFrames(rig.frame(row, 1), 1)) << time;
        EXPECT_EQ(rig.cross(), drawn) << time;
        EXPECT_EQ(rig.editor->spriteInfo().scale, scale) << time;
        EXPECT_EQ(rig.editor->offsetToParentFromInterpolation(QPoint(3, 0)), QPoint(3, 0)) << time;
    }
    // Without offset interpolation the cross stands at the frame's own offset: dragging it
    // maps nothing back.
    const unsigned row = rig.append(9510, QStringLiteral("0,0, 0,0, 4\nInterpolate Scale\n0,0, 12,0, 4, , , 2,2"));
    EXPECT_TRUE(rig.editor->interpolateFrames(rig.frame(row, 1), 2));
    // Half of 4 ticks from scale 1 to scale 2 gives 1.5 on both axes, while the differing offsets
    // of the two frames play no part.
    EXPECT_EQ(rig.editor->spriteInfo().scale, QPointF(1.5, 1.5));
    EXPECT_EQ(rig.editor->offsetToParentFromInterpolation(QPoint(0, 0)), QPoint(0, 0));
}

TEST_F(AnimFileEditor, CopyingBoxLines)
{
    // Kept as a string of its own because the expected text further down repeats the same lines in
    // front of another frame.
    const QString boxes = QStringLiteral("Clsn2: 1\n  Clsn2[0] = 1, 2, 3, 4\n");
    const unsigned row = rig.append(9600, QStringLiteral("0,0, 0,0, 5\n") + boxes + QStringLiteral("0,1, 0,0, 5\n"
                                                                                                  "0,2, 0,0, 5"));
    // From a box-less frame onto one with boxes: the box lines go.
    rig.select(int(row), 1);
    const QString original = rig.text();
    rig.action("anim_box_prev")->trigger();
    EXPECT_FALSE(rig.text().contains(QLatin1String("Clsn2[0] = 1, 2, 3, 4"))) << rig.text().toStdString();
    // The appended animation is the last of the file, so comparing the end of the text covers it
    // whole and doesn't depend on what the character has before it. Both box lines must go, the
    // header with its count as well.
    EXPECT_TRUE(rig.text().endsWith(QLatin1String("0,0, 0,0, 5\n0,1, 0,0, 5\n0,2, 0,0, 5\n")));
    rig.list()->undo();
    EXPECT_EQ(rig.text(), original);
    // Between two box-less frames nothing happens.
    rig.select(int(row), 0);
    // The first argument is the source and the second the target, here from the third frame to the
    // first.
    rig.editor->copyContactBoxes(rig.frame(row, 2), rig.frame(row, 0));
    EXPECT_EQ(rig.text(), original);
    // Onto a frame without boxes: right before its line.
    rig.editor->copyContactBoxes(rig.frame(row, 1), rig.frame(row, 2));
    EXPECT_TRUE(rig.text().endsWith(boxes + QStringLiteral("0,1, 0,0, 5\n") + boxes + QStringLiteral("0,2, 0,0, 5\n")));
    rig.list()->undo();
    EXPECT_EQ(rig.text(), original);
}

TEST_F(AnimFileEditor, DefaultBoxesHoldOnFromTheFrameThatDeclaredThem)
{
    // The default list is declared above the second frame. The third has no lines of its own and
    // must still show it, while the first comes too early for it.
    const unsigned row = rig.append(9700, QStringLiteral("0,0, 0,0, 5\nClsn2Default: 1\n  Clsn2[0] = 1, 2, 3, 4\n"
                                                         "0,1, 0,0, 5\n0,2, 0,0, 5"));
    rig.select(int(row), 0);
    EXPECT_EQ(rig.editor->renderer()->boxes(KV::ContactBoxCode::Collision), nullptr);
    rig.select(int(row), 2);
    const KV::ContactBoxesCode* shown = rig.editor->renderer()->boxes(KV::ContactBoxCode::Collision);
    ASSERT_NE(shown, nullptr);
    // Compares the pointers: the renderer shows the list that belongs to the second frame itself,
    // not a copy of it.
    EXPECT_EQ(shown, rig.frame(row, 1)->contactBoxes(KV::ContactBoxCode::Collision));
    EXPECT_EQ(rig.editor->renderer()->boxes(KV::ContactBoxCode::Attack), nullptr);

    // A drawn box goes to the list that applies; the default switch moves it over.
    const KV::ContactBoxCode* drawn = rig.editor->appendContactBoxDef(rig.frame(row, 2), 5, QRect(0, 0, 4, 4));
    ASSERT_NE(drawn, nullptr);
    EXPECT_TRUE(rig.text().contains(QLatin1String("Clsn1Default: 1")));
}

// Pins the order in which the editor declares its actions, controls and menu entries. Inserting or
// moving one of them has to be matched here, as several checks go by position.
TEST(AnimFileEditorDeclarations, ActionsControlsAndMenuInOrder)
{
    FileEditorRig rig;
    const QStringList actions = rig.ui.actionNames;
    const QStringList own = {"anim_new", "anim_open", "anim_save", "anim_saveas_utf8", "anim_saveas",
                             "anim_frameall_trans", "anim_box_default"};
    // Takes as many names as expected, starting at the first one, so the actions must follow each
    // other without a foreign one in between.
    EXPECT_EQ(actions.mid(actions.indexOf(QStringLiteral("anim_new")), own.size()), own);
    // The commands' buttons come with the actions; the fields, made when the editor is first
    // shown, follow the core's.
    const QStringList& names = rig.ui.controlNames;
    // Not the order of the actions: here the default box switch comes before the command for the
    // next frames.
    const QStringList buttons = {"anim_new",    "anim_open",        "anim_save",          "anim_saveas_utf8",
                                 "anim_saveas", "anim_box_default", "anim_frameall_trans"};
    EXPECT_EQ(names.mid(names.indexOf(QStringLiteral("anim_new")), buttons.size()), buttons);
    EXPECT_EQ(names.indexOf(QStringLiteral("anim_onion_lb")) + 1, names.indexOf(QStringLiteral("anim_number_lb")));
    // Runs to the end of the list, so a control declared after the last interpolation box fails
    // the comparison too.
    const QStringList controls = names.mid(names.indexOf(QStringLiteral("anim_number_lb")));
    const QStringList expected = {
        "anim_number_lb", "anim_number", "anim_name_lb", "anim_name", "anim_frame_grp_lb",
        "anim_frame_grp", "anim_frame_num_lb", "anim_frame_num", "anim_frame_trans_lb", "anim_frame_trans",
        "anim_frame_transsrc_lb", "anim_frame_transsrc", "anim_frame_transdst_lb", "anim_frame_transdst",
        "anim_frame_loop", "anim_frame_intp", "anim_frame_intp_offset", "anim_frame_intp_blend",
        "anim_frame_intp_scale", "anim_frame_intp_angle"};
    EXPECT_EQ(controls, expected);
    QStringList menu;
    // Separators are kept as a dash, so the menu positions checked below count them as well.
    for (const QAction* entry : rig.ui.menus.value(QStringLiteral("animations"))->actions())
        menu << (entry->isSeparator() ? QStringLiteral("-") : entry->objectName());
    EXPECT_EQ(menu.mid(0, 8), QStringList({"anim_new", "anim_open", "anim_save", "anim_saveas_utf8", "anim_saveas",
                                           "-", "anim_editcode", "anim_code"}));
    EXPECT_EQ(menu.indexOf(QStringLiteral("anim_frameall_trans")), 20);
    EXPECT_EQ(menu.indexOf(QStringLiteral("anim_box_default")) + 1, menu.indexOf(QStringLiteral("anim_box_prev")));
    // The other tests pick the transparency by index, so this order is what gives their 1, 2 and 3
    // a meaning.
    const auto* trans = rig.widget<QComboBox>("anim_frame_trans");
    QStringList items;
    for (int i = 0; i < trans->count(); ++i)
        items << trans->itemText(i);
    EXPECT_EQ(items, QStringList({"None", "Addition", "Addition 50%", "Subtraction"}));
    // -1 must be allowed, because it is the group of a frame without a sprite. The factors below
    // end at 256, which is 1.0, and the animation number may be any 32-bit value, negative ones
    // included.
    EXPECT_EQ(rig.widget<QSpinBox>("anim_frame_grp")->minimum(), -1);
    EXPECT_EQ(rig.widget<QSpinBox>("anim_frame_transdst")->maximum(), 256);
    EXPECT_EQ(rig.widget<QSpinBox>("anim_number")->minimum(), INT32_MIN);
    EXPECT_STREQ(rig.editor->name(), "animations");
    EXPECT_EQ(rig.editor->canEditFileType(), 3);

    // Scale, angle and interpolation from engine version 1.0 on.
    EXPECT_FALSE(rig.editor->extraPropertiesAvailable());
    ASSERT_TRUE(rig.open(QStringLiteral("chars/raptor/raptor.def")));
    EXPECT_FALSE(rig.editor->extraPropertiesAvailable());
    ASSERT_TRUE(rig.open(QStringLiteral("chars/ryuu/ryuu.def")));
    EXPECT_TRUE(rig.editor->extraPropertiesAvailable());
    EXPECT_TRUE(rig.widget<QCheckBox>("anim_frame_intp_offset")->isEnabled());
}

namespace {

class EngineRealContent : public ::testing::TestWithParam<const char*>
{
};

// Where the record places the sprite's top-left corner from the offset cross.
QPointF expectedPlace(const MFrame* frame)
{
    // Needs a frame with a sprite: the caller tests for one before it asks for the place.
    const KV::Sprite* sprite = frame->sprite();
    const QPoint axis = sprite->offset();
    const KV::ImageInfo image = sprite->imageInformation();
    // Flipping mirrors the axis inside the picture. For a width of 10 and an axis at 3 the corner
    // is at -3, and flipped at -(10 - 1 - 3) = -6. The scale isn't part of the position; it is
    // checked on its own.
    return QPointF(frame->flipFlag(KV::FrameCode::Horizontal) ? -(image.width - 1 - axis.x()) : -axis.x(),
                   frame->flipFlag(KV::FrameCode::Vertical) ? -(image.height - 1 - axis.y()) : -axis.y());
}

QColor expectedColour(const KV::FrameCode* frame)
{
    // Endless time is tested first, so an endless frame at the loop start has the colour of an
    // endless one.
    if (frame->delay() < 0)
        return QColor(190, 110, 40);
    if (frame->property(QStringLiteral("LoopPoint")).toBool())
        return QColor(140, 190, 40);
    return QColor(160, 140, 40);
}

} // namespace

// Goes through all frames of a character, selects each one and compares what the editor shows with
// values worked out here from the frames alone.
TEST_P(EngineRealContent, EveryFrameShowsItsLabelTimeMarkerAndSprite)
{
    FileEditorRig rig;
    ASSERT_TRUE(rig.open(QString::fromLatin1(GetParam())));
    const auto* timeLine = dynamic_cast<const KV::TimeLine*>(rig.editor->renderer()->spriteProvider());
    ASSERT_NE(timeLine, nullptr);
    unsigned sprites = 0;
    for (unsigned a = 0; a < rig.list()->count(); ++a) {
        const MAnimation* animation = rig.animation(a);
        rig.select(int(a), 0);
        ASSERT_EQ(rig.widget<QSpinBox>("anim_number")->value(), animation->number());
        // The ticks of the frames so far. For delays of 4 and 6 the second frame starts at tick 4
        // and its label says 10 ticks.
        int sum = 0;
        bool endless = false;
        for (unsigned f = 0; f < animation->frameCount(); ++f) {
            rig.select(int(a), int(f));
            const MFrame* frame = rig.frame(a, f);
            const unsigned start = unsigned(sum);
            // Once an endless frame has come, the flag stays set for the rest of the animation:
            // the sum stands still, and the labels of this and all later frames say -1.
            if (!endless && frame->delay() < 0)
                endless = true;
            if (!endless)
                sum += frame->delay();
            // Read afresh for each frame, since the text changes with the selection.
            const QString label = rig.ui.widget<QLabel>("anim_frame_sel_lb")->text();
            ASSERT_EQ(label, QStringLiteral("%1 / %2 - %3 ticks")
                                 .arg(f + 1)
                                 .arg(animation->frameCount())
                                 .arg(endless ? -1 : sum))
                << a << " " << f;
            ASSERT_EQ(rig.graphics.timeLine()->currentTick(), start) << a << " " << f;
            KV::TimeLine::Marker marker;
            // Frames of no time share their start with the next: the first one's marker.
            unsigned first = f;
            // For delays of 0, 0 and 5 all three frames start at tick 0, where the marker is that
            // of the first. Walking back finds the frame whose colour to expect.
            while (first > 0 && rig.frame(a, first - 1)->delay() == 0)
                --first;
            // Frames with a normal time behind an endless one are left out: playback can't reach
            // them, so no marker is asked for.
            if (!endless || frame->delay() < 0) {
                ASSERT_TRUE(timeLine->markerAtTick(start, marker)) << a << " " << f;
                ASSERT_EQ(marker.color, expectedColour(rig.frame(a, first))) << a << " " << f;
            }
            // The sprite hangs at the offset cross, flipped and scaled.
            const MGraphicsRenderer::SpriteInfo& info = rig.editor->spriteInfo();
            // Selecting a frame shows it at its own offset, without any interpolation from the
            // frames around it.
            ASSERT_EQ(rig.cross(), QPointF(frame->offset())) << a << " " << f;
            ASSERT_EQ(info.sprite, frame->sprite());
            ASSERT_EQ(info.flipFlags, frame->flipFlags());
            ASSERT_EQ(info.scale, frame->scaleFactor());
            ASSERT_EQ(rig.widget<QSpinBox>("anim_frame_grp")->value(), frame->properties().group);
            // A frame may have no sprite; place and blend mode are then not compared. The sprite
            // pointer above still must be null on both sides.
            if (frame->sprite()) {
                ++sprites;
                ASSERT_EQ(info.position, expectedPlace(frame)) << a << " " << f;
                ASSERT_EQ(info.blendMode, int(frame->blendMode()));
            }
        }
    }
    // Guards against a run that compares nothing: if the sprite file failed to load, the checks
    // above would pass with null on both sides. There must be more sprites than animations.
    EXPECT_GT(sprites, rig.list()->count());
}

INSTANTIATE_TEST_SUITE_P(Characters, EngineRealContent, ::testing::ValuesIn(s_characters));

// A fight screen's animations choose their sprite file: its own ones the "sff", the common
// effects the "fightfx.sff", any other the one selected before the editor came up.
TEST(AnimFileEditorFightScreen, TheAnimationsShownChooseTheSpriteFile)
{
    // The files are copied because the project is opened from a folder of its own. They come from
    // two folders and land side by side, under their bare file names.
    QTemporaryDir folder;
    for (const char* file : {"data/3S/sf3ts_lifebars.def", "data/3S/sf3ts_lifebars.sff", "data/3S/sf3ts_lifebars.snd",
                             "data/fightfx.air", "data/fightfx.sff", "data/common.snd"}) {
        const QString source = KVTest::fixturePath(QString::fromLatin1(file));
        ASSERT_TRUE(QFile::copy(source, folder.filePath(QFileInfo(source).fileName())));
    }
    FileEditorRig rig;
    ASSERT_TRUE(rig.open(folder.filePath(QStringLiteral("sf3ts_lifebars.def"))));
    KV::Project& project = *rig.project;
    rig.ui.projects = {&project};
    // Reads the selection when it is called, so the same helper gives the current sprite file
    // after each change below.
    const auto spriteFile = [&] {
        return QFileInfo(project.filesByType(MProject::SpriteFile).value(int(project.selectedFile(MProject::SpriteFile)))
                             ->fileName()).fileName();
    };
    const QList<KV::ProjectFile*> animationFiles = project.filesByType(MProject::AnimationFile);
    // The order matters for the next lines: the screen's own animations come first, the common
    // effects second.
    ASSERT_EQ(animationFiles.size(), 2);
    KV::ProjectFile* own = animationFiles.at(0);
    KV::ProjectFile* effects = animationFiles.at(1);
    ASSERT_TRUE(effects->fileName().endsWith(QLatin1String("fightfx.air")));

    rig.editor->setCurrentFile(effects);
    EXPECT_EQ(spriteFile(), QStringLiteral("fightfx.sff"));
    rig.editor->setCurrentFile(own);
    EXPECT_EQ(spriteFile(), QStringLiteral("sf3ts_lifebars.sff"));

    // Activation remembers the selection; deactivation brings it back.
    project.setSelectedFile(MProject::SpriteFile, 1);
    rig.editor->activate();
    EXPECT_EQ(project.option(QStringLiteral("lastSFF")).toUInt(), 1u);
    rig.editor->setCurrentFile(own);
    EXPECT_EQ(spriteFile(), QStringLiteral("sf3ts_lifebars.sff"));
    rig.editor->deactivate();
    EXPECT_EQ(project.selectedFile(MProject::SpriteFile), 1u);

    // Once the definition names other effects, the shown file matches no key: the
    // remembered selection holds.
    auto* definition = dynamic_cast<QTextDocument*>(project.file(MProject::MainFile));
    ASSERT_TRUE(definition);
    // find() returns a cursor with the match selected, so the insertText below replaces the whole
    // entry. The check between them stops the test if the definition doesn't have it in this
    // spelling.
    QTextCursor value = definition->find(QStringLiteral("fightfx.air = fightfx.air"));
    ASSERT_FALSE(value.isNull());
    value.insertText(QStringLiteral("fightfx.air = other.air"));
    // The selection is 0 on activation and is then moved to 1. Getting 0 at the end therefore
    // proves that the remembered value was put back, not that the selection was left alone.
    project.setSelectedFile(MProject::SpriteFile, 0);
    rig.editor->activate();
    project.setSelectedFile(MProject::SpriteFile, 1);
    rig.editor->setCurrentFile(effects);
    EXPECT_EQ(project.selectedFile(MProject::SpriteFile), 0u);
    rig.editor->deactivate();
}

// Closing the file while playing, or with the code dialog open, leaves nothing pointing
// into it.
TEST(AnimFileEditorLifetime, ClosingWhilePlayingOrEditingTheCode)
{
    FileEditorRig rig;
    // The same rig serves both rounds, so the second also shows that a file can be opened and used
    // again after such a close.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(rig.open(QStringLiteral("chars/sonic/sonic.def")));
        const unsigned row = rig.append(9800, QStringLiteral("0,0, 0,0, 4\nInterpolate Offset\n0,0, 12,0, 4"));
        if (round == 0) {
            rig.action("anim_play")->trigger();
            // Tick 1 lies inside the first frame, so the file is closed while the editor holds
            // both a current and a next frame.
            rig.graphics.timeLine()->setCurrentTick(1);
        } else {
            rig.action("anim_code")->trigger();
        }
        (void)row;
        // The editor answers for the list it shows and refuses a null file.
        EXPECT_TRUE(rig.editor->canClose(rig.list()));
        EXPECT_FALSE(rig.editor->canClose(nullptr));
        rig.close();
        // All that the editor remembered of the file must be gone: animation, frame and sprite,
        // and the next frame too, since the point comes back unmapped.
        EXPECT_EQ(rig.editor->currentAnimation(), nullptr);
        EXPECT_EQ(rig.editor->currentFrame(), nullptr);
        EXPECT_EQ(rig.editor->spriteInfo().sprite, nullptr);
        EXPECT_EQ(rig.editor->offsetToParentFromInterpolation(QPoint(3, 0)), QPoint(3, 0));
        // From here to the end there are no expectations. Each call would reach the old frame if a
        // pointer to it had stayed: the tick, a drag of the cross, two commands, a field edit and
        // a repaint. The test passes if nothing crashes.
        rig.graphics.timeLine()->setCurrentTick(2);
        emit rig.editor->renderer()->itemMoved(KV::GraphicsRenderer::SecondaryCrossItem, 0, QPoint(1, 1));
        rig.editor->frameAllTrans();
        rig.editor->boxDef();
        rig.widget<QSpinBox>("anim_frame_grp")->setValue(3);
        rig.graphics.widget()->grab();
    }
}

// The pane draws the frame's sprite with the engine's renderer; kept for looking at.
TEST(AnimFileEditorView, ThePaneDrawsTheFrameSprite)
{
    FileEditorRig rig;
    ASSERT_TRUE(rig.open(QStringLiteral("chars/ryuu/ryuu.def")));
    // Standing: its first two frames show other sprites.
    const int row = rig.list()->find(0, QStringLiteral("0"));
    ASSERT_GE(row, 0);
    // If both frames had the same sprite, the pictures could be equal even with correct drawing,
    // and the comparison below would mean nothing.
    ASSERT_NE(rig.frame(unsigned(row), 0)->sprite(), rig.frame(unsigned(row), 1)->sprite());
    QWidget* pane = rig.graphics.widget();
    pane->resize(640, 480);
    // A fixed pane size, origin and zoom put the sprite in view. The origin is set through the
    // class, not on this editor's renderer.
    KV::GraphicsRenderer::setOrigin(QPoint(320, 400));
    rig.editor->renderer()->zoomActual();
    // The second frame is drawn first, so the picture of the first one has to come from a real
    // change of selection.
    rig.select(row, 1);
    const QImage shown = pane->grab().toImage();
    rig.select(row, 0);
    const QImage other = pane->grab().toImage();
    EXPECT_NE(shown, other);
    // The environment variable, if set, overrides the place of the picture. Saving doesn't create
    // folders, so the path is made first.
    const QString file = qEnvironmentVariable("KV_PANE_SHOT", KVTest::outputPath(QStringLiteral("engine-animation-pane.png")));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(file).absolutePath()));
    EXPECT_TRUE(shown.save(file)) << file.toStdString();
}
