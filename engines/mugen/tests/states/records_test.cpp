// The parameter records of Projectile, Helper, Explod, ModifyExplod and ModifyBG: their
// defaults by version and coordinate width, the keys that derive from others, and the
// messages of refused values.
#include "states/statetestsupport.h"

#include "engine/gameplay/animation/manimationstate.h"
#include "engine/gameplay/background/mbg.h"
#include "engine/platform/mfile.h"
#include "engine/platform/mtextfile.h"
#include "engine/states/mexplodcontroller.h"
#include "engine/states/mhelpercontroller.h"
#include "engine/states/mmodifybgcontroller.h"
#include "engine/states/mprojectilecontroller.h"
#include "engine/states/mstatedef.h"
#include "engine/states/parametervalues.h"
#include "engine/states/statecontroller.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

namespace {

using Engine::MInstructionScope;
using StateTest::Capture;

constexpr unsigned V10 = 0x01000000u;
constexpr unsigned V11 = 0x01010000u;
// The version at which a third `pos` value is accepted: Explod refuses one at `V10`, and Helper
// still refuses one at `V11`.
constexpr unsigned VelVersion = 0xE0000100u;

// One controller of the given type and keys compiled in a statedef; the record of its state.
class Controller
{
public:
    // Builds a one-state statedef in memory and compiles it through the full statedef parser.
    // `keys` goes in last and unchanged, so the order of the keys in a test is the order the
    // parser meets them, and each key needs its own newline.
    Controller(const std::string& type, const std::string& keys, unsigned version = V10, double width = 320)
        : m_info(version), m_map(4, 0)
    {
        // Must be set before the parse, because the record's defaults depend on it: the Projectile
        // bounds come out larger for a width of 640.
        m_info.coordinateWidth = width;
        m_info.kind = Engine::MExecContextInfo::KindCharacter;
        m_bytes = "[Statedef 200]\n[State 200, c]\ntype = " + type + "\ntrigger1 = 1\n" + keys;
        Engine::MFile file;
        // The file works on the bytes of `m_bytes`. That member is declared before `m_text`, so it
        // is destroyed after it and the buffer outlasts the text loaded from it.
        file.open(&m_bytes[0], m_bytes.size(), false);
        m_text.load(file, 0);
        m_ok = Engine::parseStateDefs(&m_info, &m_map, &m_text, "test.cns");
    }
    // Entries can sit in any slot, so the walk covers the whole capacity and skips the unused
    // ones. It also runs after a refused parse, for whatever statedefs had been entered by then.
    ~Controller()
    {
        for (unsigned i = 0; i < m_map.capacity(); ++i) {
            if (m_map.slotAt(int(i))->used)
                m_map.itemAt(int(i))->destroy();
        }
    }
    bool ok() const { return m_ok; }
    // Looks up statedef 200, the number written in the constructor's header, and takes its first
    // state. The cast is unchecked: `Record` has to match the type given to the constructor, and
    // ModifyExplod shares `MExplodController` with Explod. Call it only after a successful
    // compile; the reference is good as long as this object lives.
    template <typename Record>
    const Record& record()
    {
        const Engine::MStateDef* def = m_map.itemAt(m_map.find(200, 0));
        return *static_cast<const Record*>(def->states->itemAt(0)->record);
    }

private:
    StateTest::Context m_info;
    Engine::MStateDefMap m_map;
    std::string m_bytes;
    Engine::MTextFile m_text;
    bool m_ok = false;
};

// Numeric parameters are held as expressions, so a test has to run them to see a value. Fields
// such as `posType` are plain integers settled by the parse and are compared directly.
int intOf(const MInstructionScope& scope, Capture& capture)
{
    return scope.executeAsInt(capture.context(), nullptr, false);
}

float floatOf(const MInstructionScope& scope, Capture& capture)
{
    return scope.executeAsFloat(capture.context(), nullptr);
}

TEST(Records, ExplodDefaultsFollowTheExplodVersion)
{
    Capture capture;
    Controller v11("Explod", "anim = F120\nspace = screen\n", V11);
    ASSERT_TRUE(v11.ok()) << capture.errors();
    const auto& e11 = v11.record<Engine::MExplodController>();
    EXPECT_EQ(e11.posType, Engine::PosTypeNone);
    EXPECT_EQ(intOf(e11.bindId, capture), -2);
    // The same `space = screen` is honoured here but leaves `SpaceAuto` in the `V10` record below.
    EXPECT_EQ(e11.space, Engine::MExplodController::SpaceScreen);
    // The F of `F120` ends up in this flag, and the number alone remains in `anim`.
    EXPECT_TRUE(e11.animCommon);
    EXPECT_EQ(intOf(e11.anim, capture), 120);
    EXPECT_EQ(intOf(e11.ownPal, capture), 1);
    EXPECT_EQ(intOf(e11.id, capture), 0);
    Controller v10("Explod", "anim = 120\nspace = screen\npos = 1, 2\n", V10);
    ASSERT_TRUE(v10.ok()) << capture.errors();
    const auto& e10 = v10.record<Engine::MExplodController>();
    EXPECT_EQ(e10.posType, Engine::PosTypeP1);
    // The default bind id differs by version too: -3 here against -2 at `V11`.
    EXPECT_EQ(intOf(e10.bindId, capture), -3);
    EXPECT_EQ(e10.space, Engine::MExplodController::SpaceAuto);
    EXPECT_EQ(intOf(e10.ownPal, capture), 0);
    EXPECT_FLOAT_EQ(floatOf(e10.pos[1], capture), 2.0f);
    EXPECT_FLOAT_EQ(floatOf(e10.scale[0], capture), 1.0f);
    EXPECT_EQ(intOf(e10.removeTime, capture), -2);
    // One capture serves the whole test, so this check covers both compiles above and has to come
    // before the refused `pos` below.
    EXPECT_EQ(capture.errors(), "");
    // Two axes before 1.1: a third value is text after the last.
    EXPECT_FALSE(Controller("Explod", "pos = 1, 2, 3\n", V10).ok());
    EXPECT_TRUE(Controller("Explod", "pos = 1, 2, 3\n", VelVersion).ok());
}

TEST(Records, ModifyExplodMarksWhatWasNotGiven)
{
    Capture capture;
    Controller modify("ModifyExplod", "scale = 2, 3\ntrans = add\n");
    ASSERT_TRUE(modify.ok());
    const auto& e = modify.record<Engine::MExplodController>();
    // `INT_MIN` marks most parameters left out, but not all: `id` falls back to -1, and of the
    // shadow only the first component carries the mark while the second reads 0.
    EXPECT_EQ(intOf(e.id, capture), -1);
    EXPECT_EQ(intOf(e.removeTime, capture), INT_MIN);
    EXPECT_EQ(intOf(e.shadow[0], capture), INT_MIN);
    EXPECT_EQ(intOf(e.shadow[1], capture), 0);
    EXPECT_EQ(e.posType, INT_MIN);
    EXPECT_EQ(e.space, INT_MIN);
    // Read from the scope's stored integer without running it, so the marker is seen exactly as
    // the parse left it.
    EXPECT_EQ(e.angle.value.i, -1);
    EXPECT_FLOAT_EQ(floatOf(e.scale[1], capture), 3.0f);
    EXPECT_EQ(e.transMode, 1);
    // `trans = add` alone, with no `alpha` key, already sets the second alpha to 256.
    EXPECT_EQ(intOf(e.alpha[1], capture), 256);
    // An unknown transparency leaves the mode invalid and the alpha unread.
    Controller shiny("Explod", "trans = shiny\nalpha = 1 )\n");
    // An unknown `trans` is stored as -2 and the controller still compiles, whereas an unknown
    // `postype` or a ModifyBG `trans` is refused.
    ASSERT_TRUE(shiny.ok());
    EXPECT_EQ(shiny.record<Engine::MExplodController>().transMode, -2);
}

TEST(Records, PositionTypes)
{
    struct Case
    {
        const char* value;
        int type;
    };
    // -1 is a valid answer, for `none`; -2 means refused. Case of the first letter does not
    // matter, and `Pz` gives 5 just as `P2` does, while a bare `P` is refused.
    const Case cases[] = {{"p1", 0}, {"P2", 5}, {"Front", 1}, {"back", 2}, {"left", 3}, {"Right", 4},
                          {"none", -1}, {"Pz", 5}, {"P", -2}, {"x", -2}};
    for (const Case& c : cases) {
        // A fresh capture for each case keeps an earlier refusal's message out of the comparison.
        Capture capture;
        EXPECT_EQ(Engine::parsePositionType(c.value), c.type) << c.value;
        EXPECT_EQ(capture.errors(), c.type == -2 ? "Illegal postype: " + std::string(c.value) + "\n" : "");
    }
    Capture capture;
    EXPECT_FALSE(Controller("Explod", "postype = P\n").ok());
    // The first 18 characters are exactly this text; messages added by the enclosing parsers come
    // after it.
    EXPECT_EQ(capture.errors().substr(0, 18), "Illegal postype: P");
}

TEST(Records, ProjectileBoundsScaleWithTheCharacter)
{
    Capture capture;
    Controller projectile("Projectile", "pausemovetime = 5\nprojhitanim = 7\n", V10, 640);
    ASSERT_TRUE(projectile.ok()) << capture.errors();
    const auto& p = projectile.record<Engine::MProjectileController>();
    // 640 is twice the constructor's default width, so 80, -480 and 2 work out to 40, -240 and 1
    // per 320 of width.
    EXPECT_EQ(intOf(p.projEdgeBound, capture), 80);
    EXPECT_EQ(intOf(p.projStageBound, capture), 80);
    EXPECT_EQ(intOf(p.projHeightBound[0], capture), -480);
    EXPECT_EQ(intOf(p.projHeightBound[1], capture), 2);
    EXPECT_EQ(intOf(p.projZBound[0], capture), -480);
    EXPECT_EQ(intOf(p.projZBound[1], capture), 480);
    EXPECT_EQ(intOf(p.pauseMoveTime, capture), 5);
    EXPECT_EQ(intOf(p.projRemoveTime, capture), -1);
    // `projhitanim = 7` is the only animation given, and the removal and cancel animations both
    // take its value.
    EXPECT_EQ(intOf(p.projRemAnim, capture), 7);
    EXPECT_EQ(intOf(p.projCancelAnim, capture), 7);
    EXPECT_EQ(intOf(p.projSprPriority, capture), 3);
    EXPECT_EQ(p.hit.affectTeam, 2);
    EXPECT_EQ(p.afterImage, nullptr);
    // The first value of projzbound is the far bound.
    Controller zBound("Projectile", "projzbound = 30, -20\n");
    EXPECT_EQ(intOf(zBound.record<Engine::MProjectileController>().projZBound[1], capture), 30);
    // The two values land swapped, 30 in slot 1 and -20 in slot 0, which keeps the lower bound in
    // slot 0 as in the defaults of -480 and 480.
    EXPECT_EQ(intOf(zBound.record<Engine::MProjectileController>().projZBound[0], capture), -20);
}

TEST(Records, ProjectileAfterImageIsLookedForAfterTheHitKeys)
{
    Capture capture;
    // `afterimage.time` stands before `damage` here, so a search that starts after the hit keys
    // passes it by: the controller compiles, without an afterimage and without a message.
    Controller before("Projectile", "afterimage.time = 5\ndamage = 10\n");
    ASSERT_TRUE(before.ok());
    EXPECT_EQ(before.record<Engine::MProjectileController>().afterImage, nullptr);
    Controller after("Projectile", "damage = 10\nafterimage.time = 5\nafterimage.length = 3\n");
    ASSERT_TRUE(after.ok());
    const Engine::MAfterImageController* image = after.record<Engine::MProjectileController>().afterImage;
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(intOf(image->time, capture), 5);
    EXPECT_EQ(intOf(image->length, capture), 3);
    EXPECT_EQ(intOf(after.record<Engine::MProjectileController>().hit.damage[0], capture), 10);
}

TEST(Records, ProjectileFailuresNameTheirPart)
{
    struct Case
    {
        const char* keys;
        const char* errors;
    };
    // Messages run from the innermost part outwards: a bad `animtype` names the value, then the
    // hitdef, then the projectile. A bad `postype` belongs to the projectile itself and skips the
    // middle line.
    const Case cases[] = {
        {"projremove = 1, 2\n", "Error parsing Projectile\n"},
        {"postype = q\n", "Illegal postype: q\nError parsing Projectile\n"},
        {"animtype = X\n", "Invalid animtype: X\nError parsing Hitdef of projectile\nError parsing Projectile\n"},
        {"damage = 1\nafterimage.time = 1 )\n", "Error parsing Afterimage of projectile\nError parsing Projectile\n"},
    };
    for (const Case& c : cases) {
        Capture capture;
        EXPECT_FALSE(Controller("Projectile", c.keys).ok()) << c.keys;
        // Compares only as many characters as the case lists, since outer parsers may append lines
        // of their own.
        EXPECT_EQ(capture.errors().substr(0, std::strlen(c.errors)), c.errors) << c.keys;
    }
    // A shadow that does not read is not a failure.
    Capture capture;
    EXPECT_TRUE(Controller("Projectile", "projshadow = 1, 2, 3 )\n").ok());
}

TEST(Records, HelperTypesNamesAndSizes)
{
    struct Case
    {
        const char* type;
        int code;
    };
    for (const Case& c : {Case{"Normal", 0}, Case{"player", 1}, Case{"Projectile", 2}, Case{"proj", 2}}) {
        Capture capture;
        Controller helper("Helper", std::string("helpertype = ") + c.type + "\n");
        ASSERT_TRUE(helper.ok()) << c.type;
        EXPECT_EQ(helper.record<Engine::MHelperController>().helperType, c.code) << c.type;
    }
    Capture refused;
    EXPECT_FALSE(Controller("Helper", "helpertype = enemy\n").ok());
    // 48 is the length of the two expected lines, 27 and 21 characters with their newlines.
    EXPECT_EQ(refused.errors().substr(0, 48), "Illegal helper type: enemy\nError parsing Helper\n");
    Capture capture;
    Controller helper("Helper", "name = \"fire\"\nid = 3\npos = 1, 2\nsize.height = 40\nsize.head.pos = 1, -2\n");
    ASSERT_TRUE(helper.ok());
    const auto& h = helper.record<Engine::MHelperController>();
    EXPECT_STREQ(h.name, "fire");
    EXPECT_EQ(intOf(h.id, capture), 3);
    EXPECT_EQ(intOf(h.height, capture), 40);
    EXPECT_EQ(intOf(h.headPos[1], capture), -2);
    // Sizes left out hold `INT_MIN`, while the scale below is marked by a stored -1, read without
    // running the scope.
    EXPECT_EQ(intOf(h.groundBack, capture), INT_MIN);
    EXPECT_EQ(h.xScale.value.i, -1);
    EXPECT_EQ(intOf(h.facing, capture), 1);
    EXPECT_EQ(intOf(h.remapPal[0], capture), -1);
    EXPECT_EQ(h.posType, Engine::PosTypeP1);
    // Three axes only after 1.1; a name without its quotes is taken as written.
    EXPECT_FALSE(Controller("Helper", "pos = 1, 2, 3\n", V11).ok());
    Controller unquoted("Helper", "name = 285\npos = 1, 2, 3\n", VelVersion);
    ASSERT_TRUE(unquoted.ok());
    EXPECT_STREQ(unquoted.record<Engine::MHelperController>().name, "285");
}

// A ModifyBG record of a section, in a character's context or a stage's.
class ModifyBG
{
public:
    // Calls the record's own parser with no statedef around it, so the section has to be selected
    // by hand before `parse` reads its keys. `record` stays null when the parse refuses them.
    ModifyBG(const std::string& keys, bool character) : m_info(VelVersion), m_bytes("[BGCtrl x]\n" + keys)
    {
        m_info.kind = character ? Engine::MExecContextInfo::KindCharacter : Engine::MExecContextInfo::KindNone;
        Engine::MFile file;
        file.open(&m_bytes[0], m_bytes.size(), false);
        m_text.load(file, 0);
        m_text.selectSection("BGCtrl x");
        record = Engine::MModifyBGController::parse(&m_info, &m_text);
    }
    ~ModifyBG()
    {
        if (record)
            record->release();
    }
    // Needs a non-null `record`. Evaluates its expressions into a fresh `Info`, so warnings raised
    // by the evaluation go to `capture`.
    Engine::MModifyBGController::Info run(Capture& capture) const
    {
        Engine::MModifyBGController::Info info{};
        record->execute(capture.context(), nullptr, info);
        return info;
    }
    Engine::MModifyBGController* record = nullptr;

private:
    StateTest::Context m_info;
    std::string m_bytes;
    Engine::MTextFile m_text;
};

TEST(Records, ModifyBGReadsAndEvaluates)
{
    Capture capture;
    EXPECT_NE(ModifyBG("enabled = 1\n", false).record, nullptr);
    // The same keys pass for a stage, but a character's context also demands an `id`. The next
    // case gives one, so its refusal comes from the unknown `trans`.
    EXPECT_EQ(ModifyBG("enabled = 1\n", true).record, nullptr);
    EXPECT_EQ(ModifyBG("id = 1\ntrans = shiny\n", true).record, nullptr);
    // One value is too few for `pos`, and text after the second is refused as well.
    EXPECT_EQ(ModifyBG("pos = 1\n", false).record, nullptr);
    EXPECT_EQ(ModifyBG("pos = 1, 2 )\n", false).record, nullptr);
    ModifyBG sub("id = 4\ntrans = sub\nyscalestart = 100\nyscaledelta = 50\nvisible = 1.35 * 2\n", true);
    ASSERT_NE(sub.record, nullptr);
    const Engine::MModifyBGController::Info info = sub.run(capture);
    EXPECT_EQ(info.id, 4);
    EXPECT_EQ(info.transMode, 2);
    EXPECT_EQ(info.alpha[0], 256);
    EXPECT_EQ(info.alpha[1], 256);
    // Both scales are given in percent, and the delta also changes sign: 100 becomes 1.0 and 50
    // becomes -0.5.
    EXPECT_FLOAT_EQ(info.yScaleStart, 1.0f);
    EXPECT_FLOAT_EQ(info.yScaleDelta, -0.5f);
    // 1.35 * 2 is 2.7, cut to 2 when an integer is taken. That raises a warning, which is kept
    // apart from the errors checked below.
    EXPECT_EQ(info.visible, 2);
    EXPECT_EQ(capture.warnings, std::vector<std::string>{"expression '2.700000' truncated to integer"});
    EXPECT_EQ(info.enabled, Engine::MModifyBGController::NotGiven);
    EXPECT_FALSE(Engine::MModifyBGController::Info::isGiven(info.pos[0]));
    EXPECT_EQ(capture.errors(), "");
    // The character's state controller reads the same record.
    EXPECT_TRUE(Controller("ModifyBG", "id = 1\nenabled = 0\n", VelVersion).ok());
    // Without an `id` the controller is refused, by the same rule as the bare record in a
    // character's context.
    EXPECT_FALSE(Controller("ModifyBG", "enabled = 0\n", VelVersion).ok());
}

TEST(Records, ModifyBGAppliesOnlyWhatWasGiven)
{
    Capture capture;
    ModifyBG record("enabled = 0\ntilespacing = 0, 0\ntile = 1, 1\nspriteno = 9, 9\nsin.x = 2, 30, 0.5\n", false);
    ASSERT_NE(record.record, nullptr);
    const Engine::MModifyBGController::Info info = record.run(capture);
    Engine::MBG animated;
    // The presence of an animation state is what sets this background apart from `still`, and it
    // decides how the tile keys are applied.
    animated.animState.reset(Engine::MAnimationState::create(nullptr, nullptr, nullptr));
    // `pos` is absent from the record, so this preset value has to survive `applyInfo`.
    animated.positionX = 7;
    animated.spriteIndex = 3;
    Engine::MModifyBGController::applyInfo(nullptr, &animated, info);
    EXPECT_FALSE(animated.enabled);
    EXPECT_TRUE(animated.visible);
    EXPECT_FLOAT_EQ(animated.positionX, 7.0f);
    // The record gives `tile = 1, 1`, yet the animated background keeps 0; the same record sets
    // `still` to 1.
    EXPECT_EQ(animated.tile.x, 0);
    EXPECT_EQ(animated.tile.y, 0);
    EXPECT_FLOAT_EQ(animated.sinPeriod.x, 30.0f);
    EXPECT_FLOAT_EQ(animated.delta.x, 1.0f);
    Engine::MBG still;
    still.spriteIndex = 3;
    Engine::MModifyBGController::applyInfo(nullptr, &still, info);
    EXPECT_EQ(still.tile.x, 1);
    // `spriteno` is given, but with null as the first argument of `applyInfo` the index keeps its
    // preset 3.
    EXPECT_EQ(still.spriteIndex, 3);
}

} // namespace
