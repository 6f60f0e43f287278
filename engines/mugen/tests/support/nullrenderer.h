/*
 * Gives the renderer's drawing interface empty bodies, so game code can issue its frame, clip,
 * fill, line, point and sprite calls without any output. A derived recorder replaces the calls it
 * is interested in, and the rest stay silent.
 */
#pragma once

#include "engine/platform/mgraphicssystem.h"

namespace EngineTest {

// A renderer that draws nothing; test recorders override only what they keep.
class NullRenderer : public Engine::MGraphicsSystem::Renderer
{
public:
    // Reports success, so a caller that checks the result carries on as with a working renderer.
    bool initialize() override { return true; }
    void finalize() override {}
    void beginFrame() override {}
    void endFrame() override {}
    void setClipRect(Engine::MRect) override {}
    void clearScreen(Engine::MColor) override {}
    void fillRectSub(Engine::MRect, Engine::MColor) override {}
    void fillRectAdd(Engine::MRect, Engine::MColor, int, int) override {}
    void strokedRectSub(Engine::MRect, Engine::MColor) override {}
    void strokedRectAdd(Engine::MRect, Engine::MColor, int, int) override {}
    void drawLine(Engine::MPointF, Engine::MPointF, Engine::MColor) override {}
    void drawLineAdd(Engine::MPointF, Engine::MPointF, Engine::MColor) override {}
    void drawPoint(Engine::MPoint, Engine::MColor) override {}
    void drawPointAdd(Engine::MPoint, Engine::MColor) override {}
    // An override that records should copy what it needs, since the references may not outlive the
    // call.
    void drawSprite(const Engine::MSprite*, const Engine::MPalette*, const Engine::MRenderPacket&,
                    const Engine::MPalFXInfo&) override
    {
    }
};

} // namespace EngineTest
