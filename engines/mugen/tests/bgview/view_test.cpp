// The background view: its tick rules, states, status texts, sprite file, player starts
// and the signals of renderer edits, over pacman.def and small text stages.
#include "bgview/viewrig.h"

#include "background/mbackground.h"
#include "background/mbackgrounddef.h"
#include "background/mbackgrounds.h"
#include "media/msprites.h"
#include "project/mproject.h"

#include "kv/archive/filesystemarchive.h"
#include "kv/code/codedocument.h"
#include "kv/graphics/timelinewidget.h"
#include "kv/project/project.h"
#include "support/kvtest.h"

#include <QFile>
#include <QSignalSpy>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>

#include <gtest/gtest.h>

namespace {

using BgViewTest::ViewRig;

const QString Pacman = QStringLiteral("stages/pacman.def");

// Gives the first element with the name, in definition order, or null if there is none, which the
// callers have to check.
MBackground* element(const ViewRig& rig, const QString& name)
{
    for (MBackground* e : rig.definition()->elements()) {
        if (e->name() == name)
            return e;
    }
    return nullptr;
}

// A seek forward plays just the missing ticks, while a seek back resets the definition and plays
// from the start.
TEST(BackgroundView, PlaysFromTheLastTickAndBackFromAReset)
{
    ViewRig rig;
    ASSERT_TRUE(rig.open(Pacman));
    rig.view->activate();
    // The timeline's tick, then the ticks the definition has played since its reset: tick 0
    // plays one, and stepping on from there counts it.
    const struct
    {
        unsigned tick;
        unsigned played;
    } steps[] = {{5, 5}, {6, 6}, {3, 3}, {0, 1}, {0, 1}, {1, 1}, {2, 2}, {0, 1}, {26, 26}};
    // The order of the steps matters, as each starts from where the last one ended. After 5, tick
    // 6 plays one more. Tick 3 then lies behind, so the definition resets and plays three. The
    // second 0 gives 1 again, not 2, and tick 1 after it stays at 1 because tick 0 has already
    // played that one.
    for (const auto& step : steps) {
        rig.timeLine().setCurrentTick(step.tick, true);
        EXPECT_EQ(rig.definition()->tick(), step.played) << "tick " << step.tick;
    }
    // 26 ticks move the id-1 ghosts 30 px left, and the renderer draws what the elements hold.
    const MBackground* ghost = element(rig, QStringLiteral("ghostred"));
    ASSERT_TRUE(ghost);
    // The position is a sum over many ticks, so it is compared with a tolerance for rounding.
    EXPECT_NEAR(ghost->playback.record.position.x(), -30, 1e-4);
    KV::SpriteProvider* drawn = rig.renderer().spriteProvider();
    ASSERT_TRUE(drawn);
    // The view test for extra records below builds on this number: 21 records belong to the
    // definition and the extras follow them.
    ASSERT_EQ(drawn->count(), 21u);
    // The ghost's action starts with 100 empty ticks; the maze has its sprite.
    for (const char* name : {"ghostred", "maze"}) {
        const MBackground* e = element(rig, QString::fromLatin1(name));
        ASSERT_TRUE(e) << name;
        // Records stand in the order of the elements, so an element's index in the definition also
        // finds its record.
        const KV::SpriteProvider::Info& info = drawn->get(unsigned(rig.definition()->indexOf(e)));
        EXPECT_EQ(info.position, e->playback.record.position) << name;
        EXPECT_EQ(info.sprite, e->playback.record.sprite) << name;
    }
    // The loop would accept two null sprites as equal, which is the ghost's case at tick 26. This
    // makes sure that a real sprite was compared as well.
    EXPECT_TRUE(element(rig, QStringLiteral("maze"))->playback.record.sprite);
}

TEST(BackgroundView, AShownDefinitionStartsFromItsReset)
{
    ViewRig rig;
    ASSERT_TRUE(rig.open(QStringLiteral("data/3S/system.def"), QStringLiteral("TitleBG")));
    rig.view->activate();
    rig.timeLine().setCurrentTick(10, true);
    // The first fader's velocity (0, -12) has moved it in nine of the ten ticks.
    const MBackground* fader = rig.definition()->elements().value(3);
    ASSERT_TRUE(fader);
    EXPECT_EQ(fader->settings().velocity, QPointF(0, -12));
    // Nine moves of -12 from 0 give -108. Movement left over from before the definition was shown
    // would add to this.
    EXPECT_DOUBLE_EQ(fader->playback.record.position.y(), -108);
}

// Runs once for an editable view and once for one that is not; the expected difference is the
// background colour after a stop.
TEST(BackgroundView, StatesSetColourCameraAndTimeline)
{
    for (const bool editable : {true, false}) {
        ViewRig rig(editable);
        ASSERT_TRUE(rig.open(Pacman));
        rig.view->activate();
        // The signal spy stores the state as a QVariant, so the enum has to be registered with Qt
        // before the signal is recorded.
        qRegisterMetaType<MBackgroundView::PlaybackState>();
        QSignalSpy states(rig.view.get(), &MBackgroundView::stateChanged);
        MGraphicsRenderer& renderer = rig.renderer();

        rig.view->setState(MBackgroundView::Pause);
        EXPECT_TRUE(renderer.stageMode);
        EXPECT_EQ(renderer.backgroundColor, QColor(Qt::black));
        EXPECT_FALSE(rig.timeLine().isPlaying());
        // Pausing a paused view must stay silent. This is the call that the count of three signals
        // below leaves out.
        rig.view->setState(MBackgroundView::Pause);
        rig.view->setState(MBackgroundView::Play);
        EXPECT_TRUE(rig.timeLine().isPlaying());
        // The tick and the camera are moved away from their starting values, so that the checks
        // after the stop can tell a reset from no change.
        rig.timeLine().setCurrentTick(40);
        renderer.camera = QPointF(12, 3);
        rig.view->setState(MBackgroundView::Stop);
        EXPECT_FALSE(rig.timeLine().isPlaying());
        EXPECT_FALSE(renderer.stageMode);
        EXPECT_EQ(renderer.backgroundColor, editable ? QColor(255, 0, 255) : QColor(Qt::black));
        EXPECT_EQ(rig.timeLine().currentTick(), 0u);
        EXPECT_EQ(renderer.camera, QPointF(renderer.stageInfo.startX, renderer.stageInfo.startY));
        // Four state calls give three signals: Pause, Play and Stop.
        ASSERT_EQ(states.size(), 3) << editable;
        EXPECT_EQ(states.at(0).at(0).value<MBackgroundView::PlaybackState>(), MBackgroundView::Pause);
        EXPECT_EQ(states.at(2).at(0).value<MBackgroundView::PlaybackState>(), MBackgroundView::Stop);

        // Showing another file always stops, with the signal, even from Stop.
        EXPECT_TRUE(rig.view->setCurrentFile(nullptr));
        EXPECT_EQ(states.size(), 4);
        EXPECT_FALSE(rig.view->setCurrentFile(nullptr));
        // The second null file changes nothing, so the call returns false, yet the stop signal is
        // still sent.
        EXPECT_EQ(states.size(), 5);
    }
}

// Showing the current definition again is a no-op that returns false and keeps the pause. Passing
// a list of extra records makes it a new show, which returns true and stops playback.
TEST(BackgroundView, TheSameDefinitionAgainKeepsTheState)
{
    ViewRig rig;
    ASSERT_TRUE(rig.open(Pacman));
    rig.view->activate();
    rig.view->setState(MBackgroundView::Pause);
    EXPECT_FALSE(rig.view->setCurrentDef(rig.definition()));
    EXPECT_EQ(rig.view->playbackState(), MBackgroundView::Pause);

    // Extra records follow the definition's.
    QVector<MGraphicsRenderer::SpriteInfo> extra(2);
    // The position marks the second extra record so that it can be recognised in the provider.
    extra[1].position = QPointF(7, 8);
    EXPECT_TRUE(rig.view->setCurrentDef(rig.definition(), &extra));
    EXPECT_EQ(rig.view->playbackState(), MBackgroundView::Stop);
    KV::SpriteProvider* drawn = rig.renderer().spriteProvider();
    // The 21 records of the definition and the 2 extras make 23, so the last index, 22, is the
    // second extra.
    ASSERT_EQ(drawn->count(), 23u);
    EXPECT_EQ(drawn->get(22).position, QPointF(7, 8));
}

// Slot 0 of the status bar is shared by the cursor position and the frame rate, slot 1 shows the
// guides and slot 2 the renderer.
TEST(BackgroundView, StatusTexts)
{
    ViewRig rig;
    ASSERT_TRUE(rig.open(Pacman));
    // The renderer text is written when the view is activated, so the option has to be set first.
    // Changing it later takes a deactivation and a new activation to show.
    rig.ui.options.insert(QStringLiteral("native_painting"), true);
    rig.view->activate();
    EXPECT_EQ(rig.ui.status.value(2), QStringLiteral("Renderer: Native painter"));
    EXPECT_EQ(rig.ui.shown, &rig.workspace);
    rig.view->deactivate();
    rig.ui.options.insert(QStringLiteral("native_painting"), false);
    rig.view->activate();
    EXPECT_EQ(rig.ui.status.value(2), QStringLiteral("Renderer: ") + KV::Renderer::name(false));

    rig.renderer().setGuideLines(QPoint(5, -6));
    rig.view->cursorChanged(QPoint(12, -7));
    EXPECT_EQ(rig.ui.status.value(0), QStringLiteral("Position: 12, -7"));
    EXPECT_EQ(rig.ui.status.value(1), QStringLiteral("Horizontal guide: %1, Vertical guide: %2")
                                          .arg(rig.renderer().guideLines().x())
                                          .arg(rig.renderer().guideLines().y()));

    // The frame rate shows every 60 ticks, and only while the timeline plays.
    const QString before = QStringLiteral("before");
    // Tick 60 fails because the timeline is stopped and 121 because it is no multiple of 60. Tick
    // 0 does count as a multiple, so it shows a rate.
    const struct
    {
        bool playing;
        unsigned tick;
        bool rate;
    } ticks[] = {{false, 60, false}, {true, 121, false}, {true, 120, true}, {true, 0, true}};
    for (const auto& t : ticks) {
        if (t.playing)
            rig.timeLine().play();
        // Puts a known text in the slot before each call. Otherwise a rate left by the row before
        // could pass for a new one, or hide it.
        rig.ui.status[0] = before;
        rig.view->playBG(t.tick);
        const QString shown = rig.ui.status.value(0);
        EXPECT_EQ(shown != before, t.rate) << t.tick;
        if (t.rate) {
            EXPECT_TRUE(shown.endsWith(QStringLiteral(" FPS"))) << shown.toStdString();
        }
        rig.timeLine().stop();
    }
    // A measured rate shows the digits of its float: at most 9 significant ones.
    rig.timeLine().play();
    // Waits with the event loop running, so the timeline's timer can fire and there is a rate to
    // measure.
    QTest::qWait(1300);
    rig.view->playBG(180);
    rig.timeLine().stop();
    // Keeps the number before the first space, so a text like "59.5 FPS" would give "59.5".
    const QString rate = rig.ui.status.value(0).section(QLatin1Char(' '), 0, 0);
    // The shown digits have to parse back to exactly the same float, so rounding to a few decimals
    // would fail.
    EXPECT_EQ(rate.toFloat(), rig.timeLine().currentFPS()) << rate.toStdString();
    EXPECT_LE(QString(rate).remove(QLatin1Char('.')).size(), 9) << rate.toStdString();
}

// Checks which sprite file a definition's spr line selects. Case, backslashes and a leading "./"
// make no difference, but a file name has to match as a whole.
TEST(BackgroundView, SpriteFileByWholePathParts)
{
    ViewRig rig;
    ASSERT_TRUE(rig.open(Pacman));
    QTemporaryDir folder;
    const QString other = folder.filePath(QStringLiteral("xpacman.sff"));
    ASSERT_TRUE(QFile::copy(KVTest::fixturePath(QStringLiteral("stages/pacman.sff")), other));
    auto* sprites = new MSprites(1);
    ASSERT_TRUE(sprites->fromFile(*KV::FileSystemArchive::instance(), other, 0, nullptr));
    ASSERT_TRUE(rig.project->addFile(sprites, KV::Project::Sprites));
    // "xpacman.sff" first: a plain "ends with" would take it for "pacman.sff".
    rig.project->moveFile(KV::Project::Sprites, 1, 0);

    KV::CodeDocument* document = rig.backgrounds()->document();
    const struct
    {
        const char* spr;
        // The selection before the definition is shown. Where a match is expected it is the other
        // file, so a view that selects nothing fails the row. "acman.sff" ends both names but
        // equals neither, so its selection has to stay at 1.
        unsigned before;
        unsigned selected;
    } cases[] = {{"pacman.sff", 0, 1},
                 {"stages/pacman.sff", 0, 1},
                 {"STAGES\\Pacman.SFF", 0, 1},
                 {"./stages/pacman.sff", 0, 1},
                 {"xpacman.sff", 1, 0},
                 {"acman.sff", 1, 1}};
    // Fetched once and used for all rows, so the test relies on the definition object surviving
    // edits of its spr line.
    MBackgroundDef* def = rig.definition();
    for (const auto& c : cases) {
        for (QTextBlock b = document->begin(); b.isValid(); b = b.next()) {
            // The trailing space keeps spriteno lines from matching, and the break limits the edit
            // to the first spr line.
            if (b.text().startsWith(QLatin1String("spr "))) {
                QTextCursor cursor(b);
                // Selects up to the end of the block, so the inserted text replaces the line but
                // not its line break.
                cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
                cursor.insertText(QStringLiteral("spr = ") + QString::fromLatin1(c.spr));
                break;
            }
        }
        // Showing the same definition twice in a row does nothing, so the view is emptied first.
        // That way the call below really looks up the sprite file again.
        rig.view->setCurrentDef(nullptr);
        rig.project->setSelectedFile(KV::Project::Sprites, c.before);
        rig.view->setCurrentDef(def);
        EXPECT_EQ(rig.project->selectedFile(KV::Project::Sprites), c.selected) << c.spr;
    }
}

// A cross stands at the player's start plus the z offset plus the camera: 3 + 200 + 10 = 213 for
// the first player and -2 + 200 + 10 = 208 for the second.
TEST(BackgroundView, StartCrossesStandOnTheZOffset)
{
    ViewRig rig;
    ASSERT_TRUE(rig.open(Pacman));
    rig.view->activate();
    rig.holder.p1StartX = -70;
    rig.holder.p1StartY = 3;
    rig.holder.p2StartX = 70;
    rig.holder.p2StartY = -2;
    rig.holder.zOffset = 200;
    rig.renderer().camera = QPointF(0, 10);
    const MBackground* ghost = element(rig, QStringLiteral("ghostred"));
    ASSERT_TRUE(ghost);
    // No element has the linked id: the z offset and the camera alone.
    rig.holder.zOffsetLink = 77;
    // The crosses are placed when a tick is played, so the changed values need this call before
    // they can be read back.
    rig.view->playBG(4);
    EXPECT_EQ(rig.renderer().itemPosition(KV::GraphicsRenderer::MainCrossItem, 0), QPointF(-70, 213));
    EXPECT_EQ(rig.renderer().itemPosition(KV::GraphicsRenderer::SecondaryCrossItem, 0), QPointF(70, 208));
    // The first element with the id adds its height.
    rig.holder.zOffsetLink = ghost->settings().id;
    rig.view->playBG(5);
    // Cut to whole pixels, since the expected cross position adds a whole number.
    const int y = int(ghost->playback.record.position.y());
    // With a height of 0 the linked and the unlinked position would be equal and the next check
    // would prove nothing.
    EXPECT_NE(y, 0);
    EXPECT_EQ(rig.renderer().itemPosition(KV::GraphicsRenderer::MainCrossItem, 0), QPointF(-70, 213 + y));
}

// Calls the view's slots as the renderer would. Sprite edits are passed on with index and offset,
// while moving a start cross is silent and just its release reports changed code.
TEST(BackgroundView, RendererEditsBecomeSignals)
{
    ViewRig rig;
    ASSERT_TRUE(rig.open(Pacman));
    QStringList log;
    QObject::connect(rig.view.get(), &MBackgroundView::spriteMoved, [&log](int index, QPoint offset) {
        log << QStringLiteral("moved %1 %2,%3").arg(index).arg(offset.x()).arg(offset.y());
    });
    QObject::connect(rig.view.get(), &MBackgroundView::spriteReleased, [&log](int index, QPoint offset) {
        log << QStringLiteral("released %1 %2,%3").arg(index).arg(offset.x()).arg(offset.y());
    });
    QObject::connect(rig.view.get(), &MBackgroundView::codeChanged, [&log] { log << QStringLiteral("code"); });
    using Item = KV::GraphicsRenderer::ItemType;
    const struct
    {
        bool release;
        Item item;
        const char* logged;
    } cases[] = {{false, KV::GraphicsRenderer::ProviderSpriteItem, "moved 4 2,3"},
                 {true, KV::GraphicsRenderer::ProviderSpriteItem, "released 4 2,3|code"},
                 {false, KV::GraphicsRenderer::ExtraCrossItem, ""},
                 {true, KV::GraphicsRenderer::ExtraCrossItem, ""},
                 {false, KV::GraphicsRenderer::MainCrossItem, ""},
                 {true, KV::GraphicsRenderer::MainCrossItem, "code"}};
    for (const auto& c : cases) {
        log.clear();
        if (c.release)
            rig.view->itemReleased(c.item, 4, QPoint(2, 3));
        else
            rig.view->itemMoved(c.item, 4, QPoint(2, 3));
        // Joining the log checks the order as well: a sprite's release is reported before the code
        // change.
        EXPECT_EQ(log.join(QLatin1Char('|')), QString::fromLatin1(c.logged)) << int(c.item) << c.release;
    }
}

// The controller sets the element's visibility during the seek itself. If that set off a replay as
// an outside change does, the tick signal would come more than once and the sine time could run
// past 50.
TEST(BackgroundView, AVisibleControllerDoesNotReplayASeek)
{
    ViewRig rig;
    // The ctrlid of 4 ties the controller to element e through its id.
    ASSERT_TRUE(rig.show(QStringLiteral("[BGDef]\n[BG e]\nid = 4\nsin.y = 2, 10\n[BGCtrlDef d]\nctrlid = 4\n"
                                        "[BGCtrl show]\ntype = Visible\nvalue = 1\n")));
    rig.view->activate();
    rig.view->setState(MBackgroundView::Pause);
    QSignalSpy played(rig.view.get(), &MBackgroundView::tickChanged);
    rig.timeLine().setCurrentTick(50);
    EXPECT_EQ(rig.definition()->tick(), 50u);
    EXPECT_EQ(rig.definition()->elements().first()->playback.sinYTime, 50);
    EXPECT_EQ(played.size(), 1);
    // A visibility change from the element list replays the paused tick, once.
    rig.definition()->elements().first()->setVisible(false);
    // One signal from the seek and one from the replay. The replay shows the same tick again, so
    // the definition's count below is still 50.
    EXPECT_EQ(played.size(), 2);
    EXPECT_EQ(rig.definition()->tick(), 50u);
}

// Turning the only [BGDef] header into another section removes the definition while it is shown,
// and the view must then hold neither the definition nor its sprite provider.
TEST(BackgroundView, ADefinitionThatGoesLeavesTheView)
{
    ViewRig rig;
    ASSERT_TRUE(rig.show(QStringLiteral("[BGDef]\n[BG e]\n")));
    QSignalSpy counts(rig.view.get(), &MBackgroundView::defCountChanged);
    KV::CodeDocument* document = rig.backgrounds()->document();
    QTextCursor cursor(document->begin());
    // Selects the whole first line, so the insertion replaces the header in place.
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cursor.insertText(QStringLiteral("[Camera]"));
    // Asks for at least one signal, as the number sent for one edit is not what matters here.
    EXPECT_GE(counts.size(), 1);
    EXPECT_EQ(rig.view->definition(), nullptr);
    EXPECT_EQ(rig.renderer().spriteProvider(), nullptr);
    // Playing a tick with no definition has to be harmless; the test passes by getting through the
    // call.
    rig.view->playBG(3);
}

// The element setters size a new window by the project's stage: only a project knows it.
TEST(BackgroundView, NewWindowsSpanTheProjectsScreen)
{
    ViewRig rig;
    ASSERT_TRUE(rig.open(Pacman));
    MBackground* black = element(rig, QStringLiteral("black"));
    ASSERT_TRUE(black);
    KV::CodeDocument* document = rig.backgrounds()->document();
    const QString text = document->toPlainText();
    const struct
    {
        MBackground::WindowMode mode;
        const char* line;
    } cases[] = {{MBackground::MaskWindow, "maskwindow = -160, 0, 159, 239"}, {MBackground::Window, "window = 0, 0, 319, 239"}};
    // Both windows span 320 by 240 with inclusive edges: 0 to 319 across, and for the mask window
    // the same width centred on 0, from -160 to 159.
    for (const auto& c : cases) {
        black->setWindowMode(c.mode);
        // Compares whole lines, so a line with the right start but extra text does not pass.
        EXPECT_TRUE(document->toPlainText().split(QLatin1Char('\n')).contains(QLatin1String(c.line)))
            << document->toPlainText().toStdString();
        // The undo puts the element back as it was, so the second mode starts from the same text
        // as the first.
        document->undo();
        EXPECT_EQ(document->toPlainText(), text);
    }
}

} // namespace
