// Evaluating real trigger lines of chars/ryuu/ryuu.cns and data/common1.cns on a prepared
// player, against the same conditions written in plain C++ over the same values.
#include "engine/flow/mgamesystem.h"
#include "engine/gameplay/animation/manimation.h"
#include "engine/gameplay/animation/manimations.h"
#include "engine/gameplay/animation/manimationstate.h"
#include "engine/gameplay/character/mcharacterdata.h"
#include "engine/gameplay/player/mplayer.h"
#include "engine/gameplay/player/mplayerlist.h"
#include "engine/platform/mfile.h"
#include "engine/platform/mtextfile.h"
#include "engine/states/expressioncompiler.h"
#include "engine/states/mexeccontextinfo.h"

#include <QByteArray>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Measures evaluating compiled trigger expressions against the same conditions written directly in
// C++. Both benchmarks build a Fight, which sets up the global game system and leaves player 1 in
// a fixed state, so they read equal values. One compiles these lines before its loop and then only
// executes the programs; the other reads the fields itself. The array lines[] there follows this
// order, and its item count comes from this array, so a line added here needs its counterpart
// there.
const char* const Lines[] = {
    // chars/ryuu/ryuu.cns
    "Time = 0",
    "RoundState != 0",
    "enemy, authorname != \"Davi Felipe F. L. Rodrigues\"",
    "anim = 190 || anim = 191 || anim = 192",
    "!AnimTime",
    "AnimElem = 2",
    "command = \"x\"",
    "stateno = 200 && movehit",
    "var(59) <= 0",
    // data/common1.cns
    "Anim = 5 && AnimTime = 0",
    "abs(vel x) < Const(movement.stand.friction.threshold)",
    "Time = 0 && statetype = S",
    "statetype = C && command != \"holddown\"",
    "SelfAnimExist(anim + 3)",
    "Vel Y > 0",
    "prevstateno = 100",
};

// Resolves the two labels used in Lines. The numbers are indexes into the player's commandActive:
// Fight sets entry 0 for "x", and the plain C++ version reads entries 0 and 1.
class Commands : public Engine::MExecContextInfo
{
public:
    int commandNumber(const char* label) const override
    {
        return std::strcmp(label, "x") == 0 ? 0 : std::strcmp(label, "holddown") == 0 ? 1 : -1;
    }
};

// Action 200 is the one player 1 runs; its elements last 3, 4 and 5 ticks. Action 203 exists so
// that SelfAnimExist(anim + 3) finds something: 200 + 3 = 203.
std::unique_ptr<Engine::MAnimations> animations()
{
    // A writable static buffer, still there after the call and read again for the second player.
    // The size passed below leaves out the terminating zero.
    static char text[] = "[Begin Action 0]\n0,0, 0,0, -1\n[Begin Action 200]\n200,0, 0,0, 3\n200,1, 0,0, 4\n"
                         "200,2, 0,0, 5\n[Begin Action 203]\n203,0, 0,0, 2\n";
    Engine::MFile file;
    Engine::MTextFile reader;
    file.open(text, sizeof text - 1, false);
    reader.load(file, Engine::MTextFile::KeepNothing);
    return Engine::MAnimations::parse(&reader, false, nullptr);
}

// A game block with two players in a fight; the first runs state 200 in its third tick.
class Fight
{
public:
    Fight()
    {
        // Must come first: the steps below, player() included, go through this global pointer. For
        // the same reason only one Fight can exist at a time.
        Engine::g_system = new Engine::MGameSystem();
        Engine::g_system->gameCoord.set(320, 240);
        Engine::g_system->roundState = 2;
        Engine::g_system->playerList = new Engine::MPlayerList;
        Engine::g_system->bindStateLanguage(true);
        for (int side = 1; side <= 2; ++side) {
            auto* data = new Engine::MCharacterData;
            // Side 2 carries the author that the third line compares with, so that condition is
            // false when player 1 looks at its enemy.
            std::strcpy(data->author, side == 1 ? "Ryuu" : "Davi Felipe F. L. Rodrigues");
            data->animations = animations();
            data->constants.standFrictionThreshold = 2.0f;
            m_data.emplace_back(data);
            Engine::g_system->playerList->setSlot(side, Engine::MPlayer::create(data));
            Engine::g_system->playerList->usePlayer(side, true);
            player(side)->team = side;
        }
        Engine::MPlayer& p = *player(1);
        // These values decide the results. State 200 with contact 2 makes the movehit line true,
        // and previous state 100 the last one; state time 2 makes the "Time = 0" lines false, and
        // the upward speed of -2 makes "Vel Y > 0" false. The x speed of 1.5 is below the
        // threshold of 2 set above.
        p.stateNo = 200;
        p.prevStateNo = 100;
        p.stateTime = 2;
        p.vel = {1.5, -2, 0};
        p.moveContact = 2;
        p.commandActive[0] = true;
        p.animState->change(200, false);
        for (int tick = 0; tick < 3; ++tick)
            p.animState->tick();
        player(2)->pos = {40, 0, 0};
    }
    // The language is unbound while the system still exists, and the players go before it. The
    // character data follow last, because members are destroyed after this body, so players never
    // outlive their data.
    ~Fight()
    {
        Engine::g_system->bindStateLanguage(false);
        delete Engine::g_system->playerList;
        delete Engine::g_system;
        Engine::g_system = nullptr;
    }
    Engine::MPlayer* player(int slot) const { return Engine::g_system->playerList->at(slot); }

private:
    std::vector<Engine::MReleased<Engine::MCharacterData>> m_data;
};

void BM_TriggerLinesOnAPlayer(benchmark::State& state)
{
    Fight fight;
    Commands info;
    info.version = 0x01000000u;
    std::vector<Engine::MInstructionScope> programs;
    for (const char* line : Lines) {
        Engine::MInstructionScope scope = Engine::MInstructionScope::ofInt(-1);
        // Anything but 1 counts as a failure, and the offending line becomes the error message.
        if (Engine::parseExpressionScope(&info, line, scope, nullptr, Engine::ExpressionAny) != 1) {
            state.SkipWithError(line);
            return;
        }
        programs.push_back(scope);
    }
    const Engine::MInstructionScope::ExecContext context{fight.player(1), 1, Engine::MPlayer::contextWarning};
    for (auto _ : state) {
        // Summing the results gives each evaluation a use, so none can be dropped.
        int trueLines = 0;
        for (const Engine::MInstructionScope& program : programs)
            trueLines += program.executeAsBool(context, nullptr) ? 1 : 0;
        benchmark::DoNotOptimize(trueLines);
    }
    // Programs are released by hand, once each, and only after the loop has finished executing
    // them.
    for (Engine::MInstructionScope& program : programs)
        program.destroy();
    // One item is one trigger line: 1,000 iterations of 16 lines count as 16,000 items.
    state.SetItemsProcessed(state.iterations() * std::int64_t(programs.size()));
}
BENCHMARK(BM_TriggerLinesOnAPlayer);

// The anchor: the same conditions in plain C++, reading the same fields.
void BM_TriggerLinesInPlainCpp(benchmark::State& state)
{
    Fight fight;
    const Engine::MPlayer* p = fight.player(1);
    for (auto _ : state) {
        // Makes the compiler assume the player may have changed, so its fields are read again in
        // each iteration instead of once before the loop.
        benchmark::DoNotOptimize(p);
        const Engine::MPlayer* enemy = p->nearestEnemy(0);
        const Engine::MAnimation* action = p->animState->currentAction();
        // Negative while the action runs and 0 at its end: at time 3 of a 12-tick action it is -9.
        const int animTime = action ? p->animState->time - action->duration : 0;
        // element() counts from 0 while AnimElem counts from 1, so "AnimElem = 2" reads element 1.
        // It holds only on the tick where that element starts.
        const Engine::MAnimElement* second = action ? action->element(1) : nullptr;
        const int anim = p->animState->actionNo;
        // The initializer evaluates every entry, as the program loop runs every line;
        // short-circuiting happens only inside an entry.
        const bool lines[] = {
            p->stateTime == 0,
            Engine::g_system->roundState != 0,
            qstricmp(enemy->charData->author, "Davi Felipe F. L. Rodrigues") != 0,
            anim == 190 || anim == 191 || anim == 192,
            animTime == 0,
            second && p->animState->time - second->startTime == 0,
            bool(p->commandActive[0]),
            p->stateNo == 200 && p->moveContact == 2,
            p->var[59] <= 0,
            anim == 5 && animTime == 0,
            std::fabs(float(p->vel.x * p->facing)) < p->constants.standFrictionThreshold,
            p->stateTime == 0 && p->stateType == 1,
            p->stateType == 2 && !p->commandActive[1],
            p->charData->animations->action(anim + 3) != nullptr,
            p->vel.y > 0,
            p->prevStateNo == 100,
        };
        int trueLines = 0;
        for (bool line : lines)
            trueLines += line ? 1 : 0;
        benchmark::DoNotOptimize(trueLines);
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(sizeof Lines / sizeof Lines[0]));
}
BENCHMARK(BM_TriggerLinesInPlainCpp);

} // namespace
