// Trigger lines, statedefs and controllers compiled from small state files.
#include "states/statetestsupport.h"

#include "engine/platform/mfile.h"
#include "engine/platform/mtextfile.h"
#include "engine/states/controllerrecords.h"
#include "engine/states/effectrecords.h"
#include "engine/states/mhitdefcontroller.h"
#include "engine/states/mlineinfo.h"
#include "engine/states/mstatebindings.h"
#include "engine/states/mstatedef.h"
#include "engine/states/statecontroller.h"
#include "engine/support/criticalerror.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

using Engine::MState;
using Engine::MStateDef;
using StateTest::Capture;

// Feeds a string to the text reader as if it were a file. open takes a writable buffer with its
// length, so the constructor copies the text into m_bytes rather than handing out the caller's
// const string. The copy is a member, which keeps the bytes in place for as long as reader can be
// used.
class StateText
{
public:
    explicit StateText(const std::string& text) : m_bytes(text)
    {
        Engine::MFile file;
        file.open(&m_bytes[0], m_bytes.size(), false);
        reader.load(file, Engine::MTextFile::KeepRawLines);
    }
    Engine::MTextFile reader;

private:
    std::string m_bytes;
};

// A statedef map filled from state texts, destroyed with its statedefs.
class StateDefs
{
public:
    explicit StateDefs(unsigned version = 0x01000000u) : info(version), map(4, 0) {}
    // Walks slots by capacity, not by entry count, because used slots need not be next to each
    // other. The used check keeps destroy away from slots that hold no statedef.
    ~StateDefs()
    {
        for (unsigned i = 0; i < map.capacity(); ++i) {
            if (map.slotAt(int(i))->used)
                map.itemAt(int(i))->destroy();
        }
    }
    // Can be called several times on one object, which adds each text to the same map the way a
    // character's several state files would. The reader and its bytes are gone on return, so later
    // checks see only what the parser stored in the map. The name ends up in the line info of the
    // statedefs.
    bool parse(const std::string& text, const char* name = "test.cns")
    {
        StateText file(text);
        return Engine::parseStateDefs(&info, &map, &file.reader, name);
    }
    MStateDef* def(int number)
    {
        // A negative slot means the number was not loaded, which def turns into null.
        const int slot = map.find(number, 0);
        return slot < 0 ? nullptr : map.itemAt(slot);
    }
    // Dereferences def without a check, so the statedef must have loaded. That is why callers
    // assert or test the result of parse first. The index counts the controllers of that statedef
    // from 0.
    MState* state(int number, int index) { return def(number)->states->itemAt(index); }
    StateTest::Context info;
    Engine::MStateDefMap map;
};

// Builds statedef 200 with one controller that already has a true trigger1. The keys go last and
// each must end with its own newline. They may also carry a trigger2 line, or be followed by whole
// [State ...] sections. The controller under test is at state(200, 0), and its errors name [State
// 200, c].
std::string controller(const std::string& type, const std::string& keys)
{
    return "[Statedef 200]\n[State 200, c]\ntype = " + type + "\ntrigger1 = 1\n" + keys;
}

TEST(TriggerLines, SlotsFollowTheStoringOrder)
{
    Capture capture;
    StateDefs defs;
    // The written order is triggerall, trigger2, trigger1, triggerall, trigger1, mixed on purpose
    // so that storing order and text order differ.
    ASSERT_TRUE(defs.parse("[Statedef 0]\n[State 0, a]\ntype = null\ntriggerall = 1\ntrigger2 = 3\ntrigger1 = 1\n"
                           "triggerall = 2\ntrigger1 = 2\n"));
    const Engine::MTriggerLines& lines = defs.state(0, 0)->triggers;
    ASSERT_EQ(lines.lineCount, 5);
    auto* map = lines.lines;
    // A key is the trigger number less one, or -1 for triggerall, and the second argument picks
    // the nth line of that key. The two trigger1 lines take slots 0 and 1, trigger2 takes slot 2,
    // and the triggerall lines come last in 3 and 4, although one of them was written first.
    EXPECT_EQ(map->find(0, 0), 0);
    EXPECT_EQ(map->find(0, 1), 1);
    EXPECT_EQ(map->find(1, 0), 2);
    EXPECT_EQ(map->find(-1, 0), 3);
    EXPECT_EQ(map->find(-1, 1), 4);
    // The list of source lines has a zero after its five entries.
    EXPECT_EQ(lines.sourceLines[5], 0);
    EXPECT_EQ(defs.info.triggerLineExpressions, 5u);
}

TEST(TriggerLines, EvaluateTriggerAllAndTheFirstTrueGroup)
{
    struct Case
    {
        const char* lines;
        bool result;
        std::size_t assignments;
    };
    // Assignments serve as a trace of which lines ran. In the second row group 1 assigns var(1)
    // but yields 0, so group 2 runs as well and two variables are written. In the last row group 1
    // is already true, so the assignment in trigger3 never runs. 0.5 counts as true without being
    // cut to 0, and a division by zero counts as false.
    const Case cases[] = {
        {"triggerall = 0\ntrigger1 = var(1) := 1\n", false, 0},
        {"trigger1 = 1\ntrigger1 = (var(1) := 0)\ntrigger2 = var(2) := 1\n", true, 2},
        {"trigger1 = 0\ntrigger1 = var(1) := 1\n", false, 0},
        {"trigger1 = 0.5\n", true, 0},
        {"trigger1 = 0.0\n", false, 0},
        {"trigger1 = 5 / 0\n", false, 0},
        {"trigger1 = 1\ntrigger3 = var(3) := 1\n", true, 0},
    };
    for (const Case& c : cases) {
        Capture capture;
        StateDefs defs;
        ASSERT_TRUE(defs.parse(std::string("[Statedef 0]\n[State 0, a]\ntype = null\n") + c.lines)) << c.lines;
        const MState* state = defs.state(0, 0);
        EXPECT_EQ(state->triggers.execute(capture.context(), nullptr, true), c.result) << c.lines;
        // The assigned map is keyed by operator and index, so its size counts distinct variables
        // and not writes. The rows use a different variable for each assignment to keep the two
        // equal.
        EXPECT_EQ(capture.assigned.size(), c.assignments) << c.lines;
    }
}

TEST(TriggerLines, FailuresAndTheirMessages)
{
    struct Case
    {
        const char* lines;
        const char* errors;
    };
    // Neither a later group nor triggerall can stand in for trigger1. A line that does not compile
    // is named by its group and its place within it, so the third trigger2 line gives "trigger2,
    // 3". A triggerall line gets no place.
    const Case cases[] = {
        {"trigger2 = 1\n", "Need at least 1 trigger\n"},
        {"triggerall = 1\n", "Need at least 1 trigger\n"},
        {"trigger1 = 1\ntrigger2 = 1\ntrigger2 = 1\ntrigger2 = 1 +\n", "Error parsing trigger2, 3\n"},
        {"trigger1 = 1\ntriggerall = )\n", "Error parsing triggerall\n"},
    };
    for (const Case& c : cases) {
        Capture capture;
        StateDefs defs;
        EXPECT_FALSE(defs.parse(std::string("[Statedef 0]\n[State 0, a]\ntype = null\n") + c.lines));
        // Each level adds its own line as the failure passes outward: trigger, then state, then
        // statedef. Comparing the whole log also proves that nothing else was written.
        EXPECT_EQ(capture.errors(), std::string(c.errors) + "Error parsing [State 0, a]\nError in [Statedef 0]\n")
            << c.lines;
    }
}

TEST(StateDefs, KeysDefaultsAndTheFirstDefinitionWins)
{
    Capture capture;
    StateDefs defs;
    ASSERT_TRUE(defs.parse("[Statedef 200, Punch]\ntype = crouch\nmovetype = A\nphysics = N\nanim = 200\n"
                           "velset = 1, 2\n[State 200, 1]\ntype = ChangeState\ntrigger1 = 1\nvalue = 0\n"
                           "persistent = 2*3\nignorehitpause = 1\n"
                           "[Statedef -2]\ntype = A\n[State -2, 1]\ntype = null\ntrigger1 = 1\n",
                           "first.cns"));
    // Loading a number that is already in the map succeeds but leaves the first statedef alone.
    // The checks below show it: the type is still crouch's 2 and the file name is still first.cns.
    ASSERT_TRUE(defs.parse("[Statedef 200]\ntype = A\n[State 200, x]\ntype = null\ntrigger1 = 1\n", "second.cns"));
    MStateDef* punch = defs.def(200);
    ASSERT_NE(punch, nullptr);
    EXPECT_EQ(punch->type, 2);
    EXPECT_EQ(punch->moveType, 1);
    EXPECT_EQ(punch->anim.value.i, 200);
    // ctrl and juggle are not in the text, and -1 marks them as not given, which keeps them apart
    // from a written 0.
    EXPECT_EQ(punch->ctrl.value.i, -1);
    EXPECT_EQ(punch->juggle.value.i, -1);
    ASSERT_NE(punch->lineInfo, nullptr);
    EXPECT_STREQ(punch->lineInfo->fileName, "first.cns");
    EXPECT_STREQ(punch->lineInfo->label, "Punch");
    const MState* change = defs.state(200, 0);
    EXPECT_EQ(change->type, Engine::CtrlChangeState);
    // persistent is read as a plain number and not as an expression: reading 2*3 stops after the
    // 2, so the result is not 6.
    EXPECT_EQ(change->persistent, 2);
    EXPECT_TRUE(change->ignoreHitPause);
    // The text writes only value, so the next parameter slot keeps its -1.
    EXPECT_EQ(change->p[1].value.i, -1);
    // EXPECT_EQ on character pointers compares addresses, so the controller has to share the file
    // name string of its statedef and not hold an equal copy.
    EXPECT_EQ(change->lineInfo->fileName, punch->lineInfo->fileName);
    EXPECT_EQ(defs.def(-2)->type, 0);
    EXPECT_EQ(capture.errors(), "");
}

TEST(StateDefs, FailuresOfAStatedef)
{
    struct Case
    {
        const char* text;
        unsigned version;
        const char* errors;
    };
    // The first failing statedef ends the load: in the first row statedef 1 has no controller, and
    // statedef 2 is neither reported nor reached as a success. Three velset values fail under
    // 0x01000000 with no message of their own, yet the same text loads under 0x00201001.
    const Case cases[] = {
        {"[Statedef 1]\n[Statedef 2]\n[State 2, 1]\ntype = null\ntrigger1 = 1\n", 0x01000000u,
         "Need at least one state controller\nError in [Statedef 1]\n"},
        {"[Statedef 1]\ntype = X\n[State 1, 1]\ntype = null\ntrigger1 = 1\n", 0x01000000u,
         "Invalid state type: X\nError in [Statedef 1]\n"},
        {"[Statedef 1]\nvelset = 1, 2, 3\n[State 1, 1]\ntype = null\ntrigger1 = 1\n", 0x01000000u,
         "Error in [Statedef 1]\n"},
        {"[Statedef 1]\nvelset = 1, 2, 3\n[State 1, 1]\ntype = null\ntrigger1 = 1\n", 0x00201001u, ""},
        {"[Statedef 1]\n[State 1, 1]\ntrigger1 = 1\n", 0x01000000u,
         "Missing state controller type\nError parsing [State 1, 1]\nError in [Statedef 1]\n"},
    };
    for (const Case& c : cases) {
        Capture capture;
        StateDefs defs(c.version);
        // An empty error text doubles as the expectation that the row loads.
        EXPECT_EQ(defs.parse(c.text), c.errors[0] == 0) << c.text;
        EXPECT_EQ(capture.errors(), c.errors) << c.text;
    }
}

TEST(Controllers, NamesGatesAndUnknownTypes)
{
    struct Case
    {
        const char* type;
        unsigned version;
        int id;
        bool loads;
    };
    // Letter case does not matter in a type name, but a space inside it does. Zoom is a known name
    // in both of its rows and is refused only by the version, while ModifyBG is refused here with
    // the version that lets Zoom load.
    const Case cases[] = {
        {"ChangeState", 0x01000000u, Engine::CtrlChangeState, true},
        {"CHANGESTATE", 0x01000000u, Engine::CtrlChangeState, true},
        // A name the emulator cannot run fails at load, with the name.
        {"Change State", 0x01000000u, Engine::CtrlUnknown, false},
        {"PlayerSCtrl", 0x01000000u, Engine::CtrlUnknown, false},
        {"Zoom", 0x01000000u, Engine::CtrlZoom, false},
        {"Zoom", 0x01010000u, Engine::CtrlZoom, true},
        {"ModifyBG", 0x01010000u, Engine::CtrlModifyBG, false},
        {"VelMul", 0x01000000u, Engine::CtrlVelMul, true},
        {"TargetPowerAdd", 0x01000000u, Engine::CtrlTargetPowerAdd, true},
    };
    for (const Case& c : cases) {
        Capture capture;
        StateDefs defs(c.version);
        // Every type other than Zoom gets a value key, so a failing row can also fail on its keys
        // and not only on its name.
        const std::string keys = c.id == Engine::CtrlZoom ? "pos = 1, 2\n" : "value = 1\n";
        EXPECT_EQ(defs.parse(controller(c.type, keys)), c.loads) << c.type;
        // state() may be called only after a successful load, so the id of a refused row is not
        // compared.
        if (c.loads) {
            EXPECT_EQ(defs.state(200, 0)->type, c.id) << c.type;
        }
        if (c.id == Engine::CtrlUnknown) {
            // The fixed text before the name has 31 characters and the newline adds one, hence 32
            // plus the name's length. For PlayerSCtrl that is 43 characters. The cut drops the
            // state and statedef lines that follow.
            EXPECT_EQ(capture.errors().substr(0, 32 + std::strlen(c.type)),
                      std::string("Unknown state controller type: ") + c.type + "\n")
                << capture.errors();
        }
    }
}

TEST(Controllers, VariableAssignmentForms)
{
    struct Case
    {
        const char* type;
        const char* keys;
        int index;
        int kind;
        bool loads;
    };
    // p[1] receives the variable index and p[2] its kind: 0 for v and var, 1 for fv, 3 for
    // sysfvar. The index and kind of refused rows are never read. The var form needs its
    // parentheses, and ParentVarAdd does not take sysvar.
    const Case cases[] = {
        {"VarSet", "v = 3\nvalue = 2\n", 3, 0, true},
        {"VarSet", "fv = 4\nvalue = 1.5\n", 4, 1, true},
        {"VarSet", "var(2) = 7\n", 2, 0, true},
        {"VarAdd", "sysfvar(1) = 0.5\n", 1, 3, true},
        {"ParentVarAdd", "sysvar(1) = 1\n", 0, 0, false},
        {"VarSet", "var 2 = 7\n", 0, 0, false},
    };
    for (const Case& c : cases) {
        Capture capture;
        StateDefs defs;
        ASSERT_EQ(defs.parse(controller(c.type, c.keys)), c.loads) << c.keys << capture.errors();
        if (!c.loads)
            continue;
        const MState* state = defs.state(200, 0);
        EXPECT_EQ(state->p[1].value.i, c.index) << c.keys;
        EXPECT_EQ(state->p[2].value.i, c.kind) << c.keys;
    }
}

TEST(Controllers, SlotsOfTheirParameters)
{
    Capture capture;
    StateDefs defs;
    // A range with a single number stores it in p[2], and p[0] stays 0.
    ASSERT_TRUE(defs.parse(controller("VarRandom", "v = 1\nrange = 50\n")));
    EXPECT_EQ(defs.state(200, 0)->p[0].value.i, 0);
    EXPECT_EQ(defs.state(200, 0)->p[2].value.i, 50);
    StateDefs bind;
    ASSERT_TRUE(bind.parse(controller("BindToTarget", "pos = 1, 2, Head\n")));
    // This 2 is the code for Head and not the second value of pos. The next text writes 0 as its
    // second value and still gets 2 here.
    EXPECT_EQ(bind.state(200, 0)->p[1].value.i, 2);
    // The bind point follows the two values, whatever commas they hold.
    StateDefs bindAfterCommas;
    ASSERT_TRUE(bindAfterCommas.parse(controller("BindToTarget", "pos = IfElse(var(1),1,2), 0, Head\n")))
        << capture.errors();
    EXPECT_EQ(bindAfterCommas.state(200, 0)->p[1].value.i, 2);
    // One value is too few for BindToTarget, just as a source alone is too little for RemapPal
    // below.
    StateDefs oneValue;
    EXPECT_FALSE(oneValue.parse(controller("BindToTarget", "pos = 1\n")));
    StateDefs remap;
    EXPECT_FALSE(remap.parse(controller("RemapPal", "source = 1, 2\n")));
    StateDefs pan;
    ASSERT_TRUE(pan.parse(controller("SndPan", "channel = 1\nabspan = 20\n")));
    EXPECT_EQ(pan.state(200, 0)->p[2].value.i, 1);
    StateDefs trans;
    ASSERT_TRUE(trans.parse(controller("Trans", "trans = add1\n")));
    // No alpha is written: add1 itself brings the 128. The AfterImage record gets the same number
    // from add1.
    EXPECT_EQ(trans.state(200, 0)->p[2].value.i, 128);
    StateDefs rangeSet;
    ASSERT_TRUE(rangeSet.parse(controller("VarRangeSet", "fvalue = 1\n")));
    // Without a last key the range runs to the end of the float variables, because fvalue was
    // given. There are 40 of them, so the last index is 39.
    EXPECT_EQ(rangeSet.state(200, 0)->p[1].value.i, 39);
    StateDefs special;
    ASSERT_TRUE(special.parse(controller("AssertSpecial", "flag = NoWalk\nflag2 = intro\n")));
    EXPECT_EQ(special.state(200, 0)->p[0].value.i, 6);
    EXPECT_EQ(special.state(200, 0)->p[3].value.i, 1);
    EXPECT_EQ(special.state(200, 0)->p[4].value.i, 0);
}

TEST(Controllers, EffectRecords)
{
    Capture capture;
    StateDefs defs;
    ASSERT_TRUE(defs.parse(controller("PalFX", "time = 10\nadd = 10, 20, 30\nsinadd = 5, 5, 5, 20\n")));
    // What record points to depends on the controller type, so every cast here has to match the
    // type name in the text that was parsed.
    const auto* palFX = static_cast<const Engine::MPalFXController*>(defs.state(200, 0)->record);
    EXPECT_EQ(palFX->add[2].value.i, 30);
    // mul and color are not written and start at 256, the neutral scale. The fourth number of
    // sinadd goes to a separate period field instead of a fourth colour.
    EXPECT_EQ(palFX->mul[0].value.i, 256);
    EXPECT_EQ(palFX->sinAddPeriod.value.i, 20);
    EXPECT_EQ(palFX->color.value.i, 256);
    StateDefs shake;
    ASSERT_TRUE(shake.parse(controller("EnvShake", "time = 20\nampl = 6\n")));
    const auto* envShake = static_cast<const Engine::MEnvShakeController*>(shake.state(200, 0)->record);
    EXPECT_EQ(envShake->ampl.value.i, 6);
    EXPECT_FLOAT_EQ(envShake->freq.value.f, 60.0f);
    // A missing phase is kept as a flag and not as a default number, whereas a missing freq simply
    // becomes 60.
    EXPECT_TRUE(envShake->phaseNotGiven);
    StateDefs superPause;
    ASSERT_TRUE(superPause.parse(controller("SuperPause", "anim = S30\nsound = S20, 1\n")));
    const auto* pause = static_cast<const Engine::MSuperPauseController*>(superPause.state(200, 0)->record);
    // SuperPause lasts 30 when no time is written. The plain Pause further down starts from 0, so
    // the two must not share one default.
    EXPECT_EQ(pause->pause.time.value.i, 30);
    EXPECT_EQ(pause->pause.pauseBG.value.i, 1);
    // The S in front of 30 is taken off the number and kept as a flag. For the sound the flag has
    // the opposite sense, so S20 gives soundCommonFile false.
    EXPECT_TRUE(pause->animOwnFile);
    EXPECT_EQ(pause->anim.value.i, 30);
    EXPECT_FALSE(pause->soundCommonFile);
    EXPECT_EQ(pause->sound[0].value.i, 20);
    StateDefs plainPause;
    ASSERT_TRUE(plainPause.parse(controller("Pause", "movetime = 5\n")));
    EXPECT_EQ(static_cast<const Engine::MPauseController*>(plainPause.state(200, 0)->record)->time.value.i, 0);
    StateDefs afterImage;
    ASSERT_TRUE(afterImage.parse(controller("AfterImage", "length = 12\ntrans = add1\npalmul = .5\n")));
    const auto* image = static_cast<const Engine::MAfterImageController*>(afterImage.state(200, 0)->record);
    EXPECT_EQ(image->length.value.i, 12);
    EXPECT_EQ(image->transMode, 1);
    EXPECT_EQ(image->alpha[1].value.i, 128);
    EXPECT_FLOAT_EQ(image->palMul[0].value.f, 0.5f);
    // A single palmul number replaces the first component only, and the third keeps its default of
    // 0.75.
    EXPECT_FLOAT_EQ(image->palMul[2].value.f, 0.75f);
    StateDefs twoValues;
    // add needs all three colour values, so two of them fail the whole controller.
    EXPECT_FALSE(twoValues.parse(controller("BGPalFX", "add = 10, 20\n")));
    StateDefs emptySinAdd;
    // A key with nothing after the equals sign is accepted and leaves the zeros in place, unlike a
    // list that is too short.
    ASSERT_TRUE(emptySinAdd.parse(controller("PalFX", "time = 10\nsinadd =\n"))) << capture.errors();
    EXPECT_EQ(static_cast<const Engine::MPalFXController*>(emptySinAdd.state(200, 0)->record)->sinAdd[0].value.i, 0);
}

// A record that does not read names its controller before the state's own lines.
TEST(Controllers, EffectRecordFailuresNameTheirController)
{
    const struct
    {
        const char* type;
        const char* keys;
        const char* errors;
    } cases[] = {
        {"EnvShake", "time = 20 x\n", "Error parsing EnvShake\nError parsing [State 200, c]\n"},
        {"AfterImage", "length = (\n", "Error parsing AfterImage\nError parsing [State 200, c]\n"},
        {"Pause", "time = 1, 2\n", "Error parsing Pause\nError parsing [State 200, c]\n"},
        {"SuperPause", "pos = 1, 2, 3\n", "Error parsing SuperPause\nError parsing [State 200, c]\n"},
        // The palette effects have no message of their own.
        {"PalFX", "add = 10, 20\n", "Error parsing [State 200, c]\n"},
    };
    for (const auto& c : cases) {
        Capture capture;
        StateDefs defs;
        EXPECT_FALSE(defs.parse(controller(c.type, c.keys))) << c.type;
        const std::string errors = capture.errors();
        // An expression can log a message of its own first, so the comparison starts at the first
        // "Error parsing". For PalFX this also proves that no line naming the controller comes
        // before the state's line.
        const std::size_t start = errors.find("Error parsing");
        ASSERT_NE(start, std::string::npos) << errors;
        // Only as many characters as expected are compared, which leaves out the statedef line at
        // the end.
        EXPECT_EQ(errors.substr(start, std::strlen(c.errors)), c.errors) << c.type;
    }
}

TEST(Controllers, HitDefParametersAndTheirDerivedDefaults)
{
    Capture capture;
    StateDefs defs;
    ASSERT_TRUE(defs.parse(controller("HitDef", "attr = S, NA\ndamage = 30\npausetime = 10, 12\n"
                                                "guard.pausetime = 8\npriority = 5, Miss\nhitflag = MAF\n"
                                                "air.animtype = Up\nground.velocity = n, -4\n")))
        << capture.errors();
    const auto* hit = static_cast<const Engine::MHitDefController*>(defs.state(200, 0)->record);
    const auto context = capture.context();
    // The S bit is 1 and the NA bit is 8, which makes 9.
    EXPECT_EQ(hit->attr, 9);
    EXPECT_EQ(hit->priorityType, 1);
    EXPECT_EQ(hit->hitFlag, 62);
    // The text has no fall.animtype. The value is derived from air.animtype = Up.
    EXPECT_EQ(hit->fallAnimType, 4);
    // guard.pausetime gives only its first number, so the second falls back on pausetime and its
    // 12. Derived defaults are run as expressions here instead of reading a stored number.
    EXPECT_EQ(hit->guardPauseTime[0].executeAsInt(context, nullptr, false), 8);
    EXPECT_EQ(hit->guardPauseTime[1].executeAsInt(context, nullptr, false), 12);
    // Power that is not written follows from the damage: 30 * 0.7 is 21 for a hit. The second
    // entry is 10, which is what half of 21 gives once 10.5 is cut to a whole number.
    EXPECT_FLOAT_EQ(hit->getPower[0].executeAsFloat(context, nullptr), 30 * 0.7f);
    EXPECT_EQ(hit->getPower[1].executeAsInt(context, nullptr, false), 10);
    // The n in ground.velocity stands for a component left out and is stored as -1, while -4 fills
    // the second slot as a float.
    EXPECT_EQ(hit->groundVelocity[0].value.i, -1);
    EXPECT_FLOAT_EQ(hit->groundVelocity[1].value.f, -4.0f);
    EXPECT_EQ(hit->hitOnce.value.i, 0);
    struct Failure
    {
        const char* keys;
        const char* errors;
    };
    // Without its comma, "5 Miss" is read as one expression, so the trigger compiler reports the
    // name, in lower case. The animtype and affectteam messages repeat the value as it was
    // written.
    const Failure failures[] = {{"priority = 5 Miss\n", "Invalid trigger: miss\nError parsing HitDef\n"},
                                {"attr = S,\n", "Error parsing HitDef\n"},
                                {"animtype = X\n", "Invalid animtype: X\nError parsing HitDef\n"},
                                {"affectteam = Q\n", "Invalid affectteam value: Q\nError parsing HitDef\n"}};
    for (const Failure& failure : failures) {
        // A new Capture takes over the shared log and the bindings, and its end puts the default
        // bindings back. From here on the outer capture must not be used.
        Capture failed;
        StateDefs bad;
        EXPECT_FALSE(bad.parse(controller("HitDef", failure.keys))) << failure.keys;
        EXPECT_EQ(failed.errors().substr(0, std::strlen(failure.errors)), failure.errors) << failure.keys;
    }
    Capture reversal;
    StateDefs noAttr;
    EXPECT_FALSE(noAttr.parse(controller("ReversalDef", "")));
    // The 32 characters are exactly the expected line with its newline; the outer levels' lines
    // after it are not compared.
    EXPECT_EQ(reversal.errors().substr(0, 32), "Missing reversal.attr parameter\n");
}

TEST(Controllers, VarRangeSetWithoutAValueEndsTheRun)
{
    Capture capture;
    StateDefs defs;
    // This error is thrown instead of returned, so parse gives no result and the outer levels add
    // no lines. The log therefore holds the one message alone.
    EXPECT_THROW(defs.parse(controller("VarRangeSet", "first = 1\n")), const char*);
    EXPECT_EQ(capture.errors(), "VarRangeSet value not specified.\n");
}

TEST(Controllers, ClipboardTexts)
{
    struct Case
    {
        const char* keys;
        const char* text;
        int count;
        const char* errors;
    };
    // A null text marks a row that must fail. Seven conversions are one more than the limit of 6,
    // and three params for a single %d fail as well. An empty error text on a failing row means
    // that the message is not checked.
    const Case cases[] = {
        {"text = \"a %d b %5.2f 100%%\\n\"\nparams = 1, 2.0\n", "a %d b %5.2f 100%\n", 2, ""},
        {"text = \"%s\"\n", nullptr, 0, "Invalid format specifier in \"%s\"\n"},
        {"text = \"%d%d%d%d%d%d%d\"\n", nullptr, 0, "More than 6 parameters in \"%d%d%d%d%d%d%d\"\n"},
        {"text = \"a %d\"\nparams = 1, 2, 3\n", nullptr, 0, ""},
        {"text = \"abc\\\n", nullptr, 0, "Message text not quote-delimited.\n"},
        {"text = abc\n", nullptr, 0, "Message text not quote-delimited.\n"},
        {"text = \"abc\" x\n", nullptr, 0, "Trailing non-delimited text detected: \"abc\" x\n"},
        {"", nullptr, 0, "Text not specified for DisplayToClipboard.\n"},
    };
    for (const Case& c : cases) {
        Capture capture;
        StateDefs defs;
        const bool loads = defs.parse(controller("DisplayToClipboard", c.keys));
        EXPECT_EQ(loads, c.text != nullptr) << c.keys;
        EXPECT_EQ(capture.errors().substr(0, std::strlen(c.errors)), c.errors) << c.keys;
        if (!loads)
            continue;
        const auto* record = static_cast<const Engine::MClipboardText*>(defs.state(200, 0)->record);
        // Only the first row gets this far, so the fixed numbers below belong to its text. The
        // stored text already has %% reduced to % and the written \n turned into a newline.
        EXPECT_STREQ(record->text, c.text);
        EXPECT_EQ(record->count, c.count);
        EXPECT_EQ(record->kinds[0], Engine::MClipboardText::ConversionInt);
        EXPECT_EQ(record->kinds[1], Engine::MClipboardText::ConversionFloat);
        // Positions count from 0 in the stored text: in "a %d b %5.2f" the second conversion
        // starts at 7 and is 5 characters long.
        EXPECT_EQ(record->positions[1], 7);
        EXPECT_EQ(record->lengths[1], 5);
    }
}

// Cut and scrambled copies of a sample compile to a result or a message, never a crash.
void compileMutations(const std::string& sample, int rounds)
{
    // The fixed seed makes every run produce the same texts, so a failure can be repeated.
    unsigned seed = 12345;
    for (int round = 0; round < rounds; ++round) {
        Capture capture;
        // The cut point moves on by 7 characters each round and wraps at the sample's length.
        // Round 0 tests the empty text and round 3 a text of 21 characters.
        std::string text = sample.substr(0, std::size_t(round) * 7 % sample.size());
        for (int k = 0; k < 4; ++k) {
            // Unsigned arithmetic wraps around by definition, which this generator relies on.
            seed = seed * 1103515245u + 12345u;
            // The remainder gives 0 to 94, so the new character is printable ASCII from 32 to 126.
            // The check for an empty text avoids a remainder by zero.
            if (!text.empty())
                text[(seed >> 8) % text.size()] = char(32 + (seed >> 16) % 95);
        }
        StateDefs defs;
        try {
            // The result is dropped because loading and failing are both fine here; only a crash
            // or a throw counts.
            defs.parse(text);
        } catch (const char*) {
            // Only the stack-overflow-sized texts end the run; none of these are.
            ADD_FAILURE() << text;
        }
    }
}

TEST(StateDefs, HostileFilesGiveMessages)
{
    compileMutations(controller("ChangeState", "value = ifelse(var(1) = [1, 5], 2, -3) * (1 + 2)\n"
                                               "ctrl = cond(time > 3, 1, 0)\ntriggerall = AnimElem = 2, >= 1\n"),
                     400);
    // Several controllers share one statedef, so growing cuts reach the key readers of one type
    // after another.
    compileMutations(controller("Projectile", "projanim = 100\nattr = S, NA\nvelocity = 2, -1\nafterimage.time = 3\n")
                         + "[State 200, h]\ntype = Helper\ntrigger1 = 1\nname = \"x\"\nid = 3\nsize.xscale = 2\n"
                         + "[State 200, e]\ntype = Explod\ntrigger1 = 1\nanim = F100\npos = 1, 2\npostype = p2\n"
                         + "[State 200, m]\ntype = ModifyExplod\ntrigger1 = 1\nid = 3\nscale = 2, 2\n"
                         + "[State 200, b]\ntype = ModifyBG\ntrigger1 = 1\nid = 1\npos = 1, 2\ntrans = add\n"
                         + "[State 200, d]\ntype = HitDef\ntrigger1 = 1\nattr = S, NA\ndamage = 10, 2\n",
                     600);
}

// Texts past every size the compiler keeps: each loads or gives its message.
TEST(StateDefs, OversizedTextsGiveMessages)
{
    const std::string longName(100, 'q');
    const std::string megabyte(1 << 20, '1');
    struct Case
    {
        std::string text;
        bool loads;
    };
    // Size alone is no error: a number of 1,048,576 digits, a line padded with as many spaces,
    // long labels and a statedef header without a number all load. What fails is the unclosed
    // nesting and the long names that have to be looked up.
    const Case cases[] = {
        {controller("Null", "trigger2 = " + std::string(10000, '(') + "1\n"), false},
        {controller("ChangeState", "value = " + megabyte + "\n"), true},
        {controller("Null", "trigger2 = 1 " + std::string(1 << 20, ' ') + "\n"), true},
        {controller(longName, ""), false},
        {controller("Null", "trigger2 = " + longName + "\n"), false},
        {controller("Null", "trigger2 = command = \"" + longName + "\"\n"), false},
        {controller("Null", "trigger2 = gethitvar(" + longName + ")\n"), false},
        {controller("Helper", "name = \"" + longName + "\"\n"), true},
        {"[Statedef " + longName + "]\n[State 0, 1]\ntype = Null\ntrigger1 = 1\n", true},
        {"[Statedef 200]\n[State 200, " + longName + longName + longName + "]\ntype = Null\ntrigger1 = 1\n", true},
    };
    for (const Case& c : cases) {
        Capture capture;
        StateDefs defs;
        bool loads = false;
        try {
            loads = defs.parse(c.text);
        } catch (const char*) {
            ADD_FAILURE() << c.text.substr(0, 80);
        }
        EXPECT_EQ(loads, c.loads) << c.text.substr(0, 80) << capture.errors().substr(0, 200);
        // A refused text must say why, so a silent failure is an error here too.
        if (!loads) {
            EXPECT_NE(capture.errors(), "") << c.text.substr(0, 80);
        }
    }
}

} // namespace
