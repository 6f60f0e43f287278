// Projectile hits: against players in one frame, their commit, guards, attacks that hit
// projectiles, and projectiles cancelling each other by priority.
#include "effects/effectsrig.h"

#include "engine/flow/mgamesystem.h"
#include "engine/gameplay/animation/manimationstate.h"
#include "engine/gameplay/player/mplayer.h"
#include "engine/gameplay/character/mcharacterdata.h"
#include "engine/gameplay/player/mhitdef.h"
#include "engine/gameplay/player/mtarget.h"
#include "engine/gameplay/projectile/mprojectiles.h"
#include "engine/platform/msounds.h"
#include "engine/platform/msoundsystem.h"

#include "support/soundtestdata.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Engine::MPlayer;
using Engine::MProjectile;
using EffectsTest::EffectsRig;

// A standing projectile of action 2 at (0, -30), in front of its owner at x -70; the keys
// come first, so they win over the defaults after them.
std::string shot(const std::string& keys)
{
    // The owner stands at x -70 and the offset adds 70, so the shot lands at x 0, where the tests
    // put their targets. A key such as damage may then stand twice in the text; the one from the
    // caller is read first and counts.
    return "type = Projectile\n" + keys +
           "\nprojanim = 2\nprojhitanim = 3\nattr = S, NP\ndamage = 10\nguardflag = MA\noffset = 70, -30\n";
}

// The mixer open for one test, with a sound set of one second of tone.
class Mixer
{
public:
    // Opening can fail on a machine without sound, so the result is kept and only an opened mixer
    // is released again. A test has to ask isMixerOpen() before it relies on sound.
    Mixer() : m_opened(Engine::MSoundSystem::initMixer(2, 11, 16, 8, 44100, 0, 0)) {}
    ~Mixer()
    {
        if (m_opened)
            Engine::MSoundSystem::releaseMixer();
    }
    // A copy would release the one global mixer a second time.
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    // A set whose only sound stands under (0, 0); null on failure.
    Engine::MSounds* oneSound() const
    {
        const QString path = m_folder.filePath(QStringLiteral("tone.wav"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(SoundTest::encode("WAV", SoundTest::sine(1, 22050, 22050))) <= 0)
            return nullptr;
        // QFile buffers its writes; without the close the loader could read a file that is still
        // short.
        file.close();
        return Engine::MSounds::fromFile(path.toUtf8().constData());
    }

private:
    QTemporaryDir m_folder;
    bool m_opened;
};

// Each test sets up a shooter whose projectile already flies, puts targets around it, and calls
// hitPass() for one frame's collisions. No ticks run in between, so timers change only where a
// test sets them or ticks the pool itself.
class ProjectileHits : public testing::Test, protected EffectsRig
{
protected:
    // A player of team 2 standing at x in action 0.
    MPlayer& target(int slot, double x)
    {
        Engine::MCharacterData* data = effectCharacter("type = Null");
        MPlayer& p = player(slot, data, 2);
        p.pos.x = x;
        return p;
    }
    MPlayer& shooter(int slot, int team, const std::string& keys)
    {
        // The character's controller is the projectile itself, so the single run launches it
        // before any hit pass.
        Engine::MCharacterData* data = effectCharacter(shot(keys));
        MPlayer& p = player(slot, data, team);
        run(p);
        return p;
    }
    // The fight frame's hit pass over the players.
    void hitPass(std::initializer_list<MPlayer*> players)
    {
        // The count goes back to 0 first; otherwise the players of an earlier pass in the same
        // test would stay in the list and be struck again.
        Engine::MGameSystem& s = *Engine::g_system;
        s.collisionCount = 0;
        for (MPlayer* p : players)
            s.collisionList[s.collisionCount++] = p;
        s.resolveProjectileHits();
    }
};

TEST_F(ProjectileHits, TwoHitsOverTwoTargetsHitBothAndKeepOne)
{
    // One pass takes one hit off the projectile however many players it strikes: 2 - 1 leaves 1,
    // so it flies on although both targets at x 0 and x 4 were hit and both became targets of the
    // owner.
    MPlayer& owner = shooter(1, 1, "projhits = 2");
    MPlayer& a = target(2, 0);
    MPlayer& b = target(4, 4);
    hitPass({&owner, &a, &b});
    MProjectile* p = firstProjectile(owner);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->numHits, 1);
    EXPECT_EQ(p->state, MProjectile::Flying);
    EXPECT_EQ(owner.numTargets(-1), 2);
    EXPECT_EQ(owner.projectileContact.kind, 2);
}

TEST_F(ProjectileHits, ACommittedLastHitPlaysTheHitAction)
{
    // Without projhits the shot has a single hit, so the commit ends its flight. The commit also
    // loads the hit pause and the miss time from the parameters and clears the pending mark.
    MPlayer& owner = shooter(1, 1, "pausetime = 4, 4\nprojmisstime = 6");
    MPlayer& t = target(2, 0);
    hitPass({&owner, &t});
    MProjectile* p = firstProjectile(owner);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->state, MProjectile::Hit);
    EXPECT_EQ(p->hitPauseTime, 4);
    EXPECT_EQ(p->missTimeLeft, 6);
    EXPECT_FALSE(p->hitPending);
    // Four ticks use up the hit pause of 4; the fifth is the first one after it, and by then the
    // hit action 3 must be running.
    for (int t = 0; t < 5; ++t)
        owner.projectiles->tick();
    EXPECT_EQ(p->animation.actionNo, 3) << "state 4 plays its hit action";
}

TEST_F(ProjectileHits, ProjectilesAndAttacksShareTheOwnersTargetEntries)
{
    MPlayer& owner = shooter(1, 1, "projhits = 2");
    MPlayer& a = target(2, 0);
    MPlayer& b = target(4, 4);
    EffectsTest::RowRecorder rows(MDebugListObserver::Targets);
    owner.targets->setObserver(&rows);
    hitPass({&owner, &a, &b});
    ASSERT_EQ(owner.numTargets(-1), 2);
    Engine::MTarget* entry = a.findOnTargets(owner.targets.get());
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->hitId, -1) << "a projectile's hit has no activation";
    // A value that only the following attack can clear: a repeated hit reuses the target's entry,
    // gives it the attack's activation id 7 and sets its bind time back to 0, so the count stays
    // at 2.
    entry->bindTime = 9;
    Engine::MHitDef& attack = owner.hitDef;
    attack.active = true;
    attack.attr = 9;
    attack.activationId = 7;
    owner.regularHit(a);
    EXPECT_EQ(owner.numTargets(-1), 2);
    EXPECT_EQ(entry->hitId, 7);
    EXPECT_EQ(entry->bindTime, 0);
    // A new entry may take the slot before the used ones; the debugger's rows follow it.
    owner.dropTarget(a);
    // Target a has left its entry, so hitting c brings the count back to 2, and the observer has
    // to report exactly rows 0 and 1.
    MPlayer& c = target(3, 0);
    owner.regularHit(c);
    EXPECT_EQ(owner.numTargets(-1), 2);
    EXPECT_EQ(rows.rows, (std::vector<int>{0, 1}));
    // The recorder is a local and dies before the owner, which the fixture keeps; the list must
    // not be left with a pointer to it.
    owner.targets->setObserver(nullptr);
}

TEST_F(ProjectileHits, MissTimeAndUnhittableTargetsKeepProjectilesFromHitting)
{
    MPlayer& owner = shooter(1, 1, "projhits = 3");
    MPlayer& t = target(2, 0);
    // Three passes over the same pair: the first is stopped by the projectile's miss time, the
    // second by the target's unhittable time, and only the third takes a hit, from 3 to 2. Both
    // timers are cleared by hand because a hit pass does not tick them.
    firstProjectile(owner)->missTimeLeft = 2;
    hitPass({&owner, &t});
    EXPECT_EQ(firstProjectile(owner)->numHits, 3);
    firstProjectile(owner)->missTimeLeft = 0;
    t.unhittableTime = 1;
    hitPass({&owner, &t});
    EXPECT_EQ(firstProjectile(owner)->numHits, 3);
    t.unhittableTime = 0;
    hitPass({&owner, &t});
    EXPECT_EQ(firstProjectile(owner)->numHits, 2);
}

TEST_F(ProjectileHits, AGuardedProjectileThatTakesTheLastLifeHitsInstead)
{
    for (const bool lethal : {false, true}) {
        SCOPED_TRACE(lethal);
        // The second damage value is the one for a guarded hit. With 40 life a guard damage of 50
        // would kill, so the contact becomes a hit; with 1000 life it stays a guard. The plain
        // damage of 10 would kill in neither round.
        MPlayer& owner = shooter(1, 1, "damage = 10, 50");
        MPlayer& t = target(2, 0);
        t.guarding = true;
        t.life = lethal ? 40 : 1000;
        hitPass({&owner, &t});
        EXPECT_EQ(owner.projectileContact.kind, lethal ? 2 : 1) << "guarded 1, hit 2";
        clear();
    }
}

TEST_F(ProjectileHits, AnAttackWithHitFlagPRemovesAOneHitProjectileWithItsGuardSound)
{
    // The mixer is a local and closes when the test body ends, before the fixture frees the
    // character. That is why the sounds are taken out of the character at the end, while the mixer
    // is still open.
    const Mixer mixer;
    ASSERT_TRUE(Engine::MSoundSystem::isMixerOpen());
    Engine::g_system->soundOn = true;
    MPlayer& owner = shooter(1, 1, "projremanim = 1\nguardsound = S0, 0");
    owner.charData->sounds.reset(mixer.oneSound());
    ASSERT_TRUE(owner.charData->sounds);
    Engine::MCharacterData* data = effectCharacter("type = Null");
    MPlayer& attacker = player(2, data, 2);
    // At x -20 and facing right, the attacker's action 200 reaches the projectile at x 0.
    attacker.pos.x = -20;
    attacker.facing = 1;
    attacker.animState->change(200, false);
    attacker.moveType = 1;
    attacker.hitDef.active = true;
    attacker.hitDef.hitFlag = 0x80;
    hitPass({&owner, &attacker});
    MProjectile* p = firstProjectile(owner);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->state, MProjectile::Removing);
    EXPECT_EQ(p->numHits, 0);
    EXPECT_TRUE(Engine::MSoundSystem::isPlayingSound(owner.charData->sounds.get(), 0, 0));
    // A sound number that was never started, to show that the query tells sounds apart and does
    // not just report that something plays.
    EXPECT_FALSE(Engine::MSoundSystem::isPlayingSound(owner.charData->sounds.get(), 0, 1));
    owner.charData->sounds.reset();
}

TEST_F(ProjectileHits, PrioritiesDecideClashes)
{
    struct Clash
    {
        int priorityA;
        int priorityB;
        int stateA;
        int stateB;
        int priorityAfterA;
    };
    // Equal priorities cancel both shots, and A drops from 1 to 0. A higher priority survives but
    // pays one, so 2 against 1 leaves 1. The loser against a higher one keeps its value, so A
    // stays at 1 in the last row.
    const Clash clashes[] = {{1, 1, MProjectile::Cancelled, MProjectile::Cancelled, 0},
                             {2, 1, MProjectile::Flying, MProjectile::Cancelled, 1},
                             {1, 2, MProjectile::Cancelled, MProjectile::Flying, 1}};
    for (const Clash& c : clashes) {
        SCOPED_TRACE(std::to_string(c.priorityA) + " against " + std::to_string(c.priorityB));
        MPlayer& a = shooter(1, 1, "projpriority = " + std::to_string(c.priorityA));
        MPlayer& b = shooter(2, 2, "projpriority = " + std::to_string(c.priorityB));
        // B's owner and shot are moved so that both projectiles stand at x 0 and overlap; without
        // this there would be no clash to decide.
        b.pos.x = -70;
        firstProjectile(b)->pos[0] = 0;
        hitPass({&a, &b});
        const MProjectile* pa = firstProjectile(a);
        const MProjectile* pb = firstProjectile(b);
        ASSERT_TRUE(pa && pb);
        EXPECT_EQ(pa->state, c.stateA);
        EXPECT_EQ(pb->state, c.stateB);
        EXPECT_EQ(pa->priority, c.priorityAfterA);
        // Contact kind 3 goes to the owner whose projectile was cancelled; the owner of a
        // surviving shot records no contact at all.
        EXPECT_EQ(a.projectileContact.kind, c.stateA == MProjectile::Cancelled ? 3 : 0);
        EXPECT_EQ(b.projectileContact.kind, c.stateB == MProjectile::Cancelled ? 3 : 0);
        clear();
    }
}

} // namespace
