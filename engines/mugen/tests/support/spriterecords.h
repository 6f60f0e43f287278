#pragma once

#include "graphics/mgraphicsrenderer.h"
#include "media/msprite.h"

#include "kv/render/offscreenrenderwidget.h"

#include <QImage>

#include <vector>

namespace KVTest {

// The engine's sprite records as a provider hands them to the renderer.
class SpriteRecords : public KV::SpriteProvider
{
public:
    explicit SpriteRecords(size_t count = 0) : infos(count) {}
    unsigned count() const override { return unsigned(infos.size()); }
    Info& get(unsigned int index) override { return infos[index]; }
    const Info& get(unsigned int index) const override { return infos[index]; }

    // A record of the sprite with its axis at the view origin.
    MGraphicsRenderer::SpriteInfo& add(KV::Sprite* sprite)
    {
        MGraphicsRenderer::SpriteInfo info;
        info.modeByte = 1 | 0x20;
        info.sprite = sprite;
        if (sprite) {
            const KV::ImageInfo image = sprite->imageInformation();
            info.size = QSizeF(image.width, image.height);
            info.offset = QPointF(-sprite->offset());
        }
        infos.push_back(info);
        return infos.back();
    }

    std::vector<MGraphicsRenderer::SpriteInfo> infos;
};

// The view settings every renderer shares, back to their start when the test ends.
struct ResetView
{
    ResetView() { reset(); }
    ~ResetView() { reset(); }
    ResetView(const ResetView&) = delete;
    ResetView& operator=(const ResetView&) = delete;
    static void reset()
    {
        KV::GraphicsRenderer::setOrigin(QPoint());
        KV::GraphicsRenderer::setZoomMode(KV::GraphicsRenderer::ZoomAroundOrigin);
        KV::GraphicsRenderer::setPriority(false, false);
        KV::GraphicsRenderer::setBackground(Qt::black, Qt::black, KV::GraphicsRenderer::GradientBackground, QPoint(),
                                            QString(), QSize());
    }
};

// One frame of the renderer on an off-screen target, in RGB32.
inline QImage frame(MGraphicsRenderer& renderer, bool openGL, QSize size)
{
    KV::OffScreenRenderWidget target(openGL, size);
    target.setRenderer(&renderer);
    target.update();
    const QImage out = target.output().convertToFormat(QImage::Format_RGB32);
    target.setRenderer(nullptr);
    return out;
}

// The largest difference of one colour channel between two frames of one size.
inline int difference(const QImage& a, const QImage& b)
{
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            worst = qMax(worst, qMax(qAbs(qRed(p) - qRed(q)),
                                     qMax(qAbs(qGreen(p) - qGreen(q)), qAbs(qBlue(p) - qBlue(q)))));
        }
    return worst;
}

} // namespace KVTest
