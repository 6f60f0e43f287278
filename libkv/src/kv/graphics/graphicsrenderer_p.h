#pragma once

#include "kv/code/boxdepth.h"
#include "kv/graphics/contactboxes.h"
#include "kv/graphics/graphicsrenderer.h"
#include "kv/graphics/renderelement.h"

#include <QBrush>
#include <QImage>
#include <QPixmap>
#include <QPointF>
#include <QPolygon>
#include <QRect>
#include <QRectF>

class QPainter;

namespace KV {

// Shared zoom settings; they take effect at the next zoom change of any renderer.
struct Zoom
{
    static int mode;
    static bool table;
};

// One of the three crosses.
struct Cross
{
    enum Type { Main = 0, Secondary = 1, Extra = 2 };
    static constexpr int Count = 3;

    bool visible = true;
    // Origin-relative, draggable both ways, no own position.
    quint8 modeByte = 13;
    quint16 parentIndex = 0;
    QPointF position;
};

// The background every renderer draws.
struct Background
{
    QPoint offset;
    QColor colour1;
    QColor colour2;
    QBrush gradient;
    QPixmap picture;
};

class GraphicsRendererPrivate
{
public:
    static constexpr int SelectionReset = 4444;

    explicit GraphicsRendererPrivate(GraphicsRenderer* q) : q(q) {}

    GraphicsRenderer* q;
    int width = -1;
    int height = -1;
    QPoint center;
    quint8 level = 3;
    float tableFactor = 1.0f;
    QPointF zoom{1, 1};
    QPointF previousZoom{1, 1};
    QPointF zoomScale{1, 1};
    bool guidesVisible = false;
    QPoint guide;
    int onionEffect = GraphicsRenderer::None;
    float onionOpacity = 0.5f;
    bool onionEnabled = false;
    const Sprite* onionSprite = nullptr;
    QPoint onionOffset;
    bool rulersVisible = false;
    Cross crosses[Cross::Count];
    ContactBoxes boxes;
    QRect dragRect{0, 0, -1, -1};
    // x1, y1, x2, y2.
    QRect selectionRect{QPoint(7777, 7777), QPoint(-1, -1)};
    BoxDepth dragDepth{0, 0};
    BoxDepth selectionDepth{7777, -7777};
    bool hasSelection = false;
    quint8 boxModeByte = 14;
    quint16 boxParentIndex = 0;
    SpriteProvider* provider = nullptr;
    QImage captureImage;
    int selectedSprite = -1;
    // Drag state.
    QPointF pressScale;
    QRectF pressExtents;
    int clickMode = GraphicsRenderer::PositioningClick;
    int behavior = GraphicsRenderer::AnySprite;
    bool leftDown = false;
    bool moved = false;
    QPoint lastPoint;
    int hitItem = -1;
    int hitList = -1;
    QPoint pressPoint;
    RenderElement pressElement = ViewElement;
    // The list being drawn into and its size when drawing began.
    int drawList = 0;
    int drawCount = 0;

    static QPoint m_origin;
    static bool m_sprOverGuides;
    static bool m_contactOverCross;
    static Background& background();
    static QPixmap& crossImage(Cross::Type type);
    static const float s_zoomTable[2][16];
    static const quint8 s_zoomActual[2];

    static bool sameValue(double a, double b);
    // The table factor clamped to at least 1 and rounded.
    quint8 thickness() const;
    unsigned spriteCount() const;
    QPointF zoomed(QPointF c, quint8 mode) const;
    // The anchor of a mode byte and parent; (0, 0) for parents that do not exist or a
    // chain that runs in a circle.
    QPointF anchorOf(quint8 mode, unsigned parent, int hops = 0) const;
    QPointF crossPoint(int cross, int hops = 0) const;
    QPointF spritePoint(unsigned index, int hops = 0) const;
    // The sprite's anchor plus its own position, and its zoomed first point.
    QPointF spriteAnchor(const SpriteProvider::Info& info, int hops = 0) const;
    QPointF spriteFirstPoint(const SpriteProvider::Info& info) const;
    // Whether anchoring the item by `mode` and `parent` would reach the item itself.
    bool closesCycle(GraphicsRenderer::ItemType type, unsigned index, quint8 mode, unsigned parent) const;
    QPointF boxAnchor() const;
    // Widget rectangle of a box item.
    QRect boxScreenRect(const ContactItem& item) const;
    // The selected sprite's extents; `anchor` receives its anchor point.
    QRectF selectedSpriteExtents(QPointF* anchor) const;
    QRect spriteScreenRect(const SpriteProvider::Info& info) const;

    void applyZoom(float factor);
    void resetSelection(int reset);
    void clearBoxSelection();
    void updateBoxSelection(QRect rect, BoxDepth depth);
    void selectSprite(int index);
    QPoint sizerFromSelection(int element) const;
    // Drawing helpers.
    static QPoint scalerPos(const QRectF& extents, int element);
    QPolygon depthHandle(int element) const;
    void drawRuler(QPainter& painter, Qt::Orientation orientation, double factor, int length, int originPixel) const;

    // Input helpers.
    RenderElement hitTest(QPoint point, int& itemIndex, int& listIndex) const;
    RenderElement hitTestGuides(QPoint point) const;
    RenderElement hitTestContact(QPoint point, int& itemIndex, int& listIndex) const;
    RenderElement hitTestCross(QPoint point, int cross, int& itemIndex) const;
    RenderElement hitTestBoxHandles(QPoint point) const;
    RenderElement hitTestSprites(QPoint point, int& itemIndex) const;
    RenderElement parentElement(quint8 mode, unsigned parent, int& itemIndex) const;
    Qt::CursorShape elementCursor(RenderElement element) const;
    void sizeMoveContact(RenderElement element, QPointF delta);
    bool captureColor(QPoint point, unsigned char& index) const;
    void walkDownBoxes(QPoint point, int previousItem, int previousList);
    void pressBox(Qt::KeyboardModifiers modifiers, bool hadSelection);
    void startDrawing(QPoint point);
    void dragItem(RenderElement element, QPointF logical, QPointF step);
    void scaleSprite(RenderElement element, QPointF step);
    void releaseDrawnBox();
    void setCursor(Qt::CursorShape shape) const;
};

} // namespace KV
