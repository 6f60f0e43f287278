// Small texts read with the shipped descriptor: forms of the engine's grammar that community
// files use and the engine reads (1.1 screen and font parameters, keywords the engine reads
// by their first letter, optional operators of trigger arguments).
#include "support/enginedocument.h"

#include "parser/engineversions.h"

#include <gtest/gtest.h>

namespace {

using ParserTest::V10;
// Parameters that draw a version warning under V10 in the last test below are accepted under this
// number.
const quint32 V11 = 0x03000000;

// One text with the exact messages it must give, in order; an empty list means it must parse
// silently. `text` is not owned, so an array built by controller() has to stay in a local variable
// while the cases run.
struct Case
{
    int kind;
    quint32 version;
    const char* text;
    QStringList messages;
};

// Every message as "line: level: text".
QStringList leveledMessages(const EngineDocument& document)
{
    // Indexed by the message type; qBound keeps a value outside 0 to 2 from reading past the
    // array.
    static const char* const levels[] = {"error", "warning", "information"};
    QStringList out;
    KV::Messages* list = document.fileMessages();
    for (int i = 0, n = list->count(KV::Message::All); i < n; ++i) {
        const KV::Message m = list->at(unsigned(i), KV::Message::All);
        // The level and the text are put in by one arg() call, so a "%" followed by a digit in the
        // level could not swallow the text.
        out << QStringLiteral("%1: %2: %3").arg(m.line + 1).arg(QLatin1String(levels[qBound(0, int(m.type), 2)]), m.text);
    }
    return out;
}

// Takes a pointer range, so that arrays of any length can be passed with std::begin and std::end.
void expectCases(const Case* begin, const Case* end)
{
    for (const Case* c = begin; c != end; ++c) {
        // A new document for each case, so neither messages nor version carry over from the one
        // before.
        EngineDocument document(c->kind);
        document.setVersion(c->version);
        document.fromString(QString::fromUtf8(c->text));
        // Lists are compared whole, so an extra, missing or reordered message fails; the text
        // itself labels the failure.
        EXPECT_EQ(leveledMessages(document), c->messages) << c->text;
    }
}

const char* const stateHead = "[Statedef 200]\n"
                              "type = S\n"
                              "\n";

// Returns an array that owns the joined text. Callers keep it in a named variable, because
// constData() points into it.
QByteArray controller(const char* body)
{
    return QByteArray(stateHead) + "[State 200, 1]\n" + body;
}

TEST(DescriptorForms, SharedControllerParameters)
{
    // A full set of parameters, among them ones such as "movetime" and "p2defmul", that must pass
    // without a message.
    const QByteArray superPause = controller("type = SuperPause\n"
                                             "trigger1 = 1\n"
                                             "time = 30\n"
                                             "movetime = 30\n"
                                             "endcmdbuftime = 5\n"
                                             "pausebg = 0\n"
                                             "anim = S30\n"
                                             "sound = S10, 0\n"
                                             "darken = 1\n"
                                             "p2defmul = 1\n"
                                             "poweradd = -1000\n"
                                             "unhittable = 1\n");
    const QByteArray misspelled = controller("type = SuperPause\n"
                                             "trigger1 = 1\n"
                                             "movetiem = 30\n");
    const Case cases[] = {
        {MCodeFile::StateFile, V10, superPause.constData(), {}},
        {MCodeFile::StateFile, V10, misspelled.constData(),
         {"7: warning: Unknown parameter 'movetiem' for 'SuperPause' block"}},
    };
    expectCases(std::begin(cases), std::end(cases));
}

TEST(DescriptorForms, KeywordsReadByTheirFirstLetter)
{
    const QByteArray hitDef = controller("type = HitDef\n"
                                         "trigger1 = 1\n"
                                         "attr = S, NA\n"
                                         "animtype = Med\n"
                                         "air.animtype = heavy\n"
                                         "fall.animtype = Up\n"
                                         "ground.type = Hard\n"
                                         "air.type = low\n");
    // Words that cannot be matched by their first letter. The two parameters answer differently:
    // "Trip" is an invalid keyword for animtype, "Zap" an unknown one for ground.type.
    const QByteArray unusable = controller("type = HitDef\n"
                                           "trigger1 = 1\n"
                                           "attr = S, NA\n"
                                           "animtype = Trip\n"
                                           "ground.type = Zap\n");
    // Projectile takes the same animtype values as HitDef, here as a single letter.
    const QByteArray projectile = controller("type = Projectile\n"
                                             "trigger1 = 1\n"
                                             "attr = S, SP\n"
                                             "animtype = M\n");
    // Written without controller(), so lines count from the first [Statedef] header. Here a
    // spelled-out word is still read by its first letter but gets a warning, unlike "Med" in a
    // HitDef; "Zero" and "Q" match nothing.
    const char* const stateDef = "[Statedef 210]\n"
                                 "type = Stand\n"
                                 "movetype = Attack\n"
                                 "physics = Zero\n"
                                 "\n"
                                 "[Statedef 211]\n"
                                 "type = Q\n"
                                 "\n"
                                 "[Statedef 212]\n"
                                 "physics = Statetype\n";
    const QByteArray shortened = controller("type = HitDef\n"
                                            "trigger1 = 1\n"
                                            "attr = S, NA\n"
                                            "animtype = L\n"
                                            "air.animtype = Med\n"
                                            "ground.type = hight\n"
                                            "air.type = H\n");
    // The controller treats spelled-out words as the [Statedef] header does: each is read by its
    // first letter and reported.
    const QByteArray stateTypeSet = controller("type = StateTypeSet\n"
                                               "trigger1 = 1\n"
                                               "statetype = Air\n"
                                               "movetype = Idle\n"
                                               "physics = None\n");
    const Case cases[] = {
        {MCodeFile::StateFile, V10, hitDef.constData(), {"11: warning: 'Hard' is read as 'High'"}},
        {MCodeFile::StateFile, V10, shortened.constData(), {"10: warning: 'hight' is read as 'High'"}},
        {MCodeFile::StateFile, V10, unusable.constData(),
         {"8: warning: Invalid keyword 'Trip'", "9: warning: Unknown keyword 'Zap'"}},
        {MCodeFile::StateFile, V10, projectile.constData(), {}},
        {MCodeFile::StateFile, V10, stateDef,
         {"2: warning: 'Stand' is read as 'S'", "3: warning: 'Attack' is read as 'A'",
          "4: warning: Unknown keyword 'Zero'", "7: warning: Unknown keyword 'Q'",
          "10: warning: 'Statetype' is read as 'S'"}},
        {MCodeFile::StateFile, V10, stateTypeSet.constData(),
         {"7: warning: 'Air' is read as 'A'", "8: warning: 'Idle' is read as 'I'",
          "9: warning: 'None' is read as 'N'"}},
    };
    expectCases(std::begin(cases), std::end(cases));
}

TEST(DescriptorForms, OptionalOperatorsOfTriggerArguments)
{
    // The second argument may be a bare number, follow an operator or be left out. The Proj
    // triggers carry a number joined to their name, as in ProjHit1234, and "projhit20" shows that
    // letter case does not matter.
    const QByteArray triggers = controller("type = Null\n"
                                           "trigger1 = AnimElem = 3, 1\n"
                                           "trigger2 = AnimElem = 3, >= 1\n"
                                           "trigger3 = ProjHit1234 = 1, < 5\n"
                                           "trigger4 = ProjContact = 1, 2\n"
                                           "trigger5 = ProjGuarded5000 = 1, != 2\n"
                                           "trigger6 = projhit20 = 1\n"
                                           "trigger7 = TimeMod = 4, 0\n");
    // The limits of those forms: a comma must be followed by an argument, and only digits may
    // extend the name, so "ProjHitBogus" is unknown as a whole.
    const QByteArray broken = controller("type = Null\n"
                                         "trigger1 = AnimElem = 3,\n"
                                         "trigger2 = ProjHitBogus = 1\n");
    const Case cases[] = {
        {MCodeFile::StateFile, V10, triggers.constData(), {}},
        {MCodeFile::StateFile, V10, broken.constData(),
         {"6: error: Unexpected token: expected Integer got End of Line",
          "7: error: Unknown trigger 'ProjHitBogus'"}},
    };
    expectCases(std::begin(cases), std::end(cases));
}

// BgDist takes an expression in parentheses and then its component.
TEST(DescriptorForms, AnExpressionFollowedByAComponent)
{
    const quint32 vel = 0x04008000;
    // The argument holds parentheses of its own, so the one closing var(1) must not end it; the
    // component comes after the outer one. "A" is no component, and without parentheses the parser
    // stops at the number.
    const QByteArray text = controller("type = Null\n"
                                       "trigger1 = BgDist(var(1) + 2) X > 10\n"
                                       "trigger2 = BgDist(3) A\n"
                                       "trigger3 = BgDist 3\n");
    const Case cases[] = {
        {MCodeFile::StateFile, vel, text.constData(),
         {"7: error: Unknown value", "8: error: Unexpected: expected ( got Integer ('3')"}},
    };
    expectCases(std::begin(cases), std::end(cases));
}

TEST(DescriptorForms, ScreenAndFontParametersOfOneDotOne)
{
    const char* const fight = "[Info]\n"
                              "name = \"Bars\"\n"
                              "\n"
                              "[Combo]\n"
                              "team1.pos = 30, 260\n"
                              "team2.start.x = 1520\n"
                              "team1.counter.font = 2, 3, 1\n"
                              "team2.text.text = \"COMBO\"\n"
                              "team2.displaytime = 90\n"
                              "\n"
                              "[WinIcon]\n"
                              "p1.bg0.spr = 120, 0\n"
                              "p2.bg0.offset = 1, 2\n";
    // Dotted names in two sections of a motif, checked only for being accepted under V11.
    const char* const system = "[Infobox]\n"
                               "text.font = 6, 0, 1\n"
                               "\n"
                               "[Option Info]\n"
                               "fadein.time = 8\n"
                               "fadeout.time = 8\n"
                               "title.offset = 640, 38\n"
                               "title.font = 4, 0, 0\n";
    const char* const font = "[Info]\n"
                             "name = \"Digits\"\n"
                             "\n"
                             "[Def]\n"
                             "Type = bitmap\n"
                             "BankType = palette\n"
                             "Size = 8, 8\n";
    // The same text appears with both versions, so a difference in messages can come only from the
    // version set on the document. The V10 rows keep a parameter from being accepted everywhere by
    // mistake.
    const Case cases[] = {
        {MCodeFile::FightFile, V11, fight, {}},
        {MCodeFile::FightFile, V10, fight,
         {"5: warning: Invalid parameter for current project version",
          "6: warning: Invalid parameter for current project version",
          "7: warning: Invalid parameter for current project version",
          "8: warning: Invalid parameter for current project version",
          "9: warning: Invalid parameter for current project version",
          "12: warning: Invalid parameter for current project version",
          "13: warning: Invalid parameter for current project version"}},
        {MCodeFile::MotifFile, V11, system, {}},
        {MCodeFile::FontFile, V11, font, {}},
        {MCodeFile::FontFile, V10, font, {"6: warning: Invalid parameter for current project version"}},
    };
    expectCases(std::begin(cases), std::end(cases));
}

} // namespace
