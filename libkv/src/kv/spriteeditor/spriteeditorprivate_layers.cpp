// The sprite editor's layer commands.
#include "kv/spriteeditor/spriteeditor_p.h"

#include "kv/image/imageprocessing.h"
#include "kv/imageeditor/colorpalette.h"
#include "kv/imageeditor/imagecanvas.h"
#include "kv/imageeditor/imagelayer.h"
#include "kv/imageeditor/imagerenderer.h"
#include "kv/media/sprites.h"
#include "kv/thumbnails/thumbnailseditor.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QThread>

#include <cstring>

namespace KV {

namespace {

// Ties layers to sprites: a layer made from a sprite takes this property as its name, and
// layerSave finds the sprite again by comparing the two.
const QString s_identifier = QStringLiteral("Identifier");

// Position 0 is Qt's SourceOver. The modes numbered 1 to 11 are not offered, so position 1 maps to
// 12 (Plus) and position 12 to 23 (Exclusion).
QPainter::CompositionMode blendModeAt(int position)
{
    return QPainter::CompositionMode(position <= 0 ? 0 : position + 11);
}

// The inverse of blendModeAt for the modes on offer: 12 gives 1 and 23 gives 12. Modes from 1 to
// 10 would give a negative position.
int blendPosition(QPainter::CompositionMode mode)
{
    return mode == QPainter::CompositionMode_SourceOver ? 0 : int(mode) - 11;
}

// `image` on a zeroed image of `size` of its format, its top-left corner at `at`; the
// parts outside are clipped.
QImage placed(const QImage& image, QSize size, QPoint at)
{
    QImage canvas(size, image.format());
    if (canvas.isNull())
        return canvas;
    // QImage does not initialise its pixels, so whatever the copy below leaves uncovered needs
    // clearing.
    std::memset(canvas.bits(), 0, size_t(canvas.sizeInBytes()));
    // Works for pixels of whole bytes, 1 for an 8-bit image and 4 for a 32-bit one, which is why
    // callers convert with toCanvasFormat first.
    const int bytes = image.depth() / 8;
    // Left and right bound the overlap in canvas columns. An image 6 wide at x = -2 on a canvas 10
    // wide gives 0 and 4, and each row copies four pixels starting at source column 2.
    const int left = qMax(0, at.x());
    const int right = qMin(size.width(), at.x() + image.width());
    // Without this test an image wholly to one side would give a negative length, which the cast
    // to size_t would make enormous.
    if (right <= left)
        return canvas;
    for (int y = qMax(0, at.y()); y < qMin(size.height(), at.y() + image.height()); ++y)
        std::memcpy(canvas.scanLine(y) + left * bytes, image.constScanLine(y - at.y()) + (left - at.x()) * bytes,
                    size_t((right - left) * bytes));
    return canvas;
}

} // namespace

// Goes through the view's selection, so that layerChanged follows and tells the renderer about the
// layer. A row that the model does not have is ignored.
void SpriteEditorPrivate::setCurrentLayerRow(int row)
{
    if (!layerList || !layerList->model())
        return;
    const QModelIndex index = layerList->model()->index(row, 0);
    if (!index.isValid())
        return;
    layerList->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
}

// Keeps the renderer's active layer in step with the list, and shows that layer's blend mode and
// opacity in the controls.
void SpriteEditorPrivate::layerChanged(const QItemSelection& selected, const QItemSelection&)
{
    ImageLayers& layers = canvas().layers();
    if (!selected.indexes().isEmpty()) {
        ImageLayer* layer = layers.at(unsigned(selected.indexes().first().row()));
        renderer->setActiveLayer(layer);
        if (layer) {
            // The controls answer with layerBlending and layerOpacity; the counter keeps them from
            // writing the shown values back into the layer.
            ++refreshing;
            emit setLayerBlending(blendPosition(layer->blendMode));
            emit setLayerOpacity(int(layer->opacity * 100));
            --refreshing;
        }
    } else if (layers.count() > 0) {
        // When the selection is lost but layers remain, the first row is selected, which brings
        // control back here through the branch above.
        setCurrentLayerRow(0);
    } else {
        renderer->setActiveLayer(nullptr);
    }
}

void SpriteEditorPrivate::layerBlending(int position)
{
    ImageLayer* layer = canvas().activeLayer();
    if (refreshing || !layer)
        return;
    layer->setBlendMode(blendModeAt(position), true);
    renderer->update();
}

void SpriteEditorPrivate::layerOpacity(int value)
{
    ImageLayer* layer = canvas().activeLayer();
    if (refreshing || !layer)
        return;
    // The control counts in percent and the layer in fractions, so 50 becomes 0.5.
    layer->setOpacity(value / 100.0, true);
    renderer->update();
}

void SpriteEditorPrivate::layerAdd()
{
    makeCurrent();
    // The name is built after the insertion, so a layer added beside a single existing one is
    // called "Layer 2".
    if (ImageLayer* layer = canvas().newRasterLayer(QImage(), 0))
        layer->setName(tr("Layer %1").arg(canvas().layers().count()), false);
    setCurrentLayerRow(0);
}

void SpriteEditorPrivate::layerDel()
{
    makeCurrent();
    ImageLayer* layer = canvas().activeLayer();
    // The last layer is kept, so this command cannot leave the canvas without any.
    if (layer && canvas().layers().count() > 1) {
        canvas().layers().remove(layer, true);
        setCurrentLayerRow(0);
    }
    renderer->layerChanged();
}

void SpriteEditorPrivate::layerClone()
{
    makeCurrent();
    ImageLayer* layer = canvas().activeLayer();
    if (!layer)
        return;
    // The copy is inserted at the original's row and pushes the original down by one, so selecting
    // the same row afterwards selects the copy.
    const int row = layer->index();
    ImageLayer* copy = layer->duplicate();
    copy->setName(tr("%1 copy").arg(layer->name), false);
    canvas().layers().insert(copy, row, true);
    setCurrentLayerRow(row);
}

// Replaces the merged layers with one new layer at row 0, as a single undo step. With rows 0 and 2
// visible and 1 hidden, merging the visible ones removes 2 and 0, and the hidden layer ends at row
// 1 below the result. The merged image is made before any layer is removed.
void SpriteEditorPrivate::mergeLayers(bool all)
{
    ImageCanvas& image = canvas();
    ImageLayers& layers = image.layers();
    QString name;
    // Only visible layers are merged; merging all drops the hidden ones with the rest.
    const QImage merged = image.mergeLayers(&name);
    image.undoStack().beginMacro(all ? QStringLiteral("mergeAll") : QStringLiteral("mergeVisible"));
    // Runs from the last row to the first, so a removal does not shift rows still to be visited.
    for (int row = int(layers.count()) - 1; row >= 0; --row)
        if (all || layers.at(unsigned(row))->visible)
            layers.remove(unsigned(row), true);
    if (ImageLayer* layer = image.newRasterLayer(merged, 0))
        layer->setName(name, false);
    image.undoStack().endMacro();
    setCurrentLayerRow(0);
}

void SpriteEditorPrivate::layerMergeVis()
{
    makeCurrent();
    mergeLayers(false);
}

void SpriteEditorPrivate::layerMergeAll()
{
    makeCurrent();
    mergeLayers(true);
}

// Gives an image the pixel format that the canvas layers use. An image already indexed keeps its
// index values on an indexed canvas, without matching them by colour; other formats are fitted to
// the current palette.
QImage SpriteEditorPrivate::toCanvasFormat(QImage image) const
{
    if (canvas().format() == ImageCanvas::RGBA) {
        if (image.format() != QImage::Format_ARGB32)
            image = image.convertToFormat(QImage::Format_ARGB32);
    } else if (image.format() != QImage::Format_Indexed8) {
        RGBA table[256];
        colorPalette->toRGBPal(table);
        // Brought to 32-bit colour first, so adaptImageToPalette receives one known format
        // whatever the source was.
        image = image.convertToFormat(QImage::Format_ARGB32);
        adaptImageToPalette(image, table);
    }
    // The colours of an indexed layer come from the current palette, so a table of its own is
    // dropped; copy and cut add one again for the clipboard.
    if (image.format() == QImage::Format_Indexed8)
        image.setColorTable({});
    return image;
}

// Adds the image at the top-left corner of a canvas that grows when needed but does not shrink. A
// null image returns before the macro is opened, so no empty undo step is left.
void SpriteEditorPrivate::newImgLayer(QImage image, const QString& name, int row)
{
    if (image.isNull())
        return;
    ImageCanvas& target = canvas();
    target.undoStack().beginMacro(name);
    const QSize old = target.size();
    const QSize size(qMax(old.width(), image.width()), qMax(old.height(), image.height()));
    if (size != old) {
        target.setSize(size, QPoint(-65536, -65536), true);
        // The axis moves by half the growth: a width going from 32 to 48 adds 8.
        axis += QPoint((size.width() - old.width()) / 2, (size.height() - old.height()) / 2);
    }
    // Conversion comes before placed, which copies whole bytes and keeps the format it is given.
    image = toCanvasFormat(image);
    if (image.size() != size)
        image = placed(image, size, QPoint());
    if (ImageLayer* layer = target.newRasterLayer(image, unsigned(row)))
        layer->setName(name, false);
    target.undoStack().endMacro();
}

// Adds the image so that its offset falls on the canvas axis, enlarging the canvas on whichever
// sides need it. Only the axis member is updated here; layerSave later writes it to the sprites.
void SpriteEditorPrivate::newImgLayerAligned(QImage image, QPoint offset, const QString& name, int row)
{
    if (image.isNull())
        return;
    ImageCanvas& target = canvas();
    target.undoStack().beginMacro(name);
    const QSize old = target.size();
    // The larger distance on each side of the axis wins. With the axis at 10 in a canvas 32 wide
    // and an image 20 wide with offset 16, left is 16 and the width is 16 + max(4, 22) = 38. The
    // old content moves by 6 and the image goes to 0, so both axes meet at 16.
    const int left = qMax(offset.x(), axis.x());
    const int top = qMax(offset.y(), axis.y());
    const QSize size(left + qMax(image.width() - offset.x(), old.width() - axis.x()),
                     top + qMax(image.height() - offset.y(), old.height() - axis.y()));
    target.setSize(size, QPoint(left - axis.x(), top - axis.y()), true);
    axis = QPoint(left, top);
    image = toCanvasFormat(image);
    if (image.size() != size)
        image = placed(image, size, QPoint(left - offset.x(), top - offset.y()));
    if (ImageLayer* layer = target.newRasterLayer(image, unsigned(row)))
        layer->setName(name, false);
    target.undoStack().endMacro();
}

// The outer macro encloses those opened for each image, so one undo takes back the whole batch.
void SpriteEditorPrivate::newLayerForSprites(const QList<Sprite*>& list, bool aligned)
{
    canvas().undoStack().beginMacro(QStringLiteral("addSprs"));
    for (const Sprite* sprite : list) {
        // Read again for each sprite, because every added layer raises the count; the new layer
        // goes after the existing ones.
        const int row = int(canvas().layers().count());
        const QString name = sprite->property(s_identifier).toString();
        if (aligned)
            newImgLayerAligned(sprite->image(), sprite->offset(), name, row);
        else
            newImgLayer(sprite->image(), name, row);
    }
    canvas().undoStack().endMacro();
    renderer->layerChanged();
}

// The four add commands share this test: a current sprite and at least one thumbnail are required,
// which also avoids recording an empty macro.
void SpriteEditorPrivate::addSel()
{
    if (thumbnailsEditor && currentSprite && !thumbnailsEditor->selected().isEmpty())
        newLayerForSprites(thumbnailsEditor->selected(), false);
}

void SpriteEditorPrivate::addAll()
{
    if (thumbnailsEditor && currentSprite && !thumbnailsEditor->all().isEmpty())
        newLayerForSprites(thumbnailsEditor->all(), false);
}

void SpriteEditorPrivate::addSelAligned()
{
    if (thumbnailsEditor && currentSprite && !thumbnailsEditor->selected().isEmpty())
        newLayerForSprites(thumbnailsEditor->selected(), true);
}

void SpriteEditorPrivate::addAllAligned()
{
    if (thumbnailsEditor && currentSprite && !thumbnailsEditor->all().isEmpty())
        newLayerForSprites(thumbnailsEditor->all(), true);
}

void SpriteEditor::paste()
{
    const QImage image = QApplication::clipboard()->image();
    // A clipboard without an image gives a null one, which newImgLayer ignores; the tool and row
    // are still set below.
    d->newImgLayer(image, tr("Layer %1").arg(d->canvas().layers().count()), 0);
    const QList<QAction*> tools = d->toolGroup.actions();
    // Index 1 is spr_tool_selmove in the table of declareTools.
    if (tools.size() > 1)
        d->chooseTool(tools.at(1));
    d->setCurrentLayerRow(0);
}

// Writes visible layers into the sprites that bear their names, in two passes: the first settles
// the targets and asks the questions, the second writes. If the current sprite was among them, its
// layers are then merged into one.
void SpriteEditorPrivate::layerSave()
{
    if (!sprites)
        return;
    makeCurrent();
    ImageLayers& layers = canvas().layers();
    // One entry per row; null means that the layer will not be written.
    QVector<Sprite*> targets(int(layers.count()), nullptr);
    bool begun = false;
    bool yesToAll = false;
    bool noToAll = false;
    const auto choose = [&](int row, Sprite* sprite) {
        targets[row] = sprite;
        // The change is opened with the first real target, so answering No throughout returns
        // below with no beginChange left to close.
        if (sprite && !begun) {
            sprites->beginChange();
            begun = true;
        }
    };
    for (unsigned row = 0; row < layers.count(); ++row) {
        const ImageLayer* layer = layers.at(row);
        if (!layer->visible)
            continue;
        const QString& name = layer->name;
        // The current sprite is written without a question, since saving it is the plain case.
        if (currentSprite && currentSprite->property(s_identifier).toString() == name) {
            choose(int(row), currentSprite);
            continue;
        }
        const int found = sprites->find(0, name);
        // A negative result means that no sprite has this name, and the target stays null. After
        // Yes to All, found sprites are taken without asking.
        if (yesToAll || found < 0) {
            choose(int(row), found < 0 ? nullptr : sprites->at(unsigned(found)));
        } else if (!noToAll) {
            const int answer = QMessageBox::question(
                window(), tr("Replace sprite"), tr("The sprite %1 already exists. Do you want to replace it?").arg(name),
                QMessageBox::Yes | QMessageBox::YesToAll | QMessageBox::No | QMessageBox::NoToAll, QMessageBox::No);
            yesToAll = answer == QMessageBox::YesToAll;
            noToAll = answer == QMessageBox::NoToAll;
            if (answer == QMessageBox::Yes || yesToAll)
                choose(int(row), sprites->at(unsigned(found)));
        }
    }
    if (!begun)
        return;
    bool currentWritten = false;
    for (unsigned row = 0; row < layers.count(); ++row) {
        Sprite* target = targets.at(int(row));
        if (!target)
            continue;
        if (target->offset() != axis)
            target->setOffset(axis);
        // A deep copy separates the sprite's pixels from the layer, which is still merged and
        // edited afterwards. If two visible layers share a name, the one with the higher row is
        // written last and stays.
        target->setImage(layers.at(row)->image.copy(), Share);
        currentWritten = currentWritten || target == currentSprite;
    }
    sprites->endChange();
    if (!currentWritten)
        return;
    // targets was filled before this merge, so the test below still speaks of the layers as they
    // were.
    layerMergeAll();
    // Clean only when every layer was written: a hidden or unmatched one still holds work.
    if (std::find(targets.cbegin(), targets.cend(), nullptr) == targets.cend())
        canvas().undoStack().setClean();
}

// Shows each layer alone for about 100 ms, then restores the visibility saved by row; five layers
// take roughly half a second.
void SpriteEditorPrivate::playLayers()
{
    ImageLayers& layers = canvas().layers();
    QVector<bool> shown;
    for (unsigned row = 0; row < layers.count(); ++row) {
        shown << layers.at(row)->visible;
        layers.at(row)->setVisible(false);
    }
    for (unsigned row = 0; row < layers.count(); ++row) {
        layers.at(row)->setVisible(true);
        renderer->layerChanged();
        // This loop holds the GUI thread, so repaints happen only if events are processed here.
        // User input is held back, as a click that added or removed a layer would make the saved
        // rows wrong.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        QThread::msleep(100);
        layers.at(row)->setVisible(false);
    }
    for (unsigned row = 0; row < layers.count(); ++row)
        layers.at(row)->setVisible(shown.at(int(row)));
    renderer->layerChanged();
}

} // namespace KV
