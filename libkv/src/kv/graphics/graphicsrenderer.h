#pragma once

#include "kv/code/contactboxcode.h"
#include "kv/graphics/spriteprovider.h"
#include "kv/render/graphicsrendererbase.h"

#include <QObject>
#include <QRect>

#include <memory>

class QImage;

namespace KV {

class ContactBoxesCode;
class GraphicsRendererPrivate;
class Sprite;

// The sprite view of the graphics pane: a provider's sprites over a background with
// rulers, guides, three crosses, an onion skin and the contact boxes of a frame, at 16
// zoom levels. Every item is placed by a mode byte: bits 0-1 the anchor (0 absolute
// widget pixels, 1 the view origin, 2 the cross `parentIndex`, 3 the provider sprite
// `parentIndex`; kinds 1-3 are logical units scaled by the zoom), 0x04 and 0x08 draggable
// horizontally and vertically, 0x10 a click reports the parent, 0x20 an own position
// besides the anchor, 0x40 drags report deltas, 0x80 selectable under
// SelectableSpritesOnly. The engine plug-in draws the sprites themselves.
class KV_EXPORT GraphicsRenderer : public QObject, public GraphicsRendererBase
{
    Q_OBJECT
public:
    enum ItemType {
        MainCrossItem = 0,
        SecondaryCrossItem = 1,
        ExtraCrossItem = 2,
        ProviderSpriteItem = 3,
        ContactBoxesItem = 4,
    };
    Q_ENUM(ItemType)
    enum ZoomMode { ZoomAroundOrigin = 0, ZoomAroundCenter = 1 };
    enum PositioningBehavior { AnySprite = 0, SelectableSpritesOnly = 1 };
    enum ClickMode { PositioningClick = 0, DrawContactBoxClick = 1, CaptureColorClick = 2 };
    enum OnionEffect { None = 0, Monochrome = 1, Lighter = 2, Darker = 3 };
    enum BackgroundType { GradientBackground = 0, ResolutionBackground = 1, ImageBackground = 2 };
    enum CrossHairType { DefaultCrossHair = 0, AlternateCrossHair = 1, CustomCrossHair = 2 };

    GraphicsRenderer();
    ~GraphicsRenderer() override;

    // Not owned; null allowed. Clears the sprite selection.
    void setSprites(SpriteProvider* provider);
    SpriteProvider* spriteProvider() const;
    void setSelectedSprite(int index);
    int selectedSprite() const;

    void setVisibility(bool mainCross, bool secondaryCross, bool extraCross, bool attackBoxes, bool collisionBoxes,
                       bool rulers, bool guides) override;
    static void setPriority(bool spriteOverGuides, bool contactOverCross);
    bool spriteOverGuides() const;
    bool contactOverCross() const;
    // Widget pixels, shared by every graphics renderer.
    static QPoint origin();
    static void setOrigin(QPoint origin);
    void centralize() override;
    QPoint guideLines() const;
    void setGuideLines(QPoint position);
    void setOnionSkin(bool enabled, OnionEffect effect, float opacity);
    void setOnionSkinSprite(const Sprite* sprite, QPoint offset);
    static void setBackground(QColor colour1, QColor colour2, BackgroundType type, QPoint offset, const QString& file,
                              QSize resolution);
    static void setCrossHair(CrossHairType type, const QString& main, const QString& secondary,
                             const QString& extra);
    static void setupContactBoxes(QColor attack, QColor collision, float opacity);

    int indexOfItem(ItemType type, void* data) const;
    QPointF itemPosition(ItemType type, unsigned index) const;
    void setItemPosition(ItemType type, QPointF position, unsigned index, bool repaint);
    // False (nothing changed) when the mode and parent would anchor the item to itself.
    bool setItemPositionMode(ItemType type, unsigned char mode, unsigned parent, unsigned index);

    ClickMode clickMode() const;
    void setPositioningMode();
    void setDrawContactBoxMode(ContactBoxCode::BoxType type);
    void setCaptureMode();
    void setPositioningBehavior(PositioningBehavior behavior);
    void deselectContactBoxes();

    static void setZoomMode(ZoomMode mode);
    static void setZoomTable(bool table);
    void setZoomLevel(unsigned char level);
    void setZoomScale(QPointF scale);
    void addZoom() override;
    void subZoom() override;
    void zoomFit() override;
    void zoomActual() override;
    float zoomFactor() const override;
    QPointF currentZoomFactor() const;
    unsigned char zoomLevel() const;

    void setContactBoxes(ContactBoxCode::BoxType type, ContactBoxesCode* boxes);
    ContactBoxesCode* boxes(ContactBoxCode::BoxType type) const;
    void moveSelectedContactBoxes(QPoint delta);
    // Writes the selected boxes back to their nodes.
    void updateSelectedBoxes();
    void removeSelectedContactBoxes();
    QList<ContactBoxCode*> selectedContactBoxes() const;
    QRect boxesSelectionRect() const;

    // One frame: background, guides, onion skin, sprites and scalers, crosses, boxes and
    // their handles, rulers.
    void render(QPainter& painter) override;
    void sizeChanged(int width, int height) override;
    void renderBackground(QPainter& painter, bool picture);
    void renderGuides(QPainter& painter);
    void renderCross(QPainter& painter);
    void renderOnionSkin(QPainter& painter);
    // Recomputes the provider sprites' screen fields; false without a provider.
    bool updateSprites();
    void renderSprites(QPainter& painter);
    void renderSpriteScalers(QPainter& painter);
    // An invalid colour takes the type's colour.
    void renderContactBoxes(QPainter& painter, ContactBoxCode::BoxType type, QColor fill, QColor border);
    void renderContactBoxSizers(QPainter& painter);
    void renderRulers(QPainter& painter);

    void keyPressed(int key, Qt::KeyboardModifiers modifiers, bool autoRepeat = false) override;
    void keyReleased(int key, Qt::KeyboardModifiers modifiers) override;
    void mousePressed(QPoint point, Qt::MouseButton button, Qt::KeyboardModifiers modifiers) override;
    void mouseReleased(QPoint point, Qt::MouseButton button, Qt::KeyboardModifiers modifiers) override;
    void mouseMoved(QPoint point, Qt::KeyboardModifiers modifiers) override;
    void mouseWheel(int delta) override;
    // The scaler handle (7 to 14) of the selected sprite under the point, else -1.
    int hitTestSpriteScalers(QPoint point) const;

signals:
    // The receiver creates the box node and returns it; null refuses the box.
    KV::ContactBoxCode* appendContactBox(KV::ContactBoxCode::BoxType boxType, QRect rect);
    void contactDrawingExit();
    void cursorChanged(QPoint point);
    void colorCaptured(unsigned char index);
    void itemMoved(KV::GraphicsRenderer::ItemType type, int index, QPoint offsetToParent);
    void itemReleased(KV::GraphicsRenderer::ItemType type, int index, QPoint offsetToParent);
    void spriteScaled(int index, QPointF scale);
    void spriteSelected(int index);

protected:
    virtual void renderSprite(QPainter& painter, SpriteProvider::Info& info) = 0;
    virtual void renderOnionSkinSprite(QPainter& painter, const Sprite* sprite, QPointF anchor, QPointF offset,
                                       QSizeF size, float opacity, OnionEffect effect) = 0;
    virtual void glRenderSprite(SpriteProvider::Info& info) = 0;
    virtual void glRenderOnionSkinSprite(const Sprite* sprite, QPointF anchor, QPointF offset, QSizeF size,
                                         float opacity, OnionEffect effect) = 0;
    // Keeps the view steady around the zoom centre.
    virtual void zoomChanged();
    virtual void spriteSelectionChanged();

private:
    friend class GraphicsRendererPrivate;
    std::unique_ptr<GraphicsRendererPrivate> d;
};

} // namespace KV
