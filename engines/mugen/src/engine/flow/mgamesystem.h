#pragma once

#include "mugenglobal.h"

#include "debugdata/mdebugenvshake.h"
#include "debugdata/mdebugstatemachine.h"
#include "engine/flow/mcommonloop.h"
#include "engine/flow/mdebuggerview.h"
#include "engine/flow/menvcolor.h"
#include "engine/flow/mgamerandom.h"
#include "engine/flow/moptions.h"
#include "engine/flow/mpauserecord.h"
#include "engine/gameplay/background/mdebugbgdef.h"
#include "engine/platform/mpalfxinfo.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <memory>

namespace KV {
class Project;
}

namespace Engine {

class MAfterImages;
class MAnimations;
class MBGDef;
class MCamera;
class MCharacter;
class MCharacterData;
class MCharacters;
class MErrorClipboard;
class MExplod;
class MExplods;
class MFade;
class MFightInput;
class MFightScreen;
struct MFightScreenTeams;
class MFile;
struct MCombo;
struct MComboRecord;
struct MMenuItem;
struct MMotif;
class MFont;
class MPlayer;
class MPersistAnims;
class MPlayerList;
class MPrioritySprites;
struct MRoundInfo;
class MSelectInfo;
struct MSelectCell;
struct MSelectStage;
class MSounds;
class MSprites;
class MStage;
class MStoryboard;
class MTeam;
struct MTeamCharInfo;
struct MRoundInfo;
class MTextFile;

struct MPoint;
struct MProjectCharacter;
struct MSize;
struct MVector3D;
struct MPointF;
struct MScreenSize;
struct MStartOptions;

// Start flags of a run (the flags argument of initialize).
enum MStartFlag : unsigned {
    StartSystemFonts = 0x1,
    StartOptions = 0x2,
    StartMotif = 0x4,
    StartPlayerExplods = 0x8,
    StartSoundOff = 0x10,
    StartNoFades = 0x20,
    StartHidePlayer1 = 0x40,
    StartHidePlayer2 = 0x80,
    StartNoBackgrounds = 0x100,
    StartNoShadows = 0x200,
};

// An AI difficulty ramp: the offset grows from startOffset at startMatch to endOffset at
// endMatch.
struct MAIRamp
{
    int startMatch;
    int startOffset;
    int endMatch;
    int endOffset;

    int offsetAt(int match) const;
};

// Width, height and centre of a coordinate space.
struct MGameCoord
{
    double width;
    double height;
    double centerX;
    double centerY;

    // Centres (size - 1) / 2, the halving an unsigned integer division.
    void set(unsigned w, unsigned h);
};

// The camera's terms of the stage-to-screen mapping and the stage's depth scaling, in game
// pixels, refreshed by the camera every frame; explods, projectiles and after-images place
// themselves by them. The defaults map every point to itself.
struct MStageView
{
    double cameraX = 0;
    double cameraY = 0;
    // Screen x of cameraX: the game's centre.
    double centerX = 0;
    double groundY = 0;
    // The stage cut above the screen, in game pixels.
    double cutOffset = 0;
    // Camera zoom (with any applied zoom) and the screen scale.
    float zoom = 1;
    float screenScale = 1;
    bool extraOffsetOn = false;
    float extraOffset[2] = {0, 0};
    float topZ = 0;
    float botZ = 0;
    float topScale = 1;
    float botScale = 1;
    // The stage's x bounds in game pixels and its zoomout.
    double boundLeft = 0;
    double boundRight = 0;
    float zoomOut = 1;
    // The camera's view edges, the stage's screen margins and player bounds (game pixels),
    // its scale, and whether a camera and stage are in use.
    double viewLeft = 0;
    double viewRight = 0;
    double screenLeft = 0;
    double screenRight = 0;
    double playerLeftBound = 0;
    double playerRightBound = 0;
    double stageScale = 1;
    bool running = false;

    // The screen y of stage y 0 at a scale: the ground less the camera's height and the cut.
    double baseY(double scale) const;
    void stageToScreen(MPointF& p) const;
    void screenToStage(MPointF& p) const;
    // The depth scale at z; 1 on a stage whose botz - topz + 1 is 0.
    float depthScale(double z) const;
};

// The game block: every piece of a run's state, reached through g_system. initialize
// makes it (value-initialised, so every field not named starts at 0) and release frees it.
// Gameplay records that other parts own are held by pointer; those parts make and free them.
class MGameSystem
{
public:
    // The game folder above the project, the start flags and the start screen for a run of
    // the project. The folder stays empty when no folder above the project is a game folder.
    static void fromProject(const KV::Project* project, int runType, QString& gameDir, unsigned& flags,
                            MCommonLoop::ID& screen);
    // A folder holds a game: a "*mugen*" file (whatever its permissions: content copied from
    // Windows has no execute bit) and one of "chars", "data", "font", "stages".
    static bool isGameFolder(const QString& folder);
    // The plug-in's own game folder, used when the project lies in none.
    static QString defaultGameFolder();
    // Builds the block and the services; failures end the run by throwing a C string.
    static void initialize(QString gameDir, unsigned flags, const KV::Project* project);
    static bool initied();

    bool initGameVariables();
    // Gives the state language the game's error log, the players' triggers and variables and
    // the loaders' game values; false takes them back.
    void bindStateLanguage(bool bound);
    // Hands the graphics system the running game's drawing, resize and stage shadows.
    void bindGraphics(bool bound);
    void changeResolution(unsigned width, unsigned height, bool fit);
    void resized();
    // The AI level 1..8 (the options' level unclamped when no human plays).
    int difficulty() const;
    void setupDefaultKeys();
    void release();
    void releaseGameVariables();

    // Reports into the error ring (the standard error stream before it exists).
    static void error(const char* format, ...) __attribute__((format(printf, 1, 2)));
    [[noreturn]] static void fatalError(const char* format, ...) __attribute__((format(printf, 1, 2)));
    static void outOfMemory();

    // The engine configuration; false after error() said why.
    bool loadConfiguration();
    void loadDefaultOptions();
    void loadOptions();
    void saveOptions();
    static void setKeys(const int* table, MTextFile& file);
    static void setJoy(const int* table, MTextFile& file);

    // The game flow: the emulator object calls beginGameFlow once, stepGameFlow until it
    // returns false, then endGameFlow.
    bool beginGameFlow(MCommonLoop::ID id, bool flag);
    bool stepGameFlow();
    void endGameFlow();
    bool startCommonLoop();
    void commonLoopFrame();
    void commonLoopRender();
    void render();
    static void finishFrame();
    // With randomOpponent (the start options' presence) player 2 is drawn, with its first
    // default palette, even beside a project character.
    bool matchGameFlow(bool randomOpponent);
    void initChars();
    void resetMatch();
    // Makes the storyboard the loop's screen (id 10), placed at the offset with the scale on
    // a size of its own coordinates; false for a null storyboard.
    bool playStoryboard(std::unique_ptr<MStoryboard> storyboard, MSize size, MPoint offset, double scale);

    // The name tried in the base folder (none for a name from the root), the screenpack
    // folder, the game folder and its "data/" folder, relative ones in the game folder; the
    // first that exists goes to out, with slashes for backslashes in a relative name. False
    // after "Can't find file %s\n".
    bool absoluteFileName(QByteArray& out, const char* name, QByteArray* folderOut, const char* baseFolder);
    static void splitFileName(const char* path, QByteArray* folder, QByteArray* name);
    // The screenpack's folder, with a '/' at its end unless empty: its files are looked up
    // there first.
    QByteArray motifBase() const;
    // A relative path in the game folder; an absolute one as it is.
    QByteArray gamePath(const QByteArray& path) const;

    // Calls into gameplay parts that fill them (each reports and fails until it exists).
    bool initCharacters();
    void releaseChars();
    void releaseCharacterTable();
    // A character from its folder and DEF name; null after logging why.
    MCharacterData* loadCharacter(const char* folder, const char* defName);
    // A table entry's character, loaded on first use and cached by use count.
    MCharacterData* loadCharacter(int index);
    void releaseCachedChar(int index, int bonus);
    void releaseChar(MCharacter* character);
    // The player table's slot (0-based) freed, its persistent variables kept by its team and
    // its character given back to the cache.
    void releasePlayer(int index);
    // The player's persistent variables into its team's storage slot, when it has one.
    void keepPersistVars(const MPlayer& player);
    void releasePlayers();
    // The 0-based slot of the active player with the id, or -1.
    int findPlayerByID(int id) const;
    // The round logic's and fight render's reports about players.
    void playerNoLife(int attackerTeam, int victimTeam, int attr);
    // Records the icon kind for the side's next won round (kept only below ten wins and
    // outside the KO state); the kind of an attack's attributes.
    void setWinIcon(int side, int icon);
    static int winIconOfAttack(int attr);
    // The round's first time: -1 (no limit) in training, the demo and survival.
    int startRoundTime() const;
    // The title screen's attract demo runs this match.
    bool demoRunning() const;
    // The stage's music plays: outside the demo, or when the screenpack's demo mode asks.
    bool fightMusicWanted() const;
    // The slow-motion ratio a knock-out sets at its time, 0 none.
    static int koSlowRatio(int time, int slowTime);
    // Whether an attack that reaches lands when the victim's attack reaches back too.
    static bool hitLands(const MPlayer& attacker, const MPlayer& victim, bool attackReaches, bool counterReaches);
    // 0 while the match is undecided, else the winning side.
    int winnerTeam() const;
    bool playersFullLife(unsigned side) const;
    // The match screen's assets: the stage, the helper slots and the teams' players.
    void createMatchAssets();
    void loadMatchPlayers();
    void matchRNGSeed(int seed);
    void finishMatch();
    void resetRound();
    // Whether a player's slot (its root's for a helper) is shown: slots 1 and 3 by
    // showPlayer1, 2 and 4 by showPlayer2.
    bool canRender(const MPlayer* player) const;
    void holdCombo(int team);
    void playPowerLevelSound(int level);
    void releaseMatchAssets();
    void gameLoopInit(bool matchAssets);
    void gameLoopEnd(bool matchAssets);
    // The fight frame, resumable between two players' state machines; its phases.
    void gameLoopFrame();
    void gameLoopFrameStart();
    void gameLoopUpdateAI();
    void gameLoopLogicStart();
    void gameLoopLogicEnd();
    void gameLoopFrameEnd();
    // The round logic of a match; true ends the frame's logic.
    bool updateRound(bool reset);
    // What the fight frame asks of the stage, the camera, the palette groups, the
    // projectiles, after-images, explods and the round logic.
    bool stageAutoTurn() const;
    void updateStageEntities(bool players);
    // The hit pass's projectile part over the collision list: projectiles against attacks and
    // players, the commit of their hits, then projectiles against projectiles.
    void resolveProjectileHits();
    void createSpark(MPlayer& owner, int anim, bool ownAnim, const MVector3D& place, bool flip, bool guard);
    // A dust cloud of the common effects (action 120) at their scale, drawn with the sprite
    // priority, not placed yet (MakeDust and the fight's ground dust); null when none is made.
    MExplod* createDust(int sprPriority);
    void placeDust(MExplod& dust, MPointF screenAt);
    void removeHitExplods(int playerId);
    void removeExplods(int playerId);
    // The explods that lean on a helper that goes: unbound from it, or given their own copy of
    // the palette effect and remap table they shared with it.
    void letGoOfHelper(const MPlayer& helper);
    void updateComboCounter(int team, int hits);
    // The counter's shake to the right, in game pixels, as far as its display has run.
    int comboShake(const MCombo& look, const MComboRecord& combo) const;
    // What the screens around a match read of it. Filled by the teams, the round logic, the
    // match set-up and the camera: a member's character index (-1 none), the match's winner
    // side (0 none), the winner's victory quote, the camera's x, and the darkening of the
    // registered palette groups behind the posing players.
    int teamMemberCharacter(int team, int member) const;
    int matchWinnerSide() const;
    const char* victoryQuoteText() const;
    // The quote a member's player asked for (VictoryQuote); nothing outside the teams.
    void setMemberQuote(int team, int member, int quote);
    double cameraPositionX() const;
    void halveGroupPalettes();
    // Frame end while a darkening pause runs: the stage's groups and those the pause darkens
    // lose half their colour.
    void darkenPausedGroups();
    // Registers the effect under the groups once; without memory it stays unregistered.
    void addPalGroup(MPalFXInfo* effect, const MPalGroupInfo& groups);
    void resetPalGroupsPalFX();
    // The players' own effects under their groups and the stage's background and fight
    // effects under 0x100 and 0x200, afresh.
    void registerPalGroups();
    // The select cell of a character of the table; null for none.
    MSelectCell* selectCellOf(int charIndex) const;
    // The teams' members, wins and win icons and the round's time for the fight screen.
    void fightScreenTeams(MFightScreenTeams& fight) const;
    void gameLoopRender();
    void calculateStageCut();
    void resetTeamPersistVars(int side);
    // The teams' players: the current member loaded into its slots, the loaded member
    // released first, the member order rotated by the held keys.
    void loadTeamPlayers(unsigned team);
    void reloadTeam(unsigned team);
    void computerControlMember(const MTeamCharInfo& member);
    void shiftTeam(unsigned team);
    // The waiting teammates' faces of the turns teams whose fight screen shows them as
    // sprites (not the human's side in survival), each with its member's palette.
    void loadTeamPortraits();
    void freeTeamSprites();
    // The records a match works with (teams, stage, camera, fade), made with the game
    // variables and freed with them.
    bool createMatchRecords();
    void releaseMatchRecords();
    // A palette fade, or a band fade with a graded border of param pixels.
    void fade(bool fadeOut, int length);
    void fade(bool fadeOut, int length, int param);
    // The camera and the stage backgrounds.
    MScreenSize screenSize() const;
    void updateStageZoom();
    void updateStageBGs();
    void stageToScreen(MPointF& p) const;
    void screenToStage(MPointF& p) const;
    // The four players at the stage's start places, facing its start ways, standing still.
    void resetPlayersPos();
    // The first element of the stage's background with the id, or -1.
    int findBGByID(int id) const;
    void settleMatch(int winner);
    bool setupMatchTeams(int character1, int character2, bool opponentFirstPalette);
    int characterCount() const;
    // Adds the project's character one past the select list; its table index, or -1 after
    // reporting.
    int addProjectCharacter(const MProjectCharacter& info);
    void makeSingleEntryCharacterTable();
    void copyLoadedEntries();
    int stageCount() const;
    QByteArray stageName(int index) const;
    int fightScreenRounds() const;
    bool storyboardTick();
    void storyboardFade();
    void storyboardRender();
    void releaseStoryboard();
    bool createExplodPools(bool playerExplods);
    void updateSystemExplods();
    void clearSystemExplods();
    void releaseExplodPools();
    bool createAfterImages();
    void releaseAfterImages();
    bool createPersistAnims();
    void releasePersistAnims();
    // GameMakeAnim's animation of the common effects at a screen point, kept on its spot of
    // the stage; false when none is made.
    bool makePersistAnim(int action, MPointF screenAt, bool flip, bool under);
    void tickPersistAnims();
    void clearPersistAnims();
    // Every persistent animation, whatever its group.
    void drawPersistAnims();
    // Where the stage's screen points are measured from: the camera's x and its height with
    // the stage cut.
    MPointF cameraScreenOrigin();
    void updateScreenBackground();
    void renderScreenBackground(int layer);
    void resetScreenBackground();
    void resetFade();
    void startFadeIn(int ticks);
    bool fadeRunning() const;
    // The running fade's amount, 0 to 1.
    float fadeAmount() const;
    void updateFade();
    void renderBandFade();
    bool stageLoaded() const;
    // The stage DEF's display name into the select screen's stage; false when the stage
    // cannot be read. Filled by the stage.
    bool loadStageInfo(MSelectStage& stage) const;
    void loadSelectData();
    void releaseSelectData();
    void releaseFightScreen();
    bool loadMotif();
    void reloadMotif();
    void unloadMotif();
    void releaseStageList();
    bool humanTeamPlaysTeamMode() const;
    MPlayer* playerAt(int slot) const;
    // Where the stage's x 0 lies in game coordinates.
    double screenOriginX() const;
    // The character folder and state file of a player's current state, and the line of its
    // current trigger or controller; false when the player runs no state.
    bool playerCodePosition(const MPlayer* player, QByteArray& file, int& line) const;

private:
    bool openMotifText(MFile& file, MTextFile& text, QByteArray& path);
    void readMotifInfo(MTextFile& text);
    MSprites* loadMotifSprites(const char* name);
    bool readMotifFiles(MTextFile& text);
    bool loadMotifSounds(MTextFile& text);
    void readMotifMusicAndInfoBox(MTextFile& text);
    bool readMotifScreens(MTextFile& text);
    bool readSelectInfo(MTextFile& text);
    MBGDef* loadMotifBackground(MTextFile& text, const char* prefix);
    bool loadMotifBackgrounds(MTextFile& text, bool reload);
    bool loadFightScreen(MTextFile& text);
    void releaseMotif();
    bool readRules(MTextFile& text);
    bool readConfig(MTextFile& text);
    bool allocateGameVars(MTextFile& text);
    bool readDebugAndVideo(MTextFile& text);
    bool readSound(MTextFile& text);
    bool readArcadeAndInput(MTextFile& text);
    bool readBehaviour(MTextFile& text);
    void setGameCoord(int width, int height);
    void initializeSound(unsigned flags);
    void setVolumePercents();
    static bool selectSoundSection(MTextFile& text);
    void saveVolumes(MTextFile& text);
    void updateCodePosition();
    void chainScreens();
    bool startStoryboardScreen();
    bool startPreview(MCommonLoop::ID id, bool flag);
    bool setupPreviewTeams(bool flag);
    // The error of a match with no character to draw, naming the roster it came from.
    void reportNoCharacter() const;
    QByteArray noCharacterText() const;
    void countMatch();
    // The match stage unless one is named: drawn from the select's stages, else the start stage.
    void chooseMatchStage();
    // Both teams hold the select screen's picks.
    bool teamsPicked() const;
    // The select's picks begin a run: a new one, or a lost one continued.
    bool beginPickedRun();
    // Ends the screen of a run the select's picks began and starts the next one.
    bool stepPickedRun();
    // The human side won the match that ended.
    bool humanWonMatch() const;
    // The arcade ladder moves past the match won: its next match, else the win screen, else
    // the title.
    bool beginNextLadderScreen();
    bool takeLadderOpponents();
    // Starts a screen of such a run on the teams as picked; false after an error.
    bool beginPickedScreen(MCommonLoop::ID id);
    // The match set-up and the round logic.
    void allocateHelpers();
    void applyTeamSettings();
    float teamStrength(const MTeam& team) const;
    void balanceDamage();
    void applySurvivalSettings(int side);
    void chooseVictoryQuote(const MTeam& team);
    void resetRoundInfo();
    void resetRoundPlayers();
    int teamScore(int team, int& players, bool& down) const;
    void checkKnockOut();
    void skipIntro();
    bool handleRoundState(MRoundInfo& round);
    void updateIntro(MRoundInfo& round);
    void updateFight(MRoundInfo& round);
    void giveControl();
    void playKnockOutSound(const MRoundInfo& round);
    bool playersReady() const;
    void updateKnockOut(MRoundInfo& round);
    void countRound(MRoundInfo& round);
    void recoverWinnersLife(int team);
    bool updateWin(MRoundInfo& round);
    void nextRound(MRoundInfo& round);
    void recordWinIcon(int side, int kind);
    // The camera's terms for the drawing of explods, projectiles and after-images.
    void refreshStageView();
    void clearExplodPools();
    void makeGroundDust();
    // The fight frame's steps.
    void frameStep();
    bool runsNow(int slot) const;
    int pauseMoveTime(const MPlayer& player) const;
    int nextRunner(int from, bool attackers) const;
    void beginAttackers();
    void beginOthers();
    bool runNext(bool attackers);
    void markRunners();
    void updateBinds();
    void updateScreenShake();
    void tickAnimations();
    void tickProjectiles();
    void applyPalettes();
    void buildCollisionList();
    void pushPlayers();
    void resolveContacts();
    void showRoundItem(MMenuItem& item, const char* text);
    void showRoundNumber();
    void showWinText();
    void showKnockOutText();
    void updateRoundTexts();
    // The fight's drawing.
    void renderStageLayer(int layer);
    void renderCutBars();
    void renderPrioritySprites();
    void drawPlayers();
    void drawAfterImages();
    void renderShadows();
    void drawDebugOverlays();
    static void drawExplods(MExplods* pool, int layer);
    void drawComboCounters();
    void updateComboTimers();

public:

    // The running project; set by initialize.
    const KV::Project* project;

    // The code position the debugger's line breakpoints test: file and line.
    QByteArray codeFile;
    int codeLine;

    bool drawBackgrounds;
    bool drawShadows;
    bool showPlayer1;
    bool showPlayer2;
    bool noPlayers;
    bool noFades;
    unsigned char fightClearColor[3];
    // The game's horizontal screen offset, which the reported mouse position leaves out;
    // nothing moves the screen, so it stays 0.
    double screenOffsetX;

    int explodVersion;
    // The game folder, '/' at the end; kept whole.
    QByteArray gameFolder;
    bool gameDirWritable;

    MCommonLoop loop;

    // The screenpack's file and folder ("system.def" in "data/" without options).
    QByteArray motifFile;
    QByteArray motifFolder;

    MCharacters* characters;
    MStage* stage;
    MCamera* camera;
    MRoundInfo* roundInfo;
    MFightInput* fightInput;
    // The stage background the fight frame updates and draws; null without a stage.
    MBGDef* stageBG;
    // The character data loaded for each team player slot (slot 1 first).
    MCharacterData* charDataBySlot[8];
    // The debugger's link to the background on show: the stage's, else the screen's.
    MDebugBGDef debugBG;

    MTeam* teams[2];
    int humanSide;
    int survivalSide;

    MPrioritySprites* prioritySprites;
    MAfterImages* afterImages;
    // Registered palette groups: the effects group palette effects are written into; made
    // here, filled by the teams.
    struct PalGroups
    {
        struct Entry
        {
            MPalFXInfo* effect;
            MPalGroupInfo groups;
        };
        static constexpr unsigned StartCapacity = 64;
        // The stage's groups: its background and what is drawn over the fight.
        static constexpr std::uint32_t BackgroundGroup = 0x100;
        static constexpr std::uint32_t FightGroup = 0x200;

        // Room for `wanted` entries, keeping those there; false without memory.
        bool reserve(unsigned wanted);

        std::unique_ptr<Entry[]> entries;
        unsigned count = 0;
        unsigned capacity = 0;
    }* palGroups;
    MPersistAnims* persistAnims;

    int afterImageMax;
    int layeredSpriteMax;
    int spriteDecompressionBufferSize;
    int explodMax;
    int sysExplodMax;
    int helperMax;
    int playerProjectileMax;

    MExplods* explods;
    MExplods* sysExplods;
    MStageView stageView;
    // The view of the camera and stage in use (stageView refreshed from them), else stageView.
    const MStageView& currentStageView();

    // The configuration's "motif" value.
    QByteArray optionsMotif;

    // The screenpack's coordinate space and its scale (game width / screenpack width).
    MGameCoord motifLocalCoord;
    float motifScale;
    MSprites* motifSprites;
    MSounds* motifSounds;
    MAnimations* motifAnimations;
    MFont* motifFonts[10];
    // The screenpack's screen records, backgrounds, music and fight screen.
    MMotif* motif;
    // The [Files] "select" and "fight" values of the screenpack.
    QByteArray selectFile;
    QByteArray fightFile;

    MFont* font4x6;
    MFont* font6x9;
    MFont* optionsFont;

    MSelectInfo* selectInfo;
    MFightScreen* fightScreen;

    // The effects the stage background and the fight screen are drawn with.
    MPalFXInfo bgGroupPalFX;
    MPalFXInfo fightGroupPalFX;
    MPalFXInfo screenPalFX;

    int gameVarCount;
    int gameFVarCount;
    int* gameVars;
    float* gameFVars;
    // The stage's variables of the state language.
    int stageVars[60];
    float stageFVars[40];

    bool soundOn;
    // Keeps MSoundSystem::play from starting sounds until the next game tick clears it.
    bool soundMuted;
    bool bgmFailed;
    double masterVolume;
    double wavVolume;
    double bgmVolume;
    int sampleRate;
    int channels;
    int bitDepth;
    int bufferSize;
    int wavChannels;
    int sfxResampleMethod;
    int sfxResampleQuality;
    int bgmResampleMethod;
    int bgmResampleQuality;

    bool keepAspect;
    bool forcePot;
    bool stageFit;
    bool systemFit;
    bool shadowsOn;

    MGameCoord gameCoord;
    int gameSize[2];
    int gameSpeed;
    float forceStageZoomOut;

    MFade* screenFade;

    std::uint64_t runSeed;
    MGameRandom rng;
    MGameRandom matchRng;
    int gameTick;

    // The stage of the configuration's [Debug] and the match's stage name.
    QByteArray startStage;
    QByteArray matchStage;
    QByteArray matchMusic;
    // 0 versus, 1 mugen, 2 pve-survival, 3 pve-team.
    int gameType;
    // The title's chosen item (Part of the mode select).
    int menuChoice;
    // The side (0 or 1) whose input chose it.
    int startSide;
    int matchMode;
    // The run's own match rules, set by the emulator before the flow begins: rounds to win
    // and round time in ticks (-1 no limit); 0 keeps the game's.
    int runRounds;
    int runRoundTime;
    int matchCounter;
    int matchesStarted;
    bool continueMatch;
    // The screen running came after the select screen's picks (versus, match, victory, continue, win).
    bool pickedRun;
    int continueCount;
    bool matchOver;
    bool noMusic;

    float attackLifeToPowerMul;
    float getHitLifeToPowerMul;
    float superTargetDefenceMul;
    // The serial number the next HitDef takes.
    int hitDefSerial;
    // How fast the view follows a Zoom controller's request.
    float zoomLag;
    // The debugger's view of the trigger lines being evaluated.
    MDebugStateMachine stateMachineView;

    MOptions options;
    bool optionsLoaded;

    // Per player 13 key codes: 1 jump, 2 right, 3 crouch, 4 left, 5..10 a, b, c, x, y, z,
    // 11 start; entries 0 and 12 unused.
    int keys[2][13];
    int activeKeys[2][13];
    // Joystick button codes (joystick - 1) * 27 + button, 0x80 none.
    int joyKeys[2][13];
    int activeJoyKeys[2][13];
    bool joystickOn[2];
    int joystickType[2];
    bool joystickDisabled;

    // The keys typed in the current frame, oldest first from the read index.
    int* inputRing;
    int inputRead;
    int inputWrite;
    int inputCapacity;

    // The player table: capacity helperMax + 4; slots 0..3 are the players.
    MPlayerList* playerList;
    MPlayer** players;
    int playerCapacity;
    int helperCount;
    int playerCount;
    int lastPlayerSlot;
    unsigned char slotStart[4];
    bool fightShow;
    int afterMatchValues[2];

    int charCacheLimit;

    // Players, with their round and fight-frame values (the round logic and the fight frame
    // keep them; until they exist the values stay as set here).
    // The ids handed out: each new player record takes the next.
    int playerIdCounter;
    // Bit 0: life and power change (LifeSet, LifeAdd, PowerSet, hits); on from the start.
    unsigned lifePowerFlags = 1;
    bool infinitePower;
    // Life stays at 1 or more (training, outside a match, NoKO).
    bool noKO;
    bool matchPaused;
    // Ticks of the KO slow motion left.
    int slowCounter;
    // 0 Wait, 1 Intro, 2 Fight, 3 KO, 4 Win; the ticks since the state began; the fight
    // screen's over.hittime.
    enum RoundState { RoundWait = 0, RoundIntro = 1, RoundFight = 2, RoundKO = 3, RoundWin = 4 };
    MWatched<std::int32_t> roundState;
    int roundStateTime;
    int overHitTime;
    // Start overrides of the players (position x, y, facing), -1 none.
    int startOverride[3][4];

    int aiRandomColor;
    int aiCheat;
    MAIRamp arcadeAIRamp;
    MAIRamp teamAIRamp;
    MAIRamp survivalAIRamp;
    int inputDirMode;
    // The round number of a survival match, read by difficulty().
    int roundNumber;

    int debugInfoLevel;
    bool debugLineNumbers;
    bool debugDisplay;

    // The fight frame: the slots that run this frame and their x at its start, a helper made
    // during it, the input and contact switches, pauses (0 Pause, 1 SuperPause; -1 none),
    // the slow motion, the screen shake and colour, the game-wide palette effects, the
    // players with boxes or projectiles, the global assertions and the zoom request.
    static constexpr int SlotLimit = 64;
    unsigned char runsThisFrame[SlotLimit + 1];
    int frameStartX[SlotLimit + 1];
    bool helperCreated;
    bool inputEnabled;
    bool fightActive;
    int activePause;
    MPauseRecord pauseRecords[2];
    int slowRatio;
    MDebugEnvShake envShake;
    int shakeOffset;
    MEnvColor envColor;
    MPalFX bgPalFX;
    MPalFX fightPalFX;
    MPalFX allPalFX;
    MPlayer* collisionList[SlotLimit + 1];
    int collisionCount;
    MWatched<bool> assertSpecial[12];
    bool zoomActive;
    float zoomPos[2];
    float zoomScale;
    // The round logic's intro and win-pose skips.
    int introTime;
    bool introSkip;
    int winEndTime;
    bool winSkipped;

    MErrorClipboard* errorRing;
    MErrorClipboard* logRing;
    int logRingLines;

    MDebuggerView debuggerView;
};

// The running game, null when none.
extern MGameSystem* g_system;
// Folders searched for system fonts.
extern QList<QByteArray> g_fontsPath;
// The configuration file's path, chosen at each load.
extern QByteArray g_configFile;
// The language prefix of localized sections.
extern char g_language[8];
// +1 normal stereo, -1 reversed.
extern int g_channelOrder;
// The run's quit request; nothing raises it.
extern bool g_quit;

// Start options of a run; nothing in the system makes them.
struct MStartOptions
{
    static MStartOptions* init();
    static void release();
    QByteArray gameFolder;
};
extern MStartOptions* g_startOptions;

} // namespace Engine
