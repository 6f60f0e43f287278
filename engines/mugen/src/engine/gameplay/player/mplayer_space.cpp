// A player on the screen: its placement by the camera, the screen and stage bounds that hold
// it, its distances to the screen edges, and the positions relative to players and edges
// that its controllers take.
#include "engine/gameplay/player/mplayer.h"

#include "engine/flow/mgamesystem.h"
#include "engine/gameplay/character/mcharacterdata.h"
#include "engine/gameplay/player/mplayerbind.h"
#include "engine/states/mstatedef.h"

#include <algorithm>
#include <cmath>

namespace Engine {

namespace {

constexpr std::uint32_t LayerFlags = 319;
// Version 1.1 characters also flip their projection.
constexpr std::uint32_t LayerFlagsOneOne = 1343;
constexpr std::uint32_t VersionOneOne = 0x1010000;
constexpr int GameTypeOne = 1;
constexpr float CornerDistance = 5;

// The camera's and stage's terms now; the identity view without a match.
MStageView stageView()
{
    const MStageView view = g_system ? g_system->currentStageView() : MStageView{};
    return view.running ? view : MStageView{};
}

// Halves go up for negative values too: -2.5 becomes -2, where std::round would give -3.
double rounded(double v)
{
    return std::floor(v + 0.5);
}

} // namespace

// Rebuilds the packet from the current position. The screen limit must come first because it moves
// pos.x, which the placement reads.
void MPlayer::updateScreenSpacePacket(bool constrain)
{
    if (constrain && constrainOnScreen)
        constrainInsideScreen();
    const MStageView view = stageView();
    const double k = localScale();
    const double scale = view.zoom * double(view.depthScale(pos.z));
    depthScale = float(scale);
    screenPacket = MRenderPacket{};
    // The distance from the camera is scaled, then added to the screen centre: centre 160, camera
    // 10, x 60 and a scale of 2 give 260.
    screenPacket.posX = float(view.centerX + (pos.x + offset.x - view.cameraX) * scale);
    screenPacket.posY = float(pos.z + view.baseY(view.zoom) + (pos.y + offset.y) * scale);
    screenPacket.scaleX = float(constants.xscale * k * scale);
    screenPacket.scaleY = float(constants.yscale * k * scale);
    screenPacket.flip = facing != 1 ? 1 : 0;
    // The flags follow the version of the character whose sprites are drawn, which may differ from
    // this player's own.
    const MPlayer* owner = spriteOwnerPlayer();
    const MCharacterData* drawn = (owner ? owner : this)->charData;
    screenPacket.flags = drawn && drawn->version == VersionOneOne ? LayerFlagsOneOne : LayerFlags;
    screenPacket.combine(drawPacket);
}

// Refreshes screenPacket and depthScale as a side effect, but without the screen limit, so that
// asking for the position does not move the player.
MPointF MPlayer::screenPosition()
{
    updateScreenSpacePacket(false);
    // A scale of zero cannot be divided by, so only the negated offset is returned.
    if (depthScale == 0)
        return MPointF{float(-offset.x), float(-offset.y)};
    return MPointF{float(screenPacket.posX / depthScale - offset.x), float(screenPacket.posY / depthScale - offset.y)};
}

// Splits the result into a stage position and a screen or edge offset. Relative to a player one of
// the two is filled and the other stays zero; a missing p2 falls back to this player with a
// warning.
void MPlayer::relativePosition(MPlayerBind* bind, MPlayer* p2, int type, int space, MVector3F& position,
                               MPointF& off, int& facingOut)
{
    // Cleared before any exit, so an old binding survives on no path; only an active reference
    // player binds again.
    if (bind)
        bind->bound = false;
    position = MVector3F{};
    off = MPointF{};
    facingOut = 1;
    const double gameWidth = g_system ? g_system->gameCoord.width : 320.0;
    if (type == RelativeP1 || type == RelativeP2) {
        MPlayer* reference = this;
        if (type == RelativeP2) {
            if (p2)
                reference = p2;
            else
                warning("tried to use relative pos of non-existent p2");
        }
        facingOut = reference->facing;
        if (bind && reference->active)
            bind->set(reference, true);
        if (space == SpaceScreen)
            off = MPointF{reference->screenPacket.posX, reference->screenPacket.posY};
        else
            position = MVector3F{float(reference->pos.x), float(reference->pos.y), float(reference->pos.z)};
        return;
    }
    // This range test relies on the edge types being consecutive from RelativeFront to
    // RelativeRight. Other types keep the zero position and facing 1.
    if (type < RelativeFront || type > RelativeRight)
        return;
    facingOut = type == RelativeFront || type == RelativeBack ? int(facing) : 1;
    double left = 0;
    double width = gameWidth;
    if (space != SpaceScreen) {
        const MStageView view = stageView();
        position.x = float(view.cameraX);
        // The visible stage widens as the zoom falls: 320 at a zoom of 0.5 is 640, so relative to
        // the camera the left edge is -320 and the right one 319.
        width = view.zoom != 0 ? gameWidth / view.zoom : gameWidth;
        left = -width / 2;
    }
    const bool leftEdge = type == RelativeLeft || (type == RelativeFront && facing == -1)
                          || (type == RelativeBack && facing == 1);
    off.x = float(leftEdge ? left : left + width - 1);
}

// Distance from the player to the edge ahead or behind, positive while inside. Standing at 100
// facing 1 with the right edge at 160 and a scaled front width of 15, the result is 45.
float MPlayer::edgeDist(bool withWidths, bool front) const
{
    // The stored edges serve as defaults, since screenEdges leaves its arguments alone when the
    // view is not running.
    float left = edgeLeft;
    float right = edgeRight;
    screenEdges(left, right);
    double d = 0;
    if (withWidths) {
        d = stateType == MStateDef::TypeAir ? 1 : stateType == MStateDef::TypeLying ? 2 : 0;
        d += rounded(localScale() * (front ? edgeFront : edgeBack));
    }
    const double ahead = facing == 1 ? right : left;
    const double behind = facing == 1 ? left : right;
    return float(front ? facing * (ahead - pos.x) - d : facing * (pos.x - behind) - d);
}

void MPlayer::screenEdges(float& left, float& right) const
{
    const MStageView view = stageView();
    if (!view.running)
        return;
    left = float(view.screenLeft + view.viewLeft);
    right = float(view.viewRight - view.screenRight);
}

void MPlayer::constrainInsideScreen()
{
    if ((g_system && g_system->gameType == GameTypeOne && !alive) || !stageView().running)
        return;
    // Writes the members themselves; onCorner and edgeDist read them later.
    screenEdges(edgeLeft, edgeRight);
    const double k = localScale();
    // The front width belongs to the side the player faces, so facing -1 puts it on the left.
    const double leftWidth = rounded(k * (facing == -1 ? edgeFront : edgeBack));
    const double rightWidth = rounded(k * (facing == -1 ? edgeBack : edgeFront));
    // The right limit is applied last and wins if the screen is too narrow for both widths.
    pos.x = std::min(std::max(pos.x, edgeLeft + leftWidth), edgeRight - rightWidth);
}

// Characters of versions before 1.1 are held in the stage whatever constrainOnScreen says; later
// ones only while it is set.
void MPlayer::constrainInsideBounds()
{
    const bool constrained = (charData && charData->version < VersionOneOne) || constrainOnScreen;
    const MStageView view = stageView();
    if (!constrained || (g_system && g_system->gameType == GameTypeOne && !alive) || !view.running)
        return;
    pos.x = std::min(std::max(pos.x, view.playerLeftBound), view.playerRightBound);
    pos.z = std::min(std::max(pos.z, view.topZ * view.stageScale), view.botZ * view.stageScale);
}

// Measures from the player's position, without widths, to the edges last stored; a distance of
// exactly 5 is not a corner.
bool MPlayer::onCorner() const
{
    return std::fabs(pos.x - edgeLeft) < CornerDistance || std::fabs(edgeRight - pos.x) < CornerDistance;
}

} // namespace Engine
