/*
 * Drives the throw creator dialog through its widgets and checks the Throw record, the thrown
 * animation and the preview that result. Most tests call open(), which adds a throwing action of
 * fixed timing and a thrown action chosen by the test, then selects both. The slider picks an
 * element of the throwing animation; the dialog turns that element's start tick into a frame of
 * the thrown animation, and the insert and remove buttons act at that point. Frame edits go into
 * the project's animation document, so they can be undone there, while binds belong to the dialog.
 */
#include "twoplayer/throwdlg.h"
#include "twoplayer/toolrig.h"

#include "animation/manimation.h"
#include "animation/mframe.h"
#include "support/modalscript.h"
#include "support/spriterecords.h"

#include "kv/code/animationcode.h"
#include "kv/code/animations.h"
#include "kv/code/codedocument.h"
#include "kv/project/project.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using KV::GraphicsRenderer;
using TwoPlayerTest::times;

// Throwing frames of 3, 4 and 5 ticks (action 9100) against thrown frames (action 9101).
struct ThrowCreator : ::testing::Test
{
    void SetUp() override
    {
        project = ui.open(QStringLiteral("chars/ryuu/ryuu.def"));
        ASSERT_TRUE(project);
        list = dynamic_cast<KV::Animations*>(project->file(KV::Project::Animations));
        ASSERT_TRUE(list);
    }
    void open(std::initializer_list<int> thrown)
    {
        // Both actions are added before the dialog is built, so its lists already contain them and
        // the returned rows serve as combo box indexes.
        const int throwing = TwoPlayerTest::addAction(*list, 9100, {3, 4, 5});
        thrownRow = TwoPlayerTest::addAction(*list, 9101, thrown);
        ASSERT_GE(throwing, 0);
        ASSERT_GE(thrownRow, 0);
        dialog = std::make_unique<ThrowDlg>(&ui);
        combo("p1Anim")->setCurrentIndex(throwing);
        combo("p2Anim")->setCurrentIndex(thrownRow);
    }
    QComboBox* combo(const char* name) { return dialog->findChild<QComboBox*>(QLatin1String(name)); }
    QSlider* slider() { return dialog->findChild<QSlider*>(QStringLiteral("horizontalSlider")); }
    void click(const char* name) { dialog->findChild<QToolButton*>(QLatin1String(name))->click(); }
    // Player 2's frame shown at element `element`.
    int thrownFrameAt(int element)
    {
        // Moving the slider is also how tests choose where the frame buttons will act, so some
        // call this only for that and ignore the result.
        slider()->setValue(element);
        const MFrame* frame = dialog->view().provider().items[1].frame;
        return frame ? list->at(unsigned(thrownRow))->indexOfFrame(frame) : -1;
    }
    QList<int> thrownTimes() { return times(*list->at(unsigned(thrownRow))); }

    KVTest::ResetView reset;
    TwoPlayerTest::ToolInterface ui;
    KV::Project* project = nullptr;
    KV::Animations* list = nullptr;
    int thrownRow = -1;
    // Declared after ui, whose address it holds, so that it is destroyed first.
    std::unique_ptr<ThrowDlg> dialog;
};

TEST_F(ThrowCreator, OpensOnTheThrowActionsWithDefaultBinds)
{
    dialog = std::make_unique<ThrowDlg>(&ui);
    const Throw record = dialog->getThrow();
    for (const auto& expected : {std::make_pair("p1AnimStart", 800), std::make_pair("p1Anim", 810),
                                 std::make_pair("p2Anim", 820)}) {
        const int row = list->find(0, expected.second);
        // The fixture character need not have all three actions; only those it has are expected to
        // be preselected.
        if (row >= 0) {
            EXPECT_EQ(combo(expected.first)->currentIndex(), row) << expected.first;
        }
    }
    const KV::AnimationCode* throwing = dialog->view().provider().items[0].animation;
    ASSERT_TRUE(throwing);
    // One bind for each frame of the throwing animation, up to a limit of 99.
    EXPECT_EQ(record.binds.size(), std::min(int(throwing->frameCount()), 99));
    for (const Bind& bind : record.binds) {
        EXPECT_EQ(bind.x, 75.0);
        EXPECT_EQ(bind.y, 0.0);
        EXPECT_EQ(bind.priority, 0);
    }
}

TEST_F(ThrowCreator, EachElementShowsTheThrownFrameOfItsTick)
{
    open({5, -1});
    // Throwing times 3, 4 and 5 make the elements start at ticks 0, 3 and 7. The first thrown
    // frame lasts through tick 4 and the endless second one starts at tick 5, so the elements show
    // frames 0, 0 and 1.
    EXPECT_EQ(thrownFrameAt(0), 0);
    EXPECT_EQ(thrownFrameAt(1), 0);
    EXPECT_EQ(thrownFrameAt(2), 1);
    const Throw record = dialog->getThrow();
    EXPECT_EQ(record.throwingAnimation, 9100);
    EXPECT_EQ(record.thrownAnimation, 9101);
    EXPECT_EQ(record.binds.size(), 3);
}

TEST_F(ThrowCreator, InsertingAFrameSplitsTheThrownFrameInOneUndoStep)
{
    open({5, -1});
    KV::CodeDocument* document = list->document();
    const QString before = document->toPlainText();
    thrownFrameAt(1);
    click("insFrame");
    // Element 1 starts at tick 3, which cuts the 5 tick frame into 3 and 2.
    EXPECT_EQ(thrownTimes(), (QList<int>{3, 2, -1}));
    document->undo();
    EXPECT_EQ(document->toPlainText(), before);
    EXPECT_EQ(thrownTimes(), (QList<int>{5, -1}));
    thrownFrameAt(2);
    click("insFrame");
    // Element 2 starts at tick 7, two ticks into the endless frame that begins at 5. The part
    // before the cut gets 2 ticks and the rest stays endless.
    EXPECT_EQ(thrownTimes(), (QList<int>{5, 2, -1}));
}

// Removes thrown frame 1, undoes it, then tries to remove frame 0.
void expectRemoval(ThrowCreator& t, std::initializer_list<int> thrown, const QList<int>& left)
{
    // The thrown times need a second frame that is still showing at tick 7, where element 2
    // starts, or the next assertion ends the check.
    t.open(thrown);
    ASSERT_EQ(t.thrownFrameAt(2), 1);
    t.click("delFrame");
    EXPECT_EQ(t.thrownTimes(), left);
    t.list->document()->undo();
    EXPECT_EQ(t.thrownTimes(), QList<int>(thrown));
    ASSERT_EQ(t.thrownFrameAt(0), 0);
    t.click("delFrame");
    EXPECT_EQ(t.thrownTimes(), QList<int>(thrown)) << "the first frame stays";
}

TEST_F(ThrowCreator, RemovingAFrameAddsItsTimeToThePreviousOne)
{
    // The times are added, 5 + 3 = 8, so the action keeps its total length.
    expectRemoval(*this, {5, 3}, {8});
}

TEST_F(ThrowCreator, RemovingAnEndlessFrameLeavesAnEndlessOne)
{
    // A time of -1 means endless and is not added: the sum would be 4, but the remaining frame has
    // to become endless.
    expectRemoval(*this, {5, -1}, {-1});
}

TEST_F(ThrowCreator, DraggingPlayerTwoMovesTheBindInPlayerOneUnits)
{
    open({5, -1});
    slider()->setValue(1);
    // Emitting the signal stands in for a mouse drag. One bind unit is two units in the preview
    // here, so 153 becomes 76.5.
    emit dialog->view().renderer().itemMoved(GraphicsRenderer::SecondaryCrossItem, 0, QPoint(153, 0));
    EXPECT_DOUBLE_EQ(dialog->binds().at(1).x, 76.5);
    EXPECT_DOUBLE_EQ(dialog->findChild<QDoubleSpinBox*>(QStringLiteral("bindX"))->value(), 76.5);
    dialog->findChild<QDoubleSpinBox*>(QStringLiteral("bindX"))->setValue(10.3);
    // Typed values snap to whole preview units: 10.3 * 2 = 20.6 rounds to 21, which reads back as
    // 10.5. Only the bind of the selected element changes.
    EXPECT_EQ(dialog->view().renderer().itemPosition(GraphicsRenderer::SecondaryCrossItem, 0), QPointF(21, 0));
    EXPECT_DOUBLE_EQ(dialog->binds().at(1).x, 10.5);
    EXPECT_DOUBLE_EQ(dialog->binds().at(0).x, 75.0);
}

TEST_F(ThrowCreator, ElementCountCutsAndExtendsTheBinds)
{
    open({5, -1});
    auto* elem = dialog->findChild<QSpinBox*>(QStringLiteral("elem"));
    slider()->setValue(2);
    // Gives the third bind an x of 0, so that it can be told from the default 75 later.
    emit dialog->view().renderer().itemMoved(GraphicsRenderer::SecondaryCrossItem, 0, QPoint(0, 0));
    elem->setValue(1);
    EXPECT_EQ(dialog->binds().size(), 1);
    EXPECT_EQ(slider()->maximum(), 0);
    elem->setValue(3);
    // Binds cut off by a smaller count are dropped for good; growing again makes new ones with
    // default values.
    EXPECT_EQ(dialog->binds().at(2).x, 75.0);
    elem->setValue(0);
    // With no elements left there is no bind to change, so a drag must be ignored.
    emit dialog->view().renderer().itemMoved(GraphicsRenderer::SecondaryCrossItem, 0, QPoint(9, 9));
    EXPECT_TRUE(dialog->getThrow().binds.isEmpty());
}

TEST_F(ThrowCreator, AnAddedAnimationBecomesTheThrownOne)
{
    open({5, -1});
    MugenTest::ModalScript script;
    // The click below does not return until the modal dialog closes, so the step that fills it in
    // is queued beforehand.
    script.then([](QWidget* window) {
        window->findChild<QSpinBox*>(QStringLiteral("number"))->setValue(9200);
        window->findChild<QLineEdit*>(QStringLiteral("name"))->setText(QStringLiteral("Thrown"));
        static_cast<QDialog*>(window)->accept();
    });
    click("addAnim");
    EXPECT_TRUE(script.done());
    const int row = list->find(0, 9200);
    ASSERT_GE(row, 0);
    // The new action starts with a single endless frame that names sprite group -1.
    EXPECT_TRUE(list->at(unsigned(row))->code().contains(QStringLiteral("-1,0, 0,0, -1")));
    EXPECT_EQ(combo("p2Anim")->currentText(), QStringLiteral("9200 - Thrown"));
    EXPECT_EQ(combo("p1Anim")->count(), combo("p2Anim")->count());
    EXPECT_EQ(dialog->getThrow().thrownAnimation, 9200);
}

TEST_F(ThrowCreator, AnotherCharacterLendsPlayerTwoItsSprites)
{
    ASSERT_TRUE(ui.open(QStringLiteral("chars/sonic/sonic.def")));
    open({5, -1});
    combo("projs")->setCurrentIndex(1);
    EXPECT_EQ(dialog->view().provider().items[1].project, ui.projects.at(1));
    EXPECT_EQ(dialog->getThrow().thrownAnimation, 9101) << "the thrown animation stays player 1's";
}

} // namespace

namespace {

TEST_F(ThrowCreator, FramelessAnimationsAndMissingSpritesDrawNothing)
{
    const int empty = TwoPlayerTest::addAction(*list, 9300, {});
    const int missing = TwoPlayerTest::addAction(*list, 9301, {4});
    ASSERT_GE(empty, 0);
    ASSERT_GE(missing, 0);
    list->at(unsigned(missing))->setCode(QStringLiteral("[Begin Action 9301]\n31999,31999, 0,0, 4"));
    dialog = std::make_unique<ThrowDlg>(&ui);
    combo("p1Anim")->setCurrentIndex(empty);
    EXPECT_TRUE(dialog->binds().isEmpty());
    combo("p2Anim")->setCurrentIndex(empty);
    // Neither button has a frame to work on here, and pressing them must do no harm.
    click("insFrame");
    click("delFrame");
    combo("p1Anim")->setCurrentIndex(missing);
    combo("p2Anim")->setCurrentIndex(missing);
    // A frame whose sprite is missing still counts as an element and gets its bind; only the
    // picture is absent.
    EXPECT_EQ(dialog->binds().size(), 1);
    EXPECT_FALSE(dialog->view().provider().get(0).sprite);
    EXPECT_FALSE(dialog->view().provider().get(1).sprite);
}

} // namespace

TEST_F(ThrowCreator, ShowsBothPlayersInItsPreview)
{
    // Skips open(), so the preview shows the animations the dialog picks for itself at the start.
    dialog = std::make_unique<ThrowDlg>(&ui);
    TwoPlayerTest::expectPlayersShown(*dialog, dialog->view(), QStringLiteral("throw_creator.png"));
}
