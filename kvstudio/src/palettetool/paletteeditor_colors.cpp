/*
 * Colour operations of the palette editor, centred on the active palette, curPal, and for some of
 * them on the image in curImg. The hue/saturation and RGB controls preview live: each change
 * rebuilds the palette from basePal and puts back the effects in use, which hueSatOn and rgbOn
 * record. The Yes handlers write one effect to the palette and the No handlers drop one.
 * Operations that need settled colours call resetEffect() first to take a preview off. The left
 * and right pairs pass selections or colours between pal1 and pal2.
 */
#include "paletteeditor.h"
#include "ui_paletteeditor.h"

#include "kv/image/colorquantizer.h"
#include "kv/image/imageprocessing.h"
#include "kv/image/paletteobject.h"
#include "kv/paletteeditor/palettewidget.h"
#include "kv/widgets/eimagewidget.h"

#include <QColorDialog>
#include <QMessageBox>

#include <algorithm>
#include <utility>

namespace {

KV::RGBA rgba(const QColor& colour)
{
    return KV::RGBA(uchar(colour.red()), uchar(colour.green()), uchar(colour.blue()), uchar(colour.alpha()));
}

QColor qcolor(const KV::RGBA& colour)
{
    return QColor(colour.red, colour.green, colour.blue, colour.alpha);
}

// A colour from the dialog, invalid when cancelled.
QColor chooseColor(QWidget* parent, const QColor& start, const QString& title, bool alpha)
{
    return QColorDialog::getColor(start, parent, title, alpha ? QColorDialog::ShowAlphaChannel
                                                              : QColorDialog::ColorDialogOptions());
}

} // namespace

void PaletteEditor::putBase()
{
    curPal->palette()->fromPalette(basePal);
}

void PaletteEditor::applyHueSat()
{
    curPal->palette()->addHueSaturation(curPal->selection, short(ui->hueHue->value()), short(ui->hueSat->value()));
}

void PaletteEditor::applyRgb()
{
    curPal->palette()->addRGB(curPal->selection, short(ui->rgbR->value()), short(ui->rgbG->value()),
                              short(ui->rgbB->value()));
}

// Zeroes the chosen effects and shows what is left: with both on, resetEffect(true, false) ends in
// the base colours plus the RGB shift; with none left, in basePal itself.
void PaletteEditor::resetEffect(bool hueSat, bool rgb)
{
    // While this is false, hueSatChanged() and rgbChanged() only refresh their number labels, so
    // the setValue() calls below neither repaint the palette nor set the flags again.
    effectLive = false;
    if (hueSat && hueSatOn) {
        ui->hueHue->setValue(0);
        ui->hueSat->setValue(0);
        hueSatOn = false;
    }
    if (rgb && rgbOn) {
        ui->rgbR->setValue(0);
        ui->rgbG->setValue(0);
        ui->rgbB->setValue(0);
        rgbOn = false;
    }
    effectLive = true;
    if (hueSatOn) {
        hueSatChanged(0);
        if (rgbOn)
            rgbChanged(0);
    } else if (rgbOn) {
        rgbChanged(0);
    } else {
        curPal->lock();
        putBase();
        curPal->unlock();
    }
}

// Starts from basePal on every change, so the values never add up: a hue moved from 10 to 20
// shifts the base by 20, not 30. Hue and saturation go on before RGB here and in rgbChanged(), so
// the result doesn't depend on which control moved last.
void PaletteEditor::hueSatChanged(int)
{
    if (effectLive) {
        curPal->lock();
        putBase();
        applyHueSat();
        if (rgbOn)
            applyRgb();
        curPal->unlock();
        hueSatOn = true;
    }
    ui->hueLb->setNum(ui->hueHue->value());
    ui->satLb->setNum(ui->hueSat->value());
}

void PaletteEditor::rgbChanged(int)
{
    if (effectLive) {
        curPal->lock();
        putBase();
        if (hueSatOn)
            applyHueSat();
        applyRgb();
        curPal->unlock();
        rgbOn = true;
    }
    ui->rLb->setNum(ui->rgbR->value());
    ui->gLb->setNum(ui->rgbG->value());
    ui->bLb->setNum(ui->rgbB->value());
}

void PaletteEditor::hueSatNo()
{
    resetEffect(true, false);
}

void PaletteEditor::rgbNo()
{
    resetEffect(false, true);
}

// Restoring the base first keeps the previewed shift from being applied twice. The effect is then
// added outside the lock, and the controls go back to 0 with effectLive off so that they don't
// preview again.
void PaletteEditor::hueSatYes()
{
    curPal->lock();
    putBase();
    curPal->unlock();
    applyHueSat();
    effectLive = false;
    ui->hueHue->setValue(0);
    ui->hueSat->setValue(0);
    effectLive = true;
    hueSatOn = false;
}

void PaletteEditor::rgbYes()
{
    curPal->lock();
    putBase();
    curPal->unlock();
    applyRgb();
    effectLive = false;
    ui->rgbR->setValue(0);
    ui->rgbG->setValue(0);
    ui->rgbB->setValue(0);
    effectLive = true;
    rgbOn = false;
}

void PaletteEditor::effectApply()
{
    // An effect changes the selected colours only: without any it would silently do nothing.
    if (std::none_of(std::begin(curPal->selection), std::end(curPal->selection), [](bool on) { return on; })) {
        QMessageBox::information(this, tr("No color selected"),
                                 tr("Select the colors the effect changes first: click them in the active palette "
                                    "(drag, Shift or Ctrl to select more), or pick them in its image with the "
                                    "Color picker."));
        return;
    }
    resetEffect(true, true);
    // The list counts from 0 and the effect values from 1: the third entry, index 2, gives effect
    // 3.
    curPal->palette()->applyEffect(KV::RGBPaletteEffect(ui->effects->currentIndex() + 1), curPal->selection);
}

void PaletteEditor::swPos()
{
    resetEffect(true, true);
    curPal->palette()->switchColors(curPal->selection, false);
}

void PaletteEditor::grad()
{
    resetEffect(true, true);
    gradStart = chooseColor(this, gradStart, tr("Start color"), true);
    if (!gradStart.isValid())
        return;
    gradEnd = chooseColor(this, gradEnd, tr("End color"), true);
    if (!gradEnd.isValid())
        return;
    curPal->palette()->gradient(curPal->selection, rgba(gradStart), rgba(gradEnd));
}

void PaletteEditor::setCor()
{
    const bool any = std::any_of(std::begin(curPal->selection), std::end(curPal->selection), [](bool on) { return on; });
    // The dialog opens on the first selected entry's colour; firstSelection() is asked only when
    // there is one, and white stands in otherwise.
    const QColor start = any ? qcolor(curPal->palette()->table()[curPal->firstSelection()]) : QColor(Qt::white);
    const QColor chosen = chooseColor(this, start, tr("Color"), true);
    if (chosen.isValid())
        curPal->palette()->setColor(curPal->selection, rgba(chosen));
}

void PaletteEditor::setEntry(KV::PaletteWidget* palette, ushort index)
{
    // The cast to uchar below would turn 256 into entry 0, so larger numbers stop here.
    if (index > 255)
        return;
    const QColor chosen = chooseColor(this, qcolor(curPal->palette()->table()[index]), tr("Color"), true);
    if (chosen.isValid())
        palette->palette()->setColor(uchar(index), rgba(chosen));
}

void PaletteEditor::setCor1(ushort index)
{
    setEntry(pal1, index);
}

void PaletteEditor::setCor2(ushort index)
{
    setEntry(pal2, index);
}

void PaletteEditor::delDupl()
{
    resetEffect(true, true);
    const QColor chosen = chooseColor(this, QColor(255, 0, 255), QString(), false);
    if (chosen.isValid())
        curPal->palette()->clearDuplicated(rgba(chosen).toRGB());
}

void PaletteEditor::addDiff()
{
    resetEffect(true, true);
    const KV::PaletteWidget* other = curPal == pal1 ? pal2 : pal1;
    curPal->palette()->addColors(other->palette()->table());
}

void PaletteEditor::autoOrg()
{
    resetEffect(true, true);
    curPal->palette()->sortByTones();
}

void PaletteEditor::invertAll()
{
    KV::RGBA colours[256];
    curPal->palette()->toPalette(colours);
    std::reverse(std::begin(colours), std::end(colours));
    // Reversing also exchanged the alpha of the two ends; this puts it back. If entry 0 has alpha
    // 0 and entry 255 has 255, both keep theirs while their colours change places.
    std::swap(colours[0].alpha, colours[255].alpha);
    curPal->palette()->fromPalette(colours);
}

void PaletteEditor::optPal()
{
    resetEffect(true, true);
    if (curImg->image().isNull())
        return;
    KV::ColorQuantizer quantizer(256, 8);
    quantizer.processImage(curImg->image());
    KV::RGBA colours[256];
    quantizer.getColorTable(colours);
    curPal->palette()->fromPalette(colours);
}

void PaletteEditor::adaptImg()
{
    resetEffect(true, true);
    if (curImg->image().isNull())
        return;
    KV::RGBA colours[256];
    curPal->palette()->toPalette(colours);
    QImage adapted = curImg->image().copy();
    KV::adaptImageToPalette(adapted, colours);
    curImg->setImage(adapted);
    updateMask(colours, true);
    curImg->update();
}

void PaletteEditor::grayScale()
{
    resetEffect(true, true);
    if (curImg->image().isNull())
        return;
    // The colour of base entry 0 is left out of the conversion: pixels that match it, alpha aside,
    // keep it.
    const QRgb key = qRgb(basePal[0].red, basePal[0].green, basePal[0].blue);
    QImage grey = curImg->image().convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < grey.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(grey.scanLine(y));
        for (int x = 0; x < grey.width(); ++x) {
            const QRgb pixel = line[x] | 0xff000000u;
            // The plain average of the channels: (30, 60, 90) gives 180 / 3 = 60, so the pixel
            // becomes (60, 60, 60).
            const int value = (qRed(pixel) + qGreen(pixel) + qBlue(pixel)) / 3;
            line[x] = (pixel & 0xffffffu) == (key & 0xffffffu) ? pixel : qRgb(value, value, value);
        }
    }
    // The same 256-colour table goes into the indexed image and into the palette, so the pixel
    // indices and the palette entries agree.
    KV::ColorQuantizer quantizer(256, 3);
    quantizer.processImage(grey);
    KV::RGBA table[256];
    quantizer.getColorTable(table);
    QVector<QRgb> colours(256);
    for (int i = 0; i < 256; ++i)
        colours[i] = table[i].toArgb();
    curImg->setImage(grey.convertToFormat(QImage::Format_Indexed8, colours));
    curPal->palette()->fromPalette(table);
}

void PaletteEditor::sendSelection(KV::PaletteWidget* from, KV::PaletteWidget* to)
{
    // Copying into the array emits no signal, so the target is repainted and its selection handler
    // called by hand.
    std::copy(std::begin(from->selection), std::end(from->selection), std::begin(to->selection));
    to->update();
    if (to == pal1)
        pal1SelChanged();
    else
        pal2SelChanged();
}

void PaletteEditor::selToLeft()
{
    sendSelection(pal2, pal1);
}

void PaletteEditor::selToRight()
{
    sendSelection(pal1, pal2);
}

// Pairs the selected entries of both sides in order: with 3 and 7 selected in `from` and 10, 11
// and 12 in `to`, 10 takes 3, 11 takes 7 and 12 keeps its colour. Surplus source entries are
// ignored. The work is done on a copy, so the target palette changes once.
void PaletteEditor::sendColors(KV::PaletteWidget* from, KV::PaletteWidget* to)
{
    resetEffect(true, true);
    KV::RGBA colours[256];
    to->palette()->toPalette(colours);
    const KV::RGBA* source = from->palette()->table();
    int next = 0;
    for (int target = 0; target < 256; ++target) {
        if (!to->selection[target])
            continue;
        while (next < 256 && !from->selection[next])
            ++next;
        if (next == 256)
            break;
        colours[target] = source[next++];
    }
    to->palette()->fromPalette(colours);
}

void PaletteEditor::corToLeft()
{
    sendColors(pal2, pal1);
}

void PaletteEditor::corToRight()
{
    sendColors(pal1, pal2);
}
