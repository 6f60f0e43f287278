/*
 * Edits, loads and saves a palette of 256 colours that lives in the caller's memory. The editing
 * methods work in place between the signals changing and changed, so a listener can look at the
 * old state first and the new one afterwards; empty is the exception. Methods with a mask touch
 * the entries it marks, or the whole palette when it is null. Loading picks a decoder by format
 * name or by the content's first bytes, and saving tries the built-in writers before the
 * extensions.
 */
#include "paletteobject.h"

#include "kv/extension/extensionmanager.h"
#include "kv/image/imagefile.h"
#include "kv/image/palettefiles.h"
#include "kv/image/palettewriters.h"
#include "kv/extension/palettereaderextension.h"
#include "kv/extension/palettewriterextension.h"

#include <QColor>
#include <QIODevice>
#include <QImage>
#include <QStringList>

#include <algorithm>
#include <cstring>

namespace KV {

namespace {

bool selected(const bool* mask, int i)
{
    return !mask || mask[i];
}

unsigned char clampByte(int value)
{
    return static_cast<unsigned char>(qBound(0, value, 255));
}

int squaredDistance(const RGBA& a, const RGBA& b)
{
    // Alpha is left out; the largest sum, 3 * 255 * 255 = 195075, fits an int.
    const int r = a.red - b.red, g = a.green - b.green, bl = a.blue - b.blue;
    return r * r + g * g + bl * bl;
}

// Step k of n from one channel value to another; truncates toward zero.
std::uint8_t step(std::uint8_t from, std::uint8_t to, int k, int n)
{
    // A range of one entry is the start colour (n - 1 would be a division by zero).
    if (n < 2)
        return from;
    // k = n - 1 lands exactly on the target. From 100 to 0 over 4 entries, k = 1 gives 100 + -100
    // / 3 = 67.
    return std::uint8_t(from + k * (int(to) - int(from)) / (n - 1));
}

RGBA gradientAt(const RGBA& from, const RGBA& to, int k, int n)
{
    return RGBA(step(from.red, to.red, k, n), step(from.green, to.green, k, n), step(from.blue, to.blue, k, n),
                step(from.alpha, to.alpha, k, n));
}

void applyTo(RGBA& c, RGBPaletteEffect effect)
{
    // Taken before a channel changes, as the tinting effects derive their channels from this one
    // mean. Alpha is left as it is.
    const int m = (c.red + c.green + c.blue) / 3;
    switch (effect) {
    case EffectBlueToRed:
    case EffectRedToBlue:
        std::swap(c.red, c.blue);
        break;
    case EffectBlueToGreen:
    case EffectGreenToBlue:
        std::swap(c.green, c.blue);
        break;
    case EffectGreenToRed:
    case EffectRedToGreen:
        std::swap(c.red, c.green);
        break;
    case EffectLighter:
    case EffectMuchLighter:
    case EffectDarker:
    case EffectMuchDarker: {
        const int delta = effect == EffectLighter ? 32 : effect == EffectMuchLighter ? 128
                        : effect == EffectDarker  ? -32 : -128;
        c.red = clampByte(c.red + delta);
        c.green = clampByte(c.green + delta);
        c.blue = clampByte(c.blue + delta);
        break;
    }
    case EffectMonochrome:
        c.red = c.green = c.blue = std::uint8_t(m);
        break;
    case EffectFire:
        c.red = clampByte(m + 100);
        c.green = std::uint8_t(m / 2);
        c.blue = 0;
        break;
    case EffectSapphire:
        // At most 255 / 4 + 60 = 123 and 255 / 2 + 60 = 187, so no clamp is needed.
        c.red = std::uint8_t(m / 4 + 60);
        c.green = 0;
        c.blue = std::uint8_t(m / 2 + 60);
        break;
    case EffectStone:
        c.red = c.green = c.blue = std::uint8_t(m < 128 ? m + 50 : m - 50);
        // Tones are pushed across the middle: 127 becomes 177 and 128 becomes 78. Results stay
        // within 50 to 205.
        break;
    }
}

// The colour table of an 8-bit indexed image; other images are no palette.
bool readImageColours(QIODevice* device, const char* format, RGBA (&table)[256])
{
    QImage image;
    if (!loadImage(device, format, image) || image.format() != QImage::Format_Indexed8)
        return false;
    const QVector<QRgb> colours = image.colorTable();
    for (int i = 0; i < colours.size() && i < 256; ++i)
        table[i] = RGBA(colours[i]);
    return true;
}

// The first palette-reader extension of the format that reads the device.
bool readByExtension(QIODevice* device, const char* format, RGBA (&table)[256])
{
    for (Extension* e : ExtensionManager::list(Extension::TypePaletteReader))
        if (qstrcmp(e->extension(), format) == 0 && static_cast<PaletteReaderExtension*>(e)->read(device, table))
            return true;
    return false;
}

// The index of the next selected entry from i in direction dir, or -1 / 256 when none.
int nextSelected(const bool* mask, int i, int dir)
{
    while (i >= 0 && i < 256 && !selected(mask, i))
        i += dir;
    return i;
}

// The formats written here, in the save dialog's order; the format is the file suffix, so
// ".pal", which RIFF and JASC share on reading, is written as RIFF.
struct PaletteFormat
{
    const char* format;
    const char* name;
    bool (*write)(QIODevice*, const RGBA*);
};

const PaletteFormat paletteFormats[] = {
    {"ACT", "Adobe Color Table", saveACT},
    {"PAL", "RIFF Palette", saveRIFF},
    {"ACO", "Adobe Color Swatch", saveACO},
    {"ASE", "Adobe Swatch Exchange", saveASE},
    {"TXT", "Corel Painter Swatches", savePainter},
};

} // namespace

// The palette is kept by pointer, not copied: its 256 entries must outlive the object's use of
// them.
PaletteObject::PaletteObject(RGBA* palette, QObject* parent) : QObject(parent), m_palette(palette) {}

// Images, ACT and ACO are chosen by format name, the rest by their first four bytes, because one
// suffix can stand for different contents. In that last branch the name matters only to the
// extensions.
bool PaletteObject::fromFile(QIODevice* device, const char* format)
{
    if (!device || !device->isReadable())
        return false;
    // Decoding goes into a local table, so a failed load leaves the palette as it was and sends no
    // signal.
    RGBA table[256];
    const QByteArray name(format);
    bool ok = false;
    if (name == "PNG" || name == "PCX" || name == "BMP" || name == "GIF") {
        ok = readImageColours(device, format, table);
    } else if (name == "ACT") {
        ok = loadACT(device, table);
    } else if (name == "ACO") {
        ok = loadACO(device, table);
    } else {
        // peek leaves the position alone, so the chosen loader can read these bytes again.
        const QByteArray magic = device->peek(4);
        // These loaders may fill only part of the table; the rest starts from zero.
        std::memset(table, 0, sizeof table);
        if (magic == "RIFF")
            ok = loadRIFF(device, table);
        else if (magic == "JASC")
            ok = loadJasc(device, table);
        else if (magic == "ASEF")
            ok = loadASE(device, table);
        else if (magic == "ROWS")
            ok = loadPainter(device, table);
        else
            ok = readByExtension(device, format, table);
    }
    if (!ok)
        return false;
    emit changing();
    // Entry 0 becomes fully transparent whatever the file held.
    table[0].alpha = 0;
    std::copy(table, table + 256, m_palette);
    emit changed();
    return true;
}

// Yields a filter string for Qt's file dialogs, such as "Adobe Color Table (*.act);;RIFF Palette
// (*.pal)", with the writer extensions after the built-in formats.
QString paletteSaveFilters()
{
    QStringList filters;
    for (const PaletteFormat& f : paletteFormats)
        filters << QStringLiteral("%1 (*.%2)").arg(QLatin1String(f.name), QString::fromLatin1(f.format).toLower());
    for (Extension* e : ExtensionManager::list(Extension::TypePaletteWriter)) {
        const auto* writer = static_cast<PaletteWriterExtension*>(e);
        filters << QStringLiteral("%1 (*.%2)")
                       .arg(QString::fromUtf8(writer->extensionName()), QString::fromLatin1(writer->extension()).toLower());
    }
    return filters.join(QLatin1String(";;"));
}

// A built-in writer has the last word on its format: its failure is returned without asking the
// extensions, whereas a failing extension passes the turn to the next. Format names must match in
// case, as in "PAL".
bool PaletteObject::toFile(QIODevice* device, const char* format) const
{
    if (!device || !device->isWritable())
        return false;
    for (const PaletteFormat& f : paletteFormats)
        if (qstrcmp(format, f.format) == 0)
            return f.write(device, m_palette);
    for (Extension* e : ExtensionManager::list(Extension::TypePaletteWriter))
        if (qstrcmp(e->extension(), format) == 0 && static_cast<PaletteWriterExtension*>(e)->write(m_palette, device))
            return true;
    return false;
}

void PaletteObject::fromPalette(const RGBA* colours)
{
    emit changing();
    std::copy(colours, colours + 256, m_palette);
    emit changed();
}

void PaletteObject::toPalette(RGBA (&colours)[256]) const
{
    std::copy(m_palette, m_palette + 256, colours);
}

void PaletteObject::setColor(unsigned char index, RGBA colour)
{
    emit changing();
    m_palette[index] = colour;
    emit changed();
}

void PaletteObject::setColor(const bool* mask, RGBA colour)
{
    emit changing();
    for (int i = 0; i < 256; ++i)
        if (selected(mask, i))
            m_palette[i] = colour;
    emit changed();
}

// last is exclusive: first 10 and last 14 give n = 4, so entry 13 gets the end colour and 14
// stays. When last is not above first nothing is written, yet both signals go out.
void PaletteObject::gradient(unsigned char first, const RGBA& from, unsigned char last, const RGBA& to)
{
    emit changing();
    const int n = int(last) - int(first);
    for (int k = 0; k < n; ++k)
        m_palette[first + k] = gradientAt(from, to, k, n);
    emit changed();
}

void PaletteObject::gradient(const bool* mask, RGBA from, RGBA to)
{
    emit changing();
    // Selected entries are counted first, since the step size depends on n, and gaps in the mask
    // do not count. Entries 3, 7 and 20 with red from 0 to 200 get 0, 100 and 200.
    int n = 0;
    for (int i = 0; i < 256; ++i)
        n += selected(mask, i);
    for (int i = 0, k = 0; i < 256; ++i)
        if (selected(mask, i))
            m_palette[i] = gradientAt(from, to, k++, n);
    emit changed();
}

// Of equal colours the one with the highest index survives and the earlier ones take the given
// colour. Entry 0 is neither compared nor changed.
void PaletteObject::clearDuplicated(RGB colour)
{
    emit changing();
    for (int i = 2; i < 256; ++i) {
        // The nearest earlier copy is the only one still standing, so one replacement is enough:
        // with a colour at 1, 2 and 3, i = 2 replaces entry 1 and i = 3 replaces entry 2.
        for (int j = i - 1; j >= 1; --j) {
            if (m_palette[j] == m_palette[i]) {
                m_palette[j] = RGBA(colour);
                break;
            }
        }
    }
    emit changed();
}

// Colours the palette lacks overwrite its entries from 255 downwards. The search also covers
// entries just added, so a missing colour that is repeated in the input takes one slot.
void PaletteObject::addColors(const RGBA* colours)
{
    emit changing();
    int slot = 255;
    for (int c = 0; c < 256 && slot >= 0; ++c) {
        if (std::find(m_palette, m_palette + 256, colours[c]) == m_palette + 256)
            m_palette[slot--] = colours[c];
    }
    emit changed();
}

void PaletteObject::applyEffect(RGBPaletteEffect effect, const bool* mask)
{
    emit changing();
    for (int i = 0; i < 256; ++i)
        if (selected(mask, i))
            applyTo(m_palette[i], effect);
    emit changed();
}

// Mirrors the selected entries: with 2, 5 and 9 selected, 2 and 9 trade places and 5 stays. An
// empty selection gives low = 256 and high = -1, so the loop does not run.
void PaletteObject::switchColors(const bool* mask, bool swapEndAlphas)
{
    emit changing();
    int low = nextSelected(mask, 0, 1);
    int high = nextSelected(mask, 255, -1);
    while (low < high && high > 0 && low != 255) {
        std::swap(m_palette[low], m_palette[high]);
        low = nextSelected(mask, low + 1, 1);
        high = nextSelected(mask, high - 1, -1);
    }
    // After a reversal of the whole palette this returns the two end alphas to their indices, so
    // that a transparent entry 0 stays at 0. It runs whatever the mask selects.
    if (swapEndAlphas)
        std::swap(m_palette[0].alpha, m_palette[255].alpha);
    emit changed();
}

// A greedy chain: entry 0 stays, and each place up to 254 takes the remaining colour nearest to
// the one before it, the last one falling to 255. Entries are only swapped, so no colour is lost
// and alpha travels along.
void PaletteObject::sortByTones()
{
    emit changing();
    for (int i = 1; i < 255; ++i) {
        int best = i;
        int bestDistance = squaredDistance(m_palette[i], m_palette[i - 1]);
        for (int j = i + 1; j < 256; ++j) {
            const int d = squaredDistance(m_palette[j], m_palette[i - 1]);
            if (d < bestDistance) {
                best = j;
                bestDistance = d;
            }
        }
        std::swap(m_palette[i], m_palette[best]);
    }
    emit changed();
}

void PaletteObject::addHueSaturation(const bool* mask, short hue, short saturation)
{
    emit changing();
    for (int i = 0; i < 256; ++i) {
        if (!selected(mask, i))
            continue;
        RGBA& c = m_palette[i];
        const QColor hsl = QColor(c.red, c.green, c.blue).toHsl();
        // Hue is clamped, not wrapped: 350 + 20 gives 359, not 10. QColor reports hue -1 for
        // greys, which the lower bound turns into 0 when no hue is added.
        const QColor shifted = QColor::fromHsl(qBound(0, hsl.hslHue() + hue, 359),
                                               qBound(0, hsl.hslSaturation() + saturation, 255), hsl.lightness())
                                   .toRgb();
        c.red = std::uint8_t(shifted.red());
        c.green = std::uint8_t(shifted.green());
        c.blue = std::uint8_t(shifted.blue());
    }
    emit changed();
}

void PaletteObject::addRGB(const bool* mask, short red, short green, short blue)
{
    emit changing();
    for (int i = 0; i < 256; ++i) {
        if (!selected(mask, i))
            continue;
        RGBA& c = m_palette[i];
        // Sums are formed as int and clamped, so 250 + 10 gives 255 instead of wrapping to 4;
        // alpha stays.
        c.red = clampByte(c.red + red);
        c.green = clampByte(c.green + green);
        c.blue = clampByte(c.blue + blue);
    }
    emit changed();
}

// Scans the palette for the least squared colour distance and looks at alpha only between entries
// equally near. There is no failure result: an entry is returned however far off it lies.
unsigned char PaletteObject::index(RGBA colour) const
{
    int candidate = 0;
    int bestDistance = squaredDistance(m_palette[0], colour);
    std::uint8_t candidateAlphaDiff = std::uint8_t(m_palette[0].alpha - colour.alpha);
    for (int i = 1; i < 256; ++i) {
        const int d = squaredDistance(m_palette[i], colour);
        const int alphaDiff = int(m_palette[i].alpha) - int(colour.alpha);
        if (d < bestDistance || (d == bestDistance && alphaDiff < int(candidateAlphaDiff))) {
            candidate = i;
            bestDistance = d;
            candidateAlphaDiff = std::uint8_t(alphaDiff);
        }
    }
    return static_cast<unsigned char>(candidate);
}

// Zeroes colours and alphas without emitting changing or changed, so listeners are not told.
void PaletteObject::empty()
{
    std::memset(static_cast<void*>(m_palette), 0, 256 * sizeof(RGBA));
}

} // namespace KV
