/*
 * Decodes palette files from a device into a table of 256 colours, with one loader for each format
 * and no palette state kept between calls. The binary loaders read fixed fields and scale the
 * stored samples to bytes; the text loaders split the content into lines and pick out colours by
 * regular expression. Where a file supplies fewer than 256 colours, the remaining ones come from
 * what the caller put in the table, so a caller that wants defaults must set them first.
 */
#include "palettefiles.h"

#include <QColor>
#include <QDataStream>
#include <QIODevice>
#include <QRegularExpression>
#include <QStringList>
#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace KV {

namespace {

// ACT and RIFF store the palette with entry 255 first.
void reverse(RGBA (&table)[256])
{
    std::reverse(table, table + 256);
}

unsigned char clampByte(int value)
{
    return static_cast<unsigned char>(qBound(0, value, 255));
}

unsigned char captureByte(const QRegularExpressionMatch& match, int group)
{
    return clampByte(match.captured(group).toInt());
}

// Fills one entry from a colour line's captures: red, green, blue and an optional alpha.
void setFromCaptures(RGBA& entry, const QRegularExpressionMatch& match)
{
    entry.red = captureByte(match, 1);
    entry.green = captureByte(match, 2);
    entry.blue = captureByte(match, 3);
    entry.alpha = match.captured(4).isEmpty() ? 255 : captureByte(match, 4);
}

RGBA fromQColor(const QColor& colour)
{
    const QColor rgb = colour.toRgb();
    return RGBA(static_cast<std::uint8_t>(rgb.red()), static_cast<std::uint8_t>(rgb.green()),
                static_cast<std::uint8_t>(rgb.blue()), 255);
}

// ASE values are fractions of 1.
int unitToByte(float value)
{
    // 0.5 gives 127.5 and rounds to 128; values outside 0 to 1 are clamped.
    return clampByte(qRound(value * 255.0f));
}

} // namespace

bool loadACT(QIODevice* device, RGBA (&table)[256])
{
    char bytes[768];
    // A short read fails before the table is touched; bytes after the 768th are not read.
    if (device->read(bytes, sizeof bytes) != qint64(sizeof bytes))
        return false;
    for (int k = 0; k < 256; ++k)
        table[k] = RGBA(std::uint8_t(bytes[3 * k]), std::uint8_t(bytes[3 * k + 1]), std::uint8_t(bytes[3 * k + 2]), 255);
    reverse(table);
    return true;
}

bool loadRIFF(QIODevice* device, RGBA (&table)[256])
{
    if (!device->seek(8) || device->read(8) != QByteArrayLiteral("PAL data"))
        return false;
    uchar sizeBytes[4];
    if (device->read(reinterpret_cast<char*>(sizeBytes), 4) != 4)
        return false;
    const quint32 chunkSize = qFromLittleEndian<quint32>(sizeBytes);
    // The chunk holds 4 bytes that the seek to 24 passes over, then 4 bytes per entry: 1028 for a
    // full palette, 68 for 16 colours, which end up at entries 255 to 240. The upper bound keeps
    // the read inside the table.
    if (chunkSize < 4 || chunkSize - 4 > sizeof table)
        return false;
    const qint64 entryBytes = chunkSize - 4;
    if (!device->seek(24) || device->read(reinterpret_cast<char*>(table), entryBytes) != entryBytes)
        return false;
    // Entries are read straight into RGBA, whose layout must match the file's; the flags byte that
    // landed in alpha is replaced here.
    for (RGBA& entry : table)
        entry.alpha = 255;
    reverse(table);
    return true;
}

bool loadJasc(QIODevice* device, RGBA (&table)[256])
{
    const QStringList lines = QString::fromLatin1(device->readAll()).split(QStringLiteral("\r\n"));
    if (lines.size() < 2 || lines.at(0) != QLatin1String("JASC-PAL") || lines.at(1) != QLatin1String("0100"))
        return false;
    static const QRegularExpression colourLine(
        QStringLiteral("^(\\d{1,3})\\s(\\d{1,3})\\s(\\d{1,3})(?:\\s(\\d{1,3}))?$"));
    for (int line = 3, entry = 0; line < lines.size() && entry < 256; ++line, ++entry) {
        const QRegularExpressionMatch match = colourLine.match(lines.at(line));
        if (match.hasMatch())
            setFromCaptures(table[entry], match);
    }
    return true;
}

bool loadACO(QIODevice* device, RGBA (&table)[256])
{
    QDataStream in(device);
    in.setByteOrder(QDataStream::BigEndian);
    quint16 version = 0, count = 0;
    in >> version >> count;
    if (in.status() != QDataStream::Ok || version != 1)
        return false;
    int entry = 0;
    for (unsigned record = 0; record < count && entry < 256; ++record) {
        quint16 space, w, x, y, z;
        in >> space >> w >> x >> y >> z;
        // A file cut short inside its records is no palette.
        if (in.status() != QDataStream::Ok)
            return false;
        // Dividing a 16-bit sample by 257 gives a byte, 65535 becoming 255. A record of another
        // colour space uses up no entry.
        switch (space) {
        case 0:
            table[entry++] = RGBA(std::uint8_t(w / 257), std::uint8_t(x / 257), std::uint8_t(y / 257), 255);
            break;
        case 1:
            table[entry++] = fromQColor(QColor::fromHsv(qRound(w / 182.5487), x / 257, y / 257));
            break;
        case 2:
            // Ink is stored backwards, with 0 as full, whereas fromCmyk takes 255 as full.
            table[entry++] = fromQColor(QColor::fromCmyk(255 - w / 257, 255 - x / 257, 255 - y / 257, 255 - z / 257));
            break;
        case 8: {
            // 0 gives white and 10000 gives 255 - 255 = 0, black; larger values clamp to black.
            const unsigned char grey = clampByte(255 - qRound(w / 39.2157));
            table[entry++] = RGBA(grey, grey, grey, 255);
            break;
        }
        default:
            break;
        }
    }
    return true;
}

bool loadASE(QIODevice* device, RGBA (&table)[256])
{
    if (!device->seek(4))
        return false;
    QDataStream in(device);
    in.setByteOrder(QDataStream::BigEndian);
    // Without this QDataStream would take 8 bytes for each float, where the file has 4.
    in.setFloatingPointPrecision(QDataStream::SinglePrecision);
    quint16 major = 0, minor = 0;
    quint32 blocks = 0;
    in >> major >> minor >> blocks;
    if (in.status() != QDataStream::Ok || major != 1 || minor != 0)
        return false;
    int entry = 0;
    for (quint32 block = 0; block < blocks && entry < 256; ++block) {
        quint16 type = 0;
        quint32 length = 0;
        in >> type >> length;
        if (in.status() != QDataStream::Ok)
            return false;
        if (type != 1) {
            // Group starts, group ends and unknown blocks: their length covers their content.
            if (in.skipRawData(int(qMin<quint32>(length, INT_MAX))) != int(qMin<quint32>(length, INT_MAX)))
                return false;
            continue;
        }
        quint16 nameLength = 0;
        in >> nameLength;
        // The name's length counts 16-bit units, so twice as many bytes are passed over.
        in.skipRawData(2 * nameLength);
        char model[4];
        if (in.readRawData(model, 4) != 4)
            return false;
        float v[4] = {};
        if (std::memcmp(model, "RGB ", 4) == 0) {
            in >> v[0] >> v[1] >> v[2];
            table[entry++] = RGBA(unitToByte(v[0]), unitToByte(v[1]), unitToByte(v[2]), 255);
        } else if (std::memcmp(model, "CMYK", 4) == 0) {
            in >> v[0] >> v[1] >> v[2] >> v[3];
            // Full ink is 1.0 here, so nothing is inverted as it is in loadACO.
            table[entry++] =
                fromQColor(QColor::fromCmyk(unitToByte(v[0]), unitToByte(v[1]), unitToByte(v[2]), unitToByte(v[3])));
        } else if (std::memcmp(model, "Gray", 4) == 0) {
            in >> v[0];
            const unsigned char grey = unitToByte(v[0]);
            table[entry++] = RGBA(grey, grey, grey, 255);
        } else {
            // Another model is taken to hold three 4-byte floats, which brings the stream to the
            // colour type.
            in.skipRawData(12);
        }
        quint16 colourType;
        in >> colourType;
        // Reading past the end only sets the status, so this one check covers the samples and the
        // colour type; the entry may already be stored by then.
        if (in.status() != QDataStream::Ok)
            return false;
    }
    return true;
}

bool loadPainter(QIODevice* device, RGBA (&table)[256])
{
    const QStringList lines = QString::fromLatin1(device->readAll()).split(QLatin1Char('\n'));
    static const QRegularExpression colourLine(QStringLiteral(
        "^R:\\s?(\\d{1,3}),\\s?G:\\s?(\\d{1,3}),\\s?B:\\s?(\\d{1,3})(?:\\s?A:\\s?(\\d{1,3}))?"));
    int entry = 0;
    // Entries advance only on a match, so the colours close up, unlike in loadJasc. The pattern
    // has no end anchor, which lets a trailing CR pass.
    for (int line = 0; line < lines.size() && entry < 256; ++line) {
        const QRegularExpressionMatch match = colourLine.match(lines.at(line));
        if (match.hasMatch())
            setFromCaptures(table[entry++], match);
    }
    return true;
}

} // namespace KV
