/*
 * Captures what the graphics system draws, either as recorded calls or as a picture, and measures
 * pictures by counting pixels. Both ways set the static resolution and base clip rectangle first,
 * so drawing code sees the wanted screen size.
 */
#include "support/screencapture.h"

#include "kv/render/offscreenrenderwidget.h"
#include "support/kvtest.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>

#include <cstdlib>

namespace EngineTest {

void RecordingRenderer::clear()
{
    packets.clear();
    fills.clear();
    clears.clear();
    clips.clear();
}

RecordingScope::RecordingScope(Engine::MSize screen)
    : m_oldRenderer(Engine::MGraphicsSystem::m_renderer)
{
    Engine::MGraphicsSystem::setResolution(screen);
    // The rectangle's right and bottom edges are inclusive: a 320 x 240 screen gives 0, 0, 319,
    // 239.
    Engine::MGraphicsSystem::setBaseClipRect(Engine::MRect{0, 0, screen.width - 1, screen.height - 1});
    Engine::MGraphicsSystem::m_renderer = &recorder;
}

RecordingScope::~RecordingScope()
{
    // Just the renderer is put back; the resolution and clip rectangle keep the values set by the
    // constructor.
    Engine::MGraphicsSystem::m_renderer = m_oldRenderer;
}

QImage captureFrame(Engine::MSize screen, const std::function<void()>& draw)
{
    // The target serves to attach the graphics system to a non-OpenGL renderer; the frame itself
    // is painted into the picture below.
    KV::OffScreenRenderWidget target(false, QSize(screen.width, screen.height));
    target.setRenderer(&Engine::g_sys);
    Engine::MGraphicsSystem::setResolution(screen);
    Engine::MGraphicsSystem::setBaseClipRect(Engine::MRect{0, 0, screen.width - 1, screen.height - 1});
    QImage picture(screen.width, screen.height, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::black);
    {
        // The inner block ends the painter before the picture is returned, since an image should
        // not be handed on while it is being painted.
        QPainter painter(&picture);
        Engine::MGraphicsSystem::beginFrame(&painter);
        draw();
        Engine::MGraphicsSystem::endFrame();
    }
    target.setRenderer(nullptr);
    return picture;
}

QString saveCapture(const QImage& image, const QString& name)
{
    const QString path = KVTest::outputPath(QStringLiteral("screenshots/") + name + QStringLiteral(".png"));
    QDir().mkpath(QFileInfo(path).absolutePath());
    image.save(path);
    return path;
}

int drawnPixels(const QImage& image)
{
    int drawn = 0;
    // The mask drops the alpha byte, so opaque black counts as not drawn.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            drawn += (image.pixel(x, y) & 0xFFFFFF) != 0;
    return drawn;
}

// Walks the size of a, so b must be at least as large. Alpha is ignored and each colour channel is
// judged alone: with tolerance 2, red 10 against 12 matches, while 10 against 13 counts as one
// differing pixel and is marked white.
int differingPixels(const QImage& a, const QImage& b, int tolerance, QImage* marks)
{
    if (marks) {
        *marks = QImage(a.size(), QImage::Format_RGB32);
        marks->fill(Qt::black);
    }
    int differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) <= tolerance && std::abs(qGreen(p) - qGreen(q)) <= tolerance
                && std::abs(qBlue(p) - qBlue(q)) <= tolerance)
                continue;
            ++differing;
            if (marks)
                marks->setPixel(x, y, qRgb(255, 255, 255));
        }
    return differing;
}

} // namespace EngineTest
