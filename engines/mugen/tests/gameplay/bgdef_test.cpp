// Reading backgrounds: the reader's messages, element kinds and values, controllers, and the
// debugger's link to the lists of the definition on show.
#include "engine/gameplay/background/mbgdef.h"
#include "engine/gameplay/background/mdebugbgdef.h"
#include "engine/states/mexeccontextinfo.h"
#include "engine/support/criticalerror.h"

#include "gameplay/bgrecorder.h"
#include "gameplay/bgsupport.h"
#include "gameplay/bgtext.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using BGTest::parseBackground;
using Engine::MBG;
using Engine::MBGCtrl;

// Being a QByteArray, this lets the literals in the tests be joined to it with +.
const QByteArray Def = "[BGDef]\n";
// The single action the texts can refer to. A test that names action 5 gets a missing one even
// when this is appended.
const QByteArray Action1 = "[Begin Action 1]\n0,0, 0,0, 5\n";

TEST(BGDefParse, FailuresLogTheReason)
{
    // Each text fails at one point, and the message must be the whole log. A missing action reads
    // the same whether the text has no actions or others. The last two show that modifybg counts
    // as an unknown type when no execution context is passed; the test with a context below reads
    // it.
    struct Case
    {
        QByteArray text;
        const char* message;
    } const cases[] = {
        {Def + "[BGCtrlDef a]\n[BGCtrl b]\ntype = null\n", "Need at least one [BG] type bg\n"},
        {"[BG a]\ntype = normal\nspriteno = 0,0\n", "Can't access group BGDef\n"},
        {Def + "[BG a]\nspriteno = 0,0\n", "Missing type in [BG a]\n"},
        {Def + "[BG a]\ntype = xyz\nspriteno = 0,0\n", "Invalid type: xyz in [BG a]\n"},
        {Def + "[BG a]\ntype = normal\nspriteno = 0\n", "Invalid number of args for spriteno in [BG a]\n"},
        {Def + "[BG a]\ntype = normal\n", "Either spriteno or actionno must be specified in [BG a]\n"},
        {Def + "[BG a]\ntype = parallax\nxscale = 1,1\n", "Either spriteno or actionno must be specified in [BG a]\n"},
        {Def + "[BG a]\ntype = anim\n", "Either spriteno or actionno must be specified in [BG a]\n"},
        {Def + "[BG a]\ntype = normal\nspriteno = 0,0\ntrans = glow\n", "Invalid argument: trans = glow in [BG a]"},
        {Def + "[BG a]\ntype = normal\nspriteno = 9,9\n",
         "Sprite doesn't exist: 9,9\nError adding BG sprite 9,9 for [BG a]\n"},
        {Def + "[BG a]\ntype = anim\nactionno = 5\n", "Error adding BG anim 5 for [BG a]\n"},
        {Def + "[BG a]\ntype = anim\nactionno = 5\n" + Action1, "Error adding BG anim 5 for [BG a]\n"},
        {Def + "[BG a]\ntype = parallax\nspriteno = 0,0\n", "Missing or invalid width or xscale for parallax in [BG a].\n"},
        {Def + "[BG a]\ntype = parallax\nactionno = 1\nxscale = 1,2\n" + Action1,
         "Animated parallax not supported when using xscale parameter in [BG a].\n"},
        {Def + "[BG a]\ntype = dummy\n[BGCtrlDef x]\n[BGCtrl c]\nvalue = 1\n", "0/1 [BGCtrl c]: Missing \"type\" parameter.\n"},
        {Def + "[BG a]\ntype = dummy\n[BGCtrl c]\ntype = spin\n", "Invalid ctrl type: spin\n"},
        {Def + "[BG a]\ntype = dummy\n[BGCtrl c]\ntype = modifybg\n", "Invalid ctrl type: modifybg\n"},
    };
    // The set contains sprite 0,0 and not 9,9, which is what separates the two sprite cases.
    BGTest::SpriteSet sprites = BGTest::testSprites();
    for (const Case& c : cases) {
        const BGTest::Parsed parsed = parseBackground(c.text, sprites.get());
        EXPECT_EQ(parsed.definition, nullptr) << c.text.constData();
        EXPECT_EQ(parsed.log, c.message) << c.text.constData();
    }
    // Sprites are demanded for the definition as a whole, even though its one element is a dummy
    // that draws none.
    const BGTest::Parsed noSprites = parseBackground(Def + "[BG a]\ntype = dummy\n", nullptr);
    EXPECT_EQ(noSprites.definition, nullptr);
    EXPECT_EQ(noSprites.log, "Error: sff file must be specified\n");
    // A spr parameter is followed even when sprites are passed in: the missing file fails the
    // parse instead of falling back to them.
    const BGTest::Parsed missingFile =
        parseBackground("[BGDef]\nspr = no such.sff\n[BG a]\ntype = dummy\n", sprites.get());
    EXPECT_EQ(missingFile.definition, nullptr);
    EXPECT_EQ(missingFile.log, "Error reading sprite no such.sff\n");
}

// Gives the element at a place in file order, counted from zero. The index must exist, since the
// result of find is used unchecked; the tests make sure of the count or of the parse first.
const MBG& element(const Engine::MBGDef& definition, int index)
{
    return *definition.elements->itemAt(definition.elements->find(0, index));
}

TEST(BGDefParse, ElementKindsAndValues)
{
    BGTest::SpriteSet sprites = BGTest::testSprites();
    const BGTest::Parsed parsed = parseBackground(
        Def + "[BG both]\ntype = normal\nspriteno = 0,0\nactionno = 1\nwindow = 10,20,0,0\n"
              "[BG onlysprite]\ntype = anim\nspriteno = 0,0\nmaskwindow = 10,20,0,0\ntrans = add1\n"
              "[BG onlyaction]\ntype = normal\nactionno = 1\ntrans = addalpha\nalpha = 128,128\nmask = 0\n"
              "[BG floor]\ntype = parallax\nspriteno = 0,0\nxscale = 1,1.5\ntile = 3,2\nyscalestart = 50\n"
              "[BG  spaced name]\ntype = dummy\nspriteno = 0,0\nstart = 5, -7\ndelta = .5,.25\nid = 4\nlayerno = 1\n"
              "sin.x = 3, 20, 5\nzoomdelta = 0.5, 9\n"
              + Action1,
        sprites.get());
    ASSERT_NE(parsed.definition, nullptr) << parsed.log;
    const Engine::MBGDef& d = *parsed.definition;
    // Checked first because element() is called with 0 to 4 below.
    ASSERT_EQ(d.elements->count(), 5u);

    // Given both a sprite and an action, a normal element keeps the sprite and drops the action,
    // so actionNo is -1 and no animation state is made.
    const MBG& both = element(d, 0);
    EXPECT_EQ(both.type, MBG::Normal);
    EXPECT_EQ(both.actionNo, -1);
    EXPECT_EQ(both.spriteIndex, 0);
    EXPECT_EQ(both.animState, nullptr);
    EXPECT_EQ(both.name, "both");
    EXPECT_TRUE(both.windowOn);
    EXPECT_TRUE(both.absoluteWindow);
    // The corners 10,20 and 0,0 are put in order, and the far edges then move one on to 11 and 21,
    // so that the last column and row belong to the window.
    EXPECT_EQ((std::vector<int>{both.window.x1, both.window.y1, both.window.x2, both.window.y2}),
              (std::vector<int>{0, 0, 11, 21}));
    // Without a trans line the element keeps -2, and the mask stays off.
    EXPECT_EQ(both.trans, -2);
    EXPECT_FALSE(both.mask);

    // Declared as anim but given just a sprite, so it becomes a normal element: what was specified
    // overrides the type line.
    const MBG& onlySprite = element(d, 1);
    EXPECT_EQ(onlySprite.type, MBG::Normal);
    EXPECT_FALSE(onlySprite.absoluteWindow);
    // A maskwindow keeps its four numbers as written, neither put in order nor widened, unlike the
    // window above.
    EXPECT_EQ((std::vector<int>{onlySprite.window.x1, onlySprite.window.y1, onlySprite.window.x2, onlySprite.window.y2}),
              (std::vector<int>{10, 20, 0, 0}));
    // add1 sets the source to 256 and the destination to 128, half of it, without an alpha line.
    EXPECT_EQ(onlySprite.trans, 3);
    EXPECT_EQ(onlySprite.alphaSource, 256);
    EXPECT_EQ(onlySprite.alphaDest, 128);
    EXPECT_TRUE(onlySprite.mask) << "add kinds mask by default";

    // The reverse of the case before: a normal element with just an action becomes an animated
    // one. Its mask = 0 also wins over the mask that the add kinds switch on.
    const MBG& onlyAction = element(d, 2);
    EXPECT_EQ(onlyAction.type, MBG::Anim);
    EXPECT_EQ(onlyAction.actionNo, 1);
    EXPECT_NE(onlyAction.animState, nullptr);
    EXPECT_EQ(onlyAction.alphaSource, 128);
    EXPECT_EQ(onlyAction.alphaDest, 128);
    EXPECT_FALSE(onlyAction.mask);

    const MBG& floor = element(d, 3);
    // The widths are the sprite's 100 times the two scales: 100 * 1 = 100 at the top, 100 * 1.5 =
    // 150 at the bottom, ratio 1.5.
    EXPECT_FLOAT_EQ(floor.topWidth, 100);
    EXPECT_FLOAT_EQ(floor.bottomWidth, 150);
    EXPECT_FLOAT_EQ(floor.widthRatio, 1.5f);
    EXPECT_FLOAT_EQ(floor.spriteSize.x, 100);
    // The 3,2 of the text becomes 1,0: a parallax floor takes neither the horizontal number nor
    // the vertical tiling as written.
    EXPECT_EQ(floor.tile.x, 1);
    EXPECT_EQ(floor.tile.y, 0);
    // yscalestart is a percentage, so 50 is stored as 0.5.
    EXPECT_FLOAT_EQ(floor.yScaleStart, 0.5f);
    // The widths were worked out from xscale, not read from a width parameter.
    EXPECT_FALSE(floor.widthGiven);

    const MBG& dummy = element(d, 4);
    // The spaces before the name are dropped; the one inside it stays.
    EXPECT_EQ(dummy.name, "spaced name");
    // A dummy does not look up its sprite, even when the text names one that exists.
    EXPECT_EQ(dummy.spriteIndex, -1);
    EXPECT_FLOAT_EQ(dummy.start.x, 5);
    EXPECT_FLOAT_EQ(dummy.start.y, -7);
    EXPECT_FLOAT_EQ(dummy.delta.y, 0.25f);
    EXPECT_EQ(dummy.id, 4);
    EXPECT_EQ(dummy.layerNo, 1);
    EXPECT_FLOAT_EQ(dummy.sinPeriod.x, 20);
    EXPECT_FLOAT_EQ(dummy.sinPhase.x, 5);
    // The second number, 9, is not taken into this field.
    EXPECT_FLOAT_EQ(dummy.zoomDelta, 0.5f);
}

TEST(BGDefParse, ClearColour)
{
    // Numbers left out count as 0. A debugbg line overrides the colour whichever value it has: 0
    // gives black and 1 gives 255,0,255. A -1 is kept as it is and not cut to 0, so users of the
    // colour can meet a negative value.
    struct Case
    {
        QByteArray def;
        std::vector<int> color;
    } const cases[] = {
        {"[BGDef]\nbgclearcolor = 10, 20, 30\n", {10, 20, 30}},
        {"[BGDef]\nbgclearcolor = 10\n", {10, 0, 0}},
        {"[BGDef]\ndebugbg = 0\nbgclearcolor = 10, 20, 30\n", {0, 0, 0}},
        {"[BGDef]\ndebugbg = 1\nbgclearcolor = 10, 20, 30\n", {255, 0, 255}},
        {"[BGDef]\nbgclearcolor = -1, 0, 0\n", {-1, 0, 0}},
    };
    BGTest::SpriteSet sprites = BGTest::testSprites();
    for (const Case& c : cases) {
        const BGTest::Parsed parsed = parseBackground(c.def + "[BG a]\ntype = dummy\n", sprites.get());
        ASSERT_NE(parsed.definition, nullptr) << parsed.log;
        const Engine::MBGDef& d = *parsed.definition;
        EXPECT_EQ((std::vector<int>{d.bgClearColor[0], d.bgClearColor[1], d.bgClearColor[2]}), c.color) << c.def.constData();
        // clearColor is a second field that starts with the same colour; its first number stands
        // for the rest here.
        EXPECT_EQ(d.clearColor[0], c.color[0]);
    }
}

TEST(BGDefParse, ControllersTakeTheirDefinitionsValues)
{
    BGTest::SpriteSet sprites = BGTest::testSprites();
    // The first controller stands before any group, the next two in a group with values of its
    // own, and the last in a group that sets nothing.
    const BGTest::Parsed parsed = parseBackground(
        Def + "[BG a]\ntype = dummy\n"
              "[BGCtrl first]\ntype = Visible\nvalue = 1\n"
              "[BGCtrlDef group]\nctrlid = 3, 4\neventid = 8\nlooptime = 30\n"
              "[BGCtrl second]\ntype = posadd\nx = 2\ntime = 5\n"
              "[BGCtrl third]\ntype = sinx\nvalue = 1, 2, 3\nctrlid = 7\ntime = 1, 2, 3\n"
              "[BGCtrlDef]\n"
              "[BGCtrl fourth]\ntype = velset\ny = 1.5\n",
        sprites.get());
    ASSERT_NE(parsed.definition, nullptr) << parsed.log;
    Engine::MBGCtrlList& list = parsed.definition->controllers;
    ASSERT_EQ(list.count(), 4u);
    EXPECT_EQ(list[0].name, "first");
    EXPECT_EQ(list[0].type, MBGCtrl::Visible);
    EXPECT_EQ(list[0].value, 1);
    // Outside a group, and without lines of its own, a controller gets the defaults: no ids, start
    // and end at 0, and -1 for both the loop time and the event.
    EXPECT_EQ(list[0].ctrlIds[0], -1);
    EXPECT_EQ(list[0].startTime, 0);
    EXPECT_EQ(list[0].endTime, 0);
    EXPECT_EQ(list[0].loopTime, -1);
    EXPECT_EQ(list[0].eventId, -1);

    // The id list is closed by -1, so a reader stops there. This controller has no ids of its own
    // and takes the two of its group.
    EXPECT_EQ((std::vector<int>{list[1].ctrlIds[0], list[1].ctrlIds[1], list[1].ctrlIds[2]}), (std::vector<int>{3, 4, -1}));
    EXPECT_EQ(list[1].eventId, 8);
    // A single time is both start and end; the loop time then comes from the group.
    EXPECT_EQ(list[1].startTime, 5);
    EXPECT_EQ(list[1].endTime, 5);
    EXPECT_EQ(list[1].loopTime, 30);
    EXPECT_FLOAT_EQ(list[1].values[0], 2);
    // y was not written. It is marked as not given, which lets a controller tell it from a y of 0
    // and leave that axis alone.
    EXPECT_FALSE(MBGCtrl::isGiven(list[1].values[1]));

    // A ctrlid line replaces the group's ids and does not add to them: 3 and 4 are gone.
    EXPECT_EQ((std::vector<int>{list[2].ctrlIds[0], list[2].ctrlIds[1]}), (std::vector<int>{7, -1}));
    // The third number of time goes before the group's looptime of 30.
    EXPECT_EQ(list[2].loopTime, 3);
    EXPECT_FLOAT_EQ(list[2].values[2], 3);

    EXPECT_EQ(list[3].ctrlIds[0], -1) << "a definition without ids acts on every element";
    // Here y is given and x is not, so the mark has to be on the first value.
    EXPECT_FALSE(MBGCtrl::isGiven(list[3].values[0]));
    EXPECT_FLOAT_EQ(list[3].values[1], 1.5f);
}

TEST(BGDefParse, TenThousandElements)
{
    QByteArray text = "[BGDef]\n";
    // The elements share one sprite, and their ids repeat from 0 to 6, so many of them have the
    // same id.
    for (int i = 0; i < 10000; ++i)
        text += "[BG " + QByteArray::number(i) + "]\ntype = normal\nspriteno = 0,0\ntile = 1,1\nid = "
                + QByteArray::number(i % 7) + "\n";
    // Without ids the controller acts on the whole list, and time = -1 makes it act on each tick.
    text += "[BGCtrl all]\ntype = posadd\nx = 1\ntime = -1\n";
    BGTest::SpriteSet sprites = BGTest::testSprites();
    const BGTest::Parsed parsed = parseBackground(text, sprites.get());
    ASSERT_NE(parsed.definition, nullptr) << parsed.log;
    EXPECT_EQ(parsed.definition->elements->count(), 10000u);
    parsed.definition->tick();
    // The last element is the one a limit on the list or on the controller's targets would miss.
    EXPECT_FLOAT_EQ(element(*parsed.definition, 9999).positionX, 1);
}

TEST(BGDefParse, DebuggerFollowsTheDefinitionOnShow)
{
    BGTest::SpriteSet sprites = BGTest::testSprites();
    // Two elements and one controller against one element and no controller, so that each change
    // of list gives different events.
    const QByteArray two = Def + "[BG a]\ntype = dummy\n[BG b]\ntype = dummy\n[BGCtrl c]\ntype = null\n";
    BGTest::Parsed first = parseBackground(two, sprites.get());
    BGTest::Parsed second = parseBackground(Def + "[BG a]\ntype = dummy\n", sprites.get());
    ASSERT_NE(first.definition, nullptr);
    ASSERT_NE(second.definition, nullptr);
    BGTest::ListRecorder elements;
    BGTest::ListRecorder controllers(MDebugListObserver::BackgroundControllers);
    // Declared after the definitions and the recorders, so the link is destroyed before the things
    // it points to.
    Engine::MDebugBGDef link;
    link.setBGObserver(&elements);
    // An observer set while no definition is on show has nothing to hear about.
    EXPECT_TRUE(elements.events.empty());
    // The two observers are attached on different sides of this line: one learns of the elements
    // through the assignment, the other of the controller when it is set. Both orders must report
    // what exists.
    link = first.definition.get();
    link.setBGCtrlObserver(&controllers);
    EXPECT_EQ(elements.events, (std::vector<std::string>{"+0,0,1", "+1,1,1"}));
    EXPECT_EQ(controllers.events, (std::vector<std::string>{"+0,0,1"}));
    elements.events.clear();
    controllers.events.clear();
    link = second.definition.get();
    // The old list goes in one event, from 0 and two long, before the new element is announced;
    // the other way round the observer would mix the lists.
    EXPECT_EQ(elements.events, (std::vector<std::string>{"-0,2", "+0,0,1"}));
    // The new definition has no controllers, so the removal is not followed by an addition.
    EXPECT_EQ(controllers.events, (std::vector<std::string>{"-0,1"}));
    elements.events.clear();
    link = nullptr;
    EXPECT_EQ(elements.events, (std::vector<std::string>{"-0,1"}));
    // With nothing on show the observer must not keep a pointer to a list whose definition may be
    // deleted.
    EXPECT_EQ(elements.m_list, nullptr);
}

} // namespace

namespace {

TEST(BGDefParse, TriggerLinesWithAnExecutionContext)
{
    // The context is what allows trigger lines and expressions to be read. It is passed to each
    // parse in this test and outlives the definitions made with it.
    Engine::MExecContextInfo context;
    BGTest::SpriteSet sprites = BGTest::testSprites();
    BGTest::Text text(Def + "[BG a]\ntype = dummy\n"
                            "[BGCtrl never]\ntype = posadd\nx = 1\ntime = -1\ntrigger1 = 0\n"
                            "[BGCtrl always]\ntype = posadd\ny = 1\ntime = -1\ntriggerall = 1\ntrigger1 = 2 > 1\n");
    const auto d = Engine::MBGDef::parse(&context, &text.reader, "BG", "", false, sprites.get(), nullptr, nullptr);
    ASSERT_NE(d, nullptr);
    // Two ticks tell the controllers apart: the one with trigger 0 never moves x, and the other
    // adds 1 to y each time, since both its triggerall and 2 > 1 hold.
    d->tick();
    d->tick();
    EXPECT_FLOAT_EQ(element(*d, 0).positionX, 0);
    EXPECT_FLOAT_EQ(element(*d, 0).positionY, 2);

    // With a context modifybg is a known type, so the failure is about its bad trans value and no
    // longer about the type.
    BGTest::Text modify(Def + "[BG a]\ntype = dummy\n[BGCtrl m]\ntype = modifybg\ntrans = shiny\ntrigger1 = 1\n");
    BGTest::clearLog();
    EXPECT_EQ(Engine::MBGDef::parse(&context, &modify.reader, "BG", "", false, sprites.get(), nullptr, nullptr), nullptr);
    EXPECT_EQ(BGTest::loggedText(), "Error parsing ModifyBG controller");

    // The position is given as expressions: 5 stays 5 and 2 * 3 is worked out to 6 when the
    // controller acts.
    BGTest::Text moving(Def + "[BG a]\ntype = dummy\n[BGCtrl m]\ntype = modifybg\ntime = -1\npos = 5, 2 * 3\ntrigger1 = 1\n");
    const auto moved = Engine::MBGDef::parse(&context, &moving.reader, "BG", "", false, sprites.get(), nullptr, nullptr);
    ASSERT_NE(moved, nullptr);
    moved->tick();
    EXPECT_FLOAT_EQ(element(*moved, 0).positionX, 5);
    EXPECT_FLOAT_EQ(element(*moved, 0).positionY, 6);
}

} // namespace

namespace {

// Cut and scrambled texts read to a definition or to a message, never to a crash.
TEST(BGDefParse, TruncatedAndRandomTexts)
{
    BGTest::SpriteSet sprites = BGTest::testSprites();
    // The text covers parallax, animation, a window, an action and a controller group with twelve
    // ids, so that cuts and damage reach as many readers as possible.
    const QByteArray whole = Def + "bgclearcolor = 1,2,3\n[BG a]\ntype = parallax\nspriteno = 0,0\nwidth = 10,20\n"
                                   "tile = 1,0\n[BG b]\ntype = anim\nactionno = 1\nwindow = 1,2,3,4\n" + Action1
                             + "[BGCtrlDef d]\nctrlid = 1,2,3,4,5,6,7,8,9,10,11,12\nlooptime = 5\n"
                               "[BGCtrl c]\ntype = sinx\nvalue = 1,2,3\ntime = 1,2,3\n";
    // Runs from the empty text to the whole one, both included, so each possible cut is tried
    // once.
    for (int cut = 0; cut <= whole.size(); ++cut) {
        // Emptied for each cut, or the message of an earlier one would make the check below pass
        // for a silent failure.
        Engine::g_lastError[0] = 0;
        const BGTest::Parsed parsed = parseBackground(whole.left(cut), sprites.get());
        // A cut action reports through the animation reader's last error.
        EXPECT_TRUE(parsed.definition || !parsed.log.empty() || Engine::g_lastError[0]) << cut;
        if (parsed.definition)
            parsed.definition->tick();
    }
    // A fixed seed gives the same 200 texts on each run, so a failure can be repeated. The
    // unsigned arithmetic wraps at 32 bits, which the language defines.
    std::uint32_t seed = 12345;
    for (int round = 0; round < 200; ++round) {
        // Each round starts again from the whole text, so the damage stays at twelve bytes at most
        // and most of the structure survives.
        QByteArray scrambled = whole;
        for (int i = 0; i < 12; ++i) {
            seed = seed * 1103515245u + 12345u;
            // The byte comes from the top bits, which repeat far less quickly than the low ones in
            // this kind of generator.
            scrambled[int(seed % std::uint32_t(scrambled.size()))] = char(seed >> 24);
        }
        const BGTest::Parsed parsed = parseBackground(scrambled, sprites.get());
        // A text that still reads can hold strange values, so it is also ticked and updated to run
        // them through the elements and controllers.
        if (parsed.definition) {
            parsed.definition->tick();
            parsed.definition->update({1, 2}, {0, 0}, 2, {0, 0});
        }
    }
}

} // namespace
