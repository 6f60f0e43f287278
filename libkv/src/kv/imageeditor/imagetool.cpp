#include "imagetool.h"

#include "kv/imageeditor/imagecanvas.h"
#include "kv/imageeditor/imagelayer.h"

#include <QPainter>
#include <QWidget>

#include <cmath>

namespace KV {

ImageTool::ImageTool(ImageCanvas* canvas, QWidget* widget) : m_widget(widget), m_canvas(canvas)
{
}

ImageTool::~ImageTool() = default;

void ImageTool::activated()
{
}

void ImageTool::deactivated()
{
}

void ImageTool::activeLayerChanged()
{
}

bool ImageTool::keyPressed(Qt::KeyboardModifiers, int)
{
    return false;
}

void ImageTool::mousePressed(Qt::KeyboardModifiers, Qt::MouseButton, QPoint widgetPoint, QPoint canvasPoint, QCursor&)
{
    m_pressed = true;
    m_widgetPos = widgetPoint;
    m_canvasPos = canvasPoint;
}

void ImageTool::mouseReleased(Qt::KeyboardModifiers, Qt::MouseButton, QPoint, QPoint, QCursor&)
{
    m_pressed = false;
}

void ImageTool::mouseMoved(Qt::KeyboardModifiers, QPoint, QPoint, QCursor&)
{
}

void ImageTool::renderCursor(QPainter&, QPoint, double)
{
}

bool ImageTool::colorClicked(bool, unsigned char)
{
    return false;
}

void ImageTool::setColor(QPainter& painter, const QColor& colour)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
}

void ImageTool::drawPlainLine(QPainter& painter, const QPoint& point, const QSize& size)
{
    painter.drawRect(QRect(point, size));
}

void ImageTool::drawPlainRect(QPainter& painter, const QRect& rect)
{
    const QRect r = rect.normalized();
    drawPlainLine(painter, r.topLeft(), QSize(1, r.height()));
    drawPlainLine(painter, QPoint(r.left() + 1, r.top()), QSize(r.width() - 2, 1));
    drawPlainLine(painter, r.topRight(), QSize(1, r.height()));
    drawPlainLine(painter, QPoint(r.left() + 1, r.bottom()), QSize(r.width() - 2, 1));
}

void ImageTool::drawCross(QPainter& painter, QPoint point, double zoom)
{
    const int half = int(std::floor(zoom / 2));
    const int c = point.x() + half;
    const int e = point.y() + half;
    setColor(painter, Qt::white);
    drawPlainLine(painter, QPoint(c - 5, e), QSize(5, 1));
    drawPlainLine(painter, QPoint(c + 1, e), QSize(5, 1));
    drawPlainLine(painter, QPoint(c, e - 5), QSize(1, 5));
    drawPlainLine(painter, QPoint(c, e + 1), QSize(1, 5));
    setColor(painter, Qt::black);
    for (int side : {-1, 1}) {
        drawPlainLine(painter, QPoint(c - 6, e + side), QSize(5, 1));
        drawPlainLine(painter, QPoint(c + 2, e + side), QSize(5, 1));
        drawPlainLine(painter, QPoint(c + side, e - 6), QSize(1, 5));
        drawPlainLine(painter, QPoint(c + side, e + 2), QSize(1, 5));
    }
}

ImageLayer* ImageTool::usableLayer() const
{
    ImageLayer* layer = m_canvas->activeLayer();
    return layer && layer->visible ? layer : nullptr;
}

} // namespace KV
