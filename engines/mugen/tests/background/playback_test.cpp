// Background playback: positions, controllers, windows and the parallax step, over small
// texts, pacman.def and the 3S system.def, and input that must not break a draw record.
#include "background/mbackground.h"
#include "background/mbackgroundcontroller.h"
#include "background/mbackgroundcontrollerdef.h"
#include "background/mbackgrounddef.h"
#include "support/stagedocument.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using StageTest::StageDocument;

// Plays one definition of a stage together with the controller definitions that apply to it. It
// owns neither, so the stage must outlive it and its text should not be edited in between.
struct Player
{
    explicit Player(StageDocument& stage, int definition = 0) : def(stage.definitions().at(definition))
    {
        // A controller definition is taken when it accepts the header word of the chosen
        // definition, so a TitleBG player is not driven by controllers meant for another word.
        for (MBackgroundControllerDef* d : stage.controllerDefinitions()) {
            if (d->takes(def->headerWord()))
                controllers << d;
        }
        // Starts at tick 0 whatever was played on this stage before.
        def->resetPlayback();
    }
    // Plays up to (not including) tick `until`, then tick `until` with its records.
    void playTo(unsigned until, QPointF camera = QPointF())
    {
        // Ticks before the last one run without FillRecords, so the records hold only the state of
        // tick until. Calls continue from where the last one stopped: playTo(29) and then
        // playTo(59) plays 30 more ticks. The numbers must rise, because the call after the loop
        // plays a tick even when until has already passed.
        while (def->tick() < until)
            def->playOneTick(QPointF(1, 1), camera, QPointF(), 1, 320, MBackgroundDef::AdvanceControllers, controllers);
        def->playOneTick(QPointF(1, 1), camera, QPointF(), 1, 320,
                         MBackgroundDef::AdvanceControllers | MBackgroundDef::FillRecords, controllers);
    }
    MBackgroundDef* def;
    QList<MBackgroundControllerDef*> controllers;
};

// Gives a reference into the element's playback state, so a kept result changes with later ticks.
// The element must exist.
const MBackgroundDrawRecord& record(StageDocument& stage, const char* name)
{
    return stage.element(QString::fromLatin1(name))->playback.record;
}

TEST(Playback, PacmanGhostsGoLeftAndBack)
{
    StageDocument pacman;
    ASSERT_TRUE(pacman.load(QStringLiteral("stages/pacman.def")));
    Player player(pacman);
    // Tick 0 shows the starting place before any controller has moved it, so this position can be
    // compared exactly.
    player.playTo(0);
    EXPECT_EQ(record(pacman, "ghostred").position, QPointF(0, -70));
    player.playTo(25);
    // The file's numbers are read as floats.
    EXPECT_NEAR(record(pacman, "ghostred").position.x(), -30, 1e-4);
    EXPECT_NEAR(record(pacman, "ghostredbottom").position.x(), -30, 1e-4);
    // Not driven by the id-1 controllers.
    EXPECT_EQ(record(pacman, "ghostblue").position.x(), 0);
    // Continues from tick 26. By tick 100 the ghost is back at its start, and y must not have
    // drifted on the way.
    player.playTo(100);
    EXPECT_NEAR(record(pacman, "ghostred").position.x(), 0, 1e-4);
    EXPECT_NEAR(record(pacman, "ghostred").position.y(), -70, 1e-4);
}

// The record of tick n shows n steps of velocity: the step of a tick is added after its record is
// filled. Ten steps of -12 give -120 at tick 10.
TEST(Playback, VelocityCountsOnce)
{
    StageDocument system(QString(), 0x02000000, 3);
    ASSERT_TRUE(system.load(QStringLiteral("data/3S/system.def")));
    Player player(system);
    ASSERT_EQ(player.def->headerWord(), QStringLiteral("TitleBG"));
    player.playTo(10);
    const MBackground* fader = nullptr;
    for (const MBackground* element : player.def->elements()) {
        // The element is picked by its velocity, and the first match is kept.
        if (!fader && element->settings().velocity == QPointF(0, -12))
            fader = element;
    }
    ASSERT_TRUE(fader);
    EXPECT_DOUBLE_EQ(fader->playback.record.position.y(), -120);
    EXPECT_EQ(fader->playback.record.layer, 0);
}

// The camera shift is scaled by delta, with opposite signs on the two axes: x is 10 - 100 * 0.5 =
// -40 and y is 20 + 10 * 2 = 40. A linked element takes its leader's finished position and adds
// its own start, giving -35 and 45, without a camera shift of its own.
TEST(Playback, CameraAndLinks)
{
    StageDocument stage(QStringLiteral("[BGDef]\n[BG lead]\nstart = 10, 20\ndelta = 0.5, 2\nvelocity = 1, 0\n"
                                       "[BG linked]\npositionlink = 1\nstart = 5, 5\n"));
    Player player(stage);
    player.playTo(0, QPointF(100, 10));
    EXPECT_EQ(record(stage, "lead").position, QPointF(10 - 50, 20 + 20));
    EXPECT_EQ(record(stage, "linked").position, QPointF(10 - 50 + 5, 20 + 20 + 5));
    // The leader's motion carries its linked element along.
    player.playTo(4, QPointF(100, 10));
    EXPECT_EQ(record(stage, "lead").position.x(), -40 + 4);
    EXPECT_EQ(record(stage, "linked").position.x(), -40 + 4 + 5);
}

TEST(Playback, StageScaleAndWindow)
{
    StageDocument stage(QStringLiteral("[BGDef]\n[BG w]\nstart = 10, 10\nwindow = 0, 0, 319, 239\n"));
    MBackgroundDef* def = stage.definitions().first();
    def->resetPlayback();
    def->playOneTick(QPointF(1, 1), QPointF(), QPointF(), 1, 320, 3, {});
    // The corners 0 and 319 are both inside, so the width is 320 and the height 240. The left edge
    // moves by half of the 320 passed in, to -160, because x is measured from the middle of the
    // screen.
    EXPECT_EQ(record(stage, "w").window, QRectF(-160, 0, 320, 240));
    // The first argument scales the start position per axis: 10 * 2 = 20 and 10 * 0.5 = 5.
    def->playOneTick(QPointF(2, 0.5), QPointF(), QPointF(), 1, 320, 3, {});
    EXPECT_EQ(record(stage, "w").position, QPointF(20, 5));
}

// A time window includes both ends: 10 to 20 is 11 ticks, so c adds 11 to x in each round. The
// controller without a time line acts on every tick, adding 30 to y over ticks 0 to 29.
TEST(Playback, ControllerWindowsAndLoops)
{
    StageDocument stage(QStringLiteral("[BGDef]\n[BG e]\nsin.x = 10, 60\n[BGCtrlDef d]\nlooptime = 30\nctrlid = 0\n"
                                       "[BGCtrl c]\ntype = PosAdd\ntime = 10, 20\nx = 1\n"
                                       "[BGCtrl always]\ntype = PosAdd\ny = 1\n"));
    Player player(stage);
    MBackground* e = stage.element(QStringLiteral("e"));
    const MBackgroundController* c = stage.controller(QStringLiteral("c"));
    player.playTo(29);
    // Tick 29 is the last of the 30 in looptime, so the controller's time has already gone back to
    // 0 for the next round.
    EXPECT_EQ(c->playback.time, 0);
    EXPECT_EQ(e->playback.positionOffset, QPointF(11, 30));
    player.playTo(59);
    // A second full round doubles both sums, which shows that the loop resets the time but not the
    // offsets. The sine motion is not part of positionOffset.
    EXPECT_EQ(e->playback.positionOffset, QPointF(22, 60));
}

// The first definition hides and freezes both elements at tick 3; the second thaws only the one
// with id 5, at tick 8.
TEST(Playback, VisibleAndEnable)
{
    StageDocument stage(QStringLiteral("[BGDef]\n[BG e]\nid = 4\nsin.y = 2, 10\n[BG f]\nid = 5\nsin.y = 2, 10\n"
                                       "[BGCtrlDef d]\nctrlid = 4, 5\n[BGCtrl hide]\ntype = Visible\ntime = 3\nvalue = 0\n"
                                       "[BGCtrl freeze]\ntype = Enable\ntime = 3\nvalue = 0\n[BGCtrlDef d5]\nctrlid = 5\n"
                                       "[BGCtrl thaw]\ntype = Enable\ntime = 8\nvalue = 1\n"));
    Player player(stage);
    MBackground* e = stage.element(QStringLiteral("e"));
    MBackground* f = stage.element(QStringLiteral("f"));
    player.playTo(6);
    EXPECT_FALSE(e->isVisible());
    EXPECT_FALSE(e->playback.enabled);
    // Controllers run before the sine time advances: ticks 0, 1 and 2 count, and the freeze at
    // tick 3 stops the count at 3.
    EXPECT_EQ(e->playback.sinYTime, 3);
    player.playTo(10);
    EXPECT_TRUE(f->playback.enabled);
    EXPECT_EQ(e->playback.sinYTime, 3);
    player.def->resetPlayback();
    EXPECT_TRUE(e->playback.enabled);
    // A reset restores enabled, which is playback state, but not the visibility, which belongs to
    // the element itself.
    EXPECT_FALSE(e->isVisible());
}

TEST(Playback, TicksWithoutRecordsLeaveThemAlone)
{
    StageDocument stage(QStringLiteral("[BGDef]\n[BG e]\nvelocity = 1, 1\n"));
    MBackgroundDef* def = stage.definitions().first();
    def->resetPlayback();
    MBackground* e = stage.element(QStringLiteral("e"));
    // A marker value that playback would not produce here, so any write to the record would show.
    e->playback.record.position = QPointF(7, 7);
    def->playOneTick(QPointF(1, 1), QPointF(), QPointF(), 1, 320, MBackgroundDef::AdvanceControllers, {});
    EXPECT_EQ(e->playback.record.position, QPointF(7, 7));
    // The motion goes on without FillRecords: one tick has added one step of velocity to the
    // offset.
    EXPECT_EQ(e->playback.positionOffset, QPointF(1, 1));
}

bool finite(const MBackgroundDrawRecord& r)
{
    // The numbers are listed by hand, so a new numeric field in the record is checked only after
    // it is added here.
    const double values[] = {r.position.x(),     r.position.y(),     r.offset.x(),       r.offset.y(),
                             r.size.width(),     r.size.height(),    r.scale.x(),        r.scale.y(),
                             r.angle,            r.sourceAlpha,      r.destinationAlpha, r.parallaxScale,
                             r.parallaxPivot,    r.shear,            r.parallaxTopScale, r.parallaxBottomScale,
                             r.parallaxTopOffset, r.parallaxBottomOffset, r.frameScale.x(), r.frameScale.y(),
                             r.paintScale.x(),   r.paintScale.y(),   r.tileSpacing.x(),  r.tileSpacing.y(),
                             r.window.x(),       r.window.y(),       r.window.width(),   r.window.height(),
                             r.screenX,          r.screenScale.x(),  r.screenScale.y(),  r.axis.x()};
    for (double v : values) {
        if (!std::isfinite(v))
            return false;
    }
    return true;
}

// Stands in for a sprite the parallax step only asks about, never reads.
const KV::Sprite* someSprite()
{
    // Being static, it gives an address that is not null and stays valid for the whole run. The
    // pointer must not be dereferenced, since there is no sprite behind it.
    static char storage;
    return reinterpret_cast<const KV::Sprite*>(&storage);
}

// Fills in what the parallax step needs from a sprite, since these texts have none. 170 is a
// middle of 160 plus the start of 10 used in the parallax cases.
void placed(MBackgroundDrawRecord& r, QSizeF size)
{
    r.sprite = someSprite();
    r.size = size;
    r.screenX = 170;
    r.screenScale = QPointF(1, 1);
    r.axis = QPointF(50, 25);
}

// Feeds in sections before any definition, a zero xscale, zero sine periods, a zero loop time and
// a PosSet without values, plus a long list. No draw record may end up with an infinity or NaN,
// whatever the text holds.
TEST(Playback, BadInputGivesFiniteRecords)
{
    QString text = QStringLiteral("[BGCtrl orphan]\ntype = VelSet\nx = 1\n[BG orphan]\n[BGDef]\n[BG zero]\n"
                                  "type = parallax\nxscale = 0, 1\n[BG still]\nsin.x = 5, 0\nsin.y = 5, 0, 3\n"
                                  "[BGCtrlDef d]\nctrlid = 0\n[BGCtrl loop0]\ntype = VelAdd\ntime = 5, 10, 0\nx = 1\n"
                                  "[BGCtrl sine]\ntype = SinX\nvalue = 3\n[BGCtrl nan]\ntype = PosSet\n");
    for (int i = 0; i < 10000; ++i)
        text += QStringLiteral("[BG n%1]\nstart = %1, 0\n").arg(i);
    StageDocument stage(text);
    // 10000 numbered elements plus zero and still. The orphan comes before the [BGDef] header and
    // is not listed.
    ASSERT_EQ(stage.definitions().first()->elements().size(), 10002);
    Player player(stage);
    player.playTo(20);
    for (const MBackground* element : player.def->elements())
        ASSERT_TRUE(finite(element->playback.record)) << element->name().toStdString();
    // With a period of 0 the sine time stays at 0 instead of counting.
    EXPECT_EQ(stage.element(QStringLiteral("still"))->playback.sinXTime, 0);
    // Ticks 0 to 20 are 21 steps. A loop time of 0 means no loop, so the count just goes on.
    EXPECT_EQ(stage.controller(QStringLiteral("loop0"))->playback.time, 21);

    MBackgroundDrawRecord& zero = stage.element(QStringLiteral("zero"))->playback.record;
    // Done after playing, as a tick with FillRecords writes the record. The sprite and size take
    // the parallax step as far as the top scale of 0, which must end in no shear.
    placed(zero, QSizeF(100, 50));
    player.def->updateParallax(320, 160);
    EXPECT_TRUE(finite(zero));
    EXPECT_EQ(zero.shear, 0.f);
}

// The lines that set the parallax, the size of the sprite, and the draw values expected after the
// parallax step.
struct ParallaxCase
{
    const char* label;
    const char* lines;
    QSizeF size;
    float shear, parallaxScale, parallaxPivot;
    double screenX, paintScaleX;
};

class Parallax : public testing::TestWithParam<ParallaxCase>
{
};

// The order matters: a tick fills the record, the sprite values and tiling are then set by hand,
// and updateParallax works on the result.
TEST_P(Parallax, DrawParameters)
{
    const ParallaxCase& c = GetParam();
    StageDocument stage(QStringLiteral("[BGDef]\n[BG p]\ntype = parallax\nstart = 10, 0\n") + QString::fromLatin1(c.lines));
    Player player(stage);
    player.playTo(0);
    MBackgroundDrawRecord& r = stage.element(QStringLiteral("p"))->playback.record;
    placed(r, c.size);
    // Set to a value other than 0, 0 so that the check at the end can tell whether the parallax
    // step cleared it.
    r.tiling = QPoint(1, 0);
    player.def->updateParallax(320, 160);
    EXPECT_FLOAT_EQ(r.shear, c.shear);
    EXPECT_FLOAT_EQ(r.parallaxScale, c.parallaxScale);
    EXPECT_FLOAT_EQ(r.parallaxPivot, c.parallaxPivot);
    EXPECT_DOUBLE_EQ(r.screenX, c.screenX);
    EXPECT_DOUBLE_EQ(r.paintScale.x(), c.paintScaleX);
    // Tiling is checked only where there is a sprite width and usable parallax widths. The search
    // for "0, 0" leaves out the zeroWidths case; 100, 100 does not match it and is still checked.
    if (c.size.width() > 0 && !QString::fromLatin1(c.lines).contains(QLatin1String("0, 0")))
        EXPECT_EQ(r.tiling, QPoint(0, 0));
}

// For xscale 1, 2 the shear is 10 / 50 = 0.2, and screenX is 160 + 10 * (1 - 25 / 50) = 165, where
// 25 is the axis and 50 the sprite height. The tiled case is drawn once across the whole screen:
// screenX 0 and a paint scale of 320 / 100 = 3.2. Zero widths and an empty sprite leave screenX at
// 170 and the scales at 1, so nothing is divided by zero.
INSTANTIATE_TEST_SUITE_P(
    Cases, Parallax,
    testing::Values(
        // r = 1: the shear is the draw position over the sprite height.
        ParallaxCase{"xscale", "xscale = 1, 2\n", QSizeF(100, 50), 10.f / 50, 1, 0.5f, 160 + 10 * (1 - 25.0 / 50), 1},
        ParallaxCase{"evenWidth", "width = 100, 100\n", QSizeF(100, 50), 0, 1, 0.5f, 170, 1},
        ParallaxCase{"tiledWidth", "width = 100, 200\ntile = 1\n", QSizeF(100, 50), 0, 1, 0.5f, 0, 3.2},
        ParallaxCase{"zeroWidths", "width = 0, 0\n", QSizeF(100, 50), 0, 1, 0.5f, 170, 1},
        ParallaxCase{"emptySprite", "width = 100, 200\n", QSizeF(0, 0), 0, 1, 0.5f, 170, 1}),
    [](const testing::TestParamInfo<ParallaxCase>& info) { return std::string(info.param.label); });

} // namespace
