// Frame lines and flag lines of AIR documents: the text the setters write, the flag lines
// they add and remove, and the frames the flag lines apply to.
#include "animation/airdocument.h"
#include "animation/mframe.h"
#include "nodes/mdefine.h"

#include "kv/code/animationcode.h"
#include "kv/media/subitem.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using KV::FrameCode;
using Blend = KV::FrameCode::Blend;

// One row of the text test. The flip values in the table show bit 1 written as H, bit 2 as V and 3
// as HV; text is the whole frame line expected, not a part of it.
struct TextCase
{
    const char* label;
    quint8 flip;
    Blend blend;
    double xScale, yScale;
    float angle;
    const char* text;
};

class FrameText : public testing::TestWithParam<TextCase>
{
};

// Sets just the ticks and the fields under test. The leading 0,0, 0,0 of the expected lines
// therefore comes from the defaults of Properties for sprite and offset.
TEST_P(FrameText, WritesTheFields)
{
    const TextCase& c = GetParam();
    MFrame::Properties p;
    p.ticks = 5;
    p.flip = c.flip;
    p.blend = c.blend;
    p.xScale = c.xScale;
    p.yScale = c.yScale;
    p.angle = c.angle;
    EXPECT_EQ(MFrame::text(p).toStdString(), c.text);
}

// Both factors are 1 here. For Addition, factors of 1 and 1 shorten to a plain A, so rows that
// want written factors spell out their own Blend.
const Blend none{Blend::None, 1, 1};
const Blend add{Blend::Addition, 1, 1};

// Trailing fields at their default are left off, while a default field before a written one keeps
// its empty place: "5, , A" has no flip. Factors are written in 256ths, so 0.75 and 0.25 give
// AS192D64, and source 1 with destination 0.5 has the short form A1. An angle forces the default
// scale 1,1 into the line because the angle comes after it; an angle of 0.004 counts as none.
INSTANTIATE_TEST_SUITE_P(
    Cases, FrameText,
    testing::Values(TextCase{"plain", 0, none, 1, 1, 0, "0,0, 0,0, 5"},
                    TextCase{"flipH", 1, none, 1, 1, 0, "0,0, 0,0, 5, H"},
                    TextCase{"flipHV", 3, none, 1, 1, 0, "0,0, 0,0, 5, HV"},
                    TextCase{"add", 0, add, 1, 1, 0, "0,0, 0,0, 5, , A"},
                    TextCase{"addHalf", 0, {Blend::Addition, 1, 0.5}, 1, 1, 0, "0,0, 0,0, 5, , A1"},
                    TextCase{"addFactors", 0, {Blend::Addition, 0.75, 0.25}, 1, 1, 0, "0,0, 0,0, 5, , AS192D64"},
                    TextCase{"addHalfQuarter", 0, {Blend::Addition, 0.5, 0.25}, 1, 1, 0, "0,0, 0,0, 5, , AS128D64"},
                    TextCase{"sub", 0, {Blend::Subtraction, 1, 1}, 1, 1, 0, "0,0, 0,0, 5, , S"},
                    TextCase{"scale", 0, none, 2, 1, 0, "0,0, 0,0, 5, , , 2,1"},
                    TextCase{"angle", 0, none, 1, 1, 45, "0,0, 0,0, 5, , , 1,1, 45"},
                    TextCase{"tinyAngle", 0, none, 1, 1, 0.004f, "0,0, 0,0, 5"},
                    TextCase{"everything", 2, add, 1.5, 1.5, 90, "0,0, 0,0, 5, V, A, 1.5,1.5, 90"}),
    [](const testing::TestParamInfo<TextCase>& info) { return std::string(info.param.label); });

TEST(FrameText, EndlessFrameOfNoSprite)
{
    MFrame::Properties p;
    p.group = -1;
    p.ticks = -1;
    EXPECT_EQ(MFrame::text(p), QStringLiteral("-1,0, 0,0, -1"));
}

// Counted from 0, the frame lines are blocks 3 and 6 and each frame has its own two box lines
// above it. The tests below address lines by these numbers, so adding or removing a line here
// shifts them.
const char* const twoFrames = "[Begin Action 0]\n"
                              "Clsn2: 1\n"
                              "  Clsn2[0] = -10, -20, 10, 0\n"
                              "0,0, 0,0, 5\n"
                              "Clsn2: 1\n"
                              "  Clsn2[0] = -10, -20, 10, 0\n"
                              "0,1, 0,0, 5\n";

TEST(FrameSetters, EachIsOneUndoStep)
{
    AirTest::AirDocument air(QString::fromLatin1(twoFrames));
    const QString before = air.text();
    MFrame* frame = air.frame(0, 1);
    ASSERT_TRUE(frame);
    struct Step
    {
        const char* line;
        std::function<void(MFrame*)> set;
    };
    // Each row starts from the unedited text, so its line shows one change alone. Setting the
    // angle also writes the scale 1,1 in front of it. The last row passes a string where a Blend
    // is wanted and expects the line as it was.
    const Step steps[] = {
        {"0,1, 3,0, 5", [](MFrame* f) { f->setOffsetX(3); }},
        {"0,1, 0,-4, 5", [](MFrame* f) { f->setOffsetY(-4); }},
        {"0,1, 0,0, 9", [](MFrame* f) { f->setDelay(9); }},
        {"0,1, 0,0, 5, , , 2,1", [](MFrame* f) { f->setScaleX(2); }},
        {"0,1, 0,0, 5, , , 1,1, 30", [](MFrame* f) { f->setAngle(30); }},
        {"0,1, 0,0, 5, V", [](MFrame* f) { f->setFlipFlags(2); }},
        {"0,1, 0,0, 5, , S", [](MFrame* f) { f->setBlendMode(Blend::Subtraction); }},
        {"7,8, 0,0, 5", [](MFrame* f) { f->setProperty(QStringLiteral("Identifier"), QVariant::fromValue(KV::SubItem{7, 8})); }},
        {"0,1, 0,0, 5, , A", [](MFrame* f) { f->setProperty(QStringLiteral("BlendMode"), QVariant::fromValue(add)); }},
        {"0,1, 0,0, 5", [](MFrame* f) { f->setProperty(QStringLiteral("BlendMode"), QStringLiteral("nonsense")); }},
    };
    for (const Step& step : steps) {
        // The frame is fetched anew for each step, because the undo of the step before changes the
        // line and may have replaced its node.
        step.set(air.frame(0, 1));
        EXPECT_EQ(air.document().findBlockByNumber(6).text().toStdString(), step.line);
        // After the edit, the tree kept up to date along the way must equal the one freshTree
        // gives for the same document.
        EXPECT_EQ(air.tree(), AirTest::freshTree(air));
        air.document().undo();
        EXPECT_EQ(air.text(), before) << step.line;
    }
}

TEST(FrameSetters, NearlyEqualValuesKeepTheLine)
{
    AirTest::AirDocument air(QStringLiteral("[Begin Action 0]\n0,0, 0,0, 5, , AS128D128\n"));
    MFrame* frame = air.frame(0, 0);
    const QString before = air.text();
    // 0.504 * 256 is 129.02, which would round to 129, yet the line keeps AS128. The frame still
    // reports the exact value it was given, and no undo step is left behind for a change the text
    // doesn't show.
    frame->setBlendSource(0.5 + 0.004);
    EXPECT_EQ(air.text(), before);
    EXPECT_DOUBLE_EQ(frame->blendSource(), 0.504);
    EXPECT_FALSE(air.document().isUndoAvailable());
}

TEST(FrameProperties, NamesAndValues)
{
    AirTest::AirDocument air(QStringLiteral("[Begin Action 0]\nLoopStart\n3,4, 5,6, 7, H, A, 2,3, 45\n"));
    MFrame* frame = air.frame(0, 0);
    EXPECT_EQ(frame->propertyNames().join(QLatin1Char(',')),
              QStringLiteral("Identifier,Offset,Delay,Scale,Angle,Flip,LoopPoint,BlendMode,InterpolateBlend,"
                             "InterpolateOffset,InterpolateScale,InterpolateAngle"));
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(frame->property(QStringLiteral("Identifier")).value<KV::SubItem>(), (KV::SubItem{3, 4}));
    EXPECT_EQ(frame->property(QStringLiteral("Offset")).toPoint(), QPoint(5, 6));
    EXPECT_EQ(frame->property(QStringLiteral("Delay")).toInt(), 7);
    EXPECT_EQ(frame->property(QStringLiteral("Scale")).toPointF(), QPointF(2, 3));
    EXPECT_EQ(frame->property(QStringLiteral("Angle")).toDouble(), 45.0);
    EXPECT_EQ(frame->property(QStringLiteral("Flip")).toUInt(), 1u);
    // True because of the LoopStart line above the frame, not because of a field in the frame
    // line. InterpolateAngle below is false, as the document has no such line.
    EXPECT_TRUE(frame->property(QStringLiteral("LoopPoint")).toBool());
    EXPECT_EQ(frame->property(QStringLiteral("BlendMode")).value<Blend>().mode, Blend::Addition);
    EXPECT_FALSE(frame->property(QStringLiteral("InterpolateAngle")).toBool());
    EXPECT_FALSE(frame->property(QStringLiteral("Other")).isValid());
    // Looks each type up by its name string. The ids agree only when exactly these names are
    // registered for the types, the blend under the name of MFrame.
    EXPECT_EQ(QMetaType::type("MFrame::Properties"), qMetaTypeId<MFrame::Properties>());
    EXPECT_EQ(QMetaType::type("MFrame::Blend"), qMetaTypeId<Blend>());
}

TEST(FlagLines, GoAboveTheBoxesBelowThePreviousFrame)
{
    AirTest::AirDocument air(QString::fromLatin1(twoFrames));
    // The new line becomes block 4, between the first frame's line and the box lines of the
    // second. Placed any higher, it would apply to the first frame instead.
    air.frame(0, 1)->setExtraProperty(MFrame::InterpolateOffset, true);
    EXPECT_EQ(air.document().findBlockByNumber(4).text(), QStringLiteral("Interpolate Offset"));
    EXPECT_EQ(air.document().findBlockByNumber(3).text(), QStringLiteral("0,0, 0,0, 5"));
    EXPECT_TRUE(air.frame(0, 1)->checkExtraProperty(MFrame::InterpolateOffset));
    EXPECT_FALSE(air.frame(0, 0)->checkExtraProperty(MFrame::InterpolateOffset));
    const QString once = air.text();
    // Setting a flag that is set must not add a second line, and clearing one that is absent,
    // further down, must not take another line away.
    air.frame(0, 1)->setExtraProperty(MFrame::InterpolateOffset, true);
    EXPECT_EQ(air.text(), once);
    air.frame(0, 1)->setExtraProperty(MFrame::InterpolateOffset, false);
    EXPECT_EQ(air.text(), QString::fromLatin1(twoFrames));
    air.frame(0, 1)->setExtraProperty(MFrame::InterpolateOffset, false);
    EXPECT_EQ(air.text(), QString::fromLatin1(twoFrames));
    // The named property takes the same way as the flag setter: for the first frame the line lands
    // right below the action header.
    air.frame(0, 0)->setProperty(QStringLiteral("LoopPoint"), true);
    EXPECT_EQ(air.document().findBlockByNumber(1).text(), QStringLiteral("LoopStart"));
    EXPECT_EQ(air.tree(), AirTest::freshTree(air));
}

TEST(FlagLines, NearestOfAKindWinsAndMovesOnWithADeletedFrame)
{
    AirTest::AirDocument air(QStringLiteral("[Begin Action 0]\n0,0, 0,0, 5\nLoopStart\nInterpolate Scale\n"
                                            "0,1, 0,0, 5\n0,2, 0,0, 5\n"));
    EXPECT_EQ(air.animations().at(0)->loopStartFrame(), 1u);
    air.frame(0, 1)->remove(false);
    EXPECT_EQ(air.animations().at(0)->frameCount(), 2u);
    EXPECT_TRUE(air.frame(0, 1)->checkExtraProperty(MFrame::LoopStart));
    EXPECT_TRUE(air.frame(0, 1)->checkExtraProperty(MFrame::InterpolateScale));
    // The flag's own link back to its frame has to follow as well, not just the frame's view of
    // the flag.
    EXPECT_EQ(air.frame(0, 1)->extraProperty(MFrame::LoopStart)->frame(), air.frame(0, 1));
    EXPECT_EQ(air.animations().at(0)->loopStartFrame(), 1u);
    EXPECT_EQ(air.tree(), AirTest::freshTree(air));
}

} // namespace
