// Background controllers and their definitions: the fields that follow their lines, the
// setters, the lists that follow the text, and the view of one header word's definitions.
#include "background/mbackground.h"
#include "background/mbackgroundcontroller.h"
#include "background/mbackgroundcontrollerdef.h"
#include "background/mbackgroundcontrollers.h"
#include "background/mbackgrounddef.h"
#include "background/mbackgrounds.h"
#include "nodes/mgroup.h"
#include "support/stagedocument.h"

#include "support/kvtest.h"

#include <QAbstractItemModelTester>
#include <QFile>
#include <QTextBlock>
#include <QTextCursor>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

using StageTest::deleteLine;
using StageTest::joined;
using StageTest::StageDocument;

// Ends inside the block of controller c, so lines appended to it are read as that controller's
// fields.
const QString pair = QStringLiteral("[BGDef]\n[BG e]\n[BGCtrlDef d]\n[BGCtrl c]\n");

// A stage or screen definition with the views MBackgrounds::create makes of it, which go
// with it.
class StageViews
{
public:
    // stage is declared before m_file and so is built first: create gets the address of a finished
    // document. Swapping the two members would break this.
    explicit StageViews(const QString& text, int fileType)
        : stage(text, 0x02000000, fileType), m_file(MBackgrounds::create(&stage.document()))
    {
    }
    // Runs before the members are destroyed, so the views are released while their document still
    // exists.
    ~StageViews() { m_file->release(); }
    // A copy would hold the same m_file and release it a second time.
    StageViews(const StageViews&) = delete;
    StageViews& operator=(const StageViews&) = delete;
    MBackgroundControllers* controllers() const { return static_cast<MBackgrounds*>(m_file)->controllers(); }

    StageDocument stage;

private:
    KV::ProjectFile* m_file;
};

TEST(ControllerFields, TimeValueAndPosition)
{
    struct Case
    {
        const char* lines;
        int start, end, loop;
    };
    // A single number sets both start and end: "time = 5" gives 5, 5, -1. Without a line all three
    // are -1, while a loop written as 0 stays 0, so "not given" and "zero" remain distinct.
    const Case times[] = {{"time = 5\n", 5, 5, -1}, {"time = 5, 10, 60\n", 5, 10, 60}, {"", -1, -1, -1},
                          {"time = 5, 10, 0\n", 5, 10, 0}};
    for (const Case& t : times) {
        StageDocument stage(pair + QString::fromLatin1(t.lines));
        const MBackgroundController::Settings& s = stage.controller(QStringLiteral("c"))->settings();
        EXPECT_EQ(s.startTime, t.start) << t.lines;
        EXPECT_EQ(s.endTime, t.end) << t.lines;
        EXPECT_EQ(s.loopTime, t.loop) << t.lines;
    }
    StageDocument stage(pair + QStringLiteral("type = VelSet\nvalue = 3\nx = 2\n"));
    const MBackgroundController* c = stage.controller(QStringLiteral("c"));
    EXPECT_EQ(c->type(), unsigned(MDescriptorIds::Controller::VelSet));
    // VelSet does not read the value line, so its 3 must not show up here; the 2 of the x line
    // goes to floatValue[0] instead.
    EXPECT_EQ(c->settings().intValue, 0);
    EXPECT_EQ(c->settings().floatValue[0], 2);
    // A coordinate without a line is NaN, which differs from a written 0. NaN is not equal even to
    // itself, hence isnan and not EXPECT_EQ.
    EXPECT_TRUE(std::isnan(c->settings().floatValue[1]));

    // The type is matched whatever its case, and the third number, left out here, reads as 0.
    StageDocument sine(pair + QStringLiteral("type = sinx\nvalue = 4, 60\n"));
    const double* v = sine.controller(QStringLiteral("c"))->settings().floatValue;
    EXPECT_EQ(QString::fromLatin1("%1 %2 %3").arg(v[0]).arg(v[1]).arg(v[2]), QStringLiteral("4 60 0"));
}

TEST(ControllerFields, DefinitionIdsAndLoop)
{
    // Eleven ids are one more than a definition keeps: 1 to 10 stay and 11 is dropped.
    StageDocument stage(QStringLiteral("[BGCtrlDef d]\nctrlid = 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11\nlooptime = 30\n"));
    const MBackgroundControllerDef* d = stage.controllerDefinitions().first();
    EXPECT_TRUE(d->containsID(10));
    EXPECT_FALSE(d->containsID(11));
    // With all ten places taken there is no -1 among them; once the ctrlid line is gone, the same
    // question must answer true.
    EXPECT_FALSE(d->containsID(-1));
    EXPECT_EQ(d->loopTime(), 30);
    // Lines count from 0 here, so 1 is the ctrlid line. The loop time below it must survive, and d
    // is read again afterwards, so the edit may not replace the definition object.
    deleteLine(stage, 1);
    EXPECT_TRUE(d->containsID(-1));
    EXPECT_EQ(d->loopTime(), 30);
    EXPECT_EQ(d->displayName(), QStringLiteral("BG Ctrls - d"));
    // Without a name the display name loses the dash as well, not just the name.
    StageDocument bare(QStringLiteral("[BGCtrlDef]\n"));
    EXPECT_EQ(bare.controllerDefinitions().first()->displayName(), QStringLiteral("BG Ctrls"));
}

// One edit of a small document: the text it starts from, the call that changes it and the exact
// text expected afterwards. Each text has to open with a [BGCtrlDef] header, and cases that use
// ctrl() need a controller named c.
struct SetterCase
{
    // Becomes part of the test's name, so it must be unique and made of letters, digits or
    // underscores only.
    const char* label;
    const char* before;
    std::function<void(StageDocument&)> set;
    const char* after;
};

// Holds no state: each case parses its own document in the test body, so none depends on another.
class ControllerSetter : public testing::TestWithParam<SetterCase>
{
};

// Checks three things for each case: the text after the setter, the lists kept up to date through
// the edit against fresh ones, and that a single undo restores the text exactly. A setter that
// left two undo steps behind would fail the last check even with the right text.
TEST_P(ControllerSetter, RewritesItsLinesAsOneStep)
{
    const SetterCase& c = GetParam();
    StageDocument stage(QString::fromLatin1(c.before));
    c.set(stage);
    EXPECT_EQ(stage.text().toStdString(), c.after);
    EXPECT_EQ(joined(stage.lists()), joined(stage.freshLists()));
    stage.document().undo();
    EXPECT_EQ(stage.text().toStdString(), c.before);
}

// Looks the controller up on each call, so a case that calls it twice does not hold a pointer
// across an edit.
MBackgroundController* ctrl(StageDocument& stage)
{
    return stage.controller(QStringLiteral("c"));
}

// first() needs a list that is not empty, which the header at the start of each case's text
// provides.
MBackgroundControllerDef* def(StageDocument& stage)
{
    return stage.controllerDefinitions().first();
}

// Changing the type drops lines the new type does not use and keeps those it does: from Visible to
// SinX, "value = 1" stays and "x = 4" goes. Missing values may be written out, as with "value =
// -1" for Anim. Of repeated value lines the last one counts, so 2 and then 4 become "value = 4".
// For times, an end of -1 follows the start: "5, -1, 60" with start 7 becomes "7, 7, 60". Clearing
// the start of "time = 5" gives "-1, 5", since the end was 5 too.
INSTANTIATE_TEST_SUITE_P(
    Cases, ControllerSetter,
    testing::Values(
        SetterCase{"velSetToSinX", "[BGCtrlDef d]\n[BGCtrl c]\ntype = VelSet\nx = 1\ny = 2\n",
                   [](StageDocument& s) { ctrl(s)->setType(MDescriptorIds::Controller::SinX); },
                   "[BGCtrlDef d]\n[BGCtrl c]\ntype = SinX\nvalue = 0, 0, 0\n"},
        SetterCase{"sinXToVelSet", "[BGCtrlDef d]\n[BGCtrl c]\ntype = SinX\nvalue = 0, 0, 0\n",
                   [](StageDocument& s) { ctrl(s)->setType(MDescriptorIds::Controller::VelSet); },
                   "[BGCtrlDef d]\n[BGCtrl c]\ntype = VelSet\n"},
        SetterCase{"toAnim", "[BGCtrlDef d]\n[BGCtrl c]\n",
                   [](StageDocument& s) { ctrl(s)->setType(MDescriptorIds::Controller::Anim); },
                   "[BGCtrlDef d]\n[BGCtrl c]\ntype = Anim\nvalue = -1\n"},
        SetterCase{"visibleValueToDefault", "[BGCtrlDef d]\n[BGCtrl c]\ntype = Visible\nvalue = 1\n",
                   [](StageDocument& s) { ctrl(s)->setIntValue(0); }, "[BGCtrlDef d]\n[BGCtrl c]\ntype = Visible\n"},
        SetterCase{"ids", "[BGCtrlDef d]\n",
                   [](StageDocument& s) {
                       // -1 marks an unused place. The written line closes the gaps, so 3, -1, 7
                       // comes out as "3, 7".
                       const int ids[10] = {3, -1, 7, -1, -1, -1, -1, -1, -1, -1};
                       def(s)->setIDs(ids);
                   },
                   "[BGCtrlDef d]\nctrlID = 3, 7\n"},
        SetterCase{"noIds", "[BGCtrlDef d]\nctrlid = 4\n", [](StageDocument& s) { def(s)->setID(0, -1); },
                   "[BGCtrlDef d]\n"},
        SetterCase{"defLoop", "[BGCtrlDef d]\n", [](StageDocument& s) { def(s)->setLoopTime(50); },
                   "[BGCtrlDef d]\nlooptime = 50\n"},
        SetterCase{"startTime", "[BGCtrlDef d]\n[BGCtrl c]\n", [](StageDocument& s) { ctrl(s)->setStartTime(5); },
                   "[BGCtrlDef d]\n[BGCtrl c]\ntime = 5\n"},
        SetterCase{"startKeepsLoop", "[BGCtrlDef d]\n[BGCtrl c]\ntime = 5, -1, 60\n",
                   [](StageDocument& s) { ctrl(s)->setStartTime(7); },
                   "[BGCtrlDef d]\n[BGCtrl c]\ntime = 7, 7, 60\n"},
        SetterCase{"endTime", "[BGCtrlDef d]\n[BGCtrl c]\ntime = 5\n",
                   [](StageDocument& s) { ctrl(s)->setEndTime(10); }, "[BGCtrlDef d]\n[BGCtrl c]\ntime = 5, 10\n"},
        SetterCase{"endTimeAppended", "[BGCtrlDef d]\n[BGCtrl c]\n", [](StageDocument& s) { ctrl(s)->setEndTime(10); },
                   "[BGCtrlDef d]\n[BGCtrl c]\ntime = -1, 10\n"},
        SetterCase{"loopTime", "[BGCtrlDef d]\n[BGCtrl c]\ntime = 5, 10\n",
                   [](StageDocument& s) { ctrl(s)->setLoopTime(60); },
                   "[BGCtrlDef d]\n[BGCtrl c]\ntime = 5, 10, 60\n"},
        SetterCase{"noTime", "[BGCtrlDef d]\n[BGCtrl c]\ntime = 5\n",
                   [](StageDocument& s) { ctrl(s)->setStartTime(-1); }, "[BGCtrlDef d]\n[BGCtrl c]\ntime = -1, 5\n"},
        SetterCase{"x", "[BGCtrlDef d]\n[BGCtrl c]\ntype = PosAdd\n",
                   [](StageDocument& s) { ctrl(s)->setFloatValue(0, 0.1); },
                   "[BGCtrlDef d]\n[BGCtrl c]\ntype = PosAdd\nx = 0.1\n"},
        SetterCase{"sinPeriod", "[BGCtrlDef d]\n[BGCtrl c]\ntype = SinY\n",
                   [](StageDocument& s) { ctrl(s)->setFloatValue(1, 60); },
                   "[BGCtrlDef d]\n[BGCtrl c]\ntype = SinY\nvalue = 0, 60, 0\n"},
        // Lines the controller's type does not read have no node; the setters rewrite them
        // all the same instead of adding a second line of the key.
        SetterCase{"untypedValue", "[BGCtrlDef d]\n[BGCtrl c]\nValue = 3 ; hidden\n",
                   [](StageDocument& s) { ctrl(s)->setIntValue(5); },
                   "[BGCtrlDef d]\n[BGCtrl c]\nValue = 5 ; hidden\n"},
        SetterCase{"untypedValueTwice", "[BGCtrlDef d]\n[BGCtrl c]\n",
                   [](StageDocument& s) {
                       // Both calls run inside one open change, so the second has to find the line
                       // the first one just wrote, or "value = 3" would appear twice. Bracketing
                       // them also makes one undo step, and the test body undoes only once.
                       s.document().beginChange();
                       ctrl(s)->setIntValue(3);
                       ctrl(s)->setIntValue(3);
                       s.document().endChange();
                   },
                   "[BGCtrlDef d]\n[BGCtrl c]\nvalue = 3\n"},
        SetterCase{"valueBeforeType", "[BGCtrlDef d]\n[BGCtrl c]\nvalue = 0\n",
                   [](StageDocument& s) { ctrl(s)->setType(MDescriptorIds::Controller::Visible); },
                   "[BGCtrlDef d]\n[BGCtrl c]\ntype = Visible\nvalue = 0\n"},
        SetterCase{"velSetToAnimKeepsItsValue", "[BGCtrlDef d]\n[BGCtrl c]\ntype = VelSet\nx = 1\nvalue = 2\nvalue = 4\n",
                   [](StageDocument& s) { ctrl(s)->setType(MDescriptorIds::Controller::Anim); },
                   "[BGCtrlDef d]\n[BGCtrl c]\ntype = Anim\nvalue = 4\n"},
        SetterCase{"visibleToSinXDropsX", "[BGCtrlDef d]\n[BGCtrl c]\ntype = Visible\nvalue = 1\nx = 4\n",
                   [](StageDocument& s) { ctrl(s)->setType(MDescriptorIds::Controller::SinX); },
                   "[BGCtrlDef d]\n[BGCtrl c]\ntype = SinX\nvalue = 1\n"},
        SetterCase{"visibleToPosSet", "[BGCtrlDef d]\n[BGCtrl c]\ntype = Visible\nvalue = 1\nx = 4\n",
                   [](StageDocument& s) { ctrl(s)->setType(MDescriptorIds::Controller::PosSet); },
                   "[BGCtrlDef d]\n[BGCtrl c]\ntype = PosSet\n"},
        SetterCase{"unknownType", "[BGCtrlDef d]\n[BGCtrl c]\ntype = Wobble\n",
                   [](StageDocument& s) { ctrl(s)->setType(MDescriptorIds::Controller::Anim); },
                   "[BGCtrlDef d]\n[BGCtrl c]\ntype = Anim\nvalue = -1\n"},
        SetterCase{"untypedX", "[BGCtrlDef d]\n[BGCtrl c]\nx = 1\n",
                   [](StageDocument& s) { ctrl(s)->setFloatValue(0, 2.5); },
                   "[BGCtrlDef d]\n[BGCtrl c]\nx = 2.5\n"},
        SetterCase{"emptyTime", "[BGCtrlDef d]\n[BGCtrl c]\ntime =\n",
                   [](StageDocument& s) { ctrl(s)->setStartTime(5); }, "[BGCtrlDef d]\n[BGCtrl c]\ntime = 5\n"},
        SetterCase{"defaultDropsEveryLine", "[BGCtrlDef d]\n[BGCtrl c]\ntype = Visible\nvalue = 0\nvalue = 1\n",
                   [](StageDocument& s) { ctrl(s)->setIntValue(0); }, "[BGCtrlDef d]\n[BGCtrl c]\ntype = Visible\n"},
        SetterCase{"emptyIds", "[BGCtrlDef d]\nctrlid =\n",
                   [](StageDocument& s) { def(s)->setID(1, 7); }, "[BGCtrlDef d]\nctrlid = 7\n"},
        SetterCase{"nextHeaderEndsTheBlock", "[BGCtrlDef d]\n[BGCtrl c]\n[BGCtrl e]\nvalue = 2\n",
                   [](StageDocument& s) { ctrl(s)->setIntValue(1); },
                   "[BGCtrlDef d]\n[BGCtrl c]\nvalue = 1\n[BGCtrl e]\nvalue = 2\n"}),
    [](const testing::TestParamInfo<SetterCase>& info) { return std::string(info.param.label); });

TEST(ControllerDefinitions, ListsFollowTheText)
{
    StageDocument stage(QStringLiteral("[BGDef]\n[BG e]\n[BGCtrlDef d]\n[BGCtrl c1]\n[BGCtrl c2]\n[Camera]\n"
                                       "[TitleBGCtrl t]\n[BGCtrl c3]\n[BGCtrlDef x]\n[BGCtrl c4]\n"));
    const QList<MBackgroundControllerDef*> defs = stage.controllerDefinitions();
    ASSERT_EQ(defs.size(), 2);
    ASSERT_EQ(defs.first()->controllers().size(), 3);
    EXPECT_EQ(defs.first()->controllers().at(2)->name(), QStringLiteral("c3"));
    // There is no Title definition above t, and one of another word must not adopt it.
    EXPECT_FALSE(stage.controller(QStringLiteral("t"))->definition());
    // Deleting the first header and undoing it: the walk passes over [Camera] again.
    const QString text = stage.text();
    deleteLine(stage, 2);
    EXPECT_EQ(joined(stage.lists()), joined(stage.freshLists()));
    stage.document().undo();
    EXPECT_EQ(stage.text(), text);
    EXPECT_EQ(defs.size(), 2);
    EXPECT_EQ(joined(stage.lists()), joined(stage.freshLists()));
    // The second definition's controllers go to the first when its header goes.
    deleteLine(stage, 8);
    // The three it had and c4, which now follows the first definition's header.
    EXPECT_EQ(stage.controllerDefinitions().first()->controllers().size(), 4);
    EXPECT_EQ(joined(stage.lists()), joined(stage.freshLists()));
    stage.document().undo();
    EXPECT_EQ(joined(stage.lists()), joined(stage.freshLists()));
    // Typing a controller in the middle.
    QTextCursor cursor(&stage.document());
    // Block 4 is the header of c2. Inserting at its start, with a newline at the end of the text,
    // puts the new controller between c1 and c2, at index 1, and leaves c2 on a line of its own.
    cursor.setPosition(stage.document().findBlockByNumber(4).position());
    cursor.insertText(QStringLiteral("[BGCtrl new]\n"));
    EXPECT_EQ(stage.controllerDefinitions().first()->controllers().at(1)->name(), QStringLiteral("new"));
    EXPECT_EQ(joined(stage.lists()), joined(stage.freshLists()));
}

TEST(ControllerDefinitions, Pacman)
{
    StageDocument pacman;
    ASSERT_TRUE(pacman.load(QStringLiteral("stages/pacman.def")));
    const QList<MBackgroundControllerDef*> defs = pacman.controllerDefinitions();
    ASSERT_EQ(defs.size(), 3);
    // One string per definition: its first id, its loop time and its number of controllers. "1 100
    // 3" is id 1, looping at 100, with three controllers.
    QStringList counts;
    for (const MBackgroundControllerDef* d : defs)
        counts << QStringLiteral("%1 %2 %3").arg(d->ids()[0]).arg(d->loopTime()).arg(d->controllers().size());
    EXPECT_EQ(joined(counts), "1 100 3\n2 50 2\n3 50 2");
    EXPECT_EQ(joined(pacman.lists()), joined(pacman.freshLists()));
}

TEST(ControllersView, OneWordAtATime)
{
    StageViews views(QStringLiteral("[BGDef]\n[BG a]\n[BG b]\n[BGCtrlDef one]\n[BGCtrl c]\n[BGCtrlDef two]\n"
                                    "[TitleBGDef]\n[TitleBG t]\n[TitleBGCtrlDef three]\n"),
                     3);
    StageDocument& stage = views.stage;
    MBackgroundControllers* view = views.controllers();
    // Watches the model through all the edits below and aborts the test as soon as its signals and
    // its rows disagree.
    QAbstractItemModelTester tester(view, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // No word is chosen at first, and until one is, the view is empty though the document has
    // three definitions.
    EXPECT_EQ(view->rowCount(), 0);
    view->setCurrentType(QStringLiteral("BG"));
    ASSERT_EQ(view->rowCount(), 2);
    EXPECT_EQ(view->index(1).data().toString(), QStringLiteral("two"));

    // Moving takes a definition's controllers along, as one step.
    const QString text = stage.text();
    // "one" goes below "two" and must bring c with it. The document's definitions are then two,
    // one, three, so index 1 of the whole list is "one" with its single controller.
    view->move(0, 1);
    EXPECT_EQ(view->index(0).data().toString(), QStringLiteral("two"));
    EXPECT_EQ(stage.controllerDefinitions().at(1)->controllers().size(), 1);
    EXPECT_EQ(joined(stage.lists()), joined(stage.freshLists()));
    stage.document().undo();
    EXPECT_EQ(stage.text(), text);

    EXPECT_TRUE(view->insert(0, QStringLiteral("zero")));
    EXPECT_EQ(view->index(0).data().toString(), QStringLiteral("zero"));
    EXPECT_EQ(view->rowCount(), 3);
    // Takes "zero" out again, so the steps that follow start from the original text.
    stage.document().undo();

    view->setCurrentType(QStringLiteral("SelectBG"));
    // There are no SelectBG backgrounds yet, so the call returns null, but it does write a
    // [SelectBGDef] header. A null result therefore does not mean an unchanged document, and the
    // undo below is needed.
    EXPECT_FALSE(view->add(QStringLiteral("s")));
    EXPECT_TRUE(stage.text().endsWith(QStringLiteral("[SelectBGDef]\n"))) << stage.text().toStdString();
    stage.document().undo();

    // The first definition of a word goes after the last element of its backgrounds.
    view->setCurrentType(QStringLiteral("TitleBG"));
    view->remove(0);
    // Removing the last definition of a word also clears the chosen word, so the test has to
    // choose TitleBG again before it can add.
    EXPECT_EQ(view->currentType(), QString());
    view->setCurrentType(QStringLiteral("TitleBG"));
    ASSERT_TRUE(view->add(QStringLiteral("again")));
    // The expected end includes the blank line set between the element and the new header.
    EXPECT_TRUE(stage.text().endsWith(QStringLiteral("[TitleBG t]\n\n[TitleBGCtrlDef again]\n"))) << stage.text().toStdString();

    // A definition needs a word: "[CtrlDef]" would be none.
    const QString before = stage.text();
    view->setCurrentType(QString());
    EXPECT_FALSE(view->add(QStringLiteral("nameless")));
    EXPECT_EQ(stage.text(), before);
}

// Choosing another word takes the shown rows away and then puts the new ones in, so views
// keep their state instead of being reset.
TEST(ControllersView, SwitchingWordsRemovesThenInserts)
{
    StageViews views(QStringLiteral("[BGDef]\n[BG a]\n[BGCtrlDef one]\n[BGCtrlDef two]\n"
                                    "[TitleBGDef]\n[TitleBG t]\n[TitleBGCtrlDef three]\n"),
                     3);
    MBackgroundControllers* view = views.controllers();
    QAbstractItemModelTester tester(view, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // Resets, removals and insertions go into one list, so their order relative to each other is
    // checked and not just their number.
    QStringList notices;
    QObject::connect(view, &QAbstractItemModel::modelReset, [&] { notices << QStringLiteral("reset"); });
    QObject::connect(view, &QAbstractItemModel::rowsRemoved,
                     [&](const QModelIndex&, int first, int last) { notices << QStringLiteral("-%1-%2").arg(first).arg(last); });
    QObject::connect(view, &QAbstractItemModel::rowsInserted,
                     [&](const QModelIndex&, int first, int last) { notices << QStringLiteral("+%1-%2").arg(first).arg(last); });
    // SelectBG has no definitions, and the empty word shows nothing.
    for (const char* word : {"BG", "TitleBG", "SelectBG", "BG", ""})
        view->setCurrentType(QString::fromLatin1(word));
    // Each switch reports the old rows going before the new ones come: from BG to TitleBG is
    // "-0-1" and then "+0-0". Switching to SelectBG only removes and switching back from it only
    // inserts, because an empty range is not reported. A "reset" anywhere would fail the
    // comparison.
    EXPECT_EQ(joined(notices), "+0-1\n-0-1\n+0-0\n-0-0\n+0-1\n-0-1");
    EXPECT_EQ(view->rowCount(), 0);
}

// The rows of a word's definitions follow their lines, whatever the document counts for a
// new definition: another block re-keyed in place or a header that changes its word.
TEST(ControllersView, RowsFollowTheLines)
{
    // Three definitions of the word BG around one of TitleBG.
    const QString text = QStringLiteral("[BGDef]\n[BG a]\n[BGCtrlDef one]\n[BGCtrl c]\n[TitleBGCtrlDef t]\n"
                                        "[BGCtrlDef two]\n[BGCtrlDef three]\n");
    StageViews views(text, 3);
    MBackgroundControllers* view = views.controllers();
    view->setCurrentType(QStringLiteral("BG"));
    StageDocument& stage = views.stage;
    // Each name is followed by a space, the last one too, so the expected strings below end in a
    // space.
    const auto names = [view] {
        std::string out;
        for (const MBackgroundControllerDef* definition : view->currentList())
            out += definition->name().toStdString() + " ";
        return out;
    };
    const auto typeAt = [&stage](int line, const char* text) {
        QTextCursor cursor(stage.document().findBlockByNumber(line - 1));
        cursor.movePosition(QTextCursor::EndOfBlock);
        cursor.insertText(QLatin1Char('\n') + QString::fromLatin1(text));
    };
    auto* backgrounds = static_cast<MGroup*>(stage.definitions().first());
    // Kept so that the block's own key can be put back at the end; one of the steps overwrites it.
    const quint32 backgroundsKey = backgrounds->key();
    const quint32 definitionKey = stage.controllerDefinitions().first()->key();
    EXPECT_EQ(names(), "one two three ");

    // The steps share one document and build on each other, so their order matters and the line
    // numbers in each count what the earlier ones added.
    struct Step
    {
        const char* label;
        std::function<void()> edit;
        const char* names;
    };
    const Step steps[] = {
        {"a definition in the middle", [&] { typeAt(5, "[BGCtrlDef mid]"); }, "one mid two three "},
        {"after a block before it took the key of definitions",
         [&] {
             // Now [BGDef] carries the key of a definition without being one. Counting blocks with
             // that key above the new line would give "first" row 1, but it belongs at row 0.
             backgrounds->setSubType(definitionKey, nullptr);
             typeAt(2, "[BGCtrlDef first]");
         },
         "first one mid two three "},
        {"after a header changed its word",
         [&] {
             QTextCursor cursor(stage.document().findBlockByNumber(3));
             cursor.movePosition(QTextCursor::NextCharacter);
             cursor.insertText(QStringLiteral("Title"));
             typeAt(4, "[BGCtrlDef after]");
         },
         "first one after mid two three "},
        {"a definition removed", [&] { deleteLine(stage, 7); }, "first one after two three "},
        {"the removal undone", [&] { stage.document().undo(); }, "first one after mid two three "},
        {"a definition at the end", [&] { typeAt(11, "[BGCtrlDef last]"); }, "first one after mid two three last "},
    };
    // The label tells which step failed; since the steps build on each other, later failures may
    // only follow from the first.
    for (const Step& step : steps) {
        step.edit();
        EXPECT_EQ(names(), step.names) << step.label;
    }
    // Gives the block its own key back before the views and the document go away.
    backgrounds->setSubType(backgroundsKey, nullptr);
}

// A block added without a name has a header of its word alone, not "[word ]".
TEST(NewBlocks, WithoutANameHaveNoBlank)
{
    StageViews views(QStringLiteral("[BGDef]\n[BG a]\n[BGCtrlDef one]\n[BGCtrl c]\n"), 1);
    StageDocument& stage = views.stage;
    MBackgroundControllers* view = views.controllers();
    view->setCurrentType(QStringLiteral("BG"));
    // These two pointers serve all six cases, so the blocks must outlive each addition and its
    // undo.
    MBackgroundDef* backgrounds = stage.definitions().first();
    MBackgroundControllerDef* controllers = stage.controllerDefinitions().first();
    // One way of adding a block: the call, reduced to whether it returned something, and the
    // header line it has to produce.
    struct Case
    {
        const char* label;
        std::function<bool()> add;
        const char* header;
    };
    // The starting text gives its element, definition and controller names, so [BG], [BGCtrlDef]
    // and [BGCtrl] can only come from the call under test.
    const Case cases[] = {
        {"definition inserted", [&] { return view->insert(0, QString()) != nullptr; }, "[BGCtrlDef]"},
        {"definition added", [&] { return view->add(QString()) != nullptr; }, "[BGCtrlDef]"},
        {"controller inserted", [&] { return controllers->insert(0, QString()) != nullptr; }, "[BGCtrl]"},
        {"controller added", [&] { return controllers->add(QString()) != nullptr; }, "[BGCtrl]"},
        {"element inserted", [&] { return backgrounds->insert(0, QString()) != nullptr; }, "[BG]"},
        {"element added", [&] { return backgrounds->add(QString()) != nullptr; }, "[BG]"},
    };
    const QString before = stage.text();
    for (const Case& c : cases) {
        EXPECT_TRUE(c.add()) << c.label;
        // Split into lines so that contains() compares whole ones: "[BG ]" or "[BG a]" does not
        // pass for "[BG]".
        const QStringList lines = stage.text().split(QLatin1Char('\n'));
        EXPECT_TRUE(lines.contains(QLatin1String(c.header))) << c.label << "\n" << stage.text().toStdString();
        EXPECT_EQ(joined(stage.lists()), joined(stage.freshLists())) << c.label;
        // Each case starts from the same text again, which the next check confirms.
        stage.document().undo();
        EXPECT_EQ(stage.text(), before) << c.label;
    }
}

// Duplicating copies a block's own lines before the next block (or at the end of the
// file), its header renamed when a name is given; one undo step takes the copy away.
struct DuplicateCase
{
    // The values also index forms in the test body, so both must keep the same order: 0 for BG, 1
    // for BGCtrl, 2 for BGCtrlDef.
    enum Kind { Element, Controller, Definition } kind;
    const char* name;    // the block copied
    const char* newName; // empty keeps the name
    // Cutting the file makes the copied block its last one, which tests the path where no next
    // block follows.
    int keptLines;       // pacman.def cut after this many lines, 0 for all of it
    int from, to;        // the copied lines of pacman.def, from 1, `to` included
    int at;              // the copy goes before this line, 0 for the end
};

// GoogleTest finds this by argument-dependent lookup and uses it to print the parameter, so it has
// to stay in the namespace of DuplicateCase. The kind prints as a number.
void PrintTo(const DuplicateCase& c, std::ostream* out)
{
    *out << c.kind << " " << c.name << " as '" << c.newName << "'" << (c.keptLines ? " last" : "");
}

class Duplicate : public testing::TestWithParam<DuplicateCase>
{
};

INSTANTIATE_TEST_SUITE_P(
    Pacman, Duplicate,
    testing::Values(DuplicateCase{DuplicateCase::Element, "maze", "", 0, 62, 68, 69},
                    DuplicateCase{DuplicateCase::Element, "maze", "maze2", 0, 62, 68, 69},
                    DuplicateCase{DuplicateCase::Element, "dots_bottom", "dots_low", 0, 85, 92, 97},
                    DuplicateCase{DuplicateCase::Element, "joystick", "stick", 277, 272, 277, 0},
                    DuplicateCase{DuplicateCase::Controller, "1.2", "", 0, 288, 292, 293},
                    DuplicateCase{DuplicateCase::Controller, "1.2", "1.2b", 0, 288, 292, 293},
                    DuplicateCase{DuplicateCase::Controller, "3.2", "3.3", 0, 321, 324, 0},
                    DuplicateCase{DuplicateCase::Definition, "2", "", 0, 298, 301, 302},
                    DuplicateCase{DuplicateCase::Definition, "2", "2b", 0, 298, 301, 302},
                    DuplicateCase{DuplicateCase::Definition, "3", "4", 314, 312, 314, 0}));

TEST_P(Duplicate, CopiesTheBlockBeforeTheNextOne)
{
    const DuplicateCase& c = GetParam();
    QFile file(KVTest::fixturePath(QStringLiteral("stages/pacman.def")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Latin-1 maps each byte to one character, so splitting here and joining again gives back the
    // same text.
    QStringList lines = QString::fromLatin1(file.readAll()).split(QLatin1Char('\n'));
    if (c.keptLines)
        lines = lines.mid(0, c.keptLines);
    // The document is built from the joined lines, so it holds the cut text when keptLines is set,
    // and the expected text is built from the same list.
    StageViews views(lines.join(QLatin1Char('\n')), 1);
    StageDocument& stage = views.stage;
    const QString name = QString::fromLatin1(c.name);
    const QString newName = QString::fromLatin1(c.newName);
    // Generic because elements and definitions have different types; only name() is needed.
    const auto named = [&name](auto* block) { return block->name() == name; };
    switch (c.kind) {
    case DuplicateCase::Element: {
        MBackgroundDef* definition = stage.definitions().first();
        const QList<MBackground*>& elements = definition->elements();
        // duplicate takes an index, hence the distance from begin(). A name missing from the list
        // would give its size, one past the last valid index, so the case has to name an existing
        // element.
        definition->duplicate(unsigned(std::find_if(elements.begin(), elements.end(), named) - elements.begin()), newName);
        break;
    }
    case DuplicateCase::Controller: {
        MBackgroundController* controller = stage.controller(name);
        ASSERT_TRUE(controller);
        // The call goes through the definition that owns the controller; indexOf is negative for
        // the others, and they are skipped.
        for (MBackgroundControllerDef* definition : stage.controllerDefinitions())
            if (definition->indexOf(controller) >= 0)
                definition->duplicate(unsigned(definition->indexOf(controller)), newName);
        break;
    }
    case DuplicateCase::Definition: {
        MBackgroundControllers* view = views.controllers();
        // currentList() has no definitions to search until a word is chosen.
        view->setCurrentType(QStringLiteral("BG"));
        const QList<MBackgroundControllerDef*>& list = view->currentList();
        view->duplicate(unsigned(std::find_if(list.begin(), list.end(), named) - list.begin()), newName);
        break;
    }
    }
    // A new name comes with the header word as the definition spells it.
    const char* const forms[] = {"BG", "BGCtrl", "BGCtrlDef"};
    // From lines counted from 1 to a start and a length: 62 to 68 becomes mid(61, 7).
    QStringList copy = lines.mid(c.from - 1, c.to - c.from + 1);
    if (!newName.isEmpty())
        copy.first() = QStringLiteral("[%1 %2]").arg(QLatin1String(forms[c.kind]), newName);
    const int at = c.at ? c.at - 1 : lines.size();
    // The copy is put between the two halves and replaces nothing, so apart from the new lines the
    // text must be untouched.
    const QStringList expected = lines.mid(0, at) + copy + lines.mid(at);
    EXPECT_EQ(stage.text().toStdString(), expected.join(QLatin1Char('\n')).toStdString());
    EXPECT_EQ(joined(stage.lists()), joined(stage.freshLists()));
    stage.document().undo();
    EXPECT_EQ(stage.text(), lines.join(QLatin1Char('\n')));
}

} // namespace
