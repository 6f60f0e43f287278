#pragma once

#include "kv/kvglobal.h"
#include "kv/core/rgba.h"

#include <QImage>
#include <QWidget>

// Shows an image at a zoom factor, an 8-bit indexed one with a colour table given from
// outside, and reports presses and drags on its pixels as palette indexes. The widget is
// sized to the zoomed image; picking always reads the image as it was given.
class KV_EXPORT EImageWidget : public QWidget
{
    Q_OBJECT

public:
    explicit EImageWidget(QWidget* parent = nullptr);

    void setImage(const QImage& image);
    void setZoom(float zoom);
    // Shows the indexed image with `colours`; the given image keeps its own colour table.
    // Does nothing before an image is set.
    void setPalette(const KV::RGBA (&colours)[256]);

    // The image as last given.
    const QImage& image() const { return srcImage; }
    // The shown copy: the given pixels with the colour table last applied.
    const QImage& displayedImage() const { return viewImage; }
    float zoomFactor() const { return zoom; }

signals:
    // `select`: the picking drag began with the left button.
    void colorClicked(uchar index, bool select);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void fitToImage();
    void pick(QPoint position);

    QImage srcImage;
    QImage viewImage;
    float zoom = 1.0f;
    int pressButton = Qt::NoButton;
};
