/*
 * Stands in for the parts a graphics test needs around the renderer: sprites with textures, a
 * sprite provider, and contact boxes that live in memory instead of a text document. A test fills
 * a Provider or FakeBoxes, hands its address to a TestRenderer and keeps ownership, so it can
 * change or inspect the contents between calls. TestRenderer gets its textures from the sprite
 * itself. resetSharedView() restores the renderer's static settings and belongs before and after a
 * test that touches them.
 */
#pragma once

#include "support/imagesprite.h"
#include "support/spriterenderer.h"

#include "kv/code/contactboxescode.h"
#include "kv/core/rgba.h"
#include "kv/graphics/graphicsrenderer.h"
#include "kv/image/imageinfo.h"
#include "kv/render/texture.h"

#include <memory>
#include <vector>

namespace KVTest {

// An indexed sprite with its image and palette textures (uploaded while OpenGL is on).
class TexturedSprite : public ImageSprite
{
public:
    explicit TexturedSprite(const QImage& image) : ImageSprite(image), m_image(image)
    {
        // fromPalette() gets a bare pointer without a length, so the buffer has a full 256
        // entries. A shorter colour table leaves the rest at their default, and a longer one is
        // cut off.
        std::vector<KV::RGBA> colors(256);
        const QVector<QRgb> table = image.colorTable();
        for (int i = 0; i < table.size() && i < 256; ++i)
            colors[size_t(i)] = KV::RGBA{quint8(qRed(table[i])), quint8(qGreen(table[i])), quint8(qBlue(table[i])),
                                         quint8(qAlpha(table[i]))};
        m_palette.fromPalette(colors.data());
    }
    KV::ImageInfo imageInformation() const override
    {
        KV::ImageInfo info;
        info.width = quint16(stored.width());
        info.height = quint16(stored.height());
        return info;
    }
    const KV::Texture* imageTexture() const { return &m_image; }
    const KV::Texture* paletteTexture() const { return &m_palette; }

private:
    KV::Texture m_image;
    KV::Texture m_palette;
};

// Draws test sprites through their own textures.
class TestRenderer : public SpriteRenderer
{
protected:
    const KV::Texture* imageTexture(const KV::Sprite* sprite) const override
    {
        // The cast gives null for a plain ImageSprite as well as for a null sprite, and both then
        // report no texture.
        const auto* textured = dynamic_cast<const TexturedSprite*>(sprite);
        return textured ? textured->imageTexture() : nullptr;
    }
    const KV::Texture* paletteTexture(const KV::Sprite* sprite) const override
    {
        const auto* textured = dynamic_cast<const TexturedSprite*>(sprite);
        return textured ? textured->paletteTexture() : nullptr;
    }
};

class Provider : public KV::SpriteProvider
{
public:
    unsigned count() const override { return unsigned(infos.size()); }
    // The reference points into the vector, so adding an info can invalidate it. The index is not
    // checked against the count.
    Info& get(unsigned int index) override { return infos[index]; }
    const Info& get(unsigned int index) const override { return infos[index]; }

    std::vector<Info> infos;
};

// A box node without a document.
class FakeBox : public KV::ContactBoxCode
{
public:
    FakeBox(BoxType type, QRect corners, KV::BoxDepth depth = KV::BoxDepth(0, 0))
        : ContactBoxCode(type, QTextBlock(), nullptr, corners), m_depth(depth)
    {
    }
    KV::BoxDepth depth() const override { return m_depth; }
    void setRect(const QRect& rect) override
    {
        // Counts the calls, not the changes, so a test can tell that an update wrote nothing.
        ++rectWrites;
        storeRect(rect);
    }
    bool setDepth(const KV::BoxDepth& depth) override
    {
        // Refusing keeps the old depth and tells the caller so, as a node would that cannot hold
        // the value.
        if (!acceptDepth)
            return false;
        m_depth = depth;
        return true;
    }
    // Without a document the node would release itself.
    void remove(bool) override { removed = true; }
    QStringList propertyNames() const override { return {}; }
    QVariant property(const QString&) const override { return {}; }
    void setProperty(const QString&, const QVariant&) override {}

    int rectWrites = 0;
    bool removed = false;
    bool acceptDepth = true;

private:
    KV::BoxDepth m_depth;
};

class FakeBoxes : public KV::ContactBoxesCode
{
public:
    explicit FakeBoxes(KV::ContactBoxCode::BoxType type) : ContactBoxesCode(type) {}
    KV::FrameCode* parent() const override { return nullptr; }
    unsigned count() const override { return unsigned(boxes.size()); }
    KV::ContactBoxCode* at(unsigned int row) const override { return boxes[row].get(); }
    KV::ContactBoxCode* add(const QRect& rect) override
    {
        // The boxes are held by pointer, so the addresses given out here and by at() survive the
        // vector growing. They end with removeAt() or clear().
        boxes.push_back(std::make_unique<FakeBox>(boxType(), rect));
        return boxes.back().get();
    }
    void removeAt(unsigned int row) override { boxes.erase(boxes.begin() + row); }
    void clear() override { boxes.clear(); }

    std::vector<std::unique_ptr<FakeBox>> boxes;
};

// The shared view state back to its start, so tests do not see each other's origin or zoom.
inline void resetSharedView()
{
    // These are static settings of the renderer class. A test that changes another static one
    // needs it reset here too, or later tests inherit the value.
    KV::GraphicsRenderer::setOrigin(QPoint());
    KV::GraphicsRenderer::setZoomMode(KV::GraphicsRenderer::ZoomAroundOrigin);
    KV::GraphicsRenderer::setZoomTable(false);
    KV::GraphicsRenderer::setPriority(false, false);
    KV::GraphicsRenderer::setBackground(Qt::black, Qt::black, KV::GraphicsRenderer::GradientBackground, QPoint(),
                                        QString(), QSize());
    KV::GraphicsRenderer::setCrossHair(KV::GraphicsRenderer::DefaultCrossHair, QString(), QString(), QString());
    KV::GraphicsRenderer::setupContactBoxes(Qt::red, Qt::blue, 1.0f);
}

} // namespace KVTest
