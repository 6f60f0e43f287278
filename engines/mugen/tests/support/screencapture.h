#pragma once

#include "support/nullrenderer.h"

#include "engine/platform/mgraphicssystem.h"

#include <QImage>
#include <QString>

#include <functional>
#include <vector>

namespace EngineTest {

// Keeps what the graphics system is asked to draw: fills, clips and sprite packets.
class RecordingRenderer : public NullRenderer
{
public:
    struct Fill
    {
        Engine::MRect rect;
        Engine::MColor color;
    };

    void setClipRect(Engine::MRect r) override { clips.push_back(r); }
    void clearScreen(Engine::MColor c) override { clears.push_back(c); }
    void fillRectSub(Engine::MRect r, Engine::MColor c) override { fills.push_back({r, c}); }
    void fillRectAdd(Engine::MRect r, Engine::MColor c, int, int) override { fills.push_back({r, c}); }
    void drawSprite(const Engine::MSprite*, const Engine::MPalette*, const Engine::MRenderPacket& packet,
                    const Engine::MPalFXInfo&) override
    {
        packets.push_back(packet);
    }
    void clear();

    std::vector<Engine::MRenderPacket> packets;
    std::vector<Fill> fills;
    std::vector<Engine::MColor> clears;
    std::vector<Engine::MRect> clips;
};

// Puts a recorder in place of the graphics system's renderer on a screen of the size; the
// old renderer comes back at the end of the scope.
class RecordingScope
{
public:
    explicit RecordingScope(Engine::MSize screen);
    ~RecordingScope();
    RecordingScope(const RecordingScope&) = delete;
    RecordingScope& operator=(const RecordingScope&) = delete;

    RecordingRenderer recorder;

private:
    Engine::MGraphicsSystem::Renderer* m_oldRenderer;
};

// One frame drawn by the graphics system's painter path into an image of the screen size.
QImage captureFrame(Engine::MSize screen, const std::function<void()>& draw);
// Saves the image beside the test executable for people to look at; its path.
QString saveCapture(const QImage& image, const QString& name);

// Pixels that are not black.
int drawnPixels(const QImage& image);

// Pixels whose channels differ by more than the tolerance; white in `marks` when given.
int differingPixels(const QImage& a, const QImage& b, int tolerance, QImage* marks = nullptr);

} // namespace EngineTest
