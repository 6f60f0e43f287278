// Animation headers, the animation list and the optimizer, over small texts and the AIR
// files of the content fixtures.
#include "animation/airdocument.h"
#include "animation/manimation.h"
#include "animation/mclsnlist.h"
#include "animation/mframe.h"

#include "kv/code/animationcode.h"
#include "kv/code/contactboxescode.h"

#include <gtest/gtest.h>

namespace {

// The cast is unchecked, and the tests use the result directly, so `row` must exist.
MAnimation* animation(AirTest::AirDocument& air, unsigned row)
{
    return static_cast<MAnimation*>(air.animations().at(row));
}

TEST(AnimationHeader, NamesNumbersAndProperties)
{
    AirTest::AirDocument air(QStringLiteral("; Stand\n[Begin Action 0]\n0,0, 0,0, 5\n\n[Begin Action 5]\n"));
    // The comment line right above the header supplies the name; without one the name is built
    // from the number.
    EXPECT_EQ(animation(air, 0)->displayName(), QStringLiteral("0 - Stand"));
    EXPECT_EQ(animation(air, 1)->displayName(), QStringLiteral("Animation 5"));
    EXPECT_EQ(animation(air, 1)->property(QStringLiteral("Name")).toUInt(), 5u);
    EXPECT_EQ(animation(air, 0)->property(QStringLiteral("Identifier")).toUInt(), 0u);
    EXPECT_EQ(animation(air, 0)->firstLine(), 0);
    animation(air, 1)->setProperty(QStringLiteral("Identifier"), 200);
    EXPECT_EQ(air.document().findBlockByNumber(4).text(), QStringLiteral("[Begin Action 200]"));
    EXPECT_EQ(animation(air, 1)->number(), 200);
    EXPECT_EQ(air.animations().find(0, 200), 1);
}

TEST(AnimationFrames, AddAndInsertPlainFrames)
{
    AirTest::AirDocument air(QStringLiteral("[Begin Action 0]\n[Begin Action 1]\nLoopStart\nClsn2: 1\n"
                                            "  Clsn2[0] = 1, 2, 3, 4\n0,0, 0,0, 5\n"));
    KV::FrameCode* added = animation(air, 0)->addFrame(5);
    ASSERT_TRUE(added);
    // A new frame starts with sprite -1,0 and takes only its duration from the argument.
    EXPECT_EQ(air.document().findBlockByNumber(1).text(), QStringLiteral("-1,0, 0,0, 5"));
    KV::FrameCode* inserted = animation(air, 1)->insertFrame(0, 7);
    ASSERT_TRUE(inserted);
    EXPECT_EQ(air.document().findBlockByNumber(3).text(), QStringLiteral("-1,0, 0,0, 7"));
    EXPECT_EQ(inserted, animation(air, 1)->frameAt(0));
    EXPECT_FALSE(inserted->collisionBoxes());
    EXPECT_TRUE(animation(air, 1)->frameAt(1)->collisionBoxes());
    EXPECT_EQ(animation(air, 1)->loopStartFrame(), 1u);
    EXPECT_EQ(air.tree(), AirTest::freshTree(air));
}

struct OptimizeCase
{
    const char* label;
    const char* before;
    const char* after;
    // Lines the optimizer takes out, net. In "run" three lists of two lines become one, so 6 - 2 =
    // 4.
    int removed;
};

class Optimize : public testing::TestWithParam<OptimizeCase>
{
};

TEST_P(Optimize, FoldsRepeatedListsAndStrayComments)
{
    const OptimizeCase& c = GetParam();
    AirTest::AirDocument air(QString::fromLatin1(c.before));
    // Taken before optimizing, as the reference: the lists may move or change kind, but what a
    // frame shows may not.
    const QStringList shown = AirTest::effectiveBoxes(air.animations());
    EXPECT_EQ(air.animations().optimize(), c.removed);
    EXPECT_EQ(air.text().toStdString(), c.after);
    EXPECT_EQ(AirTest::effectiveBoxes(air.animations()), shown);
    EXPECT_EQ(air.tree(), AirTest::freshTree(air));
    // A single undo must bring back the whole text, however many lists were folded.
    air.document().undo();
    EXPECT_EQ(air.text().toStdString(), c.before);
}

// A frame list with one collision box, two lines long. It relies on the joining of adjacent
// literals, so `n` must be a string literal.
#define BOX(n) "Clsn2: 1\n  Clsn2[0] = " n "\n"

// Equal lists fold into one default at the first frame only when no frame of the animation would
// then show something else. In "changedBetween" the middle list differs, and in "defaultStays" a
// default already stands there, so both texts stay as they are. Depth values do not make lists
// differ at this document version. Of the comments only the unindented one that is cut off from
// the header goes. The labels become test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, Optimize,
    testing::Values(
        OptimizeCase{"run", "[Begin Action 0]\n" BOX("1, 2, 3, 4") "0,0, 0,0, 5\n" BOX("1, 2, 3, 4") "0,1, 0,0, 5\n"
                     BOX("1, 2, 3, 4") "0,2, 0,0, 5\n",
                     "[Begin Action 0]\nClsn2Default: 1\n  Clsn2[0] = 1, 2, 3, 4\n0,0, 0,0, 5\n0,1, 0,0, 5\n0,2, 0,0, 5\n",
                     4},
        OptimizeCase{"changedBetween", "[Begin Action 0]\n" BOX("1, 2, 3, 4") "0,0, 0,0, 5\n" BOX("0, 0, 3, 4")
                     "0,1, 0,0, 5\n" BOX("1, 2, 3, 4") "0,2, 0,0, 5\n",
                     "[Begin Action 0]\n" BOX("1, 2, 3, 4") "0,0, 0,0, 5\n" BOX("0, 0, 3, 4") "0,1, 0,0, 5\n"
                     BOX("1, 2, 3, 4") "0,2, 0,0, 5\n",
                     0},
        OptimizeCase{"defaultStays", "[Begin Action 0]\n" BOX("1, 2, 3, 4") "0,0, 0,0, 5\nClsn2Default: 1\n"
                     "  Clsn2[0] = 1, 2, 3, 4\n0,1, 0,0, 5\n",
                     "[Begin Action 0]\n" BOX("1, 2, 3, 4") "0,0, 0,0, 5\nClsn2Default: 1\n  Clsn2[0] = 1, 2, 3, 4\n"
                     "0,1, 0,0, 5\n",
                     0},
        OptimizeCase{"depthIgnored", "[Begin Action 0]\n" BOX("1, 2, 3, 4") "0,0, 0,0, 5\n" BOX("1, 2, 3, 4, 9, 9")
                     "0,1, 0,0, 5\n",
                     "[Begin Action 0]\nClsn2Default: 1\n  Clsn2[0] = 1, 2, 3, 4\n0,0, 0,0, 5\n0,1, 0,0, 5\n", 2},
        // A default would reach the frame without boxes at the end.
        OptimizeCase{"laterFrameWithoutBoxes", "[Begin Action 0]\n" BOX("1, 2, 3, 4") "0,0, 0,0, 5\n"
                     BOX("1, 2, 3, 4") "0,1, 0,0, 5\n0,2, 0,0, 5\n",
                     "[Begin Action 0]\n" BOX("1, 2, 3, 4") "0,0, 0,0, 5\n" BOX("1, 2, 3, 4") "0,1, 0,0, 5\n"
                     "0,2, 0,0, 5\n",
                     0},
        OptimizeCase{"comments", "; old version\n\n  ; indented\n; Stand\n[Begin Action 0]\n0,0, 0,0, 5\n"
                     "; kept\n\n[Begin Action 1]\n",
                     "\n  ; indented\n; Stand\n[Begin Action 0]\n0,0, 0,0, 5\n; kept\n\n[Begin Action 1]\n", 1}),
    [](const testing::TestParamInfo<OptimizeCase>& info) { return std::string(info.param.label); });

#undef BOX

class AirFixture : public testing::TestWithParam<const char*>
{
};

TEST_P(AirFixture, SettingWhatIsThereChangesNoText)
{
    AirTest::AirDocument air;
    ASSERT_TRUE(air.load(QString::fromLatin1(GetParam())));
    const QString text = air.text();
    ASSERT_GT(air.animations().count(), 0u);
    for (unsigned a = 0; a < air.animations().count(); ++a) {
        for (unsigned f = 0; f < air.animations().at(a)->frameCount(); ++f) {
            MFrame* frame = air.frame(a, f);
            // Writes back the values just read. Such a write must be recognised as no change, or
            // it would reformat hand-written lines and leave an undo step.
            frame->setProperties(frame->properties());
            for (KV::ContactBoxCode::BoxType kind : {KV::ContactBoxCode::Attack, KV::ContactBoxCode::Collision}) {
                const KV::ContactBoxesCode* list = frame->contactBoxes(kind);
                // `n` is zero without a list, so the loop body does not touch a null pointer.
                for (unsigned b = 0, n = list ? list->count() : 0; b < n; ++b)
                    list->at(b)->setRect(list->at(b)->rect());
            }
        }
    }
    EXPECT_EQ(air.text(), text);
    EXPECT_FALSE(air.document().isUndoAvailable());
}

TEST_P(AirFixture, OptimizingKeepsEveryFramesBoxes)
{
    AirTest::AirDocument air;
    ASSERT_TRUE(air.load(QString::fromLatin1(GetParam())));
    const QStringList shown = AirTest::effectiveBoxes(air.animations());
    const int lines = air.document().blockCount();
    const int removed = air.animations().optimize();
    // The fixtures must hold something to fold; otherwise the checks below would pass without
    // testing anything.
    EXPECT_GT(removed, 0);
    // The return value has to match the real loss of lines, including the headers rewritten in
    // place.
    EXPECT_EQ(lines - removed, air.document().blockCount());
    EXPECT_EQ(AirTest::effectiveBoxes(air.animations()), shown);
    EXPECT_EQ(air.tree(), AirTest::freshTree(air));
}

INSTANTIATE_TEST_SUITE_P(Content, AirFixture,
                         testing::Values("chars/sonic/sonic.air", "chars/raptor/raptor.air", "chars/ryuu/ryuu.air",
                                         "data/fightfx.air"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             // Test names take no slashes or dots: data/fightfx.air becomes
                             // data_fightfx_air.
                             std::string name(info.param);
                             // The cast matters because std::isalnum is undefined for negative
                             // char values.
                             for (char& c : name)
                                 c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

TEST(AirFixture, Raptor3200KeepsItsFramesWithoutCollisionBoxes)
{
    AirTest::AirDocument air;
    ASSERT_TRUE(air.load(QStringLiteral("chars/raptor/raptor.air")));
    const int row = air.animations().find(0, 3200);
    // A missing action gives a negative row, which must be caught before the cast to unsigned
    // below.
    ASSERT_GE(row, 0);
    air.animations().optimize();
    // Fetched after optimizing, so that the nodes read here are the ones it left. The row found
    // before still holds, as the animations themselves stay.
    const KV::AnimationCode* action = air.animations().at(unsigned(row));
    for (unsigned f : {3u, 4u, 5u}) {
        const auto* frame = static_cast<const MFrame*>(action->frameAt(f));
        EXPECT_FALSE(frame->listAbove(2, false)) << f;
        EXPECT_FALSE(frame->listAbove(2, true)) << f;
    }
    // A default list on any of the first six frames would carry on to the later ones and give
    // frames 3 to 5 boxes they do not have.
    for (unsigned f = 0; f < 6; ++f)
        EXPECT_FALSE(static_cast<const MFrame*>(action->frameAt(f))->listAbove(2, true)) << f;
}

} // namespace
