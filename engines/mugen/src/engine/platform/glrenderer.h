#pragma once

#include "mugenglobal.h"

#include "engine/platform/mgraphicssystem.h"

#include <QMatrix4x4>

namespace Engine {

// The largest bitmap side; the OpenGL renderer sets it from GL_MAX_TEXTURE_SIZE.
extern int g_maxTextureSize;

// The emulator's OpenGL renderer, inside the native painting of an OpenGL widget's painter:
// palette lookup and palette effects in GLSL, blending by equations and factors, clipping by
// the scissor test. Its state lives in the unit; the object holds none.
class GLRenderer : public MGraphicsSystem::Renderer
{
public:
    bool initialize() override;
    void finalize() override;
    // Enters native drawing afresh, whatever the last frame left.
    void beginFrame() override;
    // Leaves native drawing.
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

    static QMatrix4x4 viewProjectionMatrix();
    static void setProjectionMode(bool flipped);
    // Hands the frame back to the painter (for text); the next drawing resumes native drawing.
    static void switchToPainter();
    // The program index of a sprite draw: perspective kind (0 or 6) plus palette-effect mode.
    static int programKind(bool perspective, const MPalFXInfo& effect);
};

} // namespace Engine
