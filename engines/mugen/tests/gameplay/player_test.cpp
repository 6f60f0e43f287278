// The player record and its operations: the slot table, bindings, life and power, damage,
// facing, targets, get-hit values, the hit-by text and the warning lines.
#include "engine/flow/mgamesystem.h"
#include "engine/gameplay/character/mcharacterdata.h"
#include "engine/gameplay/character/mcommands.h"
#include "engine/gameplay/player/mplayer.h"
#include "engine/gameplay/player/mplayerlist.h"
#include "engine/platform/msprites.h"
#include "engine/states/mlineinfo.h"

#include "gameplay/airtext.h"
#include "gameplay/charactertext.h"
#include "gameplay/gamefolder.h"
#include "gameplay/triggerrig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace {

using Engine::MPlayer;
using Engine::MPlayerList;

// A player of an empty character with the given life and defence constants.
class PlayerRig
{
public:
    // The name and constants are filled in before create, which takes the player's starting values
    // from them: life 1000 becomes lifeMax and power 3000 becomes powerMax.
    PlayerRig() : data(new Engine::MCharacterData)
    {
        std::strcpy(data->name, "kfm");
        data->constants.life = 1000;
        data->constants.defence = 100;
        data->constants.attack = 100;
        data->constants.power = 3000;
        player.reset(MPlayer::create(data.get()));
    }
    // Declared before the player, so it is destroyed after it and the player's character outlives
    // the player.
    Engine::MReleased<Engine::MCharacterData> data;
    Engine::MReleased<MPlayer> player;
};

TEST(PlayerList, KeepsFirstLastAndCount)
{
    MPlayerList list;
    // Filling a slot does not put it in use. First, last and count follow only the slots switched
    // on with usePlayer.
    for (int slot = 1; slot <= 5; ++slot)
        list.setSlot(slot, MPlayer::create(nullptr));
    list.usePlayer(3, true);
    EXPECT_EQ(list.first, 3);
    EXPECT_EQ(list.last, 3);
    list.usePlayer(5, true);
    list.usePlayer(1, true);
    EXPECT_EQ(list.first, 1);
    EXPECT_EQ(list.last, 5);
    EXPECT_EQ(list.count, 3);
    // Slot 2 was never in use, so the first slot moves from 1 straight to 3.
    list.usePlayer(1, false);
    EXPECT_EQ(list.first, 3);
    list.usePlayer(5, false);
    EXPECT_EQ(list.last, 3);
    // Slot 5 is already out of use. Switching it off again must not lower the count a second time.
    list.usePlayer(5, false);
    EXPECT_EQ(list.count, 1);
    list.usePlayer(3, false);
    // With no slot in use, first is 0 and last is -1, so a loop from first to last does not run at
    // all.
    EXPECT_EQ(list.first, 0);
    EXPECT_EQ(list.last, -1);
    EXPECT_EQ(list.count, 0);
}

TEST(Player, ResetStartsAtFullLife)
{
    PlayerRig rig;
    MPlayer& p = *rig.player;
    EXPECT_EQ(p.lifeMax, 1000);
    EXPECT_EQ(int(p.life), 1000);
    EXPECT_EQ(p.powerMax, 3000);
    // This player draws on its own power, so the owner pointer refers to its own field.
    EXPECT_EQ(p.powerOwner, &p.power);
    EXPECT_FLOAT_EQ(p.defenceMultiplier, 1);
    // All twelve attribute bits are set, which means that no kind of attack is shut out.
    EXPECT_EQ(p.hitBy[0].attr, 0xFFFu);
    EXPECT_EQ(p.recoverTime, 0);
    EXPECT_EQ(p.lastTargetBindTick, -1);
    EXPECT_STREQ(p.name, "kfm");
    // A helper slot without a character keeps what it has.
    Engine::MReleased<MPlayer> helper(MPlayer::create(nullptr));
    helper->life = 7;
    helper->reset();
    EXPECT_EQ(int(helper->life), 7);
}

// The life option's share of the life constant is rounded, as the round reset rounds it.
TEST(Player, ResetRoundsTheLifeOptionInARunningGame)
{
    // Declared before the rig, so the game system exists when the player is created and is still
    // there when the player is destroyed.
    GameFolder game("content");
    ASSERT_TRUE(game.started());
    // Half of 1001 is 500.5, which rounds to 501. Cutting off the fraction would give 500, so the
    // odd constant tells the two apart.
    Engine::g_system->options.lifePercent = 50;
    PlayerRig rig;
    rig.data->constants.life = 1001;
    // The player holds constants of its own besides those of the character data. Both are changed,
    // so the result does not depend on which of them reset reads.
    rig.player->constants.life = 1001;
    rig.player->reset();
    EXPECT_EQ(rig.player->lifeMax, 501);
    EXPECT_EQ(int(rig.player->life), 501);
    // A running game changes life and power: its switch is on from the start.
    rig.player->setLife(100);
    EXPECT_EQ(int(rig.player->life), 100);
    rig.player->setPower(500);
    EXPECT_EQ(int(rig.player->power), 500);
}

TEST(Player, LifeClampsAndDefenceScalesLosses)
{
    PlayerRig rig;
    MPlayer& p = *rig.player;
    p.setLife(5000);
    EXPECT_EQ(int(p.life), 1000);
    p.setLife(-3);
    EXPECT_EQ(int(p.life), 0);
    p.setLife(100);
    p.defenceMultiplier = 0.5f;
    // Half of one point is lost after scaling, yet it still costs a whole point: 100 becomes 99.
    p.addLife(-1, true, false);
    EXPECT_EQ(int(p.life), 99);
    // The scaled loss of 100 would take 99 below zero. With the second argument false the life
    // stops at 1 instead, and the next call shows the same for the other value of the third
    // argument.
    p.addLife(-200, false, false);
    EXPECT_EQ(int(p.life), 1);
    p.addLife(-200, false, true);
    EXPECT_EQ(int(p.life), 1);
    // A gain is not scaled by the defence multiplier: 1 + 50 is 51, where scaling would give 26.
    p.addLife(50, false, false);
    EXPECT_EQ(int(p.life), 51);
}

TEST(Player, PowerIsTheSidesAndClamped)
{
    PlayerRig rig;
    MPlayer& p = *rig.player;
    // Power is held between 0 and powerMax, which the rig sets to 3000.
    p.setPower(5000);
    EXPECT_EQ(int(p.power), 3000);
    p.setPower(-1);
    EXPECT_EQ(int(p.power), 0);
}

TEST(Player, Damage)
{
    PlayerRig rig;
    MPlayer& p = *rig.player;
    p.attackMultiplier = 0.1f;
    // A scaled damage of 0.1 is raised to 1, so a weak attack still hurts. Only a multiplier of
    // zero, as in the next case, gives no damage at all.
    EXPECT_EQ(p.calculateDamage(1), 1);
    p.attackMultiplier = 0.0f;
    EXPECT_EQ(p.calculateDamage(1), 0);
    p.attackMultiplier = 1.5f;
    EXPECT_EQ(p.calculateDamage(10), 15);
    p.setLife(10);
    // With 10 life left and killing not allowed, 50 is cut to 9 so that one point remains. With
    // true the full 50 is returned, even though it exceeds the life.
    EXPECT_EQ(p.calculateHitDamage(50, false), 9);
    EXPECT_EQ(p.calculateHitDamage(50, true), 50);
    p.defenceMultiplier = 0.001f;
    // The minimum of 1 also holds when the defence multiplier shrinks the damage to 0.001.
    EXPECT_EQ(p.calculateHitDamage(1, true), 1);
}

TEST(Player, LifeBarFollows)
{
    PlayerRig rig;
    MPlayer& p = *rig.player;
    p.setLife(500);
    p.updateLife();
    // The bar does not jump to the new life: one update takes it from 1000 to 940 while the life
    // is already 500.
    EXPECT_EQ(p.lifeBar, 1000 - 10 - 50);
    for (int i = 0; i < 200; ++i)
        p.updateLife();
    // After many updates the bar rests exactly on the life and has not run past it.
    EXPECT_EQ(p.lifeBar, 500);
    EXPECT_LT(p.redLife, 1000);
    p.setLife(600);
    p.updateLife();
    // The bar also climbs in steps: from 500 towards 600, one update reaches 540.
    EXPECT_EQ(p.lifeBar, 540);
}

TEST(Player, TurnFlipsFacing)
{
    PlayerRig rig;
    MPlayer& p = *rig.player;
    p.turn();
    EXPECT_EQ(int(p.facing), -1);
    // The command buffer has to turn along with the player, since forward and back in a command
    // depend on the side faced.
    EXPECT_TRUE(p.cmdBuffer.facingLeft());
    Engine::MReleased<MPlayer> enemy(MPlayer::create(nullptr));
    enemy->pos.x = -50;
    p.pos.x = 0;
    p.autoTurn(enemy.get());
    // The enemy at -50 is to the left and the player already faces left, so nothing changes. At 50
    // the enemy is to the right and the player turns.
    EXPECT_EQ(int(p.facing), -1);
    enemy->pos.x = 50;
    p.autoTurn(enemy.get());
    EXPECT_EQ(int(p.facing), 1);
    p.turnLock = true;
    enemy->pos.x = -50;
    p.autoTurn(enemy.get());
    // The enemy is on the left again, but the turn lock keeps the player facing right.
    EXPECT_EQ(int(p.facing), 1);
}

// The attributes of the two hit-by slots, the remaining unhittable time and the text expected for
// them.
struct HitByCase
{
    std::uint32_t first;
    std::uint32_t second;
    int unhittable;
    const char* text;
};

TEST(Player, HitByText)
{
    // The text names what cannot hit. Each group of three bits is one column: clearing 0x1C0 lists
    // NSH in the third column, and clearing 0x1 lists S in the first. An unhittable time gives
    // MUTEKI by itself. So do 0x7 and 0xFF8, because the first keeps only the first column's bits
    // and the second keeps none of them, and an attack needs both parts to match.
    const HitByCase cases[] = {
        {0xFFF, 0xFFF, 0, ""},
        {0xFFF, 0xFFF, 1, "MUTEKI"},
        {0x0, 0xFFF, 0, "MUTEKI"},
        {0x7, 0xFFF, 0, "MUTEKI"},
        {0xFF8, 0xFFF, 0, "MUTEKI"},
        {0xFFF & ~0x1C0u, 0xFFF, 0, "   |   |NSH|   "},
        {0xFFF, 0xFFF & ~0x1u, 0, "S  |   |   |   "},
    };
    PlayerRig rig;
    MPlayer& p = *rig.player;
    // One player serves every case, because each case overwrites all three fields the text is made
    // from.
    for (const HitByCase& c : cases) {
        p.hitBy[0].attr = c.first;
        p.hitBy[1].attr = c.second;
        p.unhittableTime = c.unhittable;
        char text[32];
        p.hitByText(text, sizeof text);
        EXPECT_STREQ(text, c.text);
    }
}

TEST(Player, GetHitVars)
{
    PlayerRig rig;
    MPlayer& p = *rig.player;
    p.hitVelAdd[1] = -4;
    p.hitVel[0] = 2.5f;
    p.fallEnvShake.ampl = 7.9f;
    Engine::MInstructionValue value;
    value.i = 12345;
    Engine::MInstructionScope::Result type = Engine::MInstructionScope::None;
    bool spatial = false;
    // HitVarCount is not a variable. The call returns false and leaves value and type as they
    // were, which the odd 12345 makes visible.
    EXPECT_FALSE(p.getHitVar(Engine::HitVarCount, value, type, spatial));
    EXPECT_EQ(value.i, 12345);
    EXPECT_EQ(type, Engine::MInstructionScope::None);
    ASSERT_TRUE(p.getHitVar(Engine::HitVarYVelAdd, value, type, spatial));
    EXPECT_EQ(value.i, -4);
    // The added velocity is handed out as an integer, whereas the x velocity below comes as a
    // float. The caller must read the union member that type names.
    EXPECT_EQ(type, Engine::MInstructionScope::Int);
    EXPECT_TRUE(spatial);
    ASSERT_TRUE(p.getHitVar(Engine::HitVarXVel, value, type, spatial));
    EXPECT_FLOAT_EQ(value.f, 2.5f);
    EXPECT_EQ(type, Engine::MInstructionScope::Float);
    ASSERT_TRUE(p.getHitVar(Engine::HitVarFallEnvShakeAmpl, value, type, spatial));
    // The fraction is cut off, not rounded: 7.9 gives 7.
    EXPECT_EQ(value.i, 7);
    ASSERT_TRUE(p.getHitVar(Engine::HitVarFallEnvShakeFreq, value, type, spatial));
    // The flag was set to true by an earlier call, so false here shows that the calls clear it as
    // well as set it.
    EXPECT_FALSE(spatial);
    ASSERT_TRUE(p.getHitVar(Engine::HitVarIsBound, value, type, spatial));
    EXPECT_EQ(value.i, 0);
}

TEST(Player, WarningLines)
{
    PlayerRig rig;
    MPlayer& p = *rig.player;
    p.stateNo = 200;
    Reports reports;
    p.warning("a text");
    // Longer than a warning line can hold. The checks below expect exactly 254 characters of it to
    // reach the log: a run of 254 is found and a run of 255 is not.
    const std::string longText(400, 'x');
    p.warningFmt("%s", longText.c_str());
    char file[] = "kfm.cns";
    const Engine::MLineInfo line = {file, nullptr, 12};
    p.warningFmt(&line, "value %i", 3);
    // The minimum 2 lies above the maximum 1, so both limits act in turn: 0 is raised to 2 and
    // then lowered to 1, with a warning for each.
    EXPECT_FLOAT_EQ(p.clampZoomValue("scale", nullptr, 0, 2, 1), 1);
    const std::string log = Reports::log();
    EXPECT_NE(log.find("Warning: Player kfm (" + std::to_string(int(p.id)) + ") in state 200: a text"),
              std::string::npos);
    EXPECT_NE(log.find(std::string(254, 'x')), std::string::npos);
    EXPECT_EQ(log.find(std::string(255, 'x')), std::string::npos);
    EXPECT_NE(log.find("in state 200 (kfm.cns: line 12): value 3"), std::string::npos);
    EXPECT_NE(log.find("clamping value zoom.scale 0.000000 to minimum allowed 2.000000"), std::string::npos);
    EXPECT_NE(log.find("clamping value zoom.scale 0.000000 to maximum allowed 1.000000"), std::string::npos);
}

// The actions every character needs, as the lifecycle lists them.
const int RequiredActions[] = {0,    5,    6,    10,   11,   12,   20,   21,   40,   41,   42,   43,   44,
                               45,   46,   47,   100,  105,  120,  121,  122,  130,  131,  132,  140,  141,
                               142,  150,  151,  152,  5000, 5001, 5002, 5005, 5006, 5007, 5010, 5011, 5012,
                               5015, 5016, 5017, 5020, 5021, 5022, 5025, 5026, 5027, 5030, 5040, 5050, 5070,
                               5080, 5090, 5100, 5160, 5170, 5110, 5120, 5200, 5210, 5300};

// An AIR text holding the required actions from the given one on.
QByteArray actionsFrom(int first)
{
    QByteArray text;
    // Each action gets a single frame, enough for it to exist as far as the required-action check
    // is concerned.
    for (int i = first; i < int(std::size(RequiredActions)); ++i)
        text += "[Begin Action " + QByteArray::number(RequiredActions[i]) + "]\n0,0, 0,0, 1\n";
    return text;
}

struct MissingCase
{
    int firstAction;
    const char* actions;
};

TEST(Player, MissingSpritesAndActionsAreListedEightAtMost)
{
    // Starting at index 3 leaves out 0, 5 and 6. Starting at index 9 leaves out nine actions, so
    // eight are listed and the ninth, 40, is replaced by "(more)".
    const MissingCase cases[] = {
        {3, "missing required animation actions: 0, 5, 6\n"},
        {9, "missing required animation actions: 0, 5, 6, 10, 11, 12, 20, 21 (more)\n"},
    };
    for (const MissingCase& c : cases) {
        PlayerRig rig;
        // No sprite is added to this set, so the required sprites are missing in both cases and
        // their list is always cut at eight.
        rig.data->sprites.reset(Engine::MSprites::create(1, 1, 1));
        rig.data->animations = GameplayTest::parseAir(actionsFrom(c.firstAction));
        ASSERT_TRUE(rig.data->sprites && rig.data->animations);
        Reports reports;
        rig.player->checkRequiredAnimSprites();
        const std::string log = Reports::log();
        const std::string who = "kfm (" + std::to_string(int(rig.player->id)) + ") ";
        EXPECT_NE(log.find(who + c.actions), std::string::npos) << log;
        EXPECT_NE(log.find(who + "missing required sprites: 5000,0, 5000,10, 5000,20, 5001,0, 5001,10, 5001,20, "
                                 "5002,0, 5002,10 (more)\n"),
                  std::string::npos)
            << log;
        // A list that ran past its limit would go on from 21 to 40, and this run of numbers would
        // appear.
        EXPECT_EQ(log.find("10, 11, 12, 20, 21, 40, 41"), std::string::npos) << log;
    }
}

// Labels 1 "DF" (D, F), 2 "hold b" (/b), 3 "x".
const QByteArray PlayerCommands = "[Command]\nname=\"DF\"\ncommand=D, F\ntime=15\n"
                                  "[Command]\nname=\"hold b\"\ncommand=/b\n"
                                  "[Command]\nname=\"x\"\ncommand=x\n";

TEST(Player, MatchesCommandsOncePerSequence)
{
    PlayerRig rig;
    CharacterText text(PlayerCommands);
    ASSERT_TRUE(rig.data->commands.parse(text.get()));
    MPlayer& p = *rig.player;
    Engine::MCommandProcessor& input = p.cmdProcessor;
    // The code 0x4000 is D and 0x2000 is F. The two are 10 ticks apart, within the command's time
    // of 15.
    input.insert(0x4000, 10, 0);
    input.insert(0x2000, 20, 0);
    p.matchCommands(20, 1);
    EXPECT_TRUE(p.commandActive[1]);
    EXPECT_EQ(p.commandTick[1], 20);
    EXPECT_FALSE(p.commandActive[2]);
    // Matching has used up the waiting input: the end mark has caught up with the next free place.
    EXPECT_EQ(input.end(), input.next());
    // The same D still starts the sequence that ends in a second F: counted already.
    p.commandActive[1] = false;
    input.insert(0x2000, 25, 0);
    p.matchCommands(25, 1);
    EXPECT_FALSE(p.commandActive[1]);
    // A new D at 30 and an F at 32 form a second sequence, which counts again and moves the
    // recorded tick to 32.
    input.insert(0x4000, 30, 0);
    input.insert(0x2000, 32, 0);
    p.matchCommands(32, 1);
    EXPECT_TRUE(p.commandActive[1]);
    EXPECT_EQ(p.commandTick[1], 32);
    // A lone hold step looks at the keys held now.
    input.setHeldCode(0x20);
    p.matchCommands(33, 1);
    EXPECT_TRUE(p.commandActive[2]);
    // No input was inserted for this tick. The held key alone makes the command active and stamps
    // it with 33.
    EXPECT_EQ(p.commandTick[2], 33);
}

TEST(Player, TheSecondPassMatchesTheCharactersOwnCommands)
{
    PlayerRig rig;
    CharacterText own(PlayerCommands);
    ASSERT_TRUE(rig.data->commands.parse(own.get()));
    CharacterText borrowed("[Command]\nname=\"only a\"\ncommand=a\n");
    Engine::MCommands owner;
    ASSERT_TRUE(owner.parse(borrowed.get()));
    MPlayer& p = *rig.player;
    // The player now uses another set of commands, while its character data keeps its own. Pass 1
    // matches the set in use and pass 2 the character's own.
    p.commands = &owner;
    p.cmdProcessor.insert(0x80, 5, 0);
    // Matching moves the end mark, so it is saved here and put back before pass 2. Without that,
    // the second pass would find no input left to match.
    const int start = p.cmdProcessor.end();
    p.matchCommands(5, 1);
    EXPECT_FALSE(p.commandActive[3]);
    p.cmdProcessor.setEnd(start);
    p.matchCommands(5, 2);
    // The code 0x80 is x, which only the character's own set contains, as label 3.
    EXPECT_TRUE(p.commandActive[3]);
    p.cmdProcessor.insert(0x10, 6, 0);
    p.matchCommands(6, 1);
    // Both passes write to the same commandActive array, and labels are counted from 1 within each
    // set. Label 1 therefore means "only a" here, not "DF".
    EXPECT_TRUE(p.commandActive[1]) << "label 1 of the owner's set";
}

// kfm (side 1, x 100, attacking) against ryu (side 2, x 160).
TEST(Player, ClosestEnemyAndGuardDistance)
{
    GameplayTest::TriggerRig rig;
    MPlayer& kfm = *rig.kfm;
    MPlayer& ryu = *rig.ryu;
    EXPECT_EQ(kfm.closestEnemy(), &ryu);
    EXPECT_EQ(rig.helper->closestEnemy(), &ryu) << "a helper takes its root's side";
    ASSERT_TRUE(ryu.closestEnemy());
    // Only the side is checked, because the helper is on side 1 too and may be the nearer one.
    EXPECT_EQ(int(ryu.closestEnemy()->team), 1);
    kfm.hitDef.guardDist = 100;
    // The two stand 60 apart, from x 100 to x 160, which is inside a guard distance of 100.
    EXPECT_TRUE(kfm.attackOnGuardDist(ryu));
    EXPECT_TRUE(ryu.onGuardDist());
    EXPECT_FALSE(kfm.onGuardDist()) << "ryu does not attack";
    kfm.hitDef.guardDist = 60;
    EXPECT_FALSE(ryu.onGuardDist()) << "60 ahead is not within 60";
    kfm.hitDef.guardDist = 100;
    kfm.facing = -1;
    EXPECT_FALSE(kfm.attackOnGuardDist(ryu)) << "ryu is behind";
    // Of two enemies, n 0 is the nearer and n 1 the other one (the second nearest).
    MPlayer* first = ryu.nearestEnemy(0);
    MPlayer* second = ryu.nearestEnemy(1);
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    EXPECT_LE(std::fabs(first->pos.x - ryu.pos.x), std::fabs(second->pos.x - ryu.pos.x));
    // Down past its first tick, ryu is nobody's enemy.
    ryu.stateNo = 5150;
    // Both values matter: state 5150 alone is not enough, the state time must also have passed 0.
    ryu.stateTime = 1;
    EXPECT_EQ(kfm.closestEnemy(), nullptr);
}

} // namespace
