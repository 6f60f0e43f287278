// The game flow: screens started by id, run one resumable step at a time, chained and ended.
#include "engine/flow/mgamesystem.h"

#include "engine/flow/mprojectcharacter.h"
#include "engine/flow/mscreenfactories.h"
#include "engine/platform/mgraphicssystem.h"
#include "engine/platform/minputsystem.h"
#include "engine/platform/mprioritysprites.h"
#include "engine/platform/msoundsystem.h"
#include "engine/gameplay/character/mcharacters.h"
#include "engine/gameplay/match/mteam.h"
#include "engine/screens/mmotif.h"
#include "engine/screens/mselectinfo.h"
#include "engine/support/criticalerror.h"
#include "engine/support/mlogger.h"

#include "kv/project/project.h"

#include <cstring>

namespace Engine {

namespace {

// Moves the game from one screen to the next, one resumable step per call of stepGameFlow. A start
// fills loop through a screen factory and startCommonLoop makes it live. Steps then run the
// frame's phases, and once loop has ended and its countdown is spent, the successor is chosen.
// Title, select and options screens chain among themselves, while pickedRun hands control to
// stepPickedRun for the versus screen, the match and what follows. endGameFlow wipes loop and
// leaves it ended, so what must outlive a screen is kept in the system's own fields, such as
// teams, continueMatch and matchCounter.
constexpr int c_escapeKey = 0x01000000;
// The value of project type() for a stage; this class also tests 0 for a character and 2 for a
// storyboard.
constexpr int c_stageProject = 1;

// Decides whether the flow goes on after a screen that ended outside a picked run; for other ids
// stepGameFlow returns false.
bool isScreenOfTitleChain(MCommonLoop::ID id)
{
    return id == MCommonLoop::ModeSelect || id == MCommonLoop::CharSelect || id == MCommonLoop::Options;
}

} // namespace

// Returns true while the flow is to be stepped again and false when it is over. loop.phase keeps
// the place between calls, so a step that stopped in phases 2 to 4 resumes there.
bool MGameSystem::stepGameFlow()
{
    if (!g_system || !initied())
        throw "Game System not running!";
    for (bool running = true; running;) {
        switch (loop.phase) {
        case 0:
            finishFrame();
            commonLoopFrame();
            loop.phase = 1;
            break;
        case 7:
            // A postFrame that returns false holds the frame: the explods, gameTick, frameCount,
            // idleTicks and soundMuted stay as they are, yet the phase still moves on.
            if (!loop.postFrame || loop.postFrame(&loop)) {
                updateSystemExplods();
                ++gameTick;
                soundMuted = false;
                ++loop.frameCount;
                ++loop.idleTicks;
            }
            loop.phase = 8;
            break;
        case 8:
            running = false;
            break;
        default:
            gameLoopFrame();
            // A phase of 2, 3 or 4 returns control in the middle of a frame, which lets
            // updateCodePosition report the player in loop.slot; with other phases the loop
            // carries on in this same call.
            running = loop.phase < 2 || loop.phase > 4;
            break;
        }
    }
    if (loop.ended && loop.endCountdown <= 0) {
        codeFile.clear();
        if (pickedRun)
            return stepPickedRun();
        const int exitItem = (gameType == 2 || gameType == 3) ? 4 : 10;
        if (!isScreenOfTitleChain(loop.id))
            return false;
        // endGameFlow replaces loop with a fresh one, so the id and the escape flag are copied
        // first.
        const MCommonLoop::ID ended = loop.id;
        const bool cancelled = loop.escape;
        // The title's deinit records the choice made on it, and the select's hands over its
        // picks, so the screen ends before the tests.
        endGameFlow();
        if (ended == MCommonLoop::CharSelect && !cancelled && teamsPicked())
            return beginPickedRun();
        if (menuChoice == exitItem)
            return false;
        // Mode select leads to character select; the options screen, a cancelled select or one
        // without two filled teams leads back to the title.
        beginGameFlow(ended == MCommonLoop::ModeSelect ? MCommonLoop::CharSelect : MCommonLoop::ModeSelect, false);
        return true;
    }
    updateCodePosition();
    return true;
}

// A side whose team exists but has no members counts as not picked, and then no run is started.
bool MGameSystem::teamsPicked() const
{
    return teams[0] && teams[1] && teams[0]->memberCount > 0 && teams[1]->memberCount > 0;
}

bool MGameSystem::beginPickedRun()
{
    // A lost run that is continued keeps its match count and its teams' variables.
    if (!continueMatch)
        resetMatch();
    return beginPickedScreen(MCommonLoop::Versus);
}

// The screens after the select's picks: versus, the match, then victory or continue; in an
// arcade run each match the human side wins leads to the ladder's next one, the last to the
// win screen; then the title again. A screen that cannot start ends the run with its error.
bool MGameSystem::stepPickedRun()
{
    const MCommonLoop::ID ended = loop.id;
    const bool cancelled = loop.escape;
    endGameFlow();
    switch (ended) {
    case MCommonLoop::Versus:
        return beginPickedScreen(MCommonLoop::Match);
    case MCommonLoop::Match: {
        // The winner is read from roundInfo and not from loop, which endGameFlow has just reset.
        const int winner = matchWinnerSide();
        if (cancelled)
            break;
        // A match without a winner counts as lost here: humanSide 1 with winner 0 leads to the
        // continue screen. If that screen is disabled, a match won by the other side goes on to
        // the victory screen and from there to the title.
        if (humanSide != 0 && winner != humanSide && motif && motif->continueScreen.enabled)
            return beginPickedScreen(MCommonLoop::Continue);
        if (winner != 0 && motif && motif->victoryScreen.enabled)
            return beginPickedScreen(MCommonLoop::Victory);
        if (humanWonMatch())
            return beginNextLadderScreen();
        break;
    }
    case MCommonLoop::Victory:
        // The victory screen leaves the match's result as it was.
        if (!cancelled && humanWonMatch())
            return beginNextLadderScreen();
        break;
    case MCommonLoop::Continue:
        // continueMatch stays set through the new select, so beginPickedRun skips resetMatch.
        // pickedRun is dropped because the select screen belongs to the title chain, which starts
        // the run again from the new picks.
        if (continueMatch) {
            pickedRun = false;
            return beginGameFlow(MCommonLoop::CharSelect, false);
        }
        break;
    default:
        break;
    }
    pickedRun = false;
    continueMatch = false;
    return beginGameFlow(MCommonLoop::ModeSelect, false);
}

// The test for 0 is needed because matchWinnerSide also gives 0 when there is no winner; without
// it a match with no human side and no winner would count as won.
bool MGameSystem::humanWonMatch() const
{
    return humanSide != 0 && matchWinnerSide() == humanSide;
}

bool MGameSystem::beginNextLadderScreen()
{
    // The ladder position moves past the match just won before currMatchOrder is asked for the
    // coming one. A count of 0 then means that the ladder is finished.
    if (characters)
        characters->matchOrderPos += unsigned(characters->nextMatchOrder());
    // Only the count is used here; takeLadderOpponents fetches the characters again when the match
    // itself starts.
    int next[MCharacters::MatchCharsMax];
    if (characters && characters->currMatchOrder(next, false) > 0)
        return beginPickedScreen(MCommonLoop::Versus);
    if (motif && motif->winScreen.enabled)
        return beginPickedScreen(MCommonLoop::Win);
    pickedRun = false;
    return beginGameFlow(MCommonLoop::ModeSelect, false);
}

// In an arcade run the computer's team takes the ladder's characters of the coming match.
bool MGameSystem::takeLadderOpponents()
{
    if (humanSide != 1 && humanSide != 2)
        return true;
    int chars[MCharacters::MatchCharsMax];
    const int count = characters ? characters->currMatchOrder(chars, false) : 0;
    // Sides count from 1 and teams from 0, so 2 - humanSide is the index of the other side: side 1
    // gives teams[1], side 2 gives teams[0].
    if (teams[2 - humanSide] && teams[2 - humanSide]->takeOpponents(chars, count))
        return true;
    error("The arcade ladder has no opponent left for match %i\n", matchCounter);
    return false;
}

bool MGameSystem::beginPickedScreen(MCommonLoop::ID id)
{
    // Set so that the end of this screen goes to stepPickedRun. loop.ended must be cleared as
    // well, because endGameFlow leaves it true.
    pickedRun = true;
    loop.ended = false;
    bool made = false;
    switch (id) {
    case MCommonLoop::Versus:
        // countMatch has to see continueMatch before it is cleared: a continued match 3 stays
        // match 3, and the one after it becomes 4.
        countMatch();
        continueMatch = false;
        made = versusCommonLoop(loop);
        break;
    case MCommonLoop::Match:
        made = takeLadderOpponents();
        if (made) {
            copyLoadedEntries();
            chooseMatchStage();
            made = matchCommonLoop(loop);
        }
        break;
    case MCommonLoop::Victory:
        made = victoryCommonLoop(loop);
        break;
    case MCommonLoop::Win:
        made = winCommonLoop(loop);
        break;
    default:
        made = continueCommonLoop(loop);
        break;
    }
    if (made && startCommonLoop())
        return true;
    // The run ends here, and the window says why: the loaders' messages come before this one.
    fatalError("Can't start the screen after the character select\n");
}

// Outside phases 2 to 4 there is no position. codeLine then keeps its old value, so an empty
// codeFile is the sign to go by.
void MGameSystem::updateCodePosition()
{
    codeFile.clear();
    if (loop.phase < 2 || loop.phase > 4)
        return;
    const MPlayer* player = playerAt(loop.slot);
    if (player)
        playerCodePosition(player, codeFile, codeLine);
}

// Gathers the frame's input, lets the screen's postInput react to it, then advances music,
// background, storyboard, end countdown and fades. As postInput comes before the countdown, a
// screen that it ends begins counting down in this same frame.
void MGameSystem::commonLoopFrame()
{
    if (prioritySprites)
        prioritySprites->clear();
    MEvents::process();
    loop.keyboardKey = int(MInputSystem::consumeKeyboardInput());
    loop.joystickKey = int(MInputSystem::consumeJoystickInput());
    loop.lastKey = 0;
    loop.buttons = 0;
    loop.inputPlayer = 0;
    inputRead = 0;
    inputWrite = 0;
    while (MInputSystem::hasInput()) {
        const int key = int(MInputSystem::consumeInput());
        loop.lastKey = key;
        if (!key || !inputRing)
            continue;
        // When the ring is full the oldest key gives way, and one slot stays free to tell full
        // from empty. With a capacity of 4, keys a, b and c fill slots 0 to 2; d goes into slot 3,
        // inputWrite wraps to 0 and meets inputRead, which moves to 1, leaving b, c and d.
        inputRing[inputWrite] = key;
        inputWrite = (inputWrite + 1) % inputCapacity;
        if (inputWrite == inputRead)
            inputRead = (inputRead + 1) % inputCapacity;
    }
    if (loop.keyTableCount) {
        unsigned player = 0;
        loop.buttons = int(MInputSystem::keyButtonFromInputKey(loop.keyTables, loop.keyTableCount,
                                                               unsigned(loop.lastKey), player));
        loop.inputPlayer = int(player);
    }
    if (loop.keyboardKey) {
        loop.idleTicks = 0;
        // c_escapeKey equals Qt's Key_Escape. Nothing in the frame clears loop.escape again: it
        // lasts until endGameFlow replaces loop, which is how the flow can still tell a cancelled
        // screen at its end.
        if (loop.keyboardKey == c_escapeKey)
            loop.escape = true;
    } else if (loop.lastKey) {
        loop.idleTicks = 0;
    }
    if (loop.postInput)
        loop.postInput(&loop);
    // The win, result and continue screens do without background music. The test runs every frame,
    // so on other screens music that has stopped is started again.
    const bool musicWanted = !noMusic && loop.id != MCommonLoop::Win && loop.id != MCommonLoop::Result
                             && loop.id != MCommonLoop::Continue;
    const bool playing = MSoundSystem::BGMPlaying();
    if (musicWanted && !playing)
        MSoundSystem::BGMStart();
    else if (!musicWanted && playing)
        MSoundSystem::BGMStop();
    if (loop.screenBG)
        updateScreenBackground();
    // A finished storyboard skips the countdown, so stepGameFlow can end the screen in the same
    // step.
    if (loop.storyboard && storyboardTick()) {
        loop.ended = true;
        loop.endCountdown = 0;
    }
    // A screen that ended with endCountdown 10 still gets ten frames before stepGameFlow finds 0
    // and moves on.
    if (loop.ended && loop.endCountdown)
        --loop.endCountdown;
    if (loop.storyboard)
        storyboardFade();
    updateFade();
}

// The order of the calls is the order of the layers: background layer 0, storyboard, game, first
// hook, background layer 1, band fade, second hook. What postRenderLayer1 draws therefore comes
// after the fade and is not covered by it.
void MGameSystem::commonLoopRender()
{
    if (drawBackgrounds && loop.screenBG)
        renderScreenBackground(0);
    if (loop.storyboard)
        storyboardRender();
    gameLoopRender();
    if (loop.postRenderLayer0)
        loop.postRenderLayer0(&loop);
    if (drawBackgrounds && loop.screenBG)
        renderScreenBackground(1);
    renderBandFade();
    if (loop.postRenderLayer1)
        loop.postRenderLayer1(&loop);
}

void MGameSystem::render()
{
    if (g_system)
        g_system->commonLoopRender();
}

// Expects a factory to have filled loop already. If the screen's init fails, it returns false
// before any fade-in or music is started.
bool MGameSystem::startCommonLoop()
{
    loop.startTick = gameTick;
    changeResolution(unsigned(motifLocalCoord.width), unsigned(motifLocalCoord.height), systemFit);
    MEvents::process();
    MInputSystem::resetInput();
    loop.keyTables = activeKeys;
    loop.keyTableCount = 2;
    clearSystemExplods();
    calculateStageCut();
    resetFade();
    loop.palGroup[0] = 0x300;
    for (int i = 1; i < 5; ++i)
        loop.palGroup[i] = -1;
    // The motif reload and gameLoopInit come before the screen's own init, which can build on
    // both.
    if (loop.reloadMotif)
        reloadMotif();
    gameLoopInit(loop.matchAssets);
    if (loop.init && !loop.init(&loop))
        return false;
    if (loop.screenBG)
        resetScreenBackground();
    // A fade that is already running, for instance one begun by init, is not replaced by the
    // default fade-in.
    if (!fadeRunning() && !noFades)
        startFadeIn(loop.fadeInTime);
    if (loop.bgm)
        MSoundSystem::BGMLoadAndStart(*loop.bgm);
    if (!stageLoaded())
        debugBG = loop.screenBG;
    return true;
}

// The order matters: deinit, gameLoopEnd and the storyboard's release all need fields of loop, and
// resetting it first would lose the storyboard pointer without deleting it. A failing deinit is
// only logged, and the rest is still torn down.
void MGameSystem::endGameFlow()
{
    if (loop.deinit && !loop.deinit(&loop))
        MLogger::log("Common loop deinit failed\n");
    gameLoopEnd(loop.matchAssets);
    if (loop.storyboard)
        releaseStoryboard();
    loop = MCommonLoop();
    loop.ended = true;
    finishFrame();
    MSoundSystem::BGMStopAndClose();
}

// Sets the frame's palette effect back to neutral, so that last frame's does not carry over, and
// leaves just the user's effect, if there is one, for drawing.
void MGameSystem::finishFrame()
{
    MGraphicsSystem::m_palFX = MPalFXInfo();
    if (MGraphicsSystem::m_userPalFX)
        MGraphicsSystem::m_drawPalFX = MGraphicsSystem::m_palFX.combined(*MGraphicsSystem::m_userPalFX);
    else
        MGraphicsSystem::m_drawPalFX = MGraphicsSystem::m_palFX;
}

// The cases prepare loop and then share startCommonLoop; false means that the screen could not be
// set up or started. The flag reaches setupMatchTeams and, for a project's character, asks for a
// drawn opponent.
bool MGameSystem::beginGameFlow(MCommonLoop::ID id, bool flag)
{
    loop.ended = false;
    switch (id) {
    case MCommonLoop::ModeSelect:
        MLogger::log("Entering mode select.\n");
        if (!modeSelectionCommonLoop(loop)) {
            outOfMemory();
            return false;
        }
        break;
    case MCommonLoop::CharSelect:
        initChars();
        MLogger::log("\n");
        MLogger::log("Entering character select.\n");
        if (!charSelectionCommonLoop(loop))
            return false;
        break;
    case MCommonLoop::Match:
        // resetMatch must come before matchGameFlow, whose countMatch then raises matchCounter
        // from 0 to 1.
        initChars();
        resetMatch();
        if (!matchGameFlow(flag) || !matchCommonLoop(loop))
            return false;
        break;
    case MCommonLoop::Victory:
    case MCommonLoop::Win:
    case MCommonLoop::Result:
    case MCommonLoop::Continue:
        if (!startPreview(id, flag))
            return false;
        break;
    case MCommonLoop::Versus:
        initChars();
        if (!setupPreviewTeams(flag) || !versusCommonLoop(loop))
            return false;
        break;
    case MCommonLoop::Storyboard:
        if (!startStoryboardScreen())
            return false;
        break;
    default:
        // The options screen starts only through its own factory.
        return id == MCommonLoop::Options;
    }
    return startCommonLoop();
}

// A match played out to its end so that the screen after it shows.
bool MGameSystem::startPreview(MCommonLoop::ID id, bool flag)
{
    // For the victory screen a match that cannot be set up does not stop the preview; for the
    // other ids it does.
    if (id == MCommonLoop::Victory) {
        initChars();
        resetMatch();
        if (matchGameFlow(flag) && matchCommonLoop(loop))
            startCommonLoop();
    } else if (!beginGameFlow(MCommonLoop::Match, flag)) {
        return false;
    }
    // Side 1 is passed as the winner for the victory and win screens, side 2 for the result and
    // continue screens.
    const int winner = (id == MCommonLoop::Victory || id == MCommonLoop::Win) ? 1 : 2;
    if (id == MCommonLoop::Result)
        survivalSide = 1;
    settleMatch(winner);
    if (id == MCommonLoop::Victory)
        matchOver = true;
    if (id == MCommonLoop::Result)
        continueCount = fightScreenRounds();
    // The match is ended without a frame having been run, and its loop wiped, before the factory
    // fills loop anew. beginGameFlow then starts the wanted screen.
    endGameFlow();
    if (id == MCommonLoop::Win || id == MCommonLoop::Result)
        MSoundSystem::BGMStopAndClose();
    loop.ended = false;
    switch (id) {
    case MCommonLoop::Victory:
        return victoryCommonLoop(loop);
    case MCommonLoop::Win:
        return winCommonLoop(loop);
    case MCommonLoop::Result:
        return resultCommonLoop(loop);
    default:
        return continueCommonLoop(loop);
    }
}

// The two draws are independent, so both sides can get the same character.
bool MGameSystem::setupPreviewTeams(bool flag)
{
    std::int32_t first = 0;
    std::int32_t second = 0;
    if (!rng.drawIndex(characterCount(), first) || !rng.drawIndex(characterCount(), second)) {
        reportNoCharacter();
        return false;
    }
    return setupMatchTeams(first, second, flag);
}

QByteArray MGameSystem::noCharacterText() const
{
    QByteArray text("No character to choose from");
    if (selectInfo && !selectInfo->selectFile.isEmpty())
        text += ": none of " + selectInfo->selectFile + " can be loaded";
    return text;
}

void MGameSystem::reportNoCharacter() const
{
    error("%s\n", noCharacterText().constData());
}

// matchesStarted also counts continued matches, while matchCounter keeps its number for them.
void MGameSystem::countMatch()
{
    if (!continueMatch)
        ++matchCounter;
    ++matchesStarted;
    matchMusic.clear();
}

// A stage given by name is kept. An empty name or "random" in any letter case is replaced by a
// drawn stage, or by startStage if the draw fails. The result stays in matchStage, so a later call
// keeps it until the field is set again.
void MGameSystem::chooseMatchStage()
{
    if (!matchStage.isEmpty() && qstricmp(matchStage.constData(), "random") != 0)
        return;
    std::int32_t stageIndex = 0;
    if (rng.drawIndex(stageCount(), stageIndex))
        matchStage = stageName(stageIndex);
    else
        matchStage = startStage;
}

bool MGameSystem::matchGameFlow(bool randomOpponent)
{
    countMatch();
    int projectCharacter = -1;
    if (project && project->type() == 0) {
        MProjectCharacter info;
        if (!info.read(*project))
            return false;
        // The project's character joins the roster before characterCount is used for the draws
        // below.
        projectCharacter = addProjectCharacter(info);
        if (projectCharacter < 0)
            return false;
    }
    if (!noPlayers && project && project->type() == c_stageProject && characterCount() == 0) {
        // A stage with nobody on the roster to fight on it is shown on its own, saying so.
        MLogger::log("%s: the stage runs without players\n", noCharacterText().constData());
        noPlayers = true;
    }
    if (!noPlayers) {
        // With a project character both sides start as that character, and only randomOpponent
        // draws another for the second side. Without one projectCharacter is -1 and both sides are
        // drawn.
        std::int32_t first = projectCharacter;
        std::int32_t second = projectCharacter;
        const bool drawFirst = projectCharacter < 0;
        const bool drawSecond = projectCharacter < 0 || randomOpponent;
        if ((drawFirst && !rng.drawIndex(characterCount(), first))
            || (drawSecond && !rng.drawIndex(characterCount(), second))) {
            reportNoCharacter();
            return false;
        }
        if (!setupMatchTeams(first, second, randomOpponent))
            return false;
    }
    copyLoadedEntries();
    chooseMatchStage();
    return true;
}

void MGameSystem::initChars()
{
    MLogger::log("Initializing character info...");
    releaseChars();
    releaseCharacterTable();
    // The full roster and select data are loaded only when both players are shown; otherwise a
    // table with a single entry is enough.
    if (showPlayer1 && showPlayer2) {
        if (!initCharacters())
            criticalError();
        MLogger::log("OK\n");
        MLogger::log("Initializing select screen...");
        loadSelectData();
    } else {
        makeSingleEntryCharacterTable();
    }
    MLogger::log("OK");
}

void MGameSystem::resetMatch()
{
    resetTeamPersistVars(0);
    resetTeamPersistVars(1);
    matchCounter = 0;
    continueMatch = false;
    continueCount = 0;
}

} // namespace Engine
