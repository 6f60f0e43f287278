#include "eimagewidget.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>
#include <QVector>

#include <cmath>

EImageWidget::EImageWidget(QWidget* parent) : QWidget(parent)
{
    setAutoFillBackground(false);
}

void EImageWidget::setImage(const QImage& image)
{
    viewImage = image;
    srcImage = image;
    fitToImage();
    update();
}

void EImageWidget::setZoom(float z)
{
    zoom = z;
    fitToImage();
    update();
}

void EImageWidget::setPalette(const KV::RGBA (&colours)[256])
{
    if (srcImage.isNull())
        return;
    QVector<QRgb> table(256);
    for (int i = 0; i < 256; ++i)
        table[i] = colours[i].toArgb();
    // A table of its own: the given image's table stays what picking and conversions see.
    viewImage.setColorTable(table);
    update();
}

void EImageWidget::fitToImage()
{
    resize(int(float(srcImage.width()) * zoom), int(float(srcImage.height()) * zoom));
}

void EImageWidget::mousePressEvent(QMouseEvent* event)
{
    QWidget::mousePressEvent(event);
    event->accept();
    if (srcImage.format() != QImage::Format_Indexed8)
        return;
    pressButton = event->button();
    pick(event->pos());
}

void EImageWidget::mouseMoveEvent(QMouseEvent* event)
{
    QWidget::mouseMoveEvent(event);
    event->accept();
    if (srcImage.format() == QImage::Format_Indexed8)
        pick(event->pos());
}

void EImageWidget::pick(QPoint position)
{
    const int x = int(std::floor(float(position.x()) / zoom));
    const int y = int(std::floor(float(position.y()) / zoom));
    if (x < 0 || y < 0 || x >= srcImage.width() || y >= srcImage.height())
        return;
    emit colorClicked(uchar(srcImage.pixelIndex(x, y)), pressButton == Qt::LeftButton);
}

void EImageWidget::paintEvent(QPaintEvent* event)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    if (viewImage.isNull() || width() <= 0 || height() <= 0)
        return;
    // Only the image pixels under the exposed rectangle, with the same mapping as the whole
    // image onto the whole widget: at high zoom most of the widget lies outside the view.
    const qreal scaleX = qreal(width()) / viewImage.width();
    const qreal scaleY = qreal(height()) / viewImage.height();
    const QRect exposed = event->rect() & rect();
    const int left = qMax(0, int(std::floor(exposed.left() / scaleX)));
    const int top = qMax(0, int(std::floor(exposed.top() / scaleY)));
    const int right = qMin(viewImage.width(), int(std::ceil((exposed.right() + 1) / scaleX)));
    const int bottom = qMin(viewImage.height(), int(std::ceil((exposed.bottom() + 1) / scaleY)));
    if (right <= left || bottom <= top)
        return;
    const QRect source(left, top, right - left, bottom - top);
    const QRectF target(left * scaleX, top * scaleY, source.width() * scaleX, source.height() * scaleY);
    // The part alone, in the format the painter scales fastest: an indexed image would
    // otherwise be converted whole, or scaled pixel by pixel through its colour table.
    painter.drawImage(target, viewImage.copy(source).convertToFormat(QImage::Format_ARGB32_Premultiplied));
}
