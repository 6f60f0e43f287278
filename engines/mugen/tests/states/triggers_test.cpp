// The trigger compiler: names in any case, redirections, the forms written after a name,
// version gates and the messages of malformed references.
#include "states/statetestsupport.h"

#include "engine/states/expressioncompiler.h"
#include "engine/states/hitattributes.h"
#include "engine/states/mstatebindings.h"
#include "engine/states/mtrigger.h"
#include "engine/states/triggertables.h"
#include "engine/support/criticalerror.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace {

using Engine::MInstructionScope;
using Engine::MTrigger;
using StateTest::Capture;

// Compiles the text and gives its last trigger, or null; the scope is kept for destruction.
class Compiled
{
public:
    Compiled(const char* text, unsigned version = 0x01000000u, std::vector<std::string> commands = {})
        : m_info(version)
    {
        // Command labels are looked up while compiling, so the list has to be in place before the
        // parse.
        m_info.commands = std::move(commands);
        // Starting from a plain integer gives the destructor a valid scope to destroy even when
        // the compile fails.
        m_scope = MInstructionScope::ofInt(-1);
        m_ok = Engine::parseExpressionScope(&m_info, text, m_scope, nullptr, Engine::ExpressionAny) == 1;
    }
    ~Compiled() { m_scope.destroy(); }
    bool ok() const { return m_ok; }
    const MTrigger* trigger() const
    {
        if (!m_ok)
            return nullptr;
        // A scope of one instruction keeps it in value, while longer ones use the kinds and values
        // arrays. The arrays are searched from the end to find the last trigger. The pointer
        // belongs to the scope and is valid only while this object lives.
        if (m_scope.isSingle())
            return m_scope.singleKind() == Engine::TokenTrigger ? m_scope.value.trigger : nullptr;
        for (int i = m_scope.length - 1; i >= 0; --i) {
            if (m_scope.kinds[i] == Engine::TokenTrigger)
                return m_scope.values[i].trigger;
        }
        return nullptr;
    }
    const MInstructionScope& scope() const { return m_scope; }

private:
    StateTest::Context m_info;
    MInstructionScope m_scope;
    bool m_ok = false;
};

// A reference that compiles for the catalogue entry: its arguments and the form after it.
std::string referenceFor(const Engine::MTriggerName& entry)
{
    const std::string name = entry.name;
    // Names that need one particular form after them. This table is searched before the id rules
    // below, which would give such a name only a bare or generic form.
    static const std::pair<const char*, const char*> forms[] = {
        {"animelem", " = 1"},         {"timemod", " = 4, 1"},          {"command", " = \"x\""},
        {"statetype", " = S"},        {"p2statetype", " != A"},        {"movetype", " = H"},
        {"p2movetype", " = I"},       {"hitdefattr", " = SC, NA"},     {"name", " = \"kfm\""},
        {"p1name", " = \"kfm\""},     {"p2name", " = \"kfm\""},        {"p3name", " = \"kfm\""},
        {"p4name", " = \"kfm\""},     {"authorname", " = \"me\""},     {"teammode", " = simul"},
        {"gethitvar", "(fall.xvel)"}, {"const", "(size.height)"},      {"stageinfo", "(info.name) = \"x\""},
        {"stagevar", "(info.author) = \"x\""}, {"ifelse", "(1, 2, 3)"}, {"cond", "(1, 2, 3)"},
        {"log", "(2, 8)"},            {"projhittime", "(0)"},          {"projguardedtime", "(0)"},
        {"projcontacttime", "(0)"},   {"projcanceltime", "(0)"}};
    for (const auto& form : forms) {
        if (name == form.first)
            return name + form.second;
    }
    // These ids need a component, so x is added. 355 takes an argument in front of it as well,
    // giving "(1) x".
    switch (entry.id) {
    case 4: case 5: case 6: case 8: case 9: case 21: case 103: case 203: case 204: case 355:
        return entry.id == 355 ? name + "(1) x" : name + " x";
    default:
        break;
    }
    // The remaining ids from 320 to 399 take one argument in parentheses; everything else compiles
    // as the bare name.
    if (entry.id >= 320 && entry.id < 400)
        return name + "(1)";
    return name;
}

std::string mixedCase(std::string text)
{
    // Raises every second character from the first on, so animelem becomes AnImElEm. In the
    // command reference the label x falls on index 11 and stays lower case, which matters because
    // commandNumber compares by exact case.
    for (std::size_t i = 0; i < text.size(); i += 2)
        text[i] = char(std::toupper(static_cast<unsigned char>(text[i])));
    return text;
}

TEST(Triggers, EveryCatalogueNameCompilesInAnyCaseToItsId)
{
    int count = 0;
    const Engine::MTriggerName* names = Engine::triggerNames(count);
    for (int i = 0; i < count; ++i) {
        Capture capture;
        const std::string reference = referenceFor(names[i]);
        for (const std::string& text : {reference, mixedCase(reference)}) {
            // Names outside the character's version log a message, so this version must admit the
            // whole catalogue for the empty log expected below.
            Compiled compiled(text.c_str(), 0xE0000100u, {"x"});
            ASSERT_TRUE(compiled.ok()) << text << ": " << Engine::g_lastError << capture.errors();
            ASSERT_NE(compiled.trigger(), nullptr) << text;
            const int id = compiled.trigger()->id;
            // The argument can change which trigger a name turns into, so entry 360 is also
            // accepted as 182.
            const bool variant = (names[i].id == 360 && id == 182);
            EXPECT_TRUE(id == names[i].id || variant) << text << " gives " << id;
        }
        EXPECT_EQ(capture.errors(), "") << reference;
    }
}

TEST(Triggers, SuffixesRedirectionsAndForms)
{
    Capture capture;
    {
        Compiled winKO("WinKO"), winTime("WinTime"), win("Win");
        // The suffix does not change the trigger, only its selector: 1 for KO, 3 for Time, and -1
        // when there is none.
        EXPECT_EQ(winKO.trigger()->selector, 1);
        EXPECT_EQ(winTime.trigger()->selector, 3);
        EXPECT_EQ(win.trigger()->selector, -1);
        EXPECT_EQ(win.trigger()->id, Engine::TrigWin);
    }
    {
        // One reference fills four fields: the digits in the name select 12, the first value is 1,
        // and the part after the comma gives the comparison and its operand 5. Without digits the
        // selector is 0, and without a comma the comparison is equality.
        Compiled projHit("ProjHit12 = 1, < 5");
        ASSERT_TRUE(projHit.ok());
        EXPECT_EQ(projHit.trigger()->selector, 12);
        EXPECT_EQ(projHit.trigger()->contactValue, 1);
        EXPECT_EQ(projHit.trigger()->comparison, Engine::CmpLess);
        EXPECT_EQ(projHit.trigger()->operand, 5);
        Compiled plain("ProjHit = 1");
        EXPECT_EQ(plain.trigger()->selector, 0);
        EXPECT_EQ(plain.trigger()->comparison, Engine::CmpEqual);
    }
    {
        Compiled elem("AnimElem = 3, [2, 6)");
        ASSERT_TRUE(elem.ok());
        // Element numbers are written from 1 and stored from 0, so 3 becomes 2. The TimeMod
        // divisor below is stored as written.
        EXPECT_EQ(elem.trigger()->selector, 2);
        EXPECT_EQ(elem.trigger()->comparison, Engine::CmpClosedOpen);
        // The mixed brackets of [2, 6) decide the comparison: 2 is included and 6 is not.
        EXPECT_EQ(elem.trigger()->highOperand, 6);
        Compiled timeMod("TimeMod = 4, 1");
        EXPECT_TRUE(timeMod.ok());
        EXPECT_EQ(timeMod.trigger()->selector, 4);
    }
    {
        Compiled helper("helper, Life");
        ASSERT_TRUE(helper.ok());
        EXPECT_EQ(helper.trigger()->redirection, Engine::RedirHelper);
        // helper may stand without an argument and then gets 0, but playerid does not compile
        // without one.
        EXPECT_EQ(helper.trigger()->redirectionArgument.value.i, 0);
        Compiled target("target(5), Pos X");
        ASSERT_TRUE(target.ok());
        EXPECT_EQ(target.trigger()->redirectionArgument.value.i, 5);
        EXPECT_FALSE(Compiled("playerid, Life").ok());
    }
    {
        Compiled stageInfo("StageVar(info.author) = \"x\"");
        ASSERT_TRUE(stageInfo.ok());
        // A text argument turns StageVar into the stage info trigger. A numeric argument is a
        // separate form that depends on the version: it fails with the default one and compiles
        // with 0xE0000100.
        EXPECT_EQ(stageInfo.trigger()->id, Engine::TrigStageInfo);
        EXPECT_EQ(stageInfo.trigger()->selector, 4);
        EXPECT_FALSE(Compiled("StageVar(3)").ok());
        EXPECT_TRUE(Compiled("StageVar(3)", 0xE0000100u).ok());
    }
    {
        Compiled fallX("GetHitVar(fall.xvel)"), fallY("GetHitVar(fall.yvel)");
        EXPECT_EQ(fallX.trigger()->operand, 25);
        EXPECT_EQ(fallY.trigger()->operand, 26);
        EXPECT_EQ(fallY.trigger()->resultType, 2);
    }
    {
        Compiled attr("HitDefAttr = S, NA");
        ASSERT_TRUE(attr.ok());
        EXPECT_EQ(attr.trigger()->operand, 9);
        Compiled command("command != \"hold_fwd\"", 0x01000000u, {"x", "hold_fwd"});
        ASSERT_TRUE(command.ok());
        // The label is resolved to its place in the command list, counted from 0, so the second
        // label gives 1.
        EXPECT_EQ(command.trigger()->operand, 1);
        EXPECT_EQ(command.trigger()->comparison, Engine::CmpNotEqual);
    }
}

TEST(Triggers, VersionGatesOfComponentsAndNames)
{
    Capture capture;
    // The gate is no plain minimum: 0x00201001 is smaller than both refused versions and still
    // allows Pos Z.
    EXPECT_FALSE(Compiled("Pos Z", 0x01000000u).ok());
    EXPECT_FALSE(Compiled("Pos Z", 0x01010000u).ok());
    EXPECT_TRUE(Compiled("Pos Z", 0x00201001u).ok());
    EXPECT_TRUE(Compiled("Pos Z", 0xE0000100u).ok());
    EXPECT_FALSE(Compiled("Pos").ok());
    // A name from the wrong version is only reported and still compiles. The Pos failures above
    // log nothing, so this is the single line in the log.
    EXPECT_TRUE(Compiled("ScreenWidth", 0x01000000u).ok());
    EXPECT_EQ(capture.errors(), "Trigger not valid for mugenversion of character: screenwidth\n");
}

TEST(Triggers, MessagesOfMalformedReferences)
{
    struct Case
    {
        const char* text;
        const char* error;
    };
    // An empty error means that the failure must leave the log empty, not that the message is
    // ignored. Names are reported in lower case however they were written.
    const Case cases[] = {
        {"Winner", "Invalid win trigger: winner\n"},
        {"LoseTie", "Invalid lose trigger: losetie\n"},
        {"Nonsense", "Invalid trigger: nonsense\n"},
        {"AnimElem = 0", "Anim must be > 0\n"},
        {"TimeMod = 0, 1", ""},
        {"TimeMod = 4", ""},
        {"Const(nothing)", "Invalid constname nothing in: const\n"},
        {"GetHitVar(zoff)", "Invalid varname zoff in: gethitvar\n"},
        {"Const size.height", "Need to specify const(varname): size.height\n"},
        {"Const(size.height", "Missing closing parenthesis: (size.height\n"},
        {"command = \"nope\"", "Undefined command label: \"nope\".\nIf not misspelling in CNS, check CMD\n"},
        {"TeamMode = pairs", "Invalid TeamMode pairs in teammode\n"},
        {"StateType = X", ""},
        {"Name = kfm", ""},
    };
    for (const Case& c : cases) {
        Capture capture;
        EXPECT_FALSE(Compiled(c.text).ok()) << c.text;
        EXPECT_EQ(capture.errors(), c.error) << c.text;
        // rfind with position 0 tests whether the text starts with "Died parsing". The rows
        // starting with N, Nonsense and Name, are exempt from that wording.
        EXPECT_EQ(std::string(Engine::g_lastError).rfind("Died parsing", 0) == 0 || c.text[0] == 'N',
                  true) << c.text << ": " << Engine::g_lastError;
    }
}

TEST(Triggers, HitAttributeTexts)
{
    struct Case
    {
        const char* text;
        int bits;
    };
    // S, C and A are the bits 1, 2 and 4, and NA, SA and HA are 8, 16 and 32. SCA with AA is
    // therefore 7 + 56 = 63. An unknown state letter or a comma with nothing after it gives -1,
    // while an unknown class after a valid one is skipped and leaves the 9.
    const Case cases[] = {{"S, NA", 9}, {"SCA, AA", 63}, {"SCA", 7}, {"S,", -1}, {"S, NA, XY", 9},
                          {"A, A", 4 + 4088}, {"X, NA", -1}, {"SC, NA, SA, HA", 3 + 8 + 16 + 32}};
    for (const Case& c : cases)
        EXPECT_EQ(Engine::parseHitDefAttr(c.text, nullptr), c.bits) << c.text;
}

TEST(Triggers, CondRunsOneBranchAndIfElseAllThree)
{
    Capture capture;
    // The assignments show which branches ran. cond writes only var(1), the chosen branch, whereas
    // ifelse below writes both variables although it returns just one value.
    StateTest::evaluate("cond(1, var(1) := 5, var(2) := 5)", capture);
    EXPECT_EQ(capture.assigned.size(), 1u);
    EXPECT_EQ(capture.assigned.count({Engine::OpAssignVar, 1}), 1u);
    Capture both;
    StateTest::evaluate("ifelse(1, var(1) := 5, var(2) := 5)", both);
    EXPECT_EQ(both.assigned.size(), 2u);
}

TEST(Triggers, TriggersNeedingAPlayerGoToTheGameSide)
{
    Capture capture;
    Compiled life("life");
    int i = 0;
    float f = 0.0f;
    // The bindings made by Capture have no handler for game triggers, so running life logs its
    // code and throws. Compiling it alone needs no handler.
    EXPECT_THROW(life.scope().execute(capture.context(), i, f, nullptr), const char*);
    EXPECT_EQ(capture.errors(), "Missing trigger code 15\n");
}

TEST(Triggers, GameTypeOneGivesBottomInsteadOfNothing)
{
    Capture capture;
    const int noTriggers = 1;
    // The binding keeps a pointer and not the value, so the integer has to outlive the evaluation.
    Engine::g_stateBindings.gameType = &noTriggers;
    const StateTest::Value value = StateTest::evaluate("time + ifelse(1, 2, 3) = 0", capture);
    EXPECT_EQ(value.result, MInstructionScope::Int);
    // If time merely counted as 0, the sum would be 2 and the comparison would give 0. The 1 shows
    // that the missing value carries through the addition.
    EXPECT_EQ(value.i, 1);
}

TEST(Triggers, CopiesOwnTheirTextsAndBranches)
{
    Capture capture;
    Compiled name("name = \"kfm\" && cond(1, pi, e)");
    ASSERT_TRUE(name.ok());
    MInstructionScope copy;
    Engine::cloneInstructionScope(copy, name.scope());
    // The lengths have to agree before the loop, which uses one index for both scopes.
    ASSERT_EQ(copy.length, name.scope().length);
    for (int i = 0; i < copy.length; ++i) {
        if (copy.kinds[i] == Engine::TokenTrigger) {
            // Both scopes are destroyed separately, the copy here and the original by Compiled. A
            // shared trigger pointer would be released twice.
            EXPECT_NE(copy.values[i].trigger, name.scope().values[i].trigger);
        }
    }
    copy.destroy();
}

} // namespace
