// Sound on OpenAL's output (its null device here): the music the screenpack's [Music] names
// plays on the title, select, versus and victory screens and not on the screens that keep a
// fight under them; the fight screen's power-level sound plays when power reaches a level.
#include "engine/flow/mgamesystem.h"
#include "engine/gameplay/player/mplayer.h"
#include "engine/platform/msoundsystem.h"
#include "engine/screens/mfightscreen.h"

#include "match/matchrig.h"
#include "support/gametarget.h"
#include "support/kvtest.h"
#include "support/soundtestdata.h"

#include "kv/sound_editor/soundsample.h"
#include "kv/sound_editor/wav.h"

#include <QBuffer>

#include <gtest/gtest.h>

namespace {

using Engine::MCommonLoop;
using Engine::MSoundSystem;

// Two seconds of a tone of the test's own.
QByteArray tune()
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(KV::soundToWAV(SoundTest::sine(1, 22050, 44100), &buffer));
    return buffer.data();
}

// The 3S screenpack with its [Music] naming the tune for every screen that has music.
QByteArray musicMotif()
{
    QByteArray text = KVTest::readFile(KVTest::fixturePath(QStringLiteral("data/3S/system.def")));
    const int start = text.indexOf("[Music]");
    const int end = text.indexOf("\n[", start + 1);
    EXPECT_TRUE(start >= 0 && end > start);
    return text.left(start)
           + "[Music]\ntitle.bgm = sound/tune.wav\nselect.bgm = sound/tune.wav\nvs.bgm = sound/tune.wav\n"
             "victory.bgm = sound/tune.wav\n"
           + text.mid(end + 1);
}

TEST(ScreenSound, TheScreensWithMusicPlayItsFile)
{
    MatchRig::Setup setup;
    setup.motif = "data/3S/music.def";
    setup.sound = true;
    setup.files = {{QStringLiteral("data/3S/music.def"), musicMotif()}, {QStringLiteral("sound/tune.wav"), tune()}};
    MatchRig rig(setup);
    ASSERT_TRUE(rig.started()) << rig.failure();
    ASSERT_TRUE(MSoundSystem::isSoundEnabled());
    const struct
    {
        MCommonLoop::ID id;
        bool music;
    } screens[] = {{MCommonLoop::ModeSelect, true}, {MCommonLoop::CharSelect, true}, {MCommonLoop::Versus, true},
                   {MCommonLoop::Victory, true},    {MCommonLoop::Win, false},       {MCommonLoop::Result, false},
                   {MCommonLoop::Continue, false}};
    for (const auto& screen : screens) {
        SCOPED_TRACE(int(screen.id));
        ASSERT_TRUE(rig.beginScreen(screen.id)) << rig.failure();
        // The screens without a time of their own end on their first frame; the music stays
        // until the flow ends.
        rig.runFrames(2);
        EXPECT_EQ(rig.failure(), "");
        EXPECT_EQ(MSoundSystem::BGMPlaying(), screen.music);
        ASSERT_TRUE(rig.endFlow()) << rig.failure();
        EXPECT_FALSE(MSoundSystem::BGMPlaying());
    }
}

void renderScreens()
{
    Engine::g_system->render();
}

// sf3ts_lifebars.snd's 1,0 for every level; none past 9999 power.
TEST(ScreenSound, PowerReachingALevelPlaysItsSound)
{
    EngineTest::GameTarget target(false, Engine::MSize{320, 240});
    MatchRig::Setup setup;
    setup.sound = true;
    MatchRig rig(setup);
    ASSERT_TRUE(rig.started()) << rig.failure();
    ASSERT_TRUE(rig.startMatch("ryuu", "raptor", "stages/pacman.def")) << rig.failure();
    ASSERT_TRUE(rig.runFrames(400)) << rig.failure();
    Engine::MSounds* sounds = Engine::g_system->fightScreen->sounds;
    ASSERT_TRUE(sounds);
    Engine::MPlayer& ryuu = *rig.player(1);
    const struct
    {
        int power;
        bool sound;
        int level;
    } cases[] = {{999, false, 0}, {1000, true, 1}, {1500, false, 1}, {2999, true, 2}, {10000, false, 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.power);
        MSoundSystem::stop();
        ryuu.power = c.power;
        target.render(renderScreens);
        EXPECT_EQ(MSoundSystem::isPlayingSound(sounds, 1, 0), c.sound);
        EXPECT_EQ(int(ryuu.powerLevel), c.level);
    }
}

} // namespace
