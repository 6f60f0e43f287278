#pragma once

#include "mugenglobal.h"

#include "debugdata/mafterimageslot.h"
#include "debugdata/mdebugdatavalue.h"
#include "engine/gameplay/ai/records/maiwork.h"
#include "engine/gameplay/background/mdebuggroupedmap.h"
#include "engine/gameplay/character/maihints.h"
#include "engine/gameplay/character/mcharacterconstants.h"
#include "engine/gameplay/character/mreleaser.h"
#include "engine/gameplay/player/mhitdef.h"
#include "engine/gameplay/player/mplayerbind.h"
#include "engine/gameplay/player/mplayercommandlist.h"
#include "engine/gameplay/player/mplayerstatedata.h"
#include "engine/gameplay/player/mtarget.h"
#include "engine/gameplay/player/mvector3d.h"
#include "engine/platform/mcommandbuffer.h"
#include "engine/platform/mcommandprocessor.h"
#include "engine/platform/mpaletteremaptable.h"
#include "engine/platform/mpalfxinfo.h"
#include "engine/platform/mrenderpacket.h"
#include "engine/states/minstructionscope.h"
#include "engine/states/triggertables.h"
#include "engine/support/merrorclipboard.h"

#include <cstdint>
#include <memory>

namespace Engine {

class MAfterImage;
struct MAfterImageController;
class MAnimationState;
class MCharacterData;
class MCommands;
struct MEnvShakeController;
class MExplod;
struct MExplodController;
struct MHelperController;
struct MHitDefController;
struct MLineInfo;
struct MPalFXController;
struct MPauseController;
struct MProjectileController;
class MProjectiles;
class MSprites;
struct MState;
struct MStateDef;

// The push-back an attacker gets when its target stands at a screen edge.
struct MCornerPush
{
    MVector3D vel;
    float decayX = 1;
    float decayY = 1;
    float threshold = 0;
    // 0 inactive, -1 until the x speed falls below the threshold.
    std::int32_t time = 0;
};

// HitBy and NotHitBy: an attack hits only when its attribute gets past both slots.
struct MHitBySlot
{
    std::uint32_t attr = 0xFFF;
    // Counted down by the state machine; the mask returns to 0xFFF at 0; negative keeps it.
    std::int32_t time = 0;
    // A NotHitBy list naming some postures and some kinds: attr is what it leaves out, and
    // an attack is refused only when its posture and its kind are both listed.
    bool listedBoth = false;

    // The mask the slot sets against an attack.
    std::uint32_t maskAgainst(std::uint32_t attack) const
    {
        if (!listedBoth)
            return attr;
        return attack & attr & 0xFFF ? ~0u : 0u;
    }
};

struct MHitOverride
{
    MWatched<bool> active;
    MWatched<std::uint32_t> attr;
    MWatched<std::int32_t> stateNo;
    // -1 unlimited.
    MWatched<std::int32_t> time;
    MWatched<bool> forceAir;
};

struct MFallEnvShake
{
    std::int32_t time = 0;
    std::int32_t dir = 0;
    float freq = 0;
    float ampl = 0;
    float phase = 0;
};

// The AI block: who drives the player and the training settings the debugger writes.
struct MPlayerAI
{
    bool controlled = false;
    bool hintsEnabled = false;
    std::int32_t difficulty = 0;
    // Command ids the AI holds active, ended by -1.
    std::int32_t forcedCommands[9] = {-1, -1, -1, -1, -1, -1, -1, -1, -1};
    std::int32_t dummyControl = 0;
    std::int32_t dummyMode = 0;
    std::int32_t guardMode = 0;
    std::int32_t distanceX = 0;
    std::int32_t distanceY = 0;
    std::int32_t buttonJam = 0;
    MAIWork work;
};

// What the debugger shows of the record but the record does not keep watched: the data
// model publishes it after each step.
struct MPlayerMirrors
{
    MWatched<std::int32_t> rootId;
    MWatched<std::int32_t> stateOwner;
    MWatched<float> posX;
    MWatched<float> posY;
    MWatched<float> velX;
    MWatched<float> velY;
    MWatched<std::int32_t> moveContact;
    MWatched<std::int32_t> moveHit;
    MWatched<std::int32_t> moveGuarded;
    MWatched<std::int32_t> moveReversed;
    MWatched<std::uint32_t> hitBy;
};

// The last contact of the player's projectiles: kind 1 guarded, 2 hit, 3 cancelled, 0 none;
// the projectile's id and the ticks since.
struct MProjectileContact
{
    std::int32_t id = 0;
    std::int32_t kind = 0;
    std::int32_t time = 0;
};

// Where a player's state machine stands within a tick; a call that stopped between two
// steps resumes here.
struct MStateMachineStep
{
    // 0 begin, 1 statedef -3, 2 statedef -2, 3 statedef -1, 5 current state, 6 end of tick,
    // 7 finished.
    std::int32_t outerPhase = 0;
    // 0 idle, 1 next controller, 2 triggerall lines, 3 numbered triggers, 4 the controller.
    std::int32_t innerPhase = 0;
    MStateDef* stateDef = nullptr;
    const MState* controller = nullptr;
    std::int32_t controllerIndex = 0;
    // -1 triggerall, 0 trigger1, ...
    std::int32_t triggerGroup = 0;
    std::int32_t triggerLine = 0;
    bool stateChanged = false;
    // Passes of the current state in this tick.
    std::int32_t loopCounter = 0;
};

// One fighter or helper of the running game. Made by create, ended by release; the record
// never moves, so other records point at it, and references that may outlive it keep
// (slot, id). Watched fields notify the debugger on every write.
class MPlayer
{
public:
    static constexpr int VarCount = 60;
    static constexpr int FVarCount = 40;
    static constexpr int SysVarCount = 5;
    static constexpr int CommandCount = 128;
    static constexpr int AssertCount = 12;
    static constexpr int HitOverrideCount = 8;
    static constexpr int NameSize = 48;

    enum AssertSpecial {
        NoStandGuard,
        NoCrouchGuard,
        NoAirGuard,
        NoAutoTurn,
        NoShadow,
        NoJuggleCheck,
        NoWalk,
        Unguardable,
        Invisible,
    };

    // A record for the character, or a helper slot without one; null after reporting.
    static MPlayer* create(MCharacterData* data);
    // Frees the record and what it owns.
    void release();
    // Round-start values of every field; nothing for a helper slot without character data.
    void reset();
    void resetVars();
    // Takes a helper out of play, with its own helpers and its explods as asked.
    void destroySelf(bool destroyOwnHelpers, bool removeExplods);
    // Cuts every link other players have to this one.
    void releaseDependencies();
    // Logs the common sprites and actions the character lacks.
    void checkRequiredAnimSprites() const;

    // State, animation, life and power.
    void changeState(int stateNumber);
    void changeAnim(int action, bool fromOwner);
    void redirectStates(const MPlayerStateData& data);
    void resetRedirection();
    void setLife(int value);
    void addLife(int value, bool mayKill, bool absolute);
    void setPower(int value);
    // The side's power plus the value, at the edge of the int range rather than over it.
    void addPower(int value);
    void updateLife();
    void updatePower();
    int calculateDamage(int damage) const;
    int calculateHitDamage(int damage, bool mayKill) const;
    void turn();
    void updateFacingDirection();
    void autoTurn(const MPlayer* enemy);
    // Pass 1 matches the command set in use (maybe a state owner's), pass 2 the character's
    // own, over the history entries past the processor's end, which moves to the newest.
    void matchCommands(unsigned tick, int pass);

    // The players a controller may act on besides this one, found for each controller.
    struct PlayerHierarchy
    {
        MPlayer* enemy;
        // Player 1 or 2 for their sides, else the player itself: who holds the power.
        MPlayer* leader;
        MPlayer* partner;
        MPlayer* parent;
        MPlayer* root;
    };

    // The state machine of one tick: statedefs -3, -2 and -1, the current state (again while
    // controllers change it) and the built-in end-of-tick rules. True while a state is in
    // progress: the call stopped after one trigger line or controller (players of side 1 and
    // those running player 1's character stop so), and the next call resumes there.
    bool executeStateMachine();
    void beginStateMachine();
    // Flags: 1 the player's own statedef, 2 runs outside custom states, 4 inside them.
    void executeStateDefMinus(int stateNumber, unsigned flags);
    // True while in progress or when a controller changed the state.
    bool executeStateDef();
    // Applies the statedef's parameters at state time 0; false when there is no statedef.
    bool updateStateDef(MStateDef* def, MPlayer* leader, MPlayer* enemy);
    int executeState(const MState* state, const PlayerHierarchy& hierarchy);
    void getHierarchy(PlayerHierarchy& hierarchy) const;
    // False when a built-in rule changed the state, which then runs again in this tick.
    bool endStateMachine();
    // One controller whose triggers held: bits 0 and 1 of the result stop the rest of the
    // state, bit 2 says the state changed.
    int executeStateController(const MState* controller, const PlayerHierarchy& hierarchy);
    void executeHitDef(MHitDef& hitDef, const MHitDefController* record, const MLineInfo* line);
    void executeEnvShake(MDebugEnvShake& shake, const MEnvShakeController* record, const MLineInfo* line);
    void executeEnvShake(MEnvShake& shake, const MEnvShakeController* record, const MLineInfo* line);
    // Kind 0 Pause ("pause"), 1 SuperPause ("supermove").
    void executePause(int kind, const char* name, const MPauseController* record, const MLineInfo* line);
    void executePalFX(MPalFX& effect, const MPalFXController* record, const MLineInfo* line);
    // A helper in the first free helper slot; nothing when every slot is taken.
    void executeHelper(MPlayer* enemy, const MHelperController* record, const MLineInfo* line);

    // Explod and ModifyExplod: p2 is the player's enemy, for the position types that name it.
    void executeExplod(MPlayer* p2, const MExplodController* record, const MLineInfo* line);
    void executeModifyExplod(MExplod& explod, bool modify, MPlayer* p2, const MExplodController* record,
                             const MLineInfo* line);
    // (Re)starts an after-image on the animation state with the controller's parameters.
    void executeAfterImage(MAfterImage* image, MAnimationState* state, const MAfterImageController* record,
                           const MLineInfo* line);
    // A projectile in this player's pool, drawn with animSource's animation; its index or -1.
    int executeProjectile(MPlayer* animSource, const MProjectileController* record, const MLineInfo* line);
    // Projectile hits of the fight frame's hit pass: this player's attack against the owner's
    // projectiles, this player's projectiles against the target, and against the other's.
    void hitEnemyProjectile(const MPlayer* owner);
    void projectileHit(MPlayer* target);
    void projectileHitProjectile(MPlayer* other);
    // The fight frame's after-image step: the player's own trail and its projectiles'.
    void updateAfterImages();
    // The projectile pool of the player's character (made by create, freed by release), and
    // its reset: every projectile and the after-image go.
    bool createProjectiles();
    // Whether the target stands ahead of one of this player's projectiles within its guard
    // distance.
    bool projectileOnGuardDist(const MPlayer& target) const;
    void releaseProjectiles();
    void resetEffects();

    // Placement and bounds: by the match's camera and stage, as they are when it runs.
    enum RelativeType : int { RelativeP1, RelativeFront, RelativeBack, RelativeLeft, RelativeRight, RelativeP2 };
    enum Space : int { SpaceStage, SpaceScreen };
    void updateScreenSpacePacket(bool constrain);
    MPointF screenPosition();
    // A reference point for a position type in stage or screen space, with its screen offset
    // and facing; binds `bind` to p1 or p2 for those types.
    void relativePosition(MPlayerBind* bind, MPlayer* p2, int type, int space, MVector3F& position, MPointF& off,
                          int& facingOut);
    float edgeDist(bool withWidths, bool front) const;
    void constrainInsideScreen();
    void constrainInsideBounds();
    bool onCorner() const;
    // Tells every other AI what this player did: kind 0 entered a state (with the state's
    // table map), kind 1 became able to act.
    void registerToAIs(int kind, int stateNumber, MGroupedMap<MAITable>* tables);
    // The AI's keys of one tick; nothing for a player the AI does not drive.
    void updateAI();
    // The decision machine of the AI, up to 100 passes a tick.
    void aiThink();
    // The recorder of learned moves, once a tick; timeRuns when the player's time runs.
    void updateAITables(bool timeRuns);
    // A state entered through a command starts learning its move in the state's table map.
    void beginAIRecording(MGroupedMap<MAITable>* tables);
    // A projectile the recorded move launched: its attack begins, and lasts while it flies.
    void recordProjectileLaunch(int projectileId);

    // Warnings: log lines that begin with the game tick and name the player and its state.
    void warning(const char* message) const;
    void warningFmt(const char* format, ...) const __attribute__((format(printf, 2, 3)));
    void warningFmt(const MLineInfo* line, const char* format, ...) const __attribute__((format(printf, 3, 4)));
    void warningRedirected(const MPlayer* other, const char* message) const;
    void warningRedirectedFmt(const MPlayer* other, const char* format, ...) const
        __attribute__((format(printf, 3, 4)));
    // The warning callback of a player's evaluation context.
    static void contextWarning(const MInstructionScope::ExecContext& context, const char* message);
    float clampZoomValue(const char* name, const MLineInfo* line, float value, float minimum, float maximum) const;
    // Drawing in the fight render: the current frame, the shadow, the debug overlay.
    void draw() const;
    void drawShadow() const;
    void drawDebugInfo() const;
    // The hit-by text of the debug overlay: empty for a fully hittable player.
    void hitByText(char* text, unsigned size) const;

    // Push and hits between players: pushing apart, an attack reaching this player, a
    // reversal catching this player's attack, and the hit flags that allow hitting it.
    void collisionChecking(MPlayer& other);
    bool hitByAttack(MPlayer& attacker);
    // Whether the HitBy slots let some attack through, and whether they let this one.
    bool mayBeHitAtAll() const;
    bool hitByAllows(std::uint32_t attack) const;
    bool attackHitAttack(const MPlayer& reverser) const;
    bool checkHitFlags(int flags) const;
    // Resolving a hit on the attacker: guard or hit, sparks, targets, states.
    void regularHit(MPlayer& target);
    void reversalHit(MPlayer& attacker);
    // The hit applied to this target; true when its state changed.
    bool hitByAttack(MPlayer& attacker, const MHitDef& hitDef, float attackerX, float attackerY, int hitFacing,
                     bool knockOut, bool forceAir);
    // A guarded hit on this target (the record's hitGuarded counter keeps that name).
    bool guardHit(MPlayer& attacker, const MHitDef& hitDef, int hitFacing);
    // The states a landed hit definition gives: this attacker's p1stateno, the target's
    // captured states (in move type H) and its p2stateno (its targets dropped, its get-hit
    // explods gone, no control).
    void giveHitStates(MPlayer& target, const MHitDef& hitDef);

    // Targets.
    int numTargets(int hitId) const;
    void updateTargets();
    // Every target except keep is let go.
    void clearTarget(const MPlayer* keep);
    // Removes the entry of that player, if any.
    void dropTarget(const MPlayer& target);
    MTarget* findOnTargets(MDebugGroupedMap<MTarget>* map) const;

    // Queries.
    float localToScreen(float length) const;
    float screenToLocal(float length) const;
    // Game width over the character's localcoord width.
    double localScale() const;
    double distance(const MPlayer* other) const;
    MPlayer* nearestEnemy(int n) const;
    // The enemy nearest by body distance, among the targets first while not standing.
    MPlayer* closestEnemy() const;
    // Whether an enemy's attack comes within its guard distance of this player.
    bool onGuardDist() const;
    bool attackOnGuardDist(const MPlayer& target) const;
    int numHelpers(int helperId) const;
    int numPartners() const;
    int numEnemies() const;
    // A get-hit value by its id; false for another id, the outputs untouched.
    bool getHitVar(MHitVar id, MInstructionValue& value, MInstructionScope::Result& type, bool& spatial) const;
    MPlayer(const MPlayer&) = delete;
    MPlayer& operator=(const MPlayer&) = delete;

    // Identity and ownership.
    MCharacterData* charData = nullptr;
    MWatched<std::int32_t> id;
    std::int32_t slot = 0;
    MWatched<std::int32_t> team;
    // Team, member and entry of the team storage; team -1 none.
    std::int32_t persistSlot[3] = {-1, 0, 0};
    bool isHelper = false;
    char name[NameSize] = {};
    MDebugDataValue nameHead;
    MCharacterConstants constants = {};
    bool active = false;
    MWatched<std::int32_t> helperId;
    MWatched<std::int32_t> parentId;
    MPlayer* parent = nullptr;
    MPlayer* root = nullptr;
    std::int32_t helperType = 0;
    MPlayer* enemy = nullptr;
    MPlayer* lastEnemy = nullptr;

    // Life and power; a side's power lives in the record of slot `team`.
    MWatched<std::int32_t> life;
    std::int32_t lifeMax = 0;
    std::int32_t lifeBar = 0;
    std::int32_t redLife = 0;
    MWatched<std::int32_t>* powerOwner = &power;
    std::int32_t* powerMaxOwner = &powerMax;
    MWatched<std::int32_t> power;
    std::int32_t powerMax = 0;
    std::int32_t powerBar = 0;
    MWatched<std::int32_t> powerLevel;
    MWatched<float> attackMultiplier;
    MWatched<float> defenceMultiplier;

    // Position and motion.
    MWatched<std::int32_t> facing{1};
    std::int32_t nextFacing = 0;
    bool turnLock = false;
    MVector3D pos;
    MVector3D prevPos;
    MVector3D vel;
    MVector3D offset;
    MWatched<std::int32_t> posFreezeTime;
    std::int32_t airJumpsLeft = 0;
    float edgeLeft = 0;
    float edgeRight = 0;
    MCornerPush cornerPush;

    // State.
    MWatched<std::int32_t> stateNo;
    MWatched<std::int32_t> prevStateNo;
    MWatched<std::int32_t> stateTime;
    // 1 S, 2 C, 3 A, 4 L.
    MWatched<std::int32_t> stateType{1};
    // 0 I, 1 A, 2 H.
    MWatched<std::int32_t> moveType;
    // 1 S, 2 C, 3 A, 0 N.
    MWatched<std::int32_t> physics{1};
    MWatched<bool> ctrl{true};
    MWatched<bool> guarding;
    MWatched<bool> alive{true};
    MWatched<bool> visible{true};
    MWatched<std::int32_t> sprPriority;
    // The state machine: its place in the tick, the persistence countdown of each controller
    // of the current state, the commands the current controller's triggers tested (-1 ends
    // the list), and whether the current state has a statedef.
    static constexpr int ControllerMax = 512;
    MStateMachineStep machine;
    signed char controllerCounters[ControllerMax] = {};
    std::int32_t commandsTested[10] = {-1};
    bool stateDefExists = false;
    // The player sits out its ticks.
    bool skipStateMachine = false;
    std::int32_t koTicks = 0;
    std::int32_t idleTicks = 0;
    bool taggedOut = false;

    // Pauses.
    MWatched<std::int32_t> hitPauseTime;
    std::int32_t pendingHitPause = 0;
    bool hitPauseThisTick = false;
    MWatched<std::int32_t> pauseMoveTime;
    MWatched<std::int32_t> superPauseMoveTime;

    // Per-tick flags and widths.
    MWatched<bool> constrainOnScreen{true};
    MWatched<bool> cameraFollowX{true};
    MWatched<bool> cameraFollowY{true};
    MWatched<bool> pushChecking{true};
    MWatched<std::int32_t> edgeFront;
    MWatched<std::int32_t> edgeBack;
    MWatched<std::int32_t> playerFront;
    MWatched<std::int32_t> playerBack;

    MWatched<bool> assertSpecial[AssertCount];

    // State-language registers.
    MWatched<std::int32_t> var[VarCount];
    MWatched<float> fvar[FVarCount];
    MWatched<std::int32_t> sysVar[SysVarCount];
    MWatched<float> sysFVar[SysVarCount];

    // What the last received hit did.
    MWatched<std::int32_t> unhittableTime;
    MHitBySlot hitBy[2];
    MPlayer* lastAttacker = nullptr;
    MPlayer* boundBy = nullptr;
    std::int32_t hitVelAdd[2] = {};
    std::int32_t hitType = 0;
    std::int32_t hitAnimType = 0;
    std::int32_t hitAirType = 0;
    std::int32_t hitGroundType = 0;
    std::int32_t hitAttr = 0;
    MWatched<std::int32_t> hitDamage;
    std::int32_t hitCount = 0;
    std::int32_t fallCount = 0;
    std::int32_t hitShakeTime = 0;
    std::int32_t hitTime = 0;
    std::int32_t slideTime = 0;
    std::int32_t ctrlTime = 0;
    std::int32_t recoverTime = 0;
    float hitOffset[2] = {};
    float hitVel[2] = {};
    float hitYAccel = 0;
    std::int32_t hitChainId = 0;
    std::int32_t hitGuarded = 0;
    bool fall = false;
    MWatched<std::int32_t> hitFallDamage;
    // x all bits set: keep the hit's x velocity.
    float fallVel[2] = {};
    std::int32_t fallRecover = 0;
    std::int32_t fallTime = 0;
    std::int32_t fallRecoverTime = 0;
    std::int32_t fallKill = 0;
    MFallEnvShake fallEnvShake;
    std::int32_t ticksOutOfHit = 0;
    float cornerPushVelOff = 0;

    MHitOverride hitOverride[HitOverrideCount];

    // Attacking.
    MHitDef hitDef;
    // The game tick of the state machine's last run.
    std::int32_t stateMachineTick = -1;
    // Both arrays have slot count + 1 entries, indexed by the attacker's slot.
    std::unique_ptr<std::int32_t[]> hitIdBySlot;
    std::unique_ptr<bool[]> hitThisFrame;
    // The players this one has hit and still holds.
    std::unique_ptr<MDebugGroupedMap<MTarget>> targets;
    // The player's projectile pool, made by the projectile Part when it is built.
    MProjectiles* projectiles = nullptr;
    MProjectileContact projectileContact;
    // The id of the last projectile the player's Projectile controller launched; -1 none yet.
    std::int32_t lastProjectileId = -1;
    // 0 none, 1 guarded, 2 hit, 4 reversed.
    std::int32_t moveContact = 0;
    std::int32_t moveContactTime = 0;
    std::int32_t hitCounters[3] = {};
    std::int32_t lastHitTick = 0;
    std::int32_t lastTargetBindTick = -1;

    // Commands and input.
    bool noKeyCtrl = false;
    bool cmdBufferResync = false;
    bool noAutoMove = false;
    MCommandBuffer cmdBuffer;
    MCommandProcessor cmdProcessor;
    // The 13 host key codes of the player's side, shared with its creator.
    const int* keyConfig = nullptr;
    MCommands* commands = nullptr;
    // The debugger's view of `commands`, which its data model keeps showing that table.
    MPlayerCommandList commandList;
    // Ticks each command stays active after its match: its buffer time, counted down each frame.
    MWatched<std::uint8_t> commandActive[CommandCount];
    std::int32_t commandTick[CommandCount] = {};

    // Custom states.
    MPlayerStateData stateOwner;
    bool animFromOwner = false;

    // Drawing.
    MSprites* sprites = nullptr;
    MReleased<MAnimationState> animState;
    // -1 own.
    std::int32_t spriteOwnerSlot = -1;
    MWatched<std::int32_t> palNo;
    MPalFXInfo* palFX = &ownPalFX;
    MPalFXInfo ownPalFX;
    MPalGroupInfo palGroup;
    MPalFX runningPalFX;
    MPaletteRemapTable* remapTable = &ownRemapTable;
    MPaletteRemapTable ownRemapTable;
    MRenderPacket screenPacket;
    MRenderPacket drawPacket;
    float depthScale = 1;
    bool invalidAnim = false;

    // Lent by the game's pool; null when none.
    MAfterImageSlot afterImage;
    MPlayerBind bind;
    MPlayerAI ai;
    // Learned while playing; kept by reset and given back to the character on release.
    MAIHints aiHints;
    // 3 lines of 157 characters (DisplayToClipboard, AppendToClipboard).
    MReleased<MErrorClipboard> clipboard;
    MPlayerMirrors mirrors;

private:
    void separate(MPlayer& other);
    void keepInStageBounds();
    bool takesRemainingLife(int damage, bool mayKill) const;
    const MHitOverride* catchingOverride(int attr) const;
    // The entry for the target in this player's targets, added when it has none (with the
    // juggle points of airJuggle), its hit id set and its bind cleared; null when full.
    MTarget* targetEntry(MPlayer& target, int hitId);
    MVector3D sparkPlace(const MPlayer& target) const;
    bool landHit(MPlayer& target, MTarget* entry, const MHitOverride* override, bool knockOut,
                 const MVector3D& spark, int sparkFacing);
    void pushFromCorner(const MPlayer& target);
    void takeHitVelocity(const float* given, int hitFacing, double k);
    bool applyHitState(const MHitDef& hitDef, int hitFacing, bool knockOut, double k, bool& fallVelocities);
    void takeFall(const MHitDef& hitDef, double k, bool fallVelocities);
    void snapTo(const MHitDef& hitDef, float attackerX, float attackerY, int hitFacing, double k);
    void raisePauseMoveTime();
    void makeReversalSpark(MPlayer& attacker);

    // The inner phases 1 to 4 over the current statedef's controllers; true when the call
    // stopped between two steps.
    bool runControllers(bool persistence);

    bool stepMachine();
    bool stepsYield() const;
    void countDownPersistence(const MState& state, int index);
    // The end-of-tick rules; the first two are false when they changed the state.
    bool applyStateRules();
    bool applyMotion();
    void applyKnockOut();
    void applyTimers();
    void applyDrawOffset();
    void moveBoundTargets();
    void koSound(float volumePercent);
    MPlayer();
    ~MPlayer();
    void resetLifeAndPower();
    void resetMotion();
    void resetState();
    void resetGetHit();
    // A helper of a destroyed parent copies the palette effect and remaps it shared.
    void takeOwnPalette(const MPlayer& parent, bool destroy, bool removeExplods);
    // The player whose sprites this one draws, else null.
    const MPlayer* spriteOwnerPlayer() const;
    // (The sprite owner's k and scales) / this player's, (1, 1) without another owner.
    MPointF spriteOwnerRatio() const;
    // The screen edges from the camera's view and the stage's screen margins; unchanged
    // without a match.
    void screenEdges(float& left, float& right) const;
    void drawDebugMarks(MPointF position) const;
};

} // namespace Engine
