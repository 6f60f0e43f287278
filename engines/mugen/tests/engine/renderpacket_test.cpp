// Render packets, palette effects and their watched writes.
#include "debugdata/mdebugdata.h"
#include "debugdata/mdebugdatavalue.h"
#include "debugdata/mdebugdynamicstring.h"
#include "engine/platform/mgraphicssystem.h"
#include "engine/platform/mpalfxinfo.h"
#include "engine/platform/mrenderpacket.h"

#include <gtest/gtest.h>

namespace {

using Engine::MPalFXInfo;
using Engine::MRenderPacket;

// The parent's scale counts only while its InnerScale flag is set. With flags 0 the first
// combine() leaves the child at 1.5 and takes no position either; the second multiplies, 1.5 * 2 =
// 3 and 4 * 0.5 = 2.
TEST(RenderPacket, CombineTakesWhatTheParentImposes)
{
    MRenderPacket parent;
    parent.scaleX = 2;
    parent.scaleY = 0.5f;
    parent.posX = 10;
    MRenderPacket child;
    child.scaleX = 1.5f;
    child.scaleY = 4;
    child.combine(parent);
    EXPECT_EQ(child.scaleX, 1.5f);
    EXPECT_EQ(child.posX, 0);
    EXPECT_EQ(child.flags, 0u);

    // FlippedProjection is set on the parent as well, to show that it is not passed on: the child
    // ends with InnerScale alone.
    parent.flags = MRenderPacket::InnerScale | MRenderPacket::FlippedProjection;
    child.combine(parent);
    EXPECT_EQ(child.scaleX, 3);
    EXPECT_EQ(child.scaleY, 2);
    EXPECT_EQ(child.flags, std::uint32_t(MRenderPacket::InnerScale));
}

// The child's position is scaled by the parent and then mirrored by its horizontal flip: 5 * 2 =
// 10 becomes -10, while 1 * 3 = 3 keeps its sign. The child's own flags stay untouched.
TEST(RenderPacket, PositionIntoTheParentsFrame)
{
    MRenderPacket parent;
    parent.flags = MRenderPacket::InnerScale | MRenderPacket::Flip;
    parent.scaleX = 2;
    parent.scaleY = 3;
    parent.flip = 1;
    MRenderPacket child;
    child.posX = 5;
    child.posY = 1;
    child.combineFlipAndScaleOnPos(parent);
    EXPECT_EQ(child.posX, -10);
    EXPECT_EQ(child.posY, 3);
    EXPECT_EQ(child.flags, 0u);
}

// A negative scaleX is turned positive and the horizontal flip toggled in its place, so a flip of
// 1 goes back to 0. The Flip flag is set even then, so it does not tell that the flip is non-zero.
TEST(RenderPacket, FlipNegativeScaleAndBlend)
{
    MRenderPacket p;
    p.scaleX = -2;
    p.flip = 1;
    p.flipNegativeScale();
    EXPECT_EQ(p.scaleX, 2);
    EXPECT_EQ(p.flip, 0);
    EXPECT_EQ(p.flags, std::uint32_t(MRenderPacket::Flip | MRenderPacket::OuterFlip));

    MRenderPacket b;
    // Mode 3 is stored as trans 1 with the given alphas over 256: 128 / 256 = 0.5.
    b.setBlend(3, 128, 128);
    EXPECT_EQ(b.trans, 1);
    EXPECT_EQ(b.srcAlpha, 0.5f);
    EXPECT_EQ(b.dstAlpha, 0.5f);
    EXPECT_TRUE(b.flags & MRenderPacket::Blend);
    // Mode 2 ignores the alphas passed in: the destination gets 1.0 although 0 was given.
    b.setBlend(2, 0, 0);
    EXPECT_EQ(b.trans, 2);
    EXPECT_EQ(b.dstAlpha, 1.0f);
    // An unknown mode leaves the previous trans in place.
    b.setBlend(7, 1, 1);
    EXPECT_EQ(b.trans, 2);
    // Mode 0 also ignores its alphas, goes back to source 1 and destination 0, and clears the
    // Blend flag.
    b.setBlend(0, 9, 9);
    EXPECT_EQ(b.srcAlpha, 1.0f);
    EXPECT_EQ(b.dstAlpha, 0.0f);
    EXPECT_FALSE(b.flags & MRenderPacket::Blend);
}

// One row of the colour test: add and mul go to all three channels alike, and r, g, b are the
// result expected for the input (200, 100, 50).
struct ColorCase
{
    int color, add, mul;
    bool invert;
    unsigned r, g, b;
};

TEST(PalFXInfo, AppliesToOneColour)
{
    // 256 is the neutral factor for color and mul. An add of -100 takes 50 below zero, which
    // clamps to 0; a mul of 512 doubles 200 to 400, which clamps to 255. With color 0 the grey is
    // weighted: 118, where a plain average gives 116. Inverting gives 255 - 200 = 55.
    const ColorCase cases[] = {
        {256, 0, 256, false, 200, 100, 50},  {256, -100, 256, false, 100, 0, 0},
        {256, 0, 512, false, 255, 200, 100}, {0, 0, 256, false, 118, 118, 118},
        {256, 0, 256, true, 55, 155, 205},
    };
    for (const ColorCase& c : cases) {
        MPalFXInfo fx;
        fx.color = c.color;
        fx.addR = c.add;
        fx.addG = c.add;
        fx.addB = c.add;
        fx.mulR = c.mul;
        fx.mulG = c.mul;
        fx.mulB = c.mul;
        fx.invertAll = c.invert;
        EXPECT_EQ(fx.applyTo(Engine::mColor(200, 100, 50)), Engine::mColor(c.r, c.g, c.b))
            << c.color << " " << c.add << " " << c.mul;
    }
}

// Factors combine as fractions of 256, 128 * 128 / 256 = 64, while adds sum, 5 + 5 = 10. An invert
// set in just one of the two survives.
TEST(PalFXInfo, CombinedAndChannelOperations)
{
    MPalFXInfo a;
    a.mulR = 128;
    a.color = 128;
    a.addG = 5;
    MPalFXInfo b = a;
    b.invertAll = true;
    const MPalFXInfo c = a.combined(b);
    EXPECT_EQ(c.mulR, 64);
    EXPECT_EQ(c.color, 64);
    EXPECT_EQ(c.addG, 10);
    EXPECT_TRUE(c.invertAll);

    MPalFXInfo m;
    m.mul(128, 256, 256);
    EXPECT_EQ(m.mulR, 128);
    EXPECT_EQ(m.mulG, 256);
    // The add arrives as unsigned; -20 wraps on the way in and must come out as -20 again.
    m.add(unsigned(-20), 0, 7);
    EXPECT_EQ(m.addR, -20);
    EXPECT_EQ(m.addB, 7);
    // Halving keeps the sign: -256 becomes -128.
    m.mulG = -256;
    m.halfMul();
    EXPECT_EQ(m.mulR, 64);
    EXPECT_EQ(m.mulG, -128);
    m.colorBal(128);
    EXPECT_EQ(m.color, 128);
}

// A record of the debugger hooked into one watched field.
struct Record : MDebugData
{
    Record()
        : MDebugData(MDebugData::makeItem(2, 0, 0, 0, 0, 0, 0))
    {
    }
};

TEST(PalFXInfo, WatchedWritesReachTheirRecordsOnlyOnChange)
{
    MPalFXInfo fx;
    Record record;
    ASSERT_TRUE(fx.mulR.head().changeDebugData(&record));
    // Hooking the same record in a second time is refused.
    EXPECT_FALSE(fx.mulR.head().changeDebugData(&record));
    // Multiplying by the neutral 256 leaves mulR as it was, so the record must not be marked as
    // changed.
    fx.mul(256, 256, 256);
    EXPECT_FALSE(record.m_item & MDebugData::ChangedBit);
    fx.mul(128, 256, 256);
    EXPECT_TRUE(record.m_item & MDebugData::ChangedBit);
    EXPECT_EQ(record.m_value.int32, 128);

    // A copy carries the value, not the chain; assignment writes through the chain.
    MPalFXInfo copy = fx;
    EXPECT_EQ(copy.mulR.head().m_first, nullptr);
    MPalFXInfo neutral;
    fx = neutral;
    EXPECT_EQ(record.m_value.int32, 256);
    EXPECT_EQ(fx.combined(neutral).mulR.head().m_first, nullptr);

    // Unhooking from the record's side also empties the field's chain, so the write of 7 no longer
    // reaches the record, which keeps 256.
    record.detachOwner();
    EXPECT_EQ(fx.mulR.head().m_first, nullptr);
    fx.mulR = 7;
    EXPECT_EQ(record.m_value.int32, 256);
}

// Two limits apply: the string's own and the record's length of 4. A count of 3 cuts "Korvane" to
// "Kor" in both; a count of 0 sets no limit, and the record then keeps just "Korv".
TEST(WatchedValues, StringsPublishEveryWriteWithinTheRecordsLength)
{
    MDebugData record(MDebugData::makeItem(MDebugData::StringType, 4, 0, 0, 0, 0, 0));
    ASSERT_NE(record.m_value.text, nullptr);
    MDebugDynamicString name;
    ASSERT_TRUE(name.alloc(16));
    ASSERT_TRUE(name.m_head.changeDebugData(&record));
    name.copyFrom("Korvane", 3);
    EXPECT_STREQ(name.text(), "Kor");
    EXPECT_STREQ(record.m_value.text, "Kor");
    // Cleared by hand, so that the check below can only see the mark of the second write.
    record.m_item &= ~MDebugData::ChangedBit;
    name.copyFrom("Korvane", 0);
    EXPECT_STREQ(record.m_value.text, "Korv");
    EXPECT_TRUE(record.m_item & MDebugData::ChangedBit);

    MDebugData second(MDebugData::makeItem(MDebugData::StringType, 4, 0, 0, 0, 0, 0));
    char field[6] = {};
    MDebugDataValue head;
    ASSERT_TRUE(head.changeDebugData(&second));
    // The field's size includes the terminator, so 6 bytes hold "emula"; the record cuts the text
    // at its own 4 characters.
    head.assignText(field, sizeof field, "emulator");
    EXPECT_STREQ(field, "emula");
    EXPECT_STREQ(second.m_value.text, "emul");
    head.detachDebugData();
    EXPECT_EQ(second.m_owner, nullptr);
}

// The sine runs over sinPeriod ticks and is added to what the target already holds. Tick 15 of 60
// is the crest, +100; tick 45 is the trough, -100, which brings the same target back to 0.
TEST(PalFX, SineModulatedAddAndAccumulation)
{
    Engine::MPalFX effect;
    effect.time = -1;
    effect.sinPeriod = 60;
    effect.sinAddR = 100;
    effect.ticks = 15;
    MPalFXInfo target;
    effect.applyTo(target);
    EXPECT_EQ(target.addR, 100);
    effect.ticks = 45;
    effect.applyTo(target);
    EXPECT_EQ(target.addR, 0);

    Engine::MPalFX grey;
    grey.time = 10;
    grey.color = 128;
    grey.invertAll = true;
    MPalFXInfo t;
    grey.applyTo(t);
    EXPECT_EQ(t.color, 128);
    EXPECT_TRUE(t.invertAll);
}

// The screen effect is static state shared with other tests, so it is reset before and after. Each
// apply() adds to it, 30 + 30 = 60, and the effect used for drawing follows at once.
TEST(PalFX, ScreenEffectAccumulatesIntoTheGraphicsSystem)
{
    using Engine::MGraphicsSystem;
    MGraphicsSystem::setScreenPaletteFX(MPalFXInfo());
    Engine::MPalFX effect;
    effect.time = 5;
    effect.addB = 30;
    effect.apply(Engine::MPalGroupInfo(), true);
    effect.apply(Engine::MPalGroupInfo(), true);
    EXPECT_EQ(MGraphicsSystem::m_palFX.addB, 60);
    EXPECT_EQ(MGraphicsSystem::m_drawPalFX.addB, 60);

    // A sprite's own effect is combined with the screen's: mulR comes from the one, addB from the
    // other.
    MPalFXInfo own;
    own.mulR = 128;
    MGraphicsSystem::setPaletteFX(&own);
    EXPECT_EQ(MGraphicsSystem::m_drawPalFX.mulR, 128);
    EXPECT_EQ(MGraphicsSystem::m_drawPalFX.addB, 60);
    MGraphicsSystem::setPaletteFX(nullptr);
    MGraphicsSystem::setScreenPaletteFX(MPalFXInfo());
    EXPECT_TRUE(MGraphicsSystem::m_drawPalFX.isNeutral());
}

} // namespace
