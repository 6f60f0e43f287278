/*
 * Composes a canvas into a cached image and paints that cache into an actual-size view, a zoomed
 * view or both. Signals from the canvas, its layer list and the tools lead to slots that rebuild
 * the cache or recompute where the canvas lies, and render() draws from the results. m_actualRect
 * and m_zoomedRect are the shared geometry: drawing places the canvas by them, and mapToCanvas()
 * takes mouse points back through them. Mouse events go to the current tool, or to the canvas
 * mover during a Control-drag.
 */
#include "imagerenderer.h"

#include "kv/imageeditor/canvasmovetool.h"
#include "kv/imageeditor/erasertool.h"
#include "kv/imageeditor/floodfilltool.h"
#include "kv/imageeditor/imagelayer.h"
#include "kv/imageeditor/imagepalette.h"
#include "kv/imageeditor/magicwandtool.h"
#include "kv/imageeditor/penseltool.h"
#include "kv/imageeditor/pentool.h"
#include "kv/imageeditor/pickertool.h"
#include "kv/imageeditor/rectseltool.h"
#include "kv/imageeditor/replacetool.h"
#include "kv/imageeditor/selmovetool.h"

#include <QLinearGradient>
#include <QPainter>
#include <QStackedLayout>
#include <QTransform>
#include <QWidget>

namespace KV {

ImageRenderer::ImageRenderer(ImagePalette* palette)
    : QObject(palette), m_palette(palette), m_canvas(palette), m_optionsWidget(new QWidget)
{
    connect(&m_canvas, &ImageCanvas::positionChanged, this, &ImageRenderer::canvasPosChanged);
    connect(&m_canvas, &ImageCanvas::sizeChanged, this, &ImageRenderer::canvasSizeChanged);
    connect(&m_canvas, &ImageCanvas::zoomChanged, this, &ImageRenderer::canvasZoomChanged);
    connect(&m_canvas, &ImageCanvas::layerChanged, this, &ImageRenderer::layerChanged);
    connect(&m_canvas, &ImageCanvas::formatChanged, this, &ImageRenderer::layerChanged);
    connect(&m_canvas.layers(), &ImageLayers::changed, this, &ImageRenderer::layerChanged);

    m_optionsWidget->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    m_optionsWidget->setMaximumWidth(652);
    m_toolStack = new QStackedLayout(m_optionsWidget.get());

    ImageCanvas* canvas = &m_canvas;
    // The order must match ImageTool::Type, because the type is used as the index both into this
    // array and into the option pages added below.
    m_tools = {std::make_unique<CanvasMoveTool>(canvas), std::make_unique<SelMoveTool>(canvas),
               std::make_unique<RectSelTool>(canvas),    std::make_unique<PenSelTool>(canvas),
               std::make_unique<MagicWandTool>(canvas),  std::make_unique<PickerTool>(canvas),
               std::make_unique<PenTool>(canvas),        std::make_unique<EraserTool>(canvas),
               std::make_unique<ReplaceTool>(canvas),    std::make_unique<FloodFillTool>(canvas)};
    for (const auto& tool : m_tools) {
        m_toolStack->addWidget(tool->widget());
        connect(tool.get(), &ImageTool::layerChanged, this, &ImageRenderer::layerChanged);
    }
    rebuildGradient();
}

// Members are destroyed in reverse order of declaration, so the tools go before the canvas they
// were built with.
ImageRenderer::~ImageRenderer() = default;

void ImageRenderer::repaint()
{
    update();
}

void ImageRenderer::setCurrentTool(ImageTool::Type type)
{
    if (type < 0 || type >= ImageTool::typeCount)
        return;
    // The old tool is told before the new one becomes current. Choosing the current tool again
    // deactivates and reactivates it.
    if (m_currentTool)
        m_currentTool->deactivated();
    m_currentTool = m_tools[size_t(type)].get();
    m_currentTool->activated();
    m_toolStack->setCurrentIndex(type);
    if (QWidget* target = widget())
        target->setFocus(Qt::OtherFocusReason);
}

void ImageRenderer::setActiveLayer(ImageLayer* layer)
{
    m_canvas.setActiveLayer(layer);
    if (m_currentTool)
        m_currentTool->activeLayerChanged();
}

void ImageRenderer::rebuildGradient()
{
    // The gradient spans the widget's height, so it has to be rebuilt whenever the height or a
    // colour changes.
    QLinearGradient gradient(0, 0, 0, m_widgetSize.height());
    gradient.setColorAt(0, m_backgroundTop);
    gradient.setColorAt(1, m_backgroundBottom);
    m_backgroundBrush = QBrush(gradient);
}

void ImageRenderer::setBackground(QColor top, QColor bottom)
{
    m_backgroundTop = top;
    m_backgroundBottom = bottom;
    rebuildGradient();
}

void ImageRenderer::updateViewWidth()
{
    m_viewWidth = m_splitView ? m_widgetSize.width() / 2 : m_widgetSize.width();
}

void ImageRenderer::setVisibility(bool actual, bool zoomed)
{
    m_actualVisible = actual;
    m_zoomedVisible = zoomed;
    m_splitView = actual && zoomed;
    // The view width depends on the split flag set just above, and both are settled before the
    // repaint that canvasPosChanged() triggers.
    updateViewWidth();
    canvasPosChanged();
}

void ImageRenderer::setPalette(RGBA (&oldPalette)[256], RGBA (&newPalette)[256])
{
    // Hidden layers are converted too, so they show the right colours when switched on again.
    for (unsigned int row = 0; row < m_canvas.layers().count(); ++row)
        m_canvas.layers().at(row)->changePalette(oldPalette, newPalette);
}

void ImageRenderer::beginChange()
{
    ++m_changeDepth;
}

void ImageRenderer::endChange()
{
    // Pairs may nest, and only the outermost end lets layerChanged() rebuild the cache. A surplus
    // call leaves the depth at 0, since a negative depth would block rebuilding.
    if (m_changeDepth > 0)
        --m_changeDepth;
    layerChanged();
}

QPoint ImageRenderer::mapToCanvas(QPoint point, bool zoomed) const
{
    if (!zoomed)
        return point - m_actualRect.topLeft();
    // m_zoomedRect is relative to the zoomed view's own left edge, so a split view's offset comes
    // off first. With a view width of 400, a rectangle starting at 100 and zoom 4, x 540 maps to
    // (540 - 400 - 100) / 4 = 10.
    const int x = m_splitView ? point.x() - m_viewWidth : point.x();
    const double zoom = m_canvas.zoomLevel();
    return QPoint(qRound((x - m_zoomedRect.left()) / zoom), qRound((point.y() - m_zoomedRect.top()) / zoom));
}

float ImageRenderer::zoomFactor() const
{
    return float(m_canvas.zoomLevel());
}

void ImageRenderer::zoomActual()
{
    m_canvas.setZoomLevel(1);
}

void ImageRenderer::addZoom()
{
    // Doubles below 1 and adds 1 from there on: 0.25, 0.5, 1, 2, 3. From 32 upwards it does
    // nothing.
    const double zoom = m_canvas.zoomLevel();
    if (zoom < 1)
        m_canvas.setZoomLevel(zoom * 2);
    else if (zoom < 32)
        m_canvas.setZoomLevel(zoom + 1);
}

void ImageRenderer::subZoom()
{
    // Mirrors addZoom(): 3, 2, 1, 0.5, 0.25, and no step at 0.25 or below.
    const double zoom = m_canvas.zoomLevel();
    if (zoom > 1)
        m_canvas.setZoomLevel(zoom - 1);
    else if (zoom > 0.25)
        m_canvas.setZoomLevel(zoom / 2);
}

void ImageRenderer::mouseWheel(int delta)
{
    // Three deltas of 50 make 150: one notch of 120 is used and 30 stays for the next event.
    // Division truncates towards zero, so negative rests are kept the same way.
    m_wheelRest += delta;
    const int notches = m_wheelRest / 120;
    if (notches == 0)
        return;
    m_wheelRest -= notches * 120;
    const double zoom = m_canvas.zoomLevel();
    // One notch up doubles the zoom and one down halves it; two notches give three times or a
    // third.
    m_canvas.setZoomLevel(notches >= 0 ? zoom * (1 + notches) : zoom / (1 - notches));
    repaint();
}

void ImageRenderer::centralize()
{
    // The position is where the canvas centre lies within a view, so half the view width centres
    // it in both halves of a split.
    m_canvas.setPosition(QPoint(qRound(m_viewWidth / 2.0), qRound(m_widgetSize.height() / 2.0)));
    repaint();
}

void ImageRenderer::zoomFit()
{
    centralize();
    const int W = m_widgetSize.width();
    const int H = m_widgetSize.height();
    const int w = m_canvas.size().width();
    const int h = m_canvas.size().height();
    // An empty canvas would lead to a division by zero below.
    if (w <= 0 || h <= 0)
        return;
    m_canvas.setZoomLevel(H - h < W - w ? double(H) / h : double(W) / w);
}

void ImageRenderer::sizeChanged(int width, int height)
{
    m_widgetSize = QSize(width, height);
    rebuildGradient();
    // The width has to be updated before the position computed from it. Resizing recentres the
    // canvas, so an earlier pan is lost.
    updateViewWidth();
    m_canvas.setPosition(QPoint(qRound(m_viewWidth / 2.0), qRound(height / 2.0)));
}

void ImageRenderer::keyPressed(int key, Qt::KeyboardModifiers modifiers, bool)
{
    if (m_currentTool && m_currentTool->keyPressed(modifiers, key))
        repaint();
}

bool ImageRenderer::inZoomedView(QPoint point) const
{
    // In a split the zoomed view starts at m_viewWidth; shown alone, it owns the whole widget.
    return m_zoomedVisible && (!m_actualVisible || point.x() >= m_viewWidth);
}

ImageTool* ImageRenderer::mouseTool() const
{
    return m_ctrlMoving ? m_tools[ImageTool::CanvasMove].get() : m_currentTool;
}

void ImageRenderer::applyCursor()
{
    if (QWidget* target = widget())
        target->setCursor(m_cursor);
}

void ImageRenderer::mousePressed(QPoint point, Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    if (QWidget* target = widget())
        target->setFocus(Qt::OtherFocusReason);
    // Remembered for the whole drag, so that moves and the release are mapped through the view the
    // press began in, even once the mouse crosses the divider.
    m_pressedInZoomed = inZoomedView(point);
    if (!m_currentTool)
        return;
    // Latched at the press: letting go of Control in mid-drag does not switch tools.
    m_ctrlMoving = modifiers.testFlag(Qt::ControlModifier);
    mouseTool()->mousePressed(modifiers, button, point, mapToCanvas(point, m_pressedInZoomed), m_cursor);
    applyCursor();
}

void ImageRenderer::mouseMoved(QPoint point, Qt::KeyboardModifiers modifiers)
{
    // This follows the view under the mouse, unlike the coordinates passed to the tool, and
    // drawView() uses it to draw the tool's cursor in each view.
    m_cursorPos = mapToCanvas(point, inZoomedView(point));
    if (!m_currentTool)
        return;
    mouseTool()->mouseMoved(modifiers, point, mapToCanvas(point, m_pressedInZoomed), m_cursor);
    applyCursor();
    repaint();
}

void ImageRenderer::mouseReleased(QPoint point, Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    if (!m_currentTool)
        return;
    // The tool is picked before the flag is cleared, or a Control-drag's release would go to the
    // current tool instead of the mover.
    ImageTool* tool = mouseTool();
    m_ctrlMoving = false;
    tool->mouseReleased(modifiers, button, point, mapToCanvas(point, m_pressedInZoomed), m_cursor);
    applyCursor();
    repaint();
}

void ImageRenderer::canvasPosChanged()
{
    // A 100 by 50 canvas has its centre at (50, 25), so position (400, 300) puts its corner at
    // (350, 275).
    const QPoint topLeft = m_canvas.position() - m_canvasCenter;
    m_actualRect = QRect(topLeft, m_canvas.size());
    updateZoomedRect();
    repaint();
}

void ImageRenderer::updateZoomedRect()
{
    const double zoom = m_canvas.zoomLevel();
    QTransform transform;
    // The calls apply to points in reverse order: move the canvas centre to the origin, scale,
    // then move it to the position. That 100 by 50 canvas at zoom 2 becomes 200 by 100 with its
    // corner at (300, 250).
    transform.translate(m_canvas.position().x(), m_canvas.position().y());
    transform.scale(zoom, zoom);
    transform.translate(-m_canvasCenter.x(), -m_canvasCenter.y());
    m_zoomedRect = transform.mapRect(QRect(QPoint(), m_canvas.size()));
}

void ImageRenderer::canvasZoomChanged()
{
    updateZoomedRect();
    repaint();
}

void ImageRenderer::canvasSizeChanged()
{
    const QSize size = m_canvas.size();
    // The centre comes first because both rectangles are computed from it.
    m_canvasCenter = QPoint(size.width() / 2, size.height() / 2);
    m_actualRect = QRect(m_canvas.position() - m_canvasCenter, size);
    updateZoomedRect();
    // The new image has undefined pixels until layerChanged() fills it. If a change is open, that
    // waits for endChange(), and drawView() leaves the cache out meanwhile. An empty size gives a
    // null image, which layerChanged() skips.
    m_cacheImage = QImage(size, QImage::Format_RGB32);
    layerChanged();
    if (m_currentTool)
        m_currentTool->activeLayerChanged();
}

void ImageRenderer::layerChanged()
{
    if (m_changeDepth == 0 && !m_cacheImage.isNull()) {
        QPainter painter(&m_cacheImage);
        const int w = m_cacheImage.width();
        const int h = m_cacheImage.height();
        painter.fillRect(m_cacheImage.rect(), Qt::white);
        // Draws 8-pixel grey squares, with odd rows starting one square in. The <= covers a
        // partial last square: width 20 needs columns 0 to 2.
        for (int b = 0; b <= h / 8; ++b)
            for (int column = b % 2; column <= w / 8; column += 2)
                painter.fillRect(column * 8, b * 8, 8, 8, Qt::lightGray);
        if (m_canvas.format() == ImageCanvas::RGBA) {
            const ImageLayers& layers = m_canvas.layers();
            // Row 0 is the top layer, so painting runs from the last row up. The signed counter
            // lets an empty list start at -1 and end at once.
            for (int row = int(layers.count()) - 1; row >= 0; --row)
                if (layers.at(unsigned(row))->visible)
                    layers.at(unsigned(row))->render(painter);
            // Layers leave their own blend mode and opacity on the painter, which would otherwise
            // distort the selection overlay drawn last.
            painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
            painter.setOpacity(1);
        } else {
            painter.drawImage(0, 0, m_canvas.mergeLayers(nullptr));
        }
        m_canvas.selection().render(&painter);
    }
    repaint();
}

void ImageRenderer::drawView(QPainter& painter, const QRect& view, const QRect& canvasRect, double zoom)
{
    painter.save();
    // Set before the translation, so the clip is in widget coordinates and keeps a large canvas
    // out of the neighbouring view.
    painter.setClipRect(view.intersected(canvasRect));
    painter.translate(canvasRect.topLeft());
    if (zoom != 1.0)
        painter.scale(zoom, zoom);
    if (m_changeDepth == 0)
        painter.drawImage(0, 0, m_cacheImage);
    // The frame and the cursor are drawn unscaled in widget coordinates, so the frame stays one
    // pixel wide at each zoom.
    painter.resetTransform();
    painter.setClipRect(view);
    painter.setPen(Qt::black);
    painter.setBrush(Qt::NoBrush);
    // An outline reaches one pixel beyond the rectangle's width and height, so the frame lies just
    // outside the canvas: for columns 10 to 19 its sides are at 9 and 20.
    painter.drawRect(QRect(canvasRect.topLeft() - QPoint(1, 1), canvasRect.bottomRight()));
    if (m_currentTool)
        m_currentTool->renderCursor(painter,
                                    canvasRect.topLeft() + QPoint(qRound(m_cursorPos.x() * zoom), qRound(m_cursorPos.y() * zoom)),
                                    zoom);
    painter.restore();
}

void ImageRenderer::render(QPainter& painter)
{
    const QRect whole(QPoint(), m_widgetSize);
    painter.fillRect(whole, m_backgroundBrush);
    if (m_canvas.layers().count() == 0)
        return;
    if (m_actualVisible)
        drawView(painter, QRect(0, 0, m_viewWidth, m_widgetSize.height()), m_actualRect, 1.0);
    if (m_zoomedVisible) {
        // The zoomed rectangle is shifted by the same gap that mapToCanvas() subtracts; the two
        // must stay in step.
        const int gap = m_splitView ? m_viewWidth : 0;
        drawView(painter, QRect(gap, 0, m_viewWidth, m_widgetSize.height()), m_zoomedRect.translated(gap, 0),
                 m_canvas.zoomLevel());
    }
}

} // namespace KV
