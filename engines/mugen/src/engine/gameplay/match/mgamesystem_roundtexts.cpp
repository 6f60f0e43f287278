// The fight screen's round texts, started at the end of each logic frame of a match.
#include "engine/flow/mgamesystem.h"

#include "engine/gameplay/match/mroundinfo.h"
#include "engine/gameplay/match/mtextformat.h"
#include "engine/gameplay/player/mplayer.h"
#include "engine/gameplay/player/mplayerlist.h"
#include "engine/screens/mfightscreen.h"

namespace Engine {

namespace {

const char* nameOf(const MPlayerList& list, int slot)
{
    const MPlayer* p = list.at(slot);
    return p ? p->name : "";
}

} // namespace

// Relies on the check for a fight screen in updateRoundTexts, as do the show methods below that
// call it.
void MGameSystem::showRoundItem(MMenuItem& item, const char* text)
{
    MFightScreen& screen = *fightScreen;
    item.externalText = text;
    const MPointF at{float(screen.round.pos.x), float(screen.round.pos.y)};
    item.update(sysExplods, screen.sprites, screen.animations, screen.fonts, at, MPointF{1, 1}, false);
}

// Rounds 1 to 9 start their own item as well as the default one; from round 10 on there is only
// the default with the number written into it.
void MGameSystem::showRoundNumber()
{
    MRound& round = fightScreen->round;
    MRoundInfo& r = *roundInfo;
    const int number = r.roundNo;
    if (number >= 1 && number <= 9)
        showRoundItem(round.roundItems[number - 1], nullptr);
    const int numbers[1] = {number};
    // sizeof gives the room in the buffer only while roundText is an array member; the same holds
    // for winText below.
    MTextFormat(numbers, 1, nullptr, 0).apply(round.roundDefault.text, r.roundText, sizeof r.roundText);
    showRoundItem(round.roundDefault, r.roundText);
}

void MGameSystem::showWinText()
{
    MRound& round = fightScreen->round;
    MRoundInfo& r = *roundInfo;
    const MPlayerList& list = *playerList;
    if (r.roundWinner == 0) {
        const char* names[2] = {nameOf(list, 1), nameOf(list, 3)};
        MTextFormat(nullptr, 0, names, 2).apply(round.drawItem.text, r.winText, sizeof r.winText);
        showRoundItem(round.drawItem, r.winText);
        return;
    }
    // The winner's number is also the slot of that team's first player, and its partner sits two
    // slots on: team 2 has slots 2 and 4. An inactive partner leads to the text with one name.
    const int first = r.roundWinner;
    const MPlayer* partner = list.at(first + 2);
    if (partner && partner->active) {
        const char* names[2] = {nameOf(list, first), partner->name};
        MTextFormat(nullptr, 0, names, 2).apply(round.win2Item.text, r.winText, sizeof r.winText);
        showRoundItem(round.win2Item, r.winText);
        return;
    }
    const char* names[1] = {nameOf(list, first)};
    MTextFormat(nullptr, 0, names, 1).apply(round.winItem.text, r.winText, sizeof r.winText);
    showRoundItem(round.winItem, r.winText);
}

void MGameSystem::showKnockOutText()
{
    MRound& round = fightScreen->round;
    const int type = roundInfo->koType;
    showRoundItem(type == 2 ? round.dkoItem : type == 3 ? round.toItem : round.koItem, nullptr);
}

// Each text starts on the one frame where the count equals its time. Without a match loop, a fight
// screen or players there is nothing to show.
void MGameSystem::updateRoundTexts()
{
    if (loop.id != MCommonLoop::Match || !fightScreen || !playerList)
        return;
    const MRound& round = fightScreen->round;
    const MRoundInfo& r = *roundInfo;
    // updateRound has already raised the counter when this runs, so one is taken off to get the
    // tick just played. introTime is treated the same way below.
    const int stateTime = roundStateTime - 1;
    switch (roundState) {
    case RoundIntro:
        // The + 1 matches the one in updateIntro, so equal text and sound times fall on the same
        // frame.
        if (introTime - 1 == round.roundTextTime + 1 && !demoRunning())
            showRoundNumber();
        break;
    case RoundFight:
        if (stateTime == round.fightTextTime && !demoRunning())
            showRoundItem(fightScreen->round.fightItem, nullptr);
        break;
    case RoundKO:
        if (stateTime == round.koTextTime)
            showKnockOutText();
        break;
    case RoundWin:
        if (stateTime == round.winTextTime)
            showWinText();
        // Carries the knock out count on into the win state, so a late koTextTime is still
        // reached: with the knock out left at tick 44, the first win frame counts as 44 + 1 + 0 =
        // 45.
        if (r.koStateTime + 1 + stateTime == round.koTextTime)
            showKnockOutText();
        break;
    default:
        break;
    }
}

} // namespace Engine
