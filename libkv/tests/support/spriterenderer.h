#pragma once

#include "kv/graphics/graphicsrenderer.h"
#include "kv/media/palette.h"
#include "kv/media/sprite.h"
#include "kv/render/texture.h"

#include <QHash>
#include <QPainter>
#include <QPixmap>

namespace KVTest {

// Draws each provider sprite at its screen rectangle, flipped as asked: with the painter
// (optionally from a pixmap made once per sprite), or with the sprite's image and palette
// textures through the palette shader.
class SpriteRenderer : public KV::GraphicsRenderer
{
public:
    int paintedSprites = 0;
    // Keep one pixmap per sprite instead of converting the image every frame.
    bool cachePixmaps = false;

protected:
    virtual const KV::Texture* imageTexture(const KV::Sprite* sprite) const { return sprite->texture(); }
    virtual const KV::Texture* paletteTexture(const KV::Sprite* sprite) const
    {
        return sprite->palette() ? sprite->palette()->texture() : nullptr;
    }

    static QPointF topLeft(const KV::SpriteProvider::Info& info)
    {
        return info.screenPosition
               + QPointF(info.screenOffset.x() * info.scale.x(), info.screenOffset.y() * info.scale.y());
    }
    void renderSprite(QPainter& painter, KV::SpriteProvider::Info& info) override
    {
        ++paintedSprites;
        if (!info.sprite)
            return;
        const QRectF target(topLeft(info), info.screenSize);
        if (!cachePixmaps) {
            painter.drawImage(target, info.sprite->image().mirrored(info.flipFlags & 1, info.flipFlags & 2));
            return;
        }
        QPixmap& pixmap = m_pixmaps[info.sprite];
        if (pixmap.isNull())
            pixmap = QPixmap::fromImage(info.sprite->image().mirrored(info.flipFlags & 1, info.flipFlags & 2));
        painter.drawPixmap(target, pixmap, QRectF(pixmap.rect()));
    }
    void glRenderSprite(KV::SpriteProvider::Info& info) override
    {
        ++paintedSprites;
        if (!info.sprite)
            return;
        QMatrix4x4 model;
        const QPointF at = topLeft(info);
        model.translate(float(at.x()), float(at.y()));
        model.scale(float(info.screenScale.x()), float(info.screenScale.y()));
        KV::Renderer::RenderPacket packet;
        if (glRenderPacket(packet, model, imageTexture(info.sprite), paletteTexture(info.sprite), info.flipFlags,
                           1.0f, 0.5f))
            glDrawImage(packet);
    }
    void renderOnionSkinSprite(QPainter&, const KV::Sprite*, QPointF, QPointF, QSizeF, float, OnionEffect) override {}
    void glRenderOnionSkinSprite(const KV::Sprite*, QPointF, QPointF, QSizeF, float, OnionEffect) override {}

private:
    QHash<const KV::Sprite*, QPixmap> m_pixmaps;
};

} // namespace KVTest
