#pragma once

#include "kv/core/rgba.h"
#include "kv/imageeditor/imagecanvas.h"
#include "kv/imageeditor/imagetool.h"
#include "kv/render/graphicsrendererbase.h"
#include "kv/widgets/ownedwidget.h"

#include <QBrush>
#include <QColor>
#include <QImage>
#include <QObject>
#include <QRect>
#include <QWidget>

#include <array>
#include <memory>

class QStackedLayout;

namespace KV {

class ImageLayer;
class ImagePalette;

// The sprite editor's image view: draws its canvas in an actual-size view, a zoomed view or
// both side by side, maps the mouse to canvas pixels and routes input to the current tool.
// The composite of the layers is cached and rebuilt only when a layer, the selection, the
// format or the size changes.
class KV_EXPORT ImageRenderer : public QObject, public GraphicsRendererBase
{
    Q_OBJECT
public:
    // Deleted with the palette, its parent.
    explicit ImageRenderer(ImagePalette* palette);
    ~ImageRenderer() override;

    ImageCanvas& canvas() { return m_canvas; }
    // The tools' option widgets, one page per tool.
    QWidget* optionsWidget() const { return m_optionsWidget.get(); }
    ImageTool* currentTool() const { return m_currentTool; }
    ImageTool* tool(ImageTool::Type type) const { return m_tools[size_t(type)].get(); }
    const QImage& cacheImage() const { return m_cacheImage; }

    void setCurrentTool(ImageTool::Type type);
    void setActiveLayer(ImageLayer* layer);
    void setBackground(QColor top, QColor bottom);
    void setVisibility(bool actual, bool zoomed);
    // Every layer's indices follow the palette change; no undo step.
    void setPalette(RGBA (&oldPalette)[256], RGBA (&newPalette)[256]);
    // While raised the cache is neither rebuilt nor drawn.
    void beginChange();
    void endChange();
    QPoint mapToCanvas(QPoint point, bool zoomed) const;
    QRect actualRect() const { return m_actualRect; }
    QRect zoomedRect() const { return m_zoomedRect; }

    float zoomFactor() const override;
    void addZoom() override;
    void subZoom() override;
    void zoomFit() override;
    void zoomActual() override;
    void centralize() override;
    // The image view has no crosses, boxes, rulers or guides.
    void setVisibility(bool, bool, bool, bool, bool, bool, bool) override {}
    void keyPressed(int key, Qt::KeyboardModifiers modifiers, bool autoRepeat = false) override;
    void mousePressed(QPoint point, Qt::MouseButton button, Qt::KeyboardModifiers modifiers) override;
    void mouseReleased(QPoint point, Qt::MouseButton button, Qt::KeyboardModifiers modifiers) override;
    void mouseMoved(QPoint point, Qt::KeyboardModifiers modifiers) override;
    // Deltas below a notch (touchpads) add up until they make one.
    void mouseWheel(int delta) override;
    void sizeChanged(int width, int height) override;
    void render(QPainter& painter) override;

public slots:
    void layerChanged();
    void canvasPosChanged();
    void canvasSizeChanged();
    void canvasZoomChanged();

private:
    void rebuildGradient();
    void updateViewWidth();
    void updateZoomedRect();
    bool inZoomedView(QPoint point) const;
    // The tool that gets the mouse: the canvas mover during a Control-drag.
    ImageTool* mouseTool() const;
    void applyCursor();
    void repaint();
    void drawView(QPainter& painter, const QRect& view, const QRect& canvasRect, double zoom);

    QColor m_backgroundTop = Qt::lightGray;
    QColor m_backgroundBottom = Qt::gray;
    QBrush m_backgroundBrush;
    QImage m_cacheImage;
    bool m_actualVisible = true;
    bool m_zoomedVisible = true;
    bool m_splitView = true;
    bool m_pressedInZoomed = false;
    int m_changeDepth = 0;
    ImagePalette* m_palette;
    ImageCanvas m_canvas;
    QPoint m_cursorPos;
    QPoint m_canvasCenter;
    OwnedWidget<QWidget> m_optionsWidget;
    QStackedLayout* m_toolStack;
    ImageTool* m_currentTool = nullptr;
    std::array<std::unique_ptr<ImageTool>, ImageTool::typeCount> m_tools;
    int m_viewWidth = 0;
    QSize m_widgetSize;
    QRect m_actualRect;
    QRect m_zoomedRect;
    bool m_ctrlMoving = false;
    QCursor m_cursor;
    int m_wheelRest = 0;
};

} // namespace KV
