#pragma once

#include "mugenglobal.h"

#include "engine/platform/mgraphicssystem.h"
#include "engine/platform/qteffecttables.h"
#include "engine/platform/qtspritecopies.h"

namespace Engine {

// The emulator's QPainter renderer: palette lookup and palette effects on the processor,
// the blend kinds from composition modes, on the graphics system's frame painter.
class QtRenderer : public MGraphicsSystem::Renderer
{
public:
    bool initialize() override;
    void finalize() override;
    void beginFrame() override;
    void endFrame() override;
    void setClipRect(MRect r) override;
    void clearScreen(MColor c) override;
    void fillRectSub(MRect r, MColor c) override;
    void fillRectAdd(MRect r, MColor c, int srcAlpha, int dstAlpha) override;
    void strokedRectSub(MRect r, MColor c) override;
    void strokedRectAdd(MRect r, MColor c, int srcAlpha, int dstAlpha) override;
    void drawLine(MPointF a, MPointF b, MColor c) override;
    void drawLineAdd(MPointF a, MPointF b, MColor c) override;
    void drawPoint(MPoint p, MColor c) override;
    void drawPointAdd(MPoint p, MColor c) override;
    void drawSprite(const MSprite* sprite, const MPalette* palette, const MRenderPacket& packet,
                    const MPalFXInfo& effect) override;
    // A bitmap is about to be destroyed: its copy goes with it.
    void forgetBitmap(const QImage* bitmap) { m_copies.forget(bitmap); }

    // The colour table of an indexed sprite under a palette effect: `count` colours (red in
    // bits 0-7 up to alpha in 24-31) as Qt colours, entries past them transparent black.
    static QVector<QRgb> effectColorTable(const std::uint32_t* colors, unsigned count, const MPalFXInfo& effect,
                                          bool invertAdds);

    // Warps a perspective (parallax) layer in place, row by row: the top edge scaled by
    // texScaleTop and shifted by texOffsetTop, the bottom edge likewise, the top widened by
    // topScale around the fraction topAnchor of the width; columns and rows wrap. Neutral
    // values (1, 1, 0, 0, 1, 0.5) leave the image as it is; null images and depths that are
    // not whole bytes are left alone too.
    static void parallax(QImage& image, float texScaleTop, float texScaleBottom, float texOffsetTop,
                         float texOffsetBottom, float topScale, float topAnchor);

private:
    QtEffectTables m_tables;
    QtSpriteCopies m_copies;
};

} // namespace Engine
