#include "engine/flow/mgamesystem.h"

namespace Engine {

double MStageView::baseY(double scale) const
{
    return groundY - (scale * cameraY + cutOffset);
}

void MStageView::stageToScreen(MPointF& p) const
{
    p.x = float(centerX + (p.x - cameraX) * zoom);
    p.y = float(baseY(zoom) + zoom * p.y);
}

void MStageView::screenToStage(MPointF& p) const
{
    if (zoom == 0)
        return;
    p.x = float(cameraX + (p.x - centerX) / zoom);
    p.y = float((p.y - baseY(zoom)) / zoom);
}

float MStageView::depthScale(double z) const
{
    const double depth = double(botZ) - topZ + 1;
    // A stage whose depth range is one row short of nothing would divide by zero.
    if (depth == 0)
        return 1.0f;
    return float(topScale + (double(botScale) - topScale) * (z - topZ) / depth);
}

} // namespace Engine
