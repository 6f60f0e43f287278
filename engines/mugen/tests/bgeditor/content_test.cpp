// The real stages and the 3S title backgrounds: every element lists under its definition,
// and bad input never crashes.
#include "bgeditor/editorrig.h"

#include "background/mbackground.h"
#include "background/mbackgroundcontrollers.h"
#include "background/mbackgrounddef.h"
#include "background/mbackgrounds.h"
#include "stage/mbackgroundeditor.h"

#include "kv/core/regexp.h"
#include "kv/graphics/graphicsrenderer.h"
#include "kv/graphics/timelinewidget.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QSet>
#include <QFileInfo>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using BgEditorTest::EditorRig;

// The looping tests run over this whole list. The timeline test also counts the definitions that
// have controllers, so a change here can change the 2 it expects.
const char* const s_fixtures[] = {"stages/pacman.def", "stages/LightHouse1.1.def", "stages/mrhodesert.def",
                                  "data/3S/system.def"};

// What the renderer is given of every element of the definition: shown, where, which sprite.
QStringList drawn(const MBackgroundDef* definition)
{
    // One string for each element, in the definition's order, so two pictures compare as plain
    // lists and a failed check prints the entries that differ.
    QStringList out;
    for (const MBackground* element : definition->elements()) {
        const MBackground::Playback& play = element->playback;
        // The sprite goes in as its address: two pictures match only if they hold the very same
        // sprite object, whatever its number or content.
        out << QStringLiteral("%1 %2 %3,%4 %5")
                   .arg(element->name())
                   .arg(play.enabled)
                   .arg(play.record.position.x(), 0, 'g', 10)
                   .arg(play.record.position.y(), 0, 'g', 10)
                   .arg(quintptr(play.record.sprite));
    }
    return out;
}

// The definition played straight through the model, from a reset, with `controllers`:
// what each tick from 1 to `ticks` draws.
QList<QStringList> playedByTheModel(EditorRig& rig, MBackgroundDef* definition,
                                    const QList<MBackgroundControllerDef*>& controllers, unsigned ticks)
{
    // Scale, camera and screen width come from the pane's own renderer, so the model is played
    // with the values the pane has and a difference can only come from the playing.
    const MGraphicsRenderer& renderer = *rig.editor->view().graphicsRenderer();
    // High resolution halves the scale: an xScale of 1 gives 0.5.
    const double half = renderer.stageInfo.highResolution ? 0.5 : 1;
    const QPointF scale(renderer.stageInfo.xScale * half, renderer.stageInfo.yScale * half);
    QList<QStringList> out;
    // This plays the definition the editor is showing and overwrites its playback state, so the
    // pictures from the timeline must be collected before. The reset also lets it be called twice
    // in a row with different controllers.
    definition->resetPlayback();
    for (unsigned tick = 1; tick <= ticks; ++tick) {
        definition->playOneTick(scale, renderer.camera, QPointF(), 1, renderer.stageInfo.localSize.width(),
                                MBackgroundDef::AdvanceControllers | MBackgroundDef::FillRecords, controllers);
        // Taken after the tick has been played, so index 0 holds tick 1 and tick n is found at n -
        // 1.
        out << drawn(definition);
    }
    return out;
}

TEST(RealContent, EveryElementListsUnderItsDefinition)
{
    EditorRig rig;
    for (const char* fixture : s_fixtures) {
        SCOPED_TRACE(fixture);
        ASSERT_TRUE(rig.open(QLatin1String(fixture)));
        const QList<MBackgroundDef*> definitions = rig.editor->view().backgrounds()->definitions();
        ASSERT_FALSE(definitions.isEmpty());
        // Each definition has its own entry in the menu, in the same order, which is what lets
        // chooseDefinition() take the index used here.
        ASSERT_EQ(rig.definitionEntries().size(), definitions.size());
        int elements = 0;
        for (int d = 0; d < definitions.size(); ++d) {
            rig.chooseDefinition(d);
            ASSERT_EQ(rig.definition(), definitions.at(d));
            const int count = definitions.at(d)->elements().size();
            for (int i = 0; i < count; ++i) {
                rig.select(i);
                ASSERT_EQ(rig.element(), definitions.at(d)->elements().at(i));
                // The label counts from 1: index 0 of 5 elements reads "1 / 5".
                EXPECT_EQ(rig.label("bgs_sel_lb"), QStringLiteral("%1 / %2").arg(i + 1).arg(count));
            }
            elements += count;
        }
        // A single definition may be empty, but a file without any element would let the loops
        // above pass without checking anything.
        EXPECT_GT(elements, 0);
    }
}

// Play runs the timeline, each tick plays the definition once with its controllers, and a
// paused timeline steps back and forth to the same pictures.
TEST(RealContent, PlaysAndStepsOnTheTimelineWithItsControllers)
{
    // Must be long enough for the controllers to change something, as the comparison without
    // controllers below expects a difference within these ticks.
    constexpr unsigned ticks = 80;
    // Counts definitions with controllers, not files.
    int withControllers = 0;
    for (const char* fixture : s_fixtures) {
        SCOPED_TRACE(fixture);
        EditorRig rig;
        ASSERT_TRUE(rig.open(QLatin1String(fixture)));
        KV::TimeLineWidget* timeLine = rig.graphics.timeLine();
        ASSERT_TRUE(timeLine);
        const int definitions = rig.editor->view().backgrounds()->definitions().size();
        for (int d = 0; d < definitions; ++d) {
            SCOPED_TRACE(d);
            rig.chooseDefinition(d);
            MBackgroundDef* definition = rig.definition();
            ASSERT_TRUE(definition);
            rig.action("bgs_play")->toggle();
            ASSERT_EQ(rig.editor->view().playbackState(), MBackgroundView::Play);
            ASSERT_TRUE(timeLine->isPlaying());
            ASSERT_TRUE(rig.action("bgs_play")->isChecked());
            QList<QStringList> played;
            for (unsigned tick = 1; tick <= ticks; ++tick) {
                // The ticks are set one by one instead of waiting for a clock, so none is skipped
                // and the definition's own tick must follow each call.
                timeLine->setCurrentTick(tick);
                ASSERT_EQ(definition->tick(), tick);
                played << drawn(definition);
            }
            rig.action("bgs_pause")->toggle();
            ASSERT_EQ(rig.editor->view().playbackState(), MBackgroundView::Pause);
            ASSERT_FALSE(timeLine->isPlaying());
            QList<QPair<unsigned, QStringList>> stepped;
            // Starting from tick 80 this goes one step back to 79, far back to 3, one step on to
            // 4, far ahead to 80 and back to 1. Steps and jumps both ways must give the pictures
            // of the straight run.
            for (unsigned tick : {ticks - 1, 3u, 4u, ticks, 1u}) {
                timeLine->setCurrentTick(tick);
                stepped << qMakePair(tick, drawn(definition));
            }
            // Stopping takes the timeline back to 0. It comes before the model run, which uses the
            // same definition.
            rig.action("bgs_stop")->toggle();
            ASSERT_EQ(timeLine->currentTick(), 0u);

            // The list belongs to the definition chosen above, so it is read anew for each one.
            const QList<MBackgroundControllerDef*> controllers =
                rig.editor->view().backgrounds()->controllers()->currentList();
            const QList<QStringList> expected = playedByTheModel(rig, definition, controllers, ticks);
            for (unsigned tick = 1; tick <= ticks; ++tick)
                ASSERT_EQ(played.at(int(tick - 1)), expected.at(int(tick - 1))) << "played tick " << tick;
            for (const auto& step : stepped)
                ASSERT_EQ(step.second, expected.at(int(step.first - 1))) << "stepped to " << step.first;
            // The controllers take part: without them the stage plays otherwise.
            if (!controllers.isEmpty()) {
                ++withControllers;
                // The same ticks with an empty list have to differ somewhere. Were they equal, the
                // checks above would pass even if the editor left the controllers out.
                EXPECT_NE(playedByTheModel(rig, definition, {}, ticks), expected);
            }
        }
    }
    // pacman's ghosts and the light house's shaking.
    EXPECT_EQ(withControllers, 2);
}

TEST(RealContent, TheTitleBackgroundsOfThe3SScreenpack)
{
    EditorRig rig;
    ASSERT_TRUE(rig.open(QStringLiteral("data/3S/system.def")));
    const QStringList entries = rig.definitionEntries();
    // definitionEntries() adds " *" to the checked entry, so the name is accepted with and without
    // the mark.
    EXPECT_TRUE(entries.contains(QStringLiteral("TitleBG")) || entries.contains(QStringLiteral("TitleBG *")))
        << entries.join(QLatin1Char(' ')).toStdString();
}

// The stages and the title screen drawn at tick 0 in the pane, kept in /tmp for looking at.
TEST(RealContent, StagesDrawAtTickZero)
{
    for (const char* fixture : s_fixtures) {
        SCOPED_TRACE(fixture);
        EditorRig rig;
        ASSERT_TRUE(rig.open(QLatin1String(fixture)));
        QWidget* pane = rig.graphics.widget();
        // The width goes with the origin set below: 400 is the middle of 800.
        pane->resize(800, 600);
        pane->show();
        // The pane has to be on screen before it is drawn and grabbed; a window that does not
        // appear in time ends the test here.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(pane));
        // The stage's centre at the top middle of the pane, as the pane centres it.
        KV::GraphicsRenderer::setOrigin(QPoint(400, 40));
        rig.editor->view().refreshTick();
        rig.graphics.update();
        QApplication::processEvents();
        // In RGB32 the alpha is fixed, so the pixels collected below can differ only in their
        // colour.
        const QImage shot = pane->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // baseName() stops at the first dot, so LightHouse1.1.def is saved under LightHouse1.
        const QString name = QFileInfo(QLatin1String(fixture)).baseName();
        shot.save(QStringLiteral("/tmp/bgeditor-%1.png").arg(name));
        QSet<QRgb> colours;
        // Every fifth pixel each way is enough to count colours: an image of 800 by 600 gives 160
        // * 120 = 19200 samples instead of 480000.
        for (int y = 0; y < shot.height(); y += 5)
            for (int x = 0; x < shot.width(); x += 5)
                colours.insert(shot.pixel(x, y));
        // Sprites, not a cleared pane.
        EXPECT_GT(colours.size(), 20);
    }
}

TEST(BadInput, NeverCrashes)
{
    EditorRig rig;
    // An element with no definition: nothing to show, nothing to edit.
    rig.show(QStringLiteral("[BG alone]\ntype = normal\n"));
    EXPECT_FALSE(rig.definition());
    // These calls go straight to the editor, past any disabled button, so the editor itself has to
    // cope with having no current definition.
    rig.editor->del();
    rig.editor->duplicate();
    rig.editor->paste();
    rig.editor->startXChanged(5);
    EXPECT_EQ(rig.text(), QStringLiteral("[BG alone]\ntype = normal\n"));

    // A sprite that does not exist and a zero parallax scale.
    rig.show(QStringLiteral("[BGDef]\n[BG a]\ntype = normal\nspriteno = 999, 999\n"
                            "[BG p]\ntype = parallax\nspriteno = 1, 0\nxscale = 0, 1\n"));
    rig.select(0);
    rig.widget<QSpinBox>("bgs_spr_num")->setValue(998);
    rig.select(1);
    rig.widget<QDoubleSpinBox>("bgs_parallax_top")->setValue(0);
    rig.editor->view().refreshTick();
    // After the edits the lists in use must match freshly made ones, so bad values have not pulled
    // the two apart.
    EXPECT_EQ(StageTest::joined(rig.stage->lists()), StageTest::joined(rig.stage->freshLists()));
}

// Controllers that name ids no element has drive nothing; an empty definition plays, and
// every list operation and preview edit leaves it as it is.
TEST(BadInput, MissingIdsAndAnEmptyDefinition)
{
    // The element has id 1 and the controllers aim at 99 and 98. If VelAdd reached it, its x would
    // change, and if Visible reached it, its enabled flag would.
    const QString stage = QStringLiteral("[BGDef]\n[BG a]\ntype = normal\nid = 1\nvelocity = 1, 0\n");
    const QString controllers = QStringLiteral("[BGCtrlDef d]\nctrlID = 99, 98\n[BGCtrl c]\ntype = VelAdd\nx = 5\n"
                                               "[BGCtrl v]\ntype = Visible\nvalue = 0\n");
    QStringList pictures;
    // The same stage with and without the controllers. Both runs play to tick 10 and step back to
    // 4, so the controllers must have no effect while playing or on the way back.
    for (const QString& text : {stage + controllers, stage}) {
        EditorRig rig;
        rig.show(text);
        rig.action("bgs_play")->toggle();
        for (unsigned tick = 1; tick <= 10; ++tick)
            rig.graphics.timeLine()->setCurrentTick(tick);
        rig.action("bgs_pause")->toggle();
        rig.graphics.timeLine()->setCurrentTick(4);
        pictures << drawn(rig.definition()).join(QLatin1Char('|'));
        // Playing, pausing and stepping must not write into the document.
        EXPECT_EQ(rig.text(), text);
    }
    EXPECT_EQ(pictures.first(), pictures.last());

    EditorRig rig;
    const QString empty = QStringLiteral("[BGDef]\n");
    rig.show(empty);
    ASSERT_TRUE(rig.definition());
    rig.action("bgs_play")->toggle();
    rig.graphics.timeLine()->setCurrentTick(3);
    rig.action("bgs_stop")->toggle();
    // From here on the calls use index 0 although the definition has no element, so each handler
    // must check the index and the current element before using them.
    rig.editor->del();
    rig.editor->duplicate();
    rig.editor->copy();
    rig.editor->cut();
    rig.editor->paste();
    rig.editor->itemMoved(0, QPoint(1, 1));
    rig.editor->itemReleased(0, QPoint(1, 1));
    rig.editor->itemScaled(0, QPointF(2, 2));
    rig.editor->windowChanged(0, QRect(0, 0, 5, 5));
    EXPECT_TRUE(rig.editor->find(KV::RegExp(QStringLiteral("a")), 8).isEmpty());
    // A default-made result that find() did not return: replace() must ignore a hit that has no
    // element behind it.
    rig.editor->replace({KV::ProjectFile::SearchResult()}, QStringLiteral("b"));
    EXPECT_EQ(rig.text(), empty);
    EXPECT_EQ(rig.label("bgs_sel_lb"), QStringLiteral("0 / 0"));
}

TEST(BadInput, TenThousandElements)
{
    // The elements are named e0 to e9999, so the last one has index 9999 and shows as 10000.
    QString text = QStringLiteral("[BGDef]\n");
    for (int i = 0; i < 10000; ++i)
        text += QStringLiteral("[BG e%1]\ntype = normal\nspriteno = 0, 0\n").arg(i);
    EditorRig rig;
    rig.show(text);
    ASSERT_EQ(rig.definition()->elements().size(), 10000);
    rig.select(9999);
    EXPECT_EQ(rig.label("bgs_sel_lb"), QStringLiteral("10000 / 10000"));
    // An edit through the field has to land on the selected element, here the very last, and show
    // in its settings at once.
    rig.widget<QSpinBox>("bgs_id")->setValue(3);
    EXPECT_EQ(rig.element()->settings().id, 3);
}

} // namespace
