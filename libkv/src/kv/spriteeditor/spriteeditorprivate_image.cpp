// The sprite editor's commands on the whole canvas image.
#include "kv/spriteeditor/spriteeditor_p.h"

#include "kv/imageeditor/colorpalette.h"
#include "kv/imageeditor/imagecanvas.h"
#include "kv/imageeditor/imagelayer.h"
#include "kv/imageeditor/imagerenderer.h"
#include "kv/imageeditor/imginfodlg.h"
#include "kv/imageeditor/imgresizedlg.h"
#include "kv/imageeditor/rotimgdlg.h"
#include "kv/widgets/runmodal.h"

#include <QApplication>
#include <QClipboard>

namespace KV {

// Changes format and size together. runModal returns false when the dialog is not accepted, and
// nothing has been touched by then.
void SpriteEditorPrivate::imgProps()
{
    makeCurrent();
    ImageCanvas& image = canvas();
    ImgInfoDlg::Info info{};
    if (!runModal(new ImgInfoDlg(window(), image.format() == ImageCanvas::RGBA ? 1 : 0, image.size()),
                   [&info](ImgInfoDlg& dialog) { info = dialog.info(); }))
        return;
    const QSize old = image.size();
    // Half the difference on each axis keeps the image centred: going from 32 to 48 wide gives +8,
    // and back again -8. The shift rounds down, so an odd difference of 5 gives 2 and of -5 gives
    // -3. The axis moves by the same amount as the pixels and so stays on the same spot of the
    // image.
    const QPoint shift((info.width - old.width()) >> 1, (info.height - old.height()) >> 1);
    axis += shift;
    if (currentSprite)
        currentSprite->setOffset(axis);
    // The macro joins both canvas changes into one undo step.
    image.undoStack().beginMacro(QStringLiteral("properties"));
    image.setFormat(info.format == QImage::Format_Indexed8 ? ImageCanvas::Indexed : ImageCanvas::RGBA, true);
    image.setSize(QSize(info.width, info.height), shift, true);
    image.undoStack().endMacro();
    renderer->setActiveLayer(image.activeLayer());
}

void SpriteEditorPrivate::imgRotate()
{
    makeCurrent();
    RotImgDlg::Info info{};
    if (!runModal(new RotImgDlg(window()), [&info](RotImgDlg& dialog) { info = dialog.getInfo(); }))
        return;
    // The factor is pi / 180, since the dialog's angle is in degrees and rotate is given radians:
    // 90 becomes about 1.5708.
    canvas().rotate(float(double(info.angle) * 0.017453292519943295), info.filter);
    renderer->setActiveLayer(canvas().activeLayer());
}

void SpriteEditor::resize()
{
    d->makeCurrent();
    if (!d->currentSprite)
        return;
    ImageCanvas& image = d->canvas();
    const QSize old = image.size();
    // An empty canvas has nothing to scale and no axis ratio.
    if (old.isEmpty())
        return;
    ImgResizeDlg::Info info{};
    if (!runModal(new ImgResizeDlg(d->window(), old), [&info](ImgResizeDlg& dialog) { info = dialog.getInfo(); }))
        return;
    // The axis is scaled by new size over old, which is why the old size was saved before
    // image.resize. With x at 5 and a width going from 30 to 20, 3.33 is cut to 3.
    d->axis = QPoint(int(float(d->axis.x()) * (float(info.size.width()) / float(old.width()))),
                     int(float(d->axis.y()) * (float(info.size.height()) / float(old.height()))));
    d->currentSprite->setOffset(d->axis);
    image.resize(info.size, info.filter);
    d->renderer->setActiveLayer(image.activeLayer());
}

void SpriteEditorPrivate::imgViewOrig(bool on)
{
    makeCurrent();
    renderer->setVisibility(on, true);
}

void SpriteEditorPrivate::selAll()
{
    makeCurrent();
    const QSize size = canvas().size();
    canvas().selection().fromRect(QRect(0, 0, size.width(), size.height()));
    renderer->layerChanged();
}

void SpriteEditorPrivate::selNone()
{
    makeCurrent();
    // A rectangle from (0, 0) to (-1, -1) has width and height 0 in Qt, so it covers no pixel.
    canvas().selection().fromRect(QRect(QPoint(0, 0), QPoint(-1, -1)));
    renderer->layerChanged();
}

void SpriteEditorPrivate::selInv()
{
    makeCurrent();
    // Works on a deep copy, so the selection keeps its old mask until fromMask replaces it. The
    // mask is read as one byte per pixel; any non-zero byte counts as selected and becomes 0,
    // while 0 becomes 1.
    QImage mask = canvas().selection().mask().copy();
    for (int y = 0; y < mask.height(); ++y) {
        uchar* line = mask.scanLine(y);
        for (int x = 0; x < mask.width(); ++x)
            line[x] = line[x] == 0 ? 1 : 0;
    }
    canvas().selection().fromMask(mask);
    renderer->layerChanged();
}

// Mirrors the axis along with the pixels. Positions count from 0, hence the -1: in a canvas 32
// wide, x = 10 becomes 21, and a second flip gives 10 again.
void SpriteEditorPrivate::flip(bool horizontal)
{
    makeCurrent();
    if (!currentSprite)
        return;
    const QSize size = canvas().size();
    if (horizontal)
        axis.setX(size.width() - axis.x() - 1);
    else
        axis.setY(size.height() - axis.y() - 1);
    currentSprite->setOffset(axis);
    canvas().flip(horizontal, !horizontal);
    renderer->setActiveLayer(canvas().activeLayer());
}

void SpriteEditorPrivate::imgFlipH()
{
    flip(true);
}

void SpriteEditorPrivate::imgFlipV()
{
    flip(false);
}

// The value has to suit the canvas: a full colour for RGBA, but the bare palette index for an
// indexed image.
unsigned SpriteEditorPrivate::fillValue() const
{
    const unsigned char background = colorPalette->background();
    return canvas().format() == ImageCanvas::RGBA ? unsigned(colorPalette->color(background)) : background;
}

void SpriteEditor::crop()
{
    d->makeCurrent();
    if (!d->currentSprite)
        return;
    // crop returns how far the content moved. The new axis starts from the sprite's stored offset,
    // not from the axis member.
    const QPoint shift = d->canvas().crop();
    d->axis = d->currentSprite->offset() + shift;
    d->currentSprite->setOffset(d->axis);
    d->renderer->setActiveLayer(d->canvas().activeLayer());
}

// A hidden layer, or no active layer, leaves the clipboard as it was.
void SpriteEditor::copy()
{
    ImageLayer* layer = d->canvas().activeLayer();
    if (!layer || !layer->visible)
        return;
    QImage clip = d->canvas().selection().filter(layer->image, true, d->fillValue());
    // Indexed layers made by toCanvasFormat carry no colour table, so the copy gets the current
    // palette; other programs could not show its colours otherwise.
    if (clip.format() == QImage::Format_Indexed8)
        clip.setColorTable(d->colorPalette->toRgbPal());
    QApplication::clipboard()->setImage(clip, QClipboard::Clipboard);
}

void SpriteEditor::cut()
{
    ImageLayer* layer = d->canvas().activeLayer();
    if (!layer || !layer->visible)
        return;
    const unsigned fill = d->fillValue();
    // The two filter calls use opposite flags to divide the layer: true gives the part for the
    // clipboard, false what stays in the layer. The clip must be taken first, while the layer
    // still holds its pixels.
    QImage clip = d->canvas().selection().filter(layer->image, true, fill);
    if (clip.format() == QImage::Format_Indexed8)
        clip.setColorTable(d->colorPalette->toRgbPal());
    // The canvas is told before setImage, as the old pixels are gone from the layer afterwards.
    d->canvas().changing(layer);
    layer->setImage(d->canvas().selection().filter(layer->image, false, fill));
    d->renderer->layerChanged();
    QApplication::clipboard()->setImage(clip, QClipboard::Clipboard);
}

} // namespace KV
