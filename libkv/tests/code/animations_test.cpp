/*
 * Checks that a list of animations and a player follow the text of a document. Text set or edited
 * in the document is parsed into nodes, which the list shows as model rows; changes made through
 * the list are written into the text, so tests compare both the rows and the plain text. The
 * player is given a row of the list and steps through its frames one tick at a time. In the test
 * syntax a line such as "@1" opens an animation, and "frame 4" below it adds a frame with a delay
 * of 4.
 */
#include "support/testparser.h"

#include "kv/code/animationplayer.h"
#include "kv/code/animations.h"
#include "kv/code/framecode.h"
#include "kv/code/textcodecs.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

class TestAnimations : public KV::Animations
{
public:
    using KV::Animations::Animations;
    int optimize() override { return 0; }
    // Template for new animations: %1 takes the identifier, and the line break keeps the header on
    // a line of its own.
    QString codeText() const override { return QStringLiteral("@%1\n"); }
    void deleteThis() override { delete this; }
};

class AnimationsTest : public ::testing::Test
{
protected:
    // Runs once for each suite, and the player suite inherits it, so initialize has to bear a
    // second call.
    static void SetUpTestSuite() { KV::TextCodecs::initialize(); }
    void SetUp() override
    {
        doc = new TestDocument;
        list = new TestAnimations(doc);
        // Ties the list to the animation nodes of file 0, so that text set in the document reaches
        // it.
        doc->registerNodeFile(list, KV::CodeNode::Animation, 0);
    }
    void TearDown() override
    {
        // Released in reverse order of creation, since the list was built on the document.
        list->release();
        doc->release();
    }
    QStringList identifiers() const
    {
        QStringList ids;
        for (KV::AnimationCode* a : list->animations())
            ids << a->property(QStringLiteral("Identifier")).toString();
        return ids;
    }
    TestDocument* doc = nullptr;
    TestAnimations* list = nullptr;
};

const QString threeAnimations = QStringLiteral("@1\nframe 4\n@2\nframe 6\n@3\nframe 8\n");

TEST_F(AnimationsTest, ListFollowsTheAnimationNodesOfTheText)
{
    doc->fromString(threeAnimations);
    EXPECT_EQ(identifiers(), QStringList({"1", "2", "3"}));
    EXPECT_EQ(list->rowCount(), 3);
    EXPECT_EQ(list->at(3), nullptr);
    EXPECT_EQ(list->indexOf(list->at(2)), 2);
    EXPECT_EQ(list->data(list->index(1), Qt::DisplayRole), list->at(1)->displayName());
    EXPECT_FALSE(list->data(list->index(1), Qt::EditRole).isValid());

    // The spies start after the first parse, so they count only the edits below.
    QSignalSpy inserted(list, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(list, &QAbstractItemModel::rowsRemoved);
    // A header typed into the first animation splits it.
    QTextCursor c(doc->findBlockByNumber(1));
    // Goes in front of "frame 4", so the new animation 9 takes over that frame and animation 1 is
    // left without one.
    c.insertText(QStringLiteral("@9\n"));
    EXPECT_EQ(identifiers(), QStringList({"1", "9", "2", "3"}));
    ASSERT_EQ(inserted.count(), 1);
    // Argument 1 of the signal is the first row inserted.
    EXPECT_EQ(inserted.at(0).at(1).toInt(), 1);
    EXPECT_EQ(list->at(1)->frameCount(), 1u);
    // Removing a header merges its frames into the animation above.
    c = QTextCursor(doc->findBlockByNumber(3));
    c.select(QTextCursor::BlockUnderCursor);
    c.removeSelectedText();
    EXPECT_EQ(identifiers(), QStringList({"1", "9", "3"}));
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed.at(0).at(1).toInt(), 2);
    EXPECT_EQ(list->at(1)->frameCount(), 2u);
}

TEST_F(AnimationsTest, QtCastsKnowBothBases)
{
    // TestAnimations has no meta-object of its own, so the name of its base is reported.
    EXPECT_STREQ(list->metaObject()->className(), "KV::Animations");
    // The second base can lie at another address than the object itself, so the cast by name must
    // give the adjusted pointer.
    EXPECT_EQ(list->qt_metacast("CodeNodeFile"), static_cast<void*>(static_cast<KV::CodeNodeFile*>(list)));
    EXPECT_EQ(doc->nodeFile(KV::CodeNode::Animation, 0), list);
}

TEST_F(AnimationsTest, NoDisplayNameWhileTheDocumentAppliesACodeChange)
{
    doc->fromString(threeAnimations);
    list->beginChange();
    EXPECT_FALSE(list->data(list->index(0)).isValid());
    list->endChange();
    EXPECT_TRUE(list->data(list->index(0)).isValid());
}

TEST_F(AnimationsTest, CompareOrdersNumbersByValueAndTextsCaselessNeverEqual)
{
    struct Case { const char* left; const char* right; int result; };
    // "10" against "9" gives 1 as numbers, where a text comparison would give -1. A number against
    // a text gives 1 either way round, and equal identifiers give 1 as well, so the result is
    // never 0.
    const Case cases[] = {
        {"10", "9", 1}, {"9", "10", -1}, {"abc", "ABD", -1}, {"ABD", "abc", 1},
        {"a", "A", 1},  {"5", "x", 1},   {"x", "5", 1},      {"7", "7", 1},
    };
    for (const Case& c : cases) {
        doc->fromString(QStringLiteral("@%1\n@%2\n").arg(c.left, c.right));
        ASSERT_EQ(list->count(), 2u);
        EXPECT_EQ(list->compare(0, 1), c.result) << c.left << " " << c.right;
    }
}

TEST_F(AnimationsTest, FindSearchesFromTheStartRow)
{
    doc->fromString(QStringLiteral("@1\n@2\n@1\n"));
    EXPECT_EQ(list->find(0, QStringLiteral("1")), 0);
    EXPECT_EQ(list->find(1, QStringLiteral("1")), 2);
    EXPECT_EQ(list->find(3, QStringLiteral("1")), -1);
    // The overload for a number finds the identifier "2" in row 1.
    EXPECT_EQ(list->find(0, 2), 1);
    EXPECT_EQ(list->find(0, QStringLiteral("4")), -1);
}

TEST_F(AnimationsTest, AddAndInsertWriteTheTemplate)
{
    doc->fromString(QStringLiteral("@1\nframe 4\n"));
    KV::AnimationCode* added = list->add(QStringLiteral("5"));
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added, list->at(1));
    KV::AnimationCode* inserted = list->insert(0, QStringLiteral("0"));
    ASSERT_NE(inserted, nullptr);
    EXPECT_EQ(inserted, list->at(0));
    // Row 7 lies past the three animations present, so the new one goes to the end.
    KV::AnimationCode* appended = list->insert(7, QStringLiteral("6"));
    EXPECT_EQ(appended, list->at(3));
    EXPECT_EQ(identifiers(), QStringList({"0", "1", "5", "6"}));
    EXPECT_EQ(list->at(1)->frameCount(), 1u);
}

TEST_F(AnimationsTest, DuplicateCopiesInFrontOfTheNextHeader)
{
    doc->fromString(QStringLiteral("@1\nframe 4\n@2\nframe 6\n"));
    // A null identifier keeps that of the original, so the copy is a second "1".
    list->duplicate(0, QString());
    EXPECT_EQ(doc->toPlainText(), QStringLiteral("@1\nframe 4\n@1\nframe 4\n@2\nframe 6\n"));
    list->duplicate(1, QStringLiteral("7"));
    EXPECT_EQ(identifiers(), QStringList({"1", "1", "7", "2"}));
    EXPECT_EQ(list->at(2)->frameCount(), 1u);
    // There is no row 9, so the text stays as it is.
    list->duplicate(9, QStringLiteral("8"));
    EXPECT_EQ(list->count(), 4u);
}

TEST_F(AnimationsTest, DuplicateOfTheLastAnimationKeepsItsLastLine)
{
    doc->fromString(QStringLiteral("@1\nframe 4"));
    list->duplicate(0, QStringLiteral("2"));
    // The text has no final line break, so one must be put in before the copy, or "@2" would run
    // on from "frame 4".
    EXPECT_EQ(doc->toPlainText(), QStringLiteral("@1\nframe 4\n@2\nframe 4"));
}

TEST_F(AnimationsTest, MoveIsOneModelMoveAndOneUndoStep)
{
    doc->fromString(threeAnimations);
    QSignalSpy moved(list, &QAbstractItemModel::rowsMoved);
    QSignalSpy inserted(list, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(list, &QAbstractItemModel::rowsRemoved);
    // The second number is the row where the animation ends up, so 1, 2, 3 becomes 2, 3, 1. Views
    // get a single move instead of a removal and an insertion, which would lose their selection.
    list->move(0, 2);
    EXPECT_EQ(identifiers(), QStringList({"2", "3", "1"}));
    EXPECT_EQ(moved.count(), 1);
    EXPECT_EQ(inserted.count(), 0);
    EXPECT_EQ(removed.count(), 0);
    EXPECT_EQ(list->at(2)->frameCount(), 1u);
    EXPECT_TRUE(doc->toPlainText().startsWith(QStringLiteral("@2\nframe 6\n@3\nframe 8\n")));

    list->move(2, 0);
    EXPECT_EQ(identifiers(), QStringList({"1", "2", "3"}));
    // A move to its own row, or to row 3 of three, does nothing: the count stays at 2.
    list->move(1, 1);
    list->move(0, 3);
    EXPECT_EQ(moved.count(), 2);

    // Two calls take back two moves, because each move is one undo step.
    doc->undo();
    doc->undo();
    EXPECT_EQ(doc->toPlainText(), threeAnimations);
    EXPECT_EQ(identifiers(), QStringList({"1", "2", "3"}));
}

TEST_F(AnimationsTest, MovingTheLastAnimationOfAnUnterminatedTextLosesNothing)
{
    doc->fromString(QStringLiteral("@1\nframe 4\n@2\nframe 6"));
    list->move(1, 0);
    // "frame 6" gains a line break when it moves up; without it "@1" would become part of that
    // line.
    EXPECT_EQ(doc->toPlainText(), QStringLiteral("@2\nframe 6\n@1\nframe 4\n"));
    EXPECT_EQ(identifiers(), QStringList({"2", "1"}));
}

TEST_F(AnimationsTest, RemoveTakesTheAnimationsLines)
{
    doc->fromString(threeAnimations);
    list->remove(1);
    list->remove(5);
    EXPECT_EQ(doc->toPlainText(), QStringLiteral("@1\nframe 4\n@3\nframe 8\n"));
    EXPECT_EQ(identifiers(), QStringList({"1", "3"}));
}

// ---- the player ----

class AnimationPlayerTest : public AnimationsTest
{
protected:
    // Plays `ticks` ticks; each as "time:frame row".
    QStringList play(int ticks)
    {
        QStringList out;
        for (int i = 0; i < ticks; ++i) {
            const unsigned time = player.tick();
            // The tick comes first, as it sets the frame that belongs to the time it returns. A
            // row of -1 means that no frame is shown.
            out << QStringLiteral("%1:%2").arg(time).arg(player.frame ? player.frame->index() : -1);
        }
        return out;
    }
    KV::AnimationPlayer player;
};

TEST_F(AnimationPlayerTest, PlaysTheFramesByTheirDelaysAndLoops)
{
    doc->fromString(QStringLiteral("@1\nframe 4\nframe 6\n"));
    ASSERT_TRUE(player.change(list, 0, false));
    EXPECT_EQ(player.frame, list->at(0)->frameAt(0));
    EXPECT_EQ(player.nextFrame, list->at(0)->frameAt(1));
    // Delays of 4 and 6 make a loop of 10: times 0 to 3 show the first frame, 4 to 9 the second,
    // and then the time returns to 0.
    EXPECT_EQ(play(11), QStringList({"0:0", "1:0", "2:0", "3:0", "4:1", "5:1", "6:1", "7:1", "8:1",
                                     "9:1", "0:0"}));
    EXPECT_EQ(player.frameTime, 1u);
    // Times 1 to 5: the second frame has been shown twice, the first comes after it.
    play(5);
    EXPECT_EQ(player.frameTime, 2u);
    EXPECT_EQ(player.nextFrame, list->at(0)->frameAt(0));
}

TEST_F(AnimationPlayerTest, LoopsFromTheLoopStartFrame)
{
    doc->fromString(QStringLiteral("@1 loop 1\nframe 2\nframe 3\n"));
    ASSERT_TRUE(player.change(list, 0, false));
    // The loop starts at frame 1, which begins at time 2, so after time 4 the time goes back to 2
    // and not to 0.
    EXPECT_EQ(play(7), QStringList({"0:0", "1:0", "2:1", "3:1", "4:1", "2:1", "3:1"}));
    EXPECT_EQ(player.nextFrame, list->at(0)->frameAt(1));
}

TEST_F(AnimationPlayerTest, ChangeWithoutForceKeepsPlaying)
{
    doc->fromString(QStringLiteral("@1\nframe 4\nframe 6\n"));
    ASSERT_TRUE(player.change(list, 0, false));
    play(5);
    // The same animation without force returns false and goes on at time 5; with force it starts
    // again at 0.
    EXPECT_FALSE(player.change(list, 0, false));
    EXPECT_EQ(play(1), QStringList({"5:1"}));
    EXPECT_TRUE(player.change(list, 0, true));
    EXPECT_EQ(play(1), QStringList({"0:0"}));
    player.reset();
    EXPECT_EQ(player.frameTime, 0u);
    EXPECT_EQ(play(1), QStringList({"0:0"}));
}

TEST_F(AnimationPlayerTest, ZeroDelaysShowTheLastFrameAtTimeZero)
{
    doc->fromString(QStringLiteral("@1\nframe 0\nframe 0\nframe 0\n"));
    ASSERT_TRUE(player.change(list, 0, false));
    // The animation has a length of 0, so the time stays at 0 and each tick runs through to the
    // last frame.
    EXPECT_EQ(play(3), QStringList({"0:2", "0:2", "0:2"}));
}

TEST_F(AnimationPlayerTest, ANegativeDelayHoldsItsFrameForEver)
{
    doc->fromString(QStringLiteral("@1\nframe 2\nframe -1\nframe 5\n"));
    ASSERT_TRUE(player.change(list, 0, false));
    EXPECT_EQ(play(5), QStringList({"0:0", "1:0", "2:1", "3:1", "4:1"}));
    play(100);
    // The ticks so far gave times 0 to 104. The time still counts on, but the frame stays; frame 2
    // is next in line and is not reached.
    EXPECT_EQ(play(1), QStringList({"105:1"}));
    EXPECT_EQ(player.nextFrame, list->at(0)->frameAt(2));
}

TEST_F(AnimationPlayerTest, NothingToPlayStopsThePlayer)
{
    doc->fromString(QStringLiteral("@1\nframe 4\n@2\n"));
    struct Case { bool withList; int row; };
    const Case cases[] = {{false, 0}, {true, -1}, {true, 2}, {true, 3}};
    for (const Case& c : cases) {
        // Starts a real animation before each case, so that there is something to stop.
        ASSERT_TRUE(player.change(list, 0, true));
        EXPECT_FALSE(player.change(c.withList ? list : nullptr, c.row, false)) << c.row;
        EXPECT_EQ(player.frame, nullptr);
        EXPECT_EQ(player.nextFrame, nullptr);
        EXPECT_EQ(player.tick(), 0u);
    }
    // An animation without frames plays, but shows nothing.
    EXPECT_TRUE(player.change(list, 1, false));
    EXPECT_EQ(player.frame, nullptr);
    EXPECT_EQ(player.tick(), 0u);
}

TEST_F(AnimationPlayerTest, AnEmptiedDocumentStopsTheTicks)
{
    doc->fromString(QStringLiteral("@1\nframe 4\n"));
    ASSERT_TRUE(player.change(list, 0, false));
    play(2);
    // Takes away the animation that the player is on; the next tick must notice this and drop its
    // frame.
    doc->fromString(QString());
    EXPECT_EQ(player.tick(), 0u);
    EXPECT_EQ(player.tick(), 0u);
    EXPECT_EQ(player.frame, nullptr);
}

} // namespace
