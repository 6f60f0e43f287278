/*
 * Serialises a table of 256 colours into five palette file formats. Each writer builds the whole
 * file in a byte array and passes it to the device in one write, whose outcome is the result.
 * Where a QDataStream is used, its byte order is set before the first number goes out; raw tags
 * are unaffected by it. The table must hold 256 entries, as no length is checked.
 */
#include "palettewriters.h"

#include <QByteArray>
#include <QDataStream>
#include <QIODevice>

namespace KV {

namespace {

bool writeAll(QIODevice* device, const QByteArray& bytes)
{
    // A failed write gives -1 and a partial one a smaller count, so both return false.
    return device->write(bytes) == bytes.size();
}

QDataStream& bigEndian(QDataStream& out)
{
    out.setByteOrder(QDataStream::BigEndian);
    // By default QDataStream writes a float as an eight-byte double, which would overrun the block
    // length saveASE states.
    out.setFloatingPointPrecision(QDataStream::SinglePrecision);
    return out;
}

} // namespace

bool saveACT(QIODevice* device, const RGBA* table)
{
    QByteArray bytes;
    for (int k = 0; k < 256; ++k) {
        const RGBA& c = table[255 - k];
        bytes += char(c.red);
        bytes += char(c.green);
        bytes += char(c.blue);
    }
    return writeAll(device, bytes);
}

bool saveRIFF(QIODevice* device, const RGBA* table)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    // Version and entry count take 4 bytes and the entries 1024, so this is 1028 and the RIFF size
    // below 1040.
    const quint32 dataSize = 4 + 256 * 4;
    out.writeRawData("RIFF", 4);
    // The RIFF size counts the form type, the chunk's name and size, and its data.
    out << quint32(4 + 4 + 4 + dataSize);
    out.writeRawData("PAL data", 8);
    out << dataSize << quint16(0x0300) << quint16(256);
    for (int k = 0; k < 256; ++k) {
        const RGBA& c = table[255 - k];
        out << quint8(c.red) << quint8(c.green) << quint8(c.blue) << quint8(0);
    }
    return writeAll(device, bytes);
}

bool saveACO(QIODevice* device, const RGBA* table)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    bigEndian(out) << quint16(1) << quint16(256);
    // Multiplying by 257 repeats the byte in both halves of the 16-bit value: 128 becomes 32896
    // and 255 becomes 65535.
    for (int i = 0; i < 256; ++i)
        out << quint16(0) << quint16(table[i].red * 257) << quint16(table[i].green * 257)
            << quint16(table[i].blue * 257) << quint16(0);
    return writeAll(device, bytes);
}

bool saveASE(QIODevice* device, const RGBA* table)
{
    // Name length 1: the empty name is its terminating zero.
    const quint32 blockLength = 2 + 2 + 4 + 3 * 4 + 2;
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.writeRawData("ASEF", 4);
    bigEndian(out) << quint16(1) << quint16(0) << quint32(256);
    for (int i = 0; i < 256; ++i) {
        // The length counts only what follows it, 22 bytes, not the block type or itself.
        out << quint16(1) << blockLength << quint16(1) << quint16(0);
        out.writeRawData("RGB ", 4);
        out << table[i].red / 255.0f << table[i].green / 255.0f << table[i].blue / 255.0f;
        // Colour type 2: a normal (not global, not spot) colour.
        out << quint16(2);
    }
    return writeAll(device, bytes);
}

bool savePainter(QIODevice* device, const RGBA* table)
{
    QByteArray text("ROWS 16\nCOLS 16\nWIDTH 16\nHEIGHT 16\nTEXTHEIGHT 0\nSPACING 1\n");
    for (int i = 0; i < 256; ++i)
        text += QByteArray("R: ") + QByteArray::number(table[i].red) + ", G: " + QByteArray::number(table[i].green)
              + ", B: " + QByteArray::number(table[i].blue) + '\n';
    return writeAll(device, text);
}

} // namespace KV
