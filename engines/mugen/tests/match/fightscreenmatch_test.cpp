// The fight screen over fixture matches on the 3S screenpack: each round's own text and
// sound, a combo counter sliding in, and a turns team's waiting faces and knock-out marks.
// Pictures of the frames are kept in the temporary folder to be looked at.
#include "engine/flow/mgamesystem.h"
#include "engine/gameplay/animation/manimationstate.h"
#include "engine/gameplay/explod/mexplod.h"
#include "engine/gameplay/explod/mexplods.h"
#include "engine/gameplay/match/mroundinfo.h"
#include "engine/gameplay/match/mteam.h"
#include "engine/gameplay/player/mhitdef.h"
#include "engine/gameplay/player/mplayer.h"
#include "engine/platform/mfile.h"
#include "engine/platform/msoundsystem.h"
#include "engine/platform/msprites.h"
#include "engine/platform/mtextfile.h"
#include "engine/screens/mfightscreen.h"

#include "match/matchrig.h"
#include "support/gametarget.h"
#include "support/nullrenderer.h"
#include "support/rendererscope.h"

#include "support/kvtest.h"

#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Engine::MGameSystem;

void renderFight()
{
    Engine::g_system->render();
}

// The action of the round item's explod in the system pool; -1 while it has none.
int shownAction(const Engine::MMenuItem& item)
{
    Engine::MExplods& pool = *Engine::g_system->sysExplods;
    const Engine::MExplod* e = pool.slot(pool.find(item.explodPlayer, item.explodId));
    return e && e->animation ? int(e->animation->actionNo) : -1;
}

template <typename Condition>
bool runUntil(MatchRig& rig, Condition done, int frames)
{
    for (int f = 0; f < frames && !done(); ++f) {
        if (!rig.runFrames(1))
            return false;
    }
    return done();
}

// Round 1 shows round1 (action 10) and plays round1.snd (0,2), not round 2's (0,0); round 2
// shows action 20.
TEST(FightScreenMatch, EachRoundShowsAndPlaysItsOwnText)
{
    MatchRig::Setup setup;
    setup.sound = true;
    MatchRig rig(setup);
    ASSERT_TRUE(rig.started()) << rig.failure();
    ASSERT_TRUE(rig.startMatch("ryuu", "raptor", "stages/pacman.def")) << rig.failure();
    MGameSystem& s = *Engine::g_system;
    const Engine::MRound& round = s.fightScreen->round;
    Engine::MSounds* sounds = s.fightScreen->sounds;
    ASSERT_TRUE(sounds);
    bool roundOneSound = false;
    bool roundTwoSound = false;
    int firstText = -1;
    ASSERT_TRUE(runUntil(
        rig,
        [&] {
            roundOneSound = roundOneSound || Engine::MSoundSystem::isPlayingSound(sounds, 0, 2);
            roundTwoSound = roundTwoSound || Engine::MSoundSystem::isPlayingSound(sounds, 0, 0);
            if (firstText < 0)
                firstText = shownAction(round.roundItems[0]);
            return s.roundState == MGameSystem::RoundFight;
        },
        600))
        << rig.failure();
    EXPECT_EQ(firstText, 10);
    EXPECT_EQ(shownAction(round.roundItems[1]), -1);
    EXPECT_TRUE(roundOneSound);
    EXPECT_FALSE(roundTwoSound);

    // Round 1 lost by raptor, short of the match.
    s.teams[0]->winsNeeded = s.teams[1]->winsNeeded = 2;
    rig.player(2)->setLife(0);
    ASSERT_TRUE(runUntil(rig, [&] { return s.roundInfo->roundNo == 2; }, 2000)) << rig.failure();
    int secondText = -1;
    ASSERT_TRUE(runUntil(
        rig,
        [&] {
            secondText = shownAction(round.roundItems[1]);
            return secondText >= 0 || s.roundState == MGameSystem::RoundFight;
        },
        600))
        << rig.failure();
    EXPECT_EQ(secondText, 20);
}

// Two hits of ryuu on raptor: the counter's text "2 H" starts at start.x (9) and slides to its
// place (10); the corpus' Dragon Ball fight screen shakes its counter as it appears.
TEST(FightScreenMatch, ATwoHitComboSlidesItsCounterIn)
{
    EngineTest::GameTarget target(false, Engine::MSize{320, 240});
    MatchRig rig;
    ASSERT_TRUE(rig.started()) << rig.failure();
    ASSERT_TRUE(rig.startMatch("ryuu", "raptor", "stages/pacman.def")) << rig.failure();
    MGameSystem& s = *Engine::g_system;
    ASSERT_TRUE(runUntil(rig, [&] { return s.roundState == MGameSystem::RoundFight && rig.player(1)->ctrl; }, 900))
        << rig.failure();
    Engine::MPlayer& ryuu = *rig.player(1);
    Engine::MPlayer& raptor = *rig.player(2);
    Engine::MHitDef& h = ryuu.hitDef;
    h.active = true;
    h.attr = 0x1 | 0x8;
    h.damage = 10;
    h.hitFlag = Engine::MHitDef::High | Engine::MHitDef::Low | Engine::MHitDef::Air;
    h.groundType = Engine::MHitDef::TypeHigh;
    h.groundHitTime = 30;
    for (int hit = 0; hit < 2; ++hit) {
        ++h.activationId;
        raptor.unhittableTime = 0;
        ryuu.regularHit(raptor);
    }
    const Engine::MComboRecord& combo = s.roundInfo->combos[0];
    EXPECT_EQ(combo.shownHits, 2);
    EXPECT_EQ(combo.slideX, 9);
    target.render(renderFight);
    EXPECT_STREQ(s.roundInfo->comboTexts[0][1], "2 H");
    EXPECT_EQ(combo.slideX, 10);
    const QImage picture = target.frame(renderFight);
    ASSERT_FALSE(picture.isNull());
    picture.save(QDir::temp().filePath(QStringLiteral("fightscreen-combo-3S.png")));

    QByteArray text = KVTest::readFile(KVTest::corpusPath(QStringLiteral("data/fight.def")));
    Engine::MFile file;
    Engine::MTextFile definition;
    ASSERT_TRUE(file.open(text.data(), std::size_t(text.size()), false) && definition.load(file, 0));
    ASSERT_TRUE(definition.selectSectionLocalized("Combo"));
    Engine::MCombo shaking{};
    shaking.parse(definition);
    ASSERT_TRUE(shaking.counterShake);
    std::vector<int> shakes;
    for (int shown = 0; shown < 9; ++shown) {
        Engine::MComboRecord record;
        record.displayTime = shaking.displayTime - shown;
        shakes.push_back(s.comboShake(shaking, record));
    }
    EXPECT_EQ(shakes, (std::vector<int>{0, 1, 2, 1, 0, 1, 0, 1, 0}));
    Engine::MComboRecord still;
    still.displayTime = s.fightScreen->combos[0].displayTime - 1;
    EXPECT_EQ(s.comboShake(s.fightScreen->combos[0], still), 0) << "3S's counter does not shake";
}

// What the fight screen draws: each sprite with its place on the screen.
class SpriteRecorder : public EngineTest::NullRenderer
{
public:
    void drawSprite(const Engine::MSprite* sprite, const Engine::MPalette*, const Engine::MRenderPacket& packet,
                    const Engine::MPalFXInfo&) override
    {
        drawn.push_back({sprite, packet.posX, packet.posY});
    }
    struct Drawn
    {
        const Engine::MSprite* sprite;
        float x;
        float y;
    };
    std::vector<Drawn> drawn;
};

// The x of every drawing of the sprite.
std::vector<int> placesOf(const SpriteRecorder& recorder, const Engine::MSprite* sprite)
{
    std::vector<int> xs;
    for (const SpriteRecorder::Drawn& d : recorder.drawn)
        if (d.sprite == sprite)
            xs.push_back(int(d.x + 0.5f));
    return xs;
}

const Engine::MSprite* spriteOf(Engine::MSprites* set, int group, int number)
{
    if (!set)
        return nullptr;
    const int slot = set->m_sprites->find(group, number);
    return slot >= 0 ? set->m_sprites->itemAt(slot) : nullptr;
}

// One frame drawn into the recorder, as the view draws it.
void record(SpriteRecorder& recorder)
{
    const EngineTest::RendererScope drawing(recorder);
    recorder.drawn.clear();
    renderFight();
}

// Ryuu, sonic and raptor fight in turns against raptor: before the first round the two
// waiting members' faces (their 9000,0) stand at the teammate position and one spacing on;
// once ryuu is out, one face and one knock-out mark.
TEST(FightScreenMatch, ATurnsTeamShowsItsWaitingFacesAndItsBeatenMembers)
{
    EngineTest::GameTarget target(false, Engine::MSize{320, 240});
    MatchRig rig;
    ASSERT_TRUE(rig.started()) << rig.failure();
    ASSERT_TRUE(rig.startTeamMatch(false, {"ryuu", "sonic", "raptor"}, "raptor", "stages/pacman.def")) << rig.failure();
    MGameSystem& s = *Engine::g_system;
    ASSERT_TRUE(runUntil(rig, [&] { return s.roundState == MGameSystem::RoundFight; }, 900)) << rig.failure();
    const Engine::MTeam& turns = *s.teams[0];
    ASSERT_EQ(turns.memberCount, 3);
    const Engine::MTMFaceInfo& mates = s.fightScreen->teammates[0];
    const int x0 = mates.pos.x;
    const int step = mates.spacing.x;
    std::vector<const Engine::MSprite*> faces;
    for (int m = 0; m < 3; ++m) {
        faces.push_back(spriteOf(turns.sprites[m].sprites, 9000, 0));
        EXPECT_TRUE(faces.back()) << "member " << m;
    }
    SpriteRecorder recorder;
    record(recorder);
    EXPECT_TRUE(placesOf(recorder, faces[0]).empty());
    EXPECT_EQ(placesOf(recorder, faces[1]), std::vector<int>{x0});
    EXPECT_EQ(placesOf(recorder, faces[2]), std::vector<int>{x0 + step});
    const Engine::MSprite* ko = spriteOf(s.fightScreen->sprites, mates.ko.spriteGroup, mates.ko.spriteIndex);
    ASSERT_TRUE(ko);
    EXPECT_TRUE(placesOf(recorder, ko).empty());
    target.frame(renderFight).save(QDir::temp().filePath(QStringLiteral("fightscreen-turns-round1.png")));

    rig.player(1)->setLife(0);
    ASSERT_TRUE(runUntil(rig, [&] { return s.roundInfo->roundNo == 2; }, 2000)) << rig.failure();
    ASSERT_TRUE(runUntil(rig, [&] { return s.roundState == MGameSystem::RoundFight; }, 900)) << rig.failure();
    EXPECT_EQ(turns.current, 1);
    record(recorder);
    EXPECT_TRUE(placesOf(recorder, faces[1]).empty());
    EXPECT_EQ(placesOf(recorder, faces[2]), std::vector<int>{x0});
    EXPECT_EQ(placesOf(recorder, ko).size(), 1u);
    target.frame(renderFight).save(QDir::temp().filePath(QStringLiteral("fightscreen-turns-round2.png")));
}

} // namespace
