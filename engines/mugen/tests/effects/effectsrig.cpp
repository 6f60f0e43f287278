/*
 * Fills the global game block with small pools and builds players whose scripts fire one
 * controller, so that a test can read what it made. A controller text is wrapped into state texts,
 * these become a character with actions and sprites, and the character becomes a player entering
 * statedef 3. Each run then advances that player by one tick, and the two finders read the pools.
 * The pools and limits live in g_system, not in the rig, so two rigs alive together would
 * overwrite and release each other's.
 */
#include "effects/effectsrig.h"

#include "gameplay/airtext.h"

#include "engine/flow/mgamesystem.h"
#include "engine/gameplay/explod/mexplods.h"
#include "engine/gameplay/player/mplayer.h"
#include "engine/gameplay/projectile/mprojectiles.h"
#include "engine/platform/mprioritysprites.h"
#include "engine/platform/msprites.h"

namespace EffectsTest {

// The group and image numbers match the sprites that animatedCharacter inserts, so a new picture
// here needs its sprite there. Action 0 has two pictures, 3 and 4 ticks long, which make its 7
// ticks.
const char* const Actions = "[Begin Action 0]\nClsn2: 1\nClsn2[0] = -10,-60, 10,0\n0,0, 0,0, 3\n0,1, 0,0, 4\n"
                            "[Begin Action 1]\n1,0, 0,0, -1\n"
                            "[Begin Action 2]\nClsn2: 1\nClsn2[0] = -8,-8, 8,8\nClsn1: 1\nClsn1[0] = -8,-8, 8,8\n"
                            "2,0, 0,0, 4\n"
                            "[Begin Action 3]\n3,0, 0,0, 3\n"
                            "[Begin Action 200]\nClsn1: 1\nClsn1[0] = 0,-60, 60,0\nClsn2: 1\n"
                            "Clsn2[0] = -10,-60, 10,0\n200,0, 0,0, 20\n";

EffectsRig::EffectsRig(unsigned afterImages)
{
    Engine::MGameSystem& s = *Engine::g_system;
    s.layeredSpriteMax = 256;
    s.prioritySprites = Engine::MPrioritySprites::create(256);
    s.explodMax = 8;
    s.sysExplodMax = 8;
    s.createExplodPools(true);
    s.afterImageMax = int(afterImages);
    s.createAfterImages();
    s.playerProjectileMax = 5;
    s.playerIdCounter = 100;
    s.bindStateLanguage(true);
}

EffectsRig::~EffectsRig()
{
    clear();
    Engine::g_system->releaseExplodPools();
    Engine::g_system->bindStateLanguage(false);
}

Engine::MCharacterData* EffectsRig::effectCharacter(const std::string& controller, unsigned version)
{
    // The controller text lands between its state header and its trigger, so it must bring its own
    // type line and needs no final newline.
    const std::string states = "[Statedef 3]\ntype = S\nphysics = N\n[State t]\n" + controller +
                               "\ntrigger1 = time = 0\n[Statedef 0]\ntype = S\nphysics = N\n[State n]\n"
                               "type = Null\ntrigger1 = 1\n";
    return animatedCharacter(states, version);
}

Engine::MCharacterData* EffectsRig::animatedCharacter(const std::string& states, unsigned version)
{
    Engine::MCharacterData* data = character(states, "kfm", version);
    if (!data)
        return nullptr;
    data->animations = GameplayTest::parseAir(Actions);
    // Empty sprites under the actions' numbers: enough to queue, nothing to decode.
    data->sprites.reset(Engine::MSprites::create(8, 1, 0));
    for (const int group : {0, 1, 2, 3, 200})
        data->sprites->m_sprites->insert(group, 0);
    // The second picture of action 0 is image 1 of group 0, which the loop over image 0 leaves
    // out.
    data->sprites->m_sprites->insert(0, 1);
    return data;
}

Engine::MPlayer& EffectsRig::player(int slot, Engine::MCharacterData* data, int team)
{
    Engine::MPlayer& p = place(slot, data, team);
    p.changeState(3);
    return p;
}

void EffectsRig::run(Engine::MPlayer& player) const
{
    tick(player);
}

Engine::MExplod* EffectsRig::firstExplod()
{
    // The lowest active slot wins, which need not be the oldest explod once a slot has been
    // reused.
    Engine::MExplods* pool = Engine::g_system->explods;
    for (unsigned i = 0; i < pool->capacity(); ++i)
        if (pool->slot(int(i))->active)
            return pool->slot(int(i));
    return nullptr;
}

Engine::MProjectile* EffectsRig::firstProjectile(const Engine::MPlayer& player)
{
    // A player without a projectile list fails the loop condition at once, so the result is null.
    for (unsigned i = 0; player.projectiles && i < player.projectiles->capacity(); ++i)
        if (Engine::MProjectile* p = player.projectiles->itemAt(int(i)))
            return p;
    return nullptr;
}

} // namespace EffectsTest
