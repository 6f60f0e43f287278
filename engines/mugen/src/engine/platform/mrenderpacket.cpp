/*
 * Folds a parent's transform and blend into a child's packet, with the parent's flags deciding
 * which groups of fields take part. To carry a child into its parent's frame,
 * combineFlipAndScaleOnPos has to run before combine; otherwise the parent's own offset, added by
 * combine, would be scaled and mirrored too.
 */
#include "mrenderpacket.h"

namespace Engine {

void MRenderPacket::combine(const MRenderPacket& parent)
{
    const std::uint32_t f = parent.flags;
    if (f & Position) {
        posX += parent.posX;
        posY += parent.posY;
    }
    // Exclusive or lets two flips of one axis cancel out, while 1 with 2 gives 3, both axes.
    if (f & Flip)
        flip ^= parent.flip;
    if (f & OuterFlip)
        outerFlip ^= parent.outerFlip;
    if (f & InnerScale) {
        scaleX *= parent.scaleX;
        scaleY *= parent.scaleY;
    }
    if (f & OuterScale) {
        outerScaleX *= parent.outerScaleX;
        outerScaleY *= parent.outerScaleY;
    }
    if (f & Angles) {
        angleX += parent.angleX;
        angleY += parent.angleY;
        angleZ += parent.angleZ;
    }
    if (f & ShearX)
        shearX += parent.shearX;
    if (f & ShearY)
        shearY += parent.shearY;
    // Blend does not accumulate: the parent's kind and weights replace the child's.
    if (f & Blend) {
        trans = parent.trans;
        srcAlpha = parent.srcAlpha;
        dstAlpha = parent.dstAlpha;
    }
    if (f & Perspective) {
        texScaleTop += parent.texScaleTop;
        texScaleBottom += parent.texScaleBottom;
        texOffsetTop += parent.texOffsetTop;
        texOffsetBottom += parent.texOffsetBottom;
    }
    // The mask keeps bits 0 to 9, so FlippedProjection does not pass to the child.
    flags |= f & 0x3FF;
}

void MRenderPacket::combineFlipAndScaleOnPos(const MRenderPacket& parent)
{
    const std::uint32_t f = parent.flags;
    if (f & InnerScale) {
        posX *= parent.scaleX;
        posY *= parent.scaleY;
    }
    if (f & OuterScale) {
        posX *= parent.outerScaleX;
        posY *= parent.outerScaleY;
    }
    // Bit 0 mirrors x and bit 1 mirrors y: x 10 under a scale of 2 and flip 1 ends at -20. The
    // same bit in outerFlip mirrors it back.
    if (f & Flip) {
        if (parent.flip & 1)
            posX = -posX;
        if (parent.flip & 2)
            posY = -posY;
    }
    if (f & OuterFlip) {
        if (parent.outerFlip & 1)
            posX = -posX;
        if (parent.outerFlip & 2)
            posY = -posY;
    }
}

void MRenderPacket::flipNegativeScale()
{
    if (scaleX < 0) {
        scaleX = -scaleX;
        flip ^= 1;
    }
    if (scaleY < 0) {
        scaleY = -scaleY;
        flip ^= 2;
    }
    if (outerScaleX < 0) {
        outerScaleX = -outerScaleX;
        outerFlip ^= 1;
    }
    if (outerScaleY < 0) {
        outerScaleY = -outerScaleY;
        outerFlip ^= 2;
    }
    // Set even when no scale was negative, because combine ignores a parent's flips without these
    // bits.
    flags |= Flip | OuterFlip;
}

void MRenderPacket::setBlend(MTrans kind, unsigned short source, unsigned short destination)
{
    switch (kind) {
    case 0:
        trans = 0;
        srcAlpha = 1;
        dstAlpha = 0;
        // With the bit cleared, combine leaves a child's own blend alone when this packet is the
        // parent.
        flags &= ~std::uint32_t(Blend);
        return;
    case 1:
    case 2:
        trans = kind;
        srcAlpha = 1;
        dstAlpha = 1;
        break;
    // Stored as kind 1 with its own weights: a source of 128 becomes 0.5.
    case 3:
        trans = 1;
        srcAlpha = float(source) / 256.0f;
        dstAlpha = float(destination) / 256.0f;
        break;
    default: return;
    }
    flags |= Blend;
}

} // namespace Engine
