// Background elements: the fields that follow their lines, the single-key setters, and the
// definitions that list them, over small texts, pacman.def and the 3S system.def.
#include "background/mbackground.h"
#include "background/mbackgrounddef.h"
#include "background/mbackgrounddefmodel.h"
#include "background/mbackgrounds.h"
#include "support/stagedocument.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextCursor>

#include <gtest/gtest.h>

#include <functional>

namespace {

using StageTest::deleteLine;
using StageTest::joined;
using StageTest::StageDocument;

// When a key appears twice in a section, its last line sets the field. The field must also follow
// deletions of either line, so both orders are tried.
TEST(ElementFields, TheLastLineOfAKeyWins)
{
    StageDocument stage(QStringLiteral("[BGDef]\n[BG a]\nstart = 1, 1\nstart = 2, 2\n"));
    MBackground* a = stage.element(QStringLiteral("a"));
    // The element is dereferenced right after this, so a failed lookup has to end the test here.
    ASSERT_TRUE(a);
    EXPECT_EQ(a->settings().start, QPointF(2, 2));
    // Lines are counted from 0, header included, so 3 is the second start line. With it gone the
    // field has to fall back to the earlier line, 1, 1, and not to a default.
    deleteLine(stage, 3);
    EXPECT_EQ(a->settings().start, QPointF(1, 1));
    stage.setText(QStringLiteral("[BGDef]\n[BG a]\nstart = 1, 1\nstart = 2, 2\n"));
    deleteLine(stage, 2);
    EXPECT_EQ(stage.element(QStringLiteral("a"))->settings().start, QPointF(2, 2));
}

// The width and xscale lines share one pair of numbers, and parallaxMode tells which of them
// filled it. The last of the two lines sets both mode and pair, so deleting a line has to change
// them together.
TEST(ElementFields, ParallaxForms)
{
    StageDocument stage(QStringLiteral("[BGDef]\n[BG a]\ntype = parallax\nwidth = 100, 200\nxscale = 1, 2\n"));
    MBackground* a = stage.element(QStringLiteral("a"));
    EXPECT_EQ(a->settings().parallaxMode, MBackground::XScale);
    EXPECT_EQ(a->settings().parallax, QPointF(1, 2));
    deleteLine(stage, 4);
    EXPECT_EQ(a->settings().parallaxMode, MBackground::Width);
    EXPECT_EQ(a->settings().parallax, QPointF(100, 200));
    // With neither line left the pair is 0, 0.
    deleteLine(stage, 3);
    EXPECT_EQ(a->settings().parallax, QPointF(0, 0));

    stage.setText(QStringLiteral("[BGDef]\n[BG a]\ntype = parallax\nwidth = 100, 200\nxscale = 1, 2\n"));
    a = stage.element(QStringLiteral("a"));
    // This time the overridden width line goes first, which must leave the xscale values as they
    // are.
    deleteLine(stage, 3);
    EXPECT_EQ(a->settings().parallax, QPointF(1, 2));
    // The xscale line has moved up to 3 after the deletion above, so the same number now removes a
    // different line. With no line left the mode is Width again, which makes Width the default
    // mode.
    deleteLine(stage, 3);
    EXPECT_EQ(a->settings().parallaxMode, MBackground::Width);
    EXPECT_EQ(a->settings().parallax, QPointF(0, 0));
    EXPECT_EQ(joined(stage.lists()), joined(stage.freshLists()));
}

// Covers fields that do not fall back to zero when their line goes: zoomDelta returns to 1.0, the
// type to 45, and the blend word to one that depends on the document's version number.
TEST(ElementFields, WindowsTransTypeAndZoom)
{
    StageDocument stage(QStringLiteral("[BGDef]\n[BG a]\nwindow = 0, 0, 319, 239\nmaskwindow = 10, 10, 20, 20\n"
                                       "type = anIm\nzoomdelta = 0.5\n"));
    MBackground* a = stage.element(QStringLiteral("a"));
    // Both kinds of window fill the same rectangle, and maskwindow wins here because it is the
    // later line.
    EXPECT_EQ(a->settings().windowMode, MBackground::MaskWindow);
    // The four numbers are two corners, both inside the window, so the rectangle is built from two
    // points. 0 to 319 is thus 320 wide, not 319.
    EXPECT_EQ(a->settings().window, QRect(QPoint(10, 10), QPoint(20, 20)));
    // The word is written anIm to check that type words are matched without regard to case.
    EXPECT_EQ(a->type(), 44u);
    EXPECT_EQ(a->settings().zoomDelta, 0.5);
    EXPECT_EQ(a->settings().blendType, unsigned(MDescriptorIds::Word::Default));
    // Lines are deleted from the bottom up, 5, 4, 3, so that the numbers of those still to go stay
    // valid.
    deleteLine(stage, 5);
    EXPECT_EQ(a->settings().zoomDelta, 1.0);
    deleteLine(stage, 4);
    EXPECT_EQ(a->type(), 45u);
    // With maskwindow gone the window line takes over, and mode and rectangle must change
    // together.
    deleteLine(stage, 3);
    EXPECT_EQ(a->settings().windowMode, MBackground::Window);
    EXPECT_EQ(a->settings().window, QRect(QPoint(0, 0), QPoint(319, 239)));

    // The same missing trans line reads differently by version number: the document above, built
    // without one, gives Default, while this one, built with 0x01000000, gives None once the line
    // is deleted.
    StageDocument beta(QStringLiteral("[BGDef]\n[BG a]\ntrans = add\n"), 0x01000000);
    MBackground* b = beta.element(QStringLiteral("a"));
    EXPECT_EQ(b->settings().blendType, unsigned(MDescriptorIds::Word::Add));
    // The one trans line feeds two fields that have to agree: the word as written, and the blend
    // mode worked out from it.
    EXPECT_EQ(b->blend().mode, KV::FrameCode::Blend::Addition);
    deleteLine(beta, 2);
    EXPECT_EQ(b->settings().blendType, unsigned(MDescriptorIds::Word::None));
}

// A definition lists the elements below it whose header word matches its own, up to the next
// definition of that word. The text mixes in a TitleBG element, a Camera section and an action to
// show that none of these ends the list, and writes one header in lower case.
TEST(ElementDefinitions, WordsDecideWhoListsWhom)
{
    StageDocument stage(QStringLiteral("[BGDef]\n[BG a]\n[TitleBG t]\n[Camera]\n[BG b]\n[Begin Action 3]\n[bg c]\n"));
    EXPECT_EQ(stage.lists().first().toStdString(), std::string("BG: a, b, c"));
    // No TitleBGDef header exists, so t stays an element that can be looked up but belongs to no
    // definition.
    EXPECT_FALSE(stage.element(QStringLiteral("t"))->definition());
    const QString text = stage.text();
    // Typing a second definition above b takes b and c; removing it gives them back.
    QTextCursor cursor(&stage.document());
    // Block 4 is the [BG b] header. The text goes in at the start of that block, so the new
    // definition lands between a and b.
    cursor.setPosition(stage.document().findBlockByNumber(4).position());
    cursor.insertText(QStringLiteral("[BGDef]\n"));
    EXPECT_EQ(joined(stage.lists().mid(0, 2)), "BG: a\nBG: b, c");
    // lists() has to agree with freshLists() after an edit and again after its undo, since either
    // step can leave an element with the wrong owner.
    EXPECT_EQ(joined(stage.lists()), joined(stage.freshLists()));
    stage.document().undo();
    EXPECT_EQ(stage.text(), text);
    EXPECT_EQ(joined(stage.lists()), joined(stage.freshLists()));
    // Deleting the header and undoing it lists everything again.
    deleteLine(stage, 0);
    EXPECT_EQ(joined(stage.lists()), joined(stage.freshLists()));
    stage.document().undo();
    EXPECT_EQ(stage.lists().first().toStdString(), std::string("BG: a, b, c"));
    EXPECT_EQ(joined(stage.lists()), joined(stage.freshLists()));
}

// What an editor attaches to a definition goes with its header line.
TEST(ElementDefinitions, AttachedDataGoesWithTheDefinition)
{
    // Reports its own deletion. The flag is held by reference and written in the destructor, so it
    // must still be alive when the object is deleted; here that happens within the test, on
    // replacement or when the header line goes.
    struct Attached : QObjectUserData
    {
        explicit Attached(bool& gone) : gone(gone) {}
        ~Attached() override { gone = true; }
        bool& gone;
    };
    StageDocument stage(QStringLiteral("[BGDef]\n[BG a]\n[BGDef]\n[BG b]\n"));
    ASSERT_EQ(stage.definitions().size(), 2);
    bool replaced = false;
    bool gone = false;
    MBackgroundDef* second = stage.definitions().at(1);
    // The definition owns what is attached to it: setting key 7 a second time deletes the first
    // object, which turns replaced to true. Nothing in the test deletes either object itself.
    second->setUserData(7, new Attached(replaced));
    auto* data = new Attached(gone);
    second->setUserData(7, data);
    EXPECT_TRUE(replaced);
    EXPECT_EQ(second->userData(7), data);
    // An unused key gives null, and so does the same key on another definition, so data is kept
    // per definition and per key.
    EXPECT_EQ(second->userData(8), nullptr);
    EXPECT_EQ(stage.definitions().at(0)->userData(7), nullptr);
    deleteLine(stage, 2);
    EXPECT_EQ(stage.definitions().size(), 1);
    EXPECT_TRUE(gone);
}

// Counts elements in two shipped files. The loads are asserted because the checks after them take
// the first definition, which a failed load would not provide.
TEST(ElementDefinitions, RealFilesMixCase)
{
    StageDocument pacman;
    ASSERT_TRUE(pacman.load(QStringLiteral("stages/pacman.def")));
    ASSERT_EQ(pacman.definitions().size(), 1);
    EXPECT_EQ(pacman.definitions().first()->elements().size(), 21);
    EXPECT_EQ(joined(pacman.lists()), joined(pacman.freshLists()));

    // Starts from an empty text and then loads the file, so the version arguments are in place
    // before any section is read.
    StageDocument system(QString(), 0x02000000, 3);
    ASSERT_TRUE(system.load(QStringLiteral("data/3S/system.def")));
    QStringList counts;
    for (const MBackgroundDef* definition : system.definitions())
        counts << QStringLiteral("%1 %2").arg(definition->displayName()).arg(definition->elements().size());
    EXPECT_EQ(joined(counts), "Title Backgrounds 5\nSelect Backgrounds 4\nVersus Backgrounds 8\nOption Backgrounds 3");
    EXPECT_EQ(joined(system.lists()), joined(system.freshLists()));
}

// Drives the list through its model. Moving, inserting and removing rows edit the text, while the
// check box changes only the element's visibility.
TEST(ElementDefinitions, ListModel)
{
    StageDocument stage(QStringLiteral("[BGDef]\n[BG a]\ntype = Normal\n[BG b]\n[BG c]\n"));
    MBackgroundDef* definition = stage.definitions().first();
    MBackgroundDefModel* model = definition->model();
    // The tester listens to the model's signals during every step below and aborts the run when
    // rows change without the matching notifications, so no separate checks for those are needed.
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    const QString text = stage.text();
    // Row 0 goes to row 2, counted in the list after the move: a, b, c becomes b, c, a.
    model->move(0, 2);
    EXPECT_EQ(stage.lists().first().toStdString(), std::string("BG: b, c, a"));
    EXPECT_EQ(model->index(2).data().toString(), QStringLiteral("a"));
    EXPECT_EQ(joined(stage.lists()), joined(stage.freshLists()));
    // A single undo must bring back the whole text, so the move has to be one edit step even
    // though it takes a section out and puts it in elsewhere.
    stage.document().undo();
    EXPECT_EQ(stage.text(), text);
    EXPECT_EQ(stage.lists().first().toStdString(), std::string("BG: a, b, c"));

    // The spy is created after the move and the undo, so it counts only the signal from the check
    // box.
    QSignalSpy shown(model, &MBackgroundDefModel::visibilityChanged);
    EXPECT_TRUE(model->setData(model->index(1), Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_FALSE(stage.element(QStringLiteral("b"))->isVisible());
    EXPECT_EQ(shown.size(), 1);
    EXPECT_EQ(model->index(1).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    // Hiding an element is a matter of the view: it must leave the text unchanged.
    EXPECT_EQ(stage.text(), text);

    // Position 5 is past the end of a list of three, which appends instead of failing. The new
    // section starts out with a type line.
    EXPECT_TRUE(definition->insert(5, QStringLiteral("d")));
    EXPECT_TRUE(stage.text().endsWith(QStringLiteral("[BG d]\ntype = Normal\n"))) << stage.text().toStdString();
    EXPECT_EQ(stage.lists().first().toStdString(), std::string("BG: a, b, c, d"));
    EXPECT_EQ(model->rowCount(), 4);
    model->remove(0);
    EXPECT_EQ(stage.lists().first().toStdString(), std::string("BG: b, c, d"));
}

// The name shown is made from the header word: a prefix gives "Victory Backgrounds", and a plain
// BGDef gives just "BG".
TEST(ElementDefinitions, DisplayNames)
{
    StageDocument stage(QStringLiteral("[VictoryBGDef]\n[BGDef]\n"), 0x02000000, 3);
    EXPECT_EQ(stage.definitions().at(0)->displayName(), QStringLiteral("Victory Backgrounds"));
    EXPECT_EQ(stage.definitions().at(1)->displayName(), QStringLiteral("BG"));
}

// One call of a setter, with the section's text before and after it. The element must be named a,
// since the test looks it up by that name.
struct ElementSetterCase
{
    // Becomes part of the test's name, so it must be unique in the table and made of letters,
    // digits and underscores only.
    const char* label;
    const char* before;
    std::function<void(MBackground*)> set;
    // Text equal to before means the setter must not edit at all, and the test then checks for an
    // empty undo history.
    const char* after;
};

class ElementSetter : public testing::TestWithParam<ElementSetterCase>
{
};

// Each case is checked three ways: the resulting text, the lists read from it, and undo. Comparing
// the full text catches a setter that disturbs neighbouring lines or comments.
TEST_P(ElementSetter, RewritesOneLineAsOneStep)
{
    const ElementSetterCase& c = GetParam();
    StageDocument stage(QString::fromLatin1(c.before));
    c.set(stage.element(QStringLiteral("a")));
    EXPECT_EQ(stage.text().toStdString(), c.after);
    EXPECT_EQ(joined(stage.lists()), joined(stage.freshLists()));
    // The two are compared as strings because comparing the char pointers would compare addresses.
    if (QString::fromLatin1(c.before) != QString::fromLatin1(c.after)) {
        // Exactly one undo is allowed, though some setters touch several lines. toAnim removes
        // spriteno, rewrites type and adds actionno = -1; if these were separate steps, one undo
        // would bring back only part of the old text.
        stage.document().undo();
        EXPECT_EQ(stage.text().toStdString(), c.before);
    } else {
        // A call that changes nothing must not leave an empty step in the history. This relies on
        // a newly built document starting with no undo steps.
        EXPECT_FALSE(stage.document().isUndoAvailable());
    }
}

// An element without keys. Setting one half of a pair here writes the other half with its default:
// setStartX(5) gives start = 5, 0, setDeltaX(2) gives delta = 2, 1, and setSpriteNumber(5) gives
// spriteno = -1, 5.
const char* const bare = "[BGDef]\n[BG a]\n";
// The trailing note shows where a new line goes: after the last key of the section, not after the
// comment that follows it.
const char* const typed = "[BGDef]\n[BG a]\ntype = normal\n; note\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, ElementSetter,
    testing::Values(
        ElementSetterCase{"startAfterHeader", bare, [](MBackground* e) { e->setStartX(5); }, "[BGDef]\n[BG a]\nstart = 5, 0\n"},
        ElementSetterCase{"startAfterLastValue", typed, [](MBackground* e) { e->setStartX(5); },
                   "[BGDef]\n[BG a]\ntype = normal\nstart = 5, 0\n; note\n"},
        ElementSetterCase{"startToDefault", "[BGDef]\n[BG a]\nstart = 3, 0\n", [](MBackground* e) { e->setStartX(0); },
                   "[BGDef]\n[BG a]\n"},
        ElementSetterCase{"secondStartGoes", "[BGDef]\n[BG a]\nstart = 1, 1\nstart = 2, 2\n",
                   [](MBackground* e) { e->setStart(QPointF(0, 0)); }, "[BGDef]\n[BG a]\nstart = 1, 1\n"},
        ElementSetterCase{"delta", bare, [](MBackground* e) { e->setDeltaX(2); }, "[BGDef]\n[BG a]\ndelta = 2, 1\n"},
        ElementSetterCase{"scaleStart", bare, [](MBackground* e) { e->setScaleStartY(2); },
                   "[BGDef]\n[BG a]\nscalestart = 1, 2\n"},
        ElementSetterCase{"positionLink", bare, [](MBackground* e) { e->setPositionLink(true); },
                   "[BGDef]\n[BG a]\npositionlink = 1\n"},
        ElementSetterCase{"spriteNumber", bare, [](MBackground* e) { e->setSpriteNumber(5); },
                   "[BGDef]\n[BG a]\nspriteno = -1, 5\n"},
        ElementSetterCase{"noAnimation", "[BGDef]\n[BG a]\ntype = anim\nactionno = 3\n",
                   [](MBackground* e) { e->setAnimation(nullptr); }, "[BGDef]\n[BG a]\ntype = anim\n"},
        ElementSetterCase{"sinPeriod", bare, [](MBackground* e) { e->setSinXPeriod(60); },
                   "[BGDef]\n[BG a]\nsin.x = 0, 60, 0\n"},
        ElementSetterCase{"fuzzyStart", "[BGDef]\n[BG a]\nstart = 1, 1\n",
                   [](MBackground* e) { e->setStart(QPointF(1 + 1e-14, 1)); }, "[BGDef]\n[BG a]\nstart = 1, 1\n"},
        ElementSetterCase{"zoomDefault", "[BGDef]\n[BG a]\nzoomdelta = 0.5\n", [](MBackground* e) { e->setZoomDelta(1); },
                   "[BGDef]\n[BG a]\n"},
        ElementSetterCase{"rewrittenInPlace", "[BGDef]\n[BG a]\nlayerno = 1\nid = 2\n",
                   [](MBackground* e) { e->setLayerNo(0); }, "[BGDef]\n[BG a]\nid = 2\n"},
        ElementSetterCase{"tile", "[BGDef]\n[BG a]\ntile = 1, 0\nmask = 1\n", [](MBackground* e) { e->setTileY(1); },
                   "[BGDef]\n[BG a]\ntile = 1, 1\nmask = 1\n"},
        ElementSetterCase{"bigDouble", bare, [](MBackground* e) { e->setVelocityX(1234567); },
                   "[BGDef]\n[BG a]\nvelocity = 1.23457e+06, 0\n"},
        ElementSetterCase{"toAnim", "[BGDef]\n[BG a]\ntype = normal\nspriteno = 1, 2\nstart = 1, 1\n",
                   [](MBackground* e) { e->setType(MDescriptorIds::Element::Anim); },
                   "[BGDef]\n[BG a]\ntype = Anim\nstart = 1, 1\nactionno = -1\n"},
        ElementSetterCase{"toNormal", "[BGDef]\n[BG a]\ntype = anim\nactionno = 3\n",
                   [](MBackground* e) { e->setType(MDescriptorIds::Element::Normal); },
                   "[BGDef]\n[BG a]\ntype = Normal\nspriteno = -1, 0\n"},
        ElementSetterCase{"toParallax", "[BGDef]\n[BG a]\ntype = normal\nspriteno = 1, 2\ntrans = add\ntilespacing = 1, 1\n",
                   [](MBackground* e) { e->setType(MDescriptorIds::Element::Parallax); },
                   "[BGDef]\n[BG a]\ntype = Parallax\nspriteno = 1, 2\nwidth = 0, 0\n"},
        // Lines the old type does not read have no node: they are found by their text.
        ElementSetterCase{"animKeepsItsAction", "[BGDef]\n[BG a]\ntype = normal\nspriteno = 1, 2\nactionno = 3\n",
                   [](MBackground* e) { e->setType(MDescriptorIds::Element::Anim); }, "[BGDef]\n[BG a]\ntype = Anim\nactionno = 3\n"},
        ElementSetterCase{"normalKeepsItsSprite", "[BGDef]\n[BG a]\ntype = anim\nactionno = 3\nspriteno = 4, 5\n",
                   [](MBackground* e) { e->setType(MDescriptorIds::Element::Normal); },
                   "[BGDef]\n[BG a]\ntype = Normal\nspriteno = 4, 5\n"},
        ElementSetterCase{"dummyDropsUnreadLines", "[BGDef]\n[BG a]\ntype = anim\nactionno = 3\nspriteno = 4, 5\n",
                   [](MBackground* e) { e->setType(MDescriptorIds::Element::Dummy); }, "[BGDef]\n[BG a]\ntype = Dummy\n"},
        ElementSetterCase{"parallaxKeepsTheLastWidth", "[BGDef]\n[BG a]\ntype = normal\nwidth = 1, 2\nxscale = 1, 3\n",
                   [](MBackground* e) { e->setType(MDescriptorIds::Element::Parallax); },
                   "[BGDef]\n[BG a]\ntype = Parallax\nxscale = 1, 3\n"},
        ElementSetterCase{"unknownTypeWord", "[BGDef]\n[BG a]\ntype = wobble\n",
                   [](MBackground* e) { e->setType(MDescriptorIds::Element::Dummy); }, "[BGDef]\n[BG a]\ntype = Dummy\n"},
        ElementSetterCase{"toDummy", "[BGDef]\n[BG a]\nspriteno = 1, 2\nid = 3\nstart = 1, 1\nwindow = 0, 0, 9, 9\n",
                   [](MBackground* e) { e->setType(MDescriptorIds::Element::Dummy); },
                   "[BGDef]\n[BG a]\nid = 3\nwindow = 0, 0, 9, 9\ntype = Dummy\n"},
        ElementSetterCase{"add1DropsAlpha", "[BGDef]\n[BG a]\ntrans = addalpha\nalpha = 10, 20\n",
                   [](MBackground* e) { e->setBlendType(MDescriptorIds::Word::Add1); }, "[BGDef]\n[BG a]\ntrans = Add1\n"},
        ElementSetterCase{"addAlphaGainsAlpha", bare, [](MBackground* e) { e->setBlendType(MDescriptorIds::Word::AddAlpha); },
                   "[BGDef]\n[BG a]\ntrans = AddAlpha\nalpha = 256, 256\n"},
        ElementSetterCase{"subFromMode", "[BGDef]\n[BG a]\ntrans = add\n",
                   [](MBackground* e) { e->setBlendMode(KV::FrameCode::Blend::Subtraction); },
                   "[BGDef]\n[BG a]\ntrans = Sub\n"},
        ElementSetterCase{"windowWithoutProject", bare, [](MBackground* e) { e->setWindowMode(MBackground::Window); },
                   "[BGDef]\n[BG a]\nwindow = 0, 0, -1, -1\n"},
        ElementSetterCase{"windowToMask", "[BGDef]\n[BG a]\nwindow = 0, 0, 319, 239\n",
                   [](MBackground* e) { e->setWindowMode(MBackground::MaskWindow); },
                   // Without a project there is no stage to convert in.
                   "[BGDef]\n[BG a]\nmaskwindow = 0, 0, -1, -1\n"},
        ElementSetterCase{"windowGoes", "[BGDef]\n[BG a]\nwindow = 0, 0, 319, 239\nmaskwindow = 1, 1, 2, 2\n",
                   [](MBackground* e) { e->setWindowMode(MBackground::NoWindow); }, "[BGDef]\n[BG a]\n"},
        ElementSetterCase{"windowEdge", "[BGDef]\n[BG a]\nwindow = 0, 0, 319, 239\n",
                   [](MBackground* e) { e->setWindowLeft(5); }, "[BGDef]\n[BG a]\nwindow = 5, 0, 319, 239\n"},
        ElementSetterCase{"noWindowNoEdge", bare, [](MBackground* e) { e->setWindowLeft(5); }, bare},
        ElementSetterCase{"blendSource", bare, [](MBackground* e) { e->setBlendSource(0.5); },
                   "[BGDef]\n[BG a]\ntrans = AddAlpha\nalpha = 128, 256\n"},
        ElementSetterCase{"blendDestinationHalf", "[BGDef]\n[BG a]\ntrans = addalpha\nalpha = 256, 200\n",
                   [](MBackground* e) { e->setBlendDestination(0.5); }, "[BGDef]\n[BG a]\ntrans = Add1\n"},
        ElementSetterCase{"blendAdd", bare, [](MBackground* e) { e->setBlend({KV::FrameCode::Blend::Addition, 1, 1}); },
                   "[BGDef]\n[BG a]\ntrans = Add\n"},
        ElementSetterCase{"blendAlpha", "[BGDef]\n[BG a]\ntrans = add\n",
                   [](MBackground* e) { e->setBlend({KV::FrameCode::Blend::Addition, 0.5, 0.25}); },
                   "[BGDef]\n[BG a]\ntrans = AddAlpha\nalpha = 128, 64\n"},
        ElementSetterCase{"blendNone", "[BGDef]\n[BG a]\ntrans = addalpha\nalpha = 1, 2\n",
                   [](MBackground* e) { e->setBlend({KV::FrameCode::Blend::None, 0, 0}); },
                   "[BGDef]\n[BG a]\ntrans = None\n"},
        ElementSetterCase{"parallaxTopRounds", "[BGDef]\n[BG a]\ntype = parallax\nwidth = 0, 0\n",
                   [](MBackground* e) { e->setParallaxTop(10.5); },
                   "[BGDef]\n[BG a]\ntype = parallax\nwidth = 11, 0\n"},
        ElementSetterCase{"parallaxBottomAppended", "[BGDef]\n[BG a]\ntype = parallax\n",
                   [](MBackground* e) { e->setParallaxBottom(-2.5); },
                   "[BGDef]\n[BG a]\ntype = parallax\nwidth = 0, -2\n"},
        ElementSetterCase{"toXScaleWithoutSprite", "[BGDef]\n[BG a]\ntype = parallax\nwidth = 320, 480\n",
                   [](MBackground* e) { e->setParallaxMode(MBackground::XScale); },
                   "[BGDef]\n[BG a]\ntype = parallax\nxscale = 1, 1\n"},
        ElementSetterCase{"fromXScale", "[BGDef]\n[BG a]\ntype = parallax\nxscale = 1, 2\n",
                   [](MBackground* e) { e->setParallaxMode(MBackground::ParalWidth); },
                   "[BGDef]\n[BG a]\ntype = parallax\nparalwidth = 0, 0\n"},
        ElementSetterCase{"xscaleValues", "[BGDef]\n[BG a]\ntype = parallax\nxscale = 1, 2\n",
                   [](MBackground* e) { e->setParallax(QPointF(1.25, 3)); },
                   "[BGDef]\n[BG a]\ntype = parallax\nxscale = 1.25, 3\n"},
        ElementSetterCase{"noSpriteNoWidths", "[BGDef]\n[BG a]\ntype = parallax\nwidth = 5, 5\n",
                   [](MBackground* e) { e->setParallaxForSprite(KV::SubItem{1, 1}); },
                   "[BGDef]\n[BG a]\ntype = parallax\nwidth = 5, 5\n"}),
    [](const testing::TestParamInfo<ElementSetterCase>& info) { return std::string(info.param.label); });

} // namespace


namespace {

// With version number 0x01000000 the blend setters leave the alpha line alone: AddAlpha does not
// rewrite it, and going to Default removes only the trans line. The setter cases above, built
// without that number, do write and remove alpha lines.
TEST(ElementBlend, BetaDocumentsKeepNoAlphaLine)
{
    StageDocument beta(QStringLiteral("[BGDef]\n[BG a]\ntrans = add\nalpha = 1, 2\n"), 0x01000000);
    MBackground* a = beta.element(QStringLiteral("a"));
    a->setBlendType(MDescriptorIds::Word::AddAlpha);
    EXPECT_EQ(beta.text(), QStringLiteral("[BGDef]\n[BG a]\ntrans = AddAlpha\nalpha = 1, 2\n"));
    a->setBlendType(MDescriptorIds::Word::Default);
    EXPECT_EQ(beta.text(), QStringLiteral("[BGDef]\n[BG a]\nalpha = 1, 2\n"));
}

// Add1 keeps its half alpha once its trans line is read back: AddAlpha after it writes that
// alpha, and a source factor after it keeps the half destination.
TEST(ElementBlend, Add1KeepsItsHalfAlphaForTheNextSetter)
{
    // Both rows start from the same Add1 element, so the 128 in their second alpha value can only
    // come from what Add1 left behind. A lost half would give 256 there, as in the
    // addAlphaGainsAlpha and blendSource cases.
    const struct
    {
        const char* what;
        std::function<void(MBackground*)> then;
        const char* after;
    } cases[] = {
        {"AddAlpha", [](MBackground* e) { e->setBlendType(MDescriptorIds::Word::AddAlpha); },
         "[BGDef]\n[BG a]\ntrans = AddAlpha\nalpha = 256, 128\n"},
        {"source 0.5", [](MBackground* e) { e->setBlendSource(0.5); },
         "[BGDef]\n[BG a]\ntrans = AddAlpha\nalpha = 128, 128\n"},
    };
    // Each row gets its own document, so the edits of one cannot affect the next.
    for (const auto& row : cases) {
        StageTest::StageDocument stage(QStringLiteral("[BGDef]\n[BG a]\n"));
        MBackground* element = stage.element(QStringLiteral("a"));
        element->setBlendType(MDescriptorIds::Word::Add1);
        row.then(element);
        EXPECT_EQ(stage.text().toStdString(), row.after) << row.what;
        EXPECT_EQ(joined(stage.lists()), joined(stage.freshLists())) << row.what;
    }
}

// A view created on a document follows its definition headers as they are deleted and restored,
// and finds a definition by its header word.
TEST(BackgroundsView, FollowsTheDefinitionHeaders)
{
    StageTest::StageDocument stage(QStringLiteral("[BGDef]\n[BG a]\n[TitleBGDef]\n[TitleBG t]\n"), 0x02000000, 3);
    KV::ProjectFile* file = MBackgrounds::create(&stage.document());
    // create() hands back the base type; the cast gives access to the view's own methods on the
    // same object.
    auto* view = static_cast<MBackgrounds*>(file);
    QSignalSpy counted(view, &MBackgrounds::countChanged);
    ASSERT_EQ(view->definitions().size(), 2);
    EXPECT_EQ(view->definitions("TitleBG"), view->definitions().at(1));
    // The word is looked up without its Def ending and without regard to case. A word with no
    // definition gives null, as SelectBG shows.
    EXPECT_EQ(view->definitions("titlebg"), view->definitions().at(1));
    EXPECT_FALSE(view->definitions("SelectBG"));
    deleteLine(stage, 2);
    EXPECT_EQ(view->definitions().size(), 1);
    stage.document().undo();
    EXPECT_EQ(view->definitions().size(), 2);
    // One signal for the deletion and one for the undo; the spy was attached after the view was
    // created, so the initial filling is not counted.
    EXPECT_EQ(counted.size(), 2);
    // The file is given up through release(), not delete. It comes last because view points to the
    // same object.
    file->release();
}

} // namespace
