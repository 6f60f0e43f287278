// Calls of the player's state machine into gameplay parts that are not in this build: each
// does nothing until its part replaces it here.
#include "engine/gameplay/player/mplayer.h"

#include "engine/flow/mgamesystem.h"

namespace Engine {

// Player space (edges and bounds) replaces it: until then the player is not held on screen.
void MPlayer::constrainInsideBounds() {}
// Player space replaces it: until then a reference is the player (p2 when given) in stage or
// screen space, or the view's edges for the edge types.
void MPlayer::relativePosition(MPlayerBind* bind, MPlayer* p2, int type, int space, MVector3F& position,
                               MPointF& offset, int& facingOut)
{
    if (bind)
        bind->bound = false;
    position = MVector3F{};
    offset = MPointF{};
    facingOut = 1;
    if (type == 0 || type == 5) {
        MPlayer* p = this;
        if (type == 5 && p2)
            p = p2;
        else if (type == 5)
            warning("tried to use relative pos of non-existent p2");
        facingOut = p->facing;
        if (bind)
            bind->set(p, true);
        if (space == 1) {
            offset = MPointF{p->screenPacket.posX, p->screenPacket.posY};
        } else {
            position = MVector3F{float(p->pos.x), float(p->pos.y), float(p->pos.z)};
        }
        return;
    }
    if (type < 1 || type > 4)
        return;
    facingOut = type <= 2 ? int(facing) : 1;
    const double gameWidth = g_system ? g_system->gameCoord.width : 320.0;
    double width = gameWidth;
    if (space != 1) {
        const MStageView view = g_system ? g_system->currentStageView() : MStageView{};
        position.x = float(view.cameraX);
        width = gameWidth / (view.zoom != 0 ? view.zoom : 1.0f);
        offset.x = float(-width / 2);
    }
    const bool leftEdge = type == 3 || (type == 1 && facing < 0) || (type == 2 && facing > 0);
    if (!leftEdge)
        offset.x = float(offset.x + width - 1);
}

} // namespace Engine
