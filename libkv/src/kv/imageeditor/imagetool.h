#pragma once

#include "kv/kvglobal.h"

#include <QCursor>
#include <QObject>
#include <QPoint>

#include <memory>

class QPainter;
class QWidget;

namespace KV {

class ImageCanvas;
class ImageLayer;

// A canvas tool: gets the image view's mouse and key input with the point in view and in
// canvas coordinates, draws its cursor and owns a small options widget.
class KV_EXPORT ImageTool : public QObject
{
    Q_OBJECT
public:
    enum Type {
        CanvasMove = 0,
        SelMove = 1,
        RectSel = 2,
        PenSel = 3,
        MagicWand = 4,
        Picker = 5,
        Pen = 6,
        Eraser = 7,
        Replace = 8,
        FloodFill = 9
    };
    static constexpr int typeCount = 10;

    // Takes over the options widget.
    ImageTool(ImageCanvas* canvas, QWidget* widget);
    ~ImageTool() override;

    virtual void activated();
    virtual void deactivated();
    virtual void activeLayerChanged();
    // True when handled (the renderer repaints).
    virtual bool keyPressed(Qt::KeyboardModifiers modifiers, int key);
    // The cursor is the view's; a tool sets the shape it wants.
    virtual void mousePressed(Qt::KeyboardModifiers modifiers, Qt::MouseButton button, QPoint widgetPoint,
                              QPoint canvasPoint, QCursor& cursor);
    virtual void mouseReleased(Qt::KeyboardModifiers modifiers, Qt::MouseButton button, QPoint widgetPoint,
                               QPoint canvasPoint, QCursor& cursor);
    virtual void mouseMoved(Qt::KeyboardModifiers modifiers, QPoint widgetPoint, QPoint canvasPoint, QCursor& cursor);
    // At a point of the view; zoom 1 in the actual-size view.
    virtual void renderCursor(QPainter& painter, QPoint point, double zoom);
    // True when the tool took a click on the palette.
    virtual bool colorClicked(bool rightButton, unsigned char index);

    QWidget* widget() const { return m_widget.get(); }

signals:
    void layerChanged();

protected:
    static void setColor(QPainter& painter, const QColor& colour);
    static void drawPlainLine(QPainter& painter, const QPoint& point, const QSize& size);
    static void drawPlainRect(QPainter& painter, const QRect& rect);
    // White arms around the middle of the hovered pixel, black beside them.
    static void drawCross(QPainter& painter, QPoint point, double zoom);
    // The active layer when there is one and it is visible.
    ImageLayer* usableLayer() const;

    std::unique_ptr<QWidget> m_widget;
    ImageCanvas* m_canvas;
    bool m_pressed = false;
    QPoint m_widgetPos;
    QPoint m_canvasPos;
};

} // namespace KV
