// The triggers that read the round, the match, the teams, the stage and its camera.
#include "engine/gameplay/player/mtriggerevaluation.h"

#include "engine/flow/mgamesystem.h"
#include "engine/flow/mtriggerreadings.h"
#include "engine/gameplay/character/mcharacterdata.h"
#include "engine/gameplay/player/mplayer.h"
#include "engine/gameplay/player/mplayerlist.h"

#include <QByteArray>

namespace Engine {

namespace {

// Ignores case. A null on either side does not match, not even another null.
bool sameText(const char* a, const char* b)
{
    return a && b && qstricmp(a, b) == 0;
}

// The player of a slot (1 to 4) when it is active.
MPlayer* activeSlot(int slot)
{
    MPlayer* player = g_system && g_system->playerList ? g_system->playerList->at(slot) : nullptr;
    return player && player->active ? player : nullptr;
}

// Name and AuthorName of the player a redirection found, as names gives them.
MTriggerArgument readName(const MTrigger& trigger, void* player, const MTriggerArgument*)
{
    return MTriggerArgument::ofBool(trigger.compare(sameText(static_cast<const MPlayer*>(player)->name, trigger.text())));
}

MTriggerArgument readAuthorName(const MTrigger& trigger, void* player, const MTriggerArgument*)
{
    const MPlayer& p = *static_cast<const MPlayer*>(player);
    // Bottom and not a failed match, since the trigger's comparison could turn a false into a
    // true.
    if (!p.charData)
        return MTriggerArgument::bottom();
    return MTriggerArgument::ofBool(trigger.compare(sameText(p.charData->author, trigger.text())));
}

} // namespace

// These entries stand in for names when readRedirected is used, so a change to either case there
// has to be made in the reads too.
void MTriggerEvaluation::setNameReads(std::array<TriggerRead, TriggerIdCount>& reads)
{
    reads[TrigName] = readName;
    reads[TrigAuthorName] = readAuthorName;
}

bool MTriggerEvaluation::names()
{
    const int id = m_trigger.id;
    const MPlayer* player = nullptr;
    switch (id) {
    case TrigName:
        // The fixed slot is only for a background controller, which has no evaluating player. A
        // player redirected to a background element has no target either, but gets null and so
        // bottom.
        player = m_target ? m_target : m_self ? nullptr : activeSlot(1);
        break;
    case 91:
        player = m_target ? m_target->nearestEnemy(0) : m_self ? nullptr : activeSlot(2);
        break;
    case 92:
    case 93:
        // Id 92 asks for the second player of the target's own side, 93 for that of the opposing
        // side. Without any player, slots 3 and 4 are read instead.
        player = m_target ? secondPlayerOfSide(id == 92) : m_self ? nullptr : activeSlot(id == 92 ? 3 : 4);
        break;
    case TrigAuthorName:
        // Unlike the player names above, this has no slot to fall back on: no target means bottom.
        if (m_target && m_target->charData)
            pushCompared(sameText(m_target->charData->author, m_trigger.text()));
        else
            pushBottom();
        return true;
    case TrigStageInfo: {
        const char* text = nullptr;
        // Only selectors 0, 1 and 4 are passed on to stageText.
        if (m_trigger.selector != 0 && m_trigger.selector != 1 && m_trigger.selector != 4) {
            warnContext("invalid StageVar trigger");
            pushBottom();
        } else if (MTriggerReadings::stageText(m_trigger.selector, text)) {
            pushCompared(sameText(text, m_trigger.text()));
        } else {
            pushBottom();
        }
        return true;
    }
    default:
        return false;
    }
    if (player)
        pushCompared(sameText(player->name, m_trigger.text()));
    else
        pushBottom();
    return true;
}

bool MTriggerEvaluation::round()
{
    const int id = m_trigger.id;
    int winner = 0;
    int kind = 0;
    int value = 0;
    switch (id) {
    case 108: {
        bool full = false;
        const int side = m_target ? int(m_target->team) : 0;
        const bool known = m_target && MTriggerReadings::roundResult(winner, kind);
        const bool won = known && kind != 0 && winner == side;
        // Full life is asked for only after a win. A side that has not won thus gets false, even
        // when its life could not be read.
        if (!known || (won && !MTriggerReadings::sideHasFullLife(side, full)))
            pushBottom();
        else
            pushBool(won && full);
        return true;
    }
    case TrigWin:
    case TrigLose:
        pushWin(id == TrigWin);
        return true;
    case 111:
        // Winner 0 alone is not enough: while kind is 0 the result is false.
        if (MTriggerReadings::roundResult(winner, kind))
            pushBool(winner == 0 && kind != 0);
        else
            pushBottom();
        return true;
    case 112:
    case 114:
        if (id == 112 ? MTriggerReadings::matchWinner(value) : MTriggerReadings::roundNumber(value))
            pushInt(value);
        else
            pushBottom();
        return true;
    case TrigTeamMode: {
        int members = 0;
        // A side with more than one member always compares as 3, whatever value its record holds.
        if (!m_target || !MTriggerReadings::teamRecord(m_target->team, value, members))
            pushBottom();
        else
            pushCompared(members > 1 ? 3 : value);
        return true;
    }
    case 122:
        if (!m_target || !g_system)
            pushBottom();
        else
            pushBool(m_target->team == (g_system->humanSide == 0 ? 1 : 3 - g_system->humanSide));
        return true;
    default:
        return false;
    }
}

void MTriggerEvaluation::pushWin(bool win)
{
    int winner = 0;
    int kind = 0;
    if (!m_target || !MTriggerReadings::roundResult(winner, kind)) {
        pushBottom();
        return;
    }
    const int side = m_target->team;
    // Losing needs a winner other than 0, so a round with winner 0 is neither won nor lost.
    // Selector -1 accepts every kind of result; any other must equal it.
    const bool sideMatches = win ? winner == side : winner != 0 && winner != side;
    pushBool(sideMatches && (m_trigger.selector == -1 || kind == m_trigger.selector));
}

bool MTriggerEvaluation::view()
{
    const int id = m_trigger.id;
    float x = 0;
    float y = 0;
    float zoom = 1;
    // Read before the id is known to belong here, so a missing camera must not push anything yet;
    // each case that needs it checks hasCamera.
    const bool hasCamera = MTriggerReadings::camera(x, y, zoom);
    switch (id) {
    case 21:
        if (hasCamera)
            pushConverted(m_trigger.operand == 0 ? x : y);
        else
            pushBottom();
        return true;
    case 22:
        if (hasCamera)
            pushFloat(zoom);
        else
            pushBottom();
        return true;
    case 210:
    case 211:
        // Zooming in shows less of the stage: a width of 640 at zoom 2 gives 320 before
        // conversion.
        if (hasCamera && g_system)
            pushConverted(float((id == 210 ? g_system->gameCoord.width : g_system->gameCoord.height) / zoom));
        else
            pushBottom();
        return true;
    case 212:
    case 213:
        if (g_system)
            pushConverted(float(id == 212 ? g_system->gameCoord.width : g_system->gameCoord.height));
        else
            pushBottom();
        return true;
    case 214:
    case 215:
    case 216:
    case 217: {
        // Back and front are the left edge for the facing that turns them away from it.
        const int facing = m_target ? int(m_target->facing) : 0;
        // Ids 216 and 217 are fixed to the left and right edge, while 214 and 215 swap with the
        // facing. Without a target the facing is 0 and both give the right edge.
        const bool left = id == 216 || (id == 214 && facing == 1) || (id == 215 && facing == -1);
        // The camera's x is the middle of the view. With x 100, width 640 and zoom 2, half the
        // view is 160, so the edges are at -60 and 260.
        if (hasCamera && g_system)
            pushConverted(float(x + (left ? -0.5 : 0.5) * g_system->gameCoord.width / zoom));
        else
            pushBottom();
        return true;
    }
    case 218:
    case 219:
        pushStageEdge(id == 219);
        return true;
    default:
        return false;
    }
}

// Takes the screen's top (0) or bottom (the game height) through screenToStage, then into local
// units.
void MTriggerEvaluation::pushStageEdge(bool bottom)
{
    MPointF point;
    point.y = bottom && g_system ? float(g_system->gameCoord.height) : 0.0f;
    if (g_system && MTriggerReadings::screenToStage(point))
        pushConverted(point.y);
    else
        pushBottom();
}

bool MTriggerEvaluation::gameValues()
{
    const int id = m_trigger.id;
    // Without a game the group still has to claim its own ids, or discover would find no group for
    // them. This list must therefore match the cases of the switch below.
    if (!g_system) {
        const bool known = id == 51 || id == 113 || id == 115 || id == 116 || id == 190 || id == 209
            || (id >= 350 && id <= 352);
        if (known)
            pushBottom();
        return known;
    }
    switch (id) {
    case 51:
        pushInt(g_system->rng.next() % 1000);
        return true;
    case 113:
        pushInt(g_system->gameTick);
        return true;
    case 115:
        pushInt(g_system->roundState);
        return true;
    case 116:
        pushInt(g_system->matchCounter);
        return true;
    case 190:
        pushInt(g_system->loop.ticksPerSecond);
        return true;
    case 209:
        pushInt(g_system->matchMode);
        return true;
    case 350:
    case 351:
    case 352: {
        static const double widths[] = {320.0, 640.0, 1280.0};
        // The order of widths follows the ids. In a game 1280 wide, 10 under id 350 becomes 10 *
        // 1280 / 320 = 40, and under id 352 stays 10, before conversion.
        pushConverted(float(m_arguments[0].asFloat() * g_system->gameCoord.width / widths[id - 350]));
        return true;
    }
    default:
        return false;
    }
}

} // namespace Engine
