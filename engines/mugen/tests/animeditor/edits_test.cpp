// Frame and contact-box edits of the animation editor, each one undo step of the text.
#include "animeditor/editorrig.h"

#include "support/messageboxcloser.h"

#include "kv/code/animationcode.h"
#include "kv/code/animations.h"
#include "kv/code/contactboxescode.h"
#include "kv/code/framecode.h"
#include "kv/graphics/timelinewidget.h"
#include "kv/media/sprite.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <functional>

using AnimEditorTest::EditorRig;

namespace {

// A frame may have no list at all for a type, which counts as zero here, so that frames with and
// without a list can be compared.
unsigned boxCount(const KV::FrameCode* frame, KV::ContactBoxCode::BoxType type)
{
    const KV::ContactBoxesCode* list = frame->contactBoxes(type);
    return list ? list->count() : 0;
}

// The first animation of at least four frames whose second frame has boxes of its own.
class FrameEdits : public ::testing::Test
{
public:
    void SetUp() override
    {
        // Four frames leave two after the edited one, for the actions that copy to the following
        // frames. The delays of the first two must be real numbers because the time edit adds them
        // up for the label.
        ASSERT_TRUE(rig.open(QStringLiteral("chars/raptor/raptor.def")));
        // The counter is the fixture's own field, so the row at the break is what the tests use.
        // When no animation qualifies it ends equal to the count, and the assertion below stops
        // the test.
        for (row = 0; row < rig.list()->count(); ++row) {
            const KV::AnimationCode* a = rig.animation(row);
            if (a->frameCount() >= 4 && boxCount(a->frameAt(1), KV::ContactBoxCode::Collision) > 0
                && a->frameAt(0)->sprite() && a->frameAt(0)->delay() >= 0 && a->frameAt(1)->delay() > 0)
                break;
        }
        ASSERT_LT(row, rig.list()->count());
        rig.select(int(row), 1);
        ASSERT_EQ(rig.editor->currentFrame(), rig.frame(row, 1));
    }

    // Looked up again on each call, so that no frame pointer is kept across an edit or an undo.
    KV::FrameCode* current() const { return rig.frame(row, 1); }
    template <typename T>
    T* widget(const char* name) const
    {
        return rig.ui.widget<T>(name);
    }

    EditorRig rig;
    unsigned row = 0;
};

// One row of the edit table: `run` makes the edit through a control or a signal, and `done` checks
// its result before the undo.
struct Edit
{
    const char* name;
    std::function<void(FrameEdits&)> run;
    std::function<bool(FrameEdits&)> done;
    // False where the frames may hold the value already.
    bool changesText = true;
};

} // namespace

TEST_F(FrameEdits, EachEditIsOneUndoStepOfTheText)
{
    // The starting values are read once and the table's functions refer to them. They hold for
    // every row because each edit is undone before the next one starts.
    const int x = current()->offsetX();
    const int y = current()->offsetY();
    const int time = current()->delay();
    const unsigned frames = rig.animation(row)->frameCount();
    const auto frame = [](FrameEdits& t, unsigned f) { return t.rig.frame(t.row, f); };
    // Copying the offset changes the text only if a later frame has another offset. If all of them
    // already match, the row must not ask for a changed text.
    bool offsetsDiffer = false;
    for (unsigned f = 2; f < frames; ++f)
        offsetsDiffer = offsetsDiffer || frame(*this, f)->offset() != QPoint(x, y);
    const Edit edits[] = {
        {"x axis", [&](FrameEdits& t) { t.widget<QSpinBox>("anim_frame_xaxis")->setValue(x + 7); },
         [&](FrameEdits& t) { return frame(t, 1)->offsetX() == x + 7; }},
        {"y axis", [&](FrameEdits& t) { t.widget<QSpinBox>("anim_frame_yaxis")->setValue(y - 5); },
         [&](FrameEdits& t) { return frame(t, 1)->offsetY() == y - 5; }},
        {"time", [&](FrameEdits& t) { t.widget<QSpinBox>("anim_frame_time")->setValue(time + 3); },
         [&](FrameEdits& t) {
             // The label ends with the time up to and including the selected frame. With delays of
             // 5 and 4, the edit makes the second 7 and the label must end with "- 12 ticks".
             return frame(t, 1)->delay() == time + 3
                    && t.rig.label("anim_frame_sel_lb").endsWith(
                        QStringLiteral("- %1 ticks").arg(frame(t, 0)->delay() + time + 3));
         }},
        {"flip", [](FrameEdits& t) { t.widget<QComboBox>("anim_frame_flip")->setCurrentIndex(3); },
         [&](FrameEdits& t) { return frame(t, 1)->flipFlags() == 3 && t.rig.info.flipFlags == 3; }},
        {"x scale", [](FrameEdits& t) { t.widget<QDoubleSpinBox>("anim_frame_xscale")->setValue(2.5); },
         [&](FrameEdits& t) { return frame(t, 1)->scaleX() == 2.5; }},
        {"y scale", [](FrameEdits& t) { t.widget<QDoubleSpinBox>("anim_frame_yscale")->setValue(0.5); },
         [&](FrameEdits& t) { return frame(t, 1)->scaleY() == 0.5; }},
        {"angle", [](FrameEdits& t) { t.widget<QDoubleSpinBox>("anim_frame_angle")->setValue(45.0); },
         [&](FrameEdits& t) { return frame(t, 1)->angle() == 45.0; }},
        {"one pixel left", [](FrameEdits& t) { t.rig.action("anim_pos_left")->trigger(); },
         [&](FrameEdits& t) { return frame(t, 1)->offsetX() == x - 1; }},
        {"one pixel down", [](FrameEdits& t) { t.rig.action("anim_pos_down")->trigger(); },
         [&](FrameEdits& t) { return frame(t, 1)->offsetY() == y + 1; }},
        {"add frame", [](FrameEdits& t) { t.rig.action("anim_frame_add")->trigger(); },
         [&](FrameEdits& t) {
             // The new frame goes right after the selected frame 1, so it is found at index 2,
             // with a delay of 10, and it becomes the selected one.
             return t.rig.animation(t.row)->frameCount() == frames + 1 && frame(t, 2)->delay() == 10
                    && t.rig.animation(t.row)->selectedFrame() == 2;
         }},
        {"delete frame", [](FrameEdits& t) { t.rig.action("anim_frame_delete")->trigger(); },
         [&](FrameEdits& t) { return t.rig.animation(t.row)->frameCount() == frames - 1; }},
        {"time to next frames", [](FrameEdits& t) { t.rig.action("anim_frameall_time")->trigger(); },
         [&](FrameEdits& t) {
             for (unsigned f = 2; f < frames; ++f) {
                 if (frame(t, f)->delay() != time)
                     return false;
             }
             return true;
         }},
        {"offset to next frames", [](FrameEdits& t) { t.rig.action("anim_frameall_offset")->trigger(); },
         [&](FrameEdits& t) { return frame(t, frames - 1)->offset() == QPoint(x, y); }, offsetsDiffer},
        {"delete the frame's boxes", [](FrameEdits& t) { t.rig.action("anim_box_delall")->trigger(); },
         [&](FrameEdits& t) { return boxCount(frame(t, 1), KV::ContactBoxCode::Collision) == 0; }},
        {"delete the animation's boxes", [](FrameEdits& t) { t.rig.action("anim_box_delall_anim")->trigger(); },
         [&](FrameEdits& t) {
             for (unsigned f = 0; f < frames; ++f) {
                 // The two counts are added, so one box of either type in any frame is enough to
                 // fail the check.
                 if (boxCount(frame(t, f), KV::ContactBoxCode::Collision) + boxCount(frame(t, f), KV::ContactBoxCode::Attack))
                     return false;
             }
             return true;
         }},
        {"draw an attack box",
         [](FrameEdits& t) {
             // The renderer's signal stands in for drawing with the mouse. A QRect made of two
             // points includes both corners, so its right is 20 and its bottom -2.
             emit t.rig.editor->renderer()->appendContactBox(KV::ContactBoxCode::Attack, QRect(QPoint(-3, -40), QPoint(20, -2)));
         },
         [&](FrameEdits& t) {
             // The frame may have attack boxes already, so the drawn one is looked for at the end
             // of the list.
             const KV::ContactBoxesCode* list = frame(t, 1)->attackBoxes();
             return list && list->count() && list->at(list->count() - 1)->rect() == QRect(QPoint(-3, -40), QPoint(20, -2));
         }},
        {"boxes of the previous frame", [](FrameEdits& t) { t.rig.action("anim_box_prev")->trigger(); },
         [&](FrameEdits& t) {
             // Only the number of boxes is compared with the frame before; the editor's counter
             // shows that one copy was made.
             return boxCount(frame(t, 1), KV::ContactBoxCode::Collision) == boxCount(frame(t, 0), KV::ContactBoxCode::Collision)
                    && t.rig.editor->copies == 1;
         }},
    };
    const QString original = rig.text();
    for (const Edit& edit : edits) {
        // An edit such as adding a frame moves the selection, so the second frame is selected
        // again for each row, and the copy counter starts from zero.
        rig.editor->copies = 0;
        rig.select(int(row), 1);
        edit.run(*this);
        if (edit.changesText) {
            EXPECT_NE(rig.text(), original) << edit.name;
        }
        EXPECT_TRUE(edit.done(*this)) << edit.name;
        // A single undo has to restore the whole text. An edit written as two steps would leave a
        // difference here, and that would also spoil the rows after it.
        rig.list()->undo();
        EXPECT_EQ(rig.text(), original) << edit.name;
    }
}

TEST_F(FrameEdits, DraggingTheSpriteFollowsTheFieldsAndWritesOnRelease)
{
    const QString original = rig.text();
    const QPoint start = current()->offset();
    // From an offset of 10, 20 the drag passes 11, 19 and 12, 18 to 13, 17. The fields show each
    // position while the text stays as it was.
    for (int step = 1; step <= 3; ++step) {
        rig.editor->itemMoved(KV::GraphicsRenderer::ProviderSpriteItem, 0, start + QPoint(step, -step));
        EXPECT_EQ(widget<QSpinBox>("anim_frame_xaxis")->value(), start.x() + step);
        EXPECT_EQ(widget<QSpinBox>("anim_frame_yaxis")->value(), start.y() - step);
        EXPECT_EQ(rig.text(), original);
    }
    // Only the release writes the offset, so one undo takes back the whole drag and not just its
    // last move.
    rig.editor->itemReleased(KV::GraphicsRenderer::ProviderSpriteItem, 0, start + QPoint(3, -3));
    EXPECT_EQ(current()->offset(), start + QPoint(3, -3));
    rig.list()->undo();
    EXPECT_EQ(rig.text(), original);
    // The extra cross moves the pane's cross only.
    rig.editor->itemReleased(KV::GraphicsRenderer::ExtraCrossItem, 0, QPoint(5, 6));
    EXPECT_EQ(rig.text(), original);
}

TEST_F(FrameEdits, ReplicatingBoxesReachesEveryInstanceOfTheSprite)
{
    const KV::Sprite* sprite = current()->sprite();
    ASSERT_NE(sprite, nullptr);
    // Counts the other frames that show an equal sprite, in all animations. Sprites are compared
    // by isEqualTo() and not by pointer, and frames without a sprite are passed over.
    unsigned instances = 0;
    for (const KV::AnimationCode* a : rig.list()->animations()) {
        for (const KV::FrameCode* f : a->frames())
            instances += f != current() && f->sprite() && f->sprite()->isEqualTo(sprite);
    }
    const QString original = rig.text();
    {
        // The question is modal, so the closer has to exist before the action runs. Each answer
        // has its own block, which ends one closer before the next is made.
        MessageBoxCloser no(QMessageBox::No);
        rig.action("anim_box_allinst")->trigger();
        EXPECT_EQ(no.texts.size(), 1);
    }
    EXPECT_EQ(rig.text(), original);
    {
        MessageBoxCloser yes(QMessageBox::Yes);
        rig.action("anim_box_allinst")->trigger();
    }
    // The counter is not reset between the two attempts, so a copy made in spite of the No would
    // show up here as well.
    EXPECT_EQ(rig.editor->copies, int(instances));
    // With no other instance the confirmed action has nothing to write, and so there is no step to
    // undo.
    if (instances) {
        rig.list()->undo();
        EXPECT_EQ(rig.text(), original);
    }
}

TEST_F(FrameEdits, BoxesCopyAndPasteAsText)
{
    const QString original = rig.text();
    // Box text as the animation file holds it; Clsn1 is the name of the attack type, as the
    // retyping cases below show.
    QApplication::clipboard()->setText(QStringLiteral("Clsn1: 1\n  Clsn1[0] = 1, 2, 3, 4\n"));
    rig.editor->paste();
    EXPECT_NE(rig.text(), original);
    rig.list()->undo();
    EXPECT_EQ(rig.text(), original);
    // Nothing selected: copy leaves the clipboard alone; cut removes nothing.
    rig.editor->copy();
    rig.editor->cut();
    EXPECT_EQ(rig.text(), original);
}

TEST_F(FrameEdits, DeleteAsksAndDeletingTheLastFrameSelectsTheOneBefore)
{
    // Deleting asks only with this option on. The edit table deletes a frame without it and needs
    // no answer to a box.
    rig.ui.options.insert(QStringLiteral("confirm_delete"), true);
    const QString original = rig.text();
    {
        MessageBoxCloser no(QMessageBox::No);
        rig.action("anim_frame_delete")->trigger();
    }
    EXPECT_EQ(rig.text(), original);
    const unsigned frames = rig.animation(row)->frameCount();
    // With six frames the last is number 5. Deleting it leaves five, and the selection must fall
    // back to number 4, which is `frames - 2`.
    rig.select(int(row), int(frames - 1));
    {
        MessageBoxCloser yes(QMessageBox::Yes);
        rig.action("anim_frame_delete")->trigger();
    }
    EXPECT_EQ(rig.animation(row)->frameCount(), frames - 1);
    EXPECT_EQ(rig.animation(row)->selectedFrame(), frames - 2);
    EXPECT_EQ(rig.editor->currentFrame(), rig.frame(row, frames - 2));
    // Time to all next frames on the last frame changes nothing.
    const QString before = rig.text();
    rig.action("anim_frameall_time")->trigger();
    EXPECT_EQ(rig.text(), before);
}

TEST_F(FrameEdits, DrawingModesExcludeEachOther)
{
    QAction* attack = rig.action("anim_box_add_attack");
    QAction* collision = rig.action("anim_box_add_collision");
    attack->setChecked(true);
    // Checking a drawing action switches what a click in the renderer does; unchecking the one
    // that is on brings back positioning.
    EXPECT_EQ(rig.editor->renderer()->clickMode(), KV::GraphicsRenderer::DrawContactBoxClick);
    collision->setChecked(true);
    EXPECT_FALSE(attack->isChecked());
    collision->setChecked(false);
    EXPECT_EQ(rig.editor->renderer()->clickMode(), KV::GraphicsRenderer::PositioningClick);
    attack->setChecked(true);
    // The renderer can end the drawing by itself, and the actions must then follow it.
    emit rig.editor->renderer()->contactDrawingExit();
    EXPECT_FALSE(attack->isChecked());
    EXPECT_FALSE(collision->isChecked());
}

TEST_F(FrameEdits, StatusTextsOfTheCursor)
{
    rig.editor->renderer()->setGuideLines(QPoint(12, 34));
    emit rig.editor->renderer()->cursorChanged(QPoint(-5, 7));
    EXPECT_EQ(rig.ui.status.value(0), QStringLiteral("Position: -5, 7"));
    // A vertical guide stands at an x and a horizontal one at a y, so the point 12, 34 appears in
    // the text with its numbers the other way round.
    EXPECT_EQ(rig.ui.status.value(1), QStringLiteral("Horizontal guide: 34, Vertical guide: 12"));
}

namespace {

// `line` is the name that boxes of the type `to` have in the text, so it is what the switched box
// must be written as.
struct Retype
{
    KV::ContactBoxCode::BoxType from;
    KV::ContactBoxCode::BoxType to;
    const char* line;
};

} // namespace

TEST(BoxRetyping, EachSwitchIsOneUndoStepOfTheText)
{
    const Retype cases[] = {
        {KV::ContactBoxCode::Collision, KV::ContactBoxCode::Attack, "Clsn1"},
        {KV::ContactBoxCode::Attack, KV::ContactBoxCode::Collision, "Clsn2"},
    };
    EditorRig rig;
    ASSERT_TRUE(rig.open(QStringLiteral("chars/raptor/raptor.def")));
    KV::GraphicsRenderer* renderer = rig.editor->renderer();
    // A known size, actual zoom and fixed origin let a box's coordinates be turned into a click
    // position by adding the origin alone.
    renderer->sizeChanged(800, 600);
    renderer->zoomActual();
    // Only the boxes, so that a click at a box's middle selects it.
    renderer->setVisibility(false, false, false, true, true, false, false);
    KV::GraphicsRenderer::setOrigin(QPoint(400, 300));
    const QString original = rig.text();
    for (const Retype& c : cases) {
        // The first frame with exactly one box of the type and none of the other.
        unsigned row = 0;
        unsigned index = 0;
        bool found = false;
        // Both loops step once more after a match. A match at row 3, frame 2 leaves 4 and 3, which
        // the decrements below put right; they come after the assertion, so they never start from
        // a failed search.
        for (row = 0; row < rig.list()->count() && !found; ++row) {
            for (index = 0; index < rig.animation(row)->frameCount() && !found; ++index)
                found = boxCount(rig.frame(row, index), c.from) == 1 && boxCount(rig.frame(row, index), c.to) == 0;
        }
        ASSERT_TRUE(found) << c.line;
        --row;
        --index;
        rig.select(int(row), int(index));
        const QRect box = rig.frame(row, index)->contactBoxes(c.from)->at(0)->rect();
        // A box from -3, -40 to 20, -2 has its centre at 8, -21, so the click lands at 408, 279.
        const QPoint middle = QPoint(400, 300) + box.center();
        renderer->mousePressed(middle, Qt::LeftButton, Qt::NoModifier);
        renderer->mouseReleased(middle, Qt::LeftButton, Qt::NoModifier);
        // The type action works on the selected boxes, so the click must have picked exactly this
        // one.
        ASSERT_EQ(renderer->selectedContactBoxes().size(), 1) << c.line;
        rig.action("anim_box_type")->trigger();
        const KV::FrameCode* frame = rig.frame(row, index);
        EXPECT_EQ(boxCount(frame, c.from), 0u) << c.line;
        ASSERT_EQ(boxCount(frame, c.to), 1u) << c.line;
        EXPECT_EQ(frame->contactBoxes(c.to)->at(0)->rect(), box) << c.line;
        // The frame had no box of the new type, so the switched one gets index 0. The numbers are
        // left, top, right and bottom, for example "Clsn1[0] = -3, -40, 20, -2".
        EXPECT_TRUE(rig.animation(row)->code().contains(
            QStringLiteral("%1[0] = %2, %3, %4, %5")
                .arg(QLatin1String(c.line))
                .arg(box.left())
                .arg(box.top())
                .arg(box.right())
                .arg(box.bottom())))
            << rig.animation(row)->code().toStdString();
        rig.list()->undo();
        EXPECT_EQ(rig.text(), original) << c.line;
    }
    // The origin is static and would otherwise carry over into later tests.
    KV::GraphicsRenderer::setOrigin(QPoint());
}
