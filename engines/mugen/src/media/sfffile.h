#pragma once

#include "kv/image/imageinfo.h"
#include "kv/core/rgba.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QPair>
#include <QSet>
#include <QVector>
#include <QtGlobal>

#include <functional>

class QBuffer;
class QIODevice;

namespace KV {
class JobStats;
}

// The byte layout of SFF sprite archives (versions 1.01, 2.00 and 2.01) and its reading
// and writing. Every offset and length read from a file is checked against the file before
// it is used; a file that points outside itself is a load error, never a crash.

// Version 1.01 sprite subheader (32 bytes).
struct SFFv1SubHeader
{
    quint32 next = 0;
    quint32 length = 0;
    qint16 x = 0;
    qint16 y = 0;
    quint16 group = 0;
    quint16 index = 0;
    quint16 link = 0;
    quint8 samePalette = 0;
    char comment[13] = {};
};

// Version 2 sprite node (28 bytes).
struct SFFv2Sprite
{
    quint16 group = 0;
    quint16 index = 0;
    quint16 width = 0;
    quint16 height = 0;
    qint16 x = 0;
    qint16 y = 0;
    quint16 link = 0;
    quint8 compression = 0;
    quint8 depth = 0;
    quint32 offset = 0;
    quint32 length = 0;
    quint16 palette = 0;
    quint16 flags = 0;
};

// Version 2 palette node (16 bytes).
struct SFFv2Palette
{
    quint16 group = 0;
    quint16 index = 0;
    quint16 colours = 0;
    quint16 link = 0;
    quint32 offset = 0;
    quint32 length = 0;
};

class QDataStream;
QDataStream& operator>>(QDataStream& stream, SFFv1SubHeader& header);
QDataStream& operator<<(QDataStream& stream, const SFFv1SubHeader& header);
QDataStream& operator>>(QDataStream& stream, SFFv2Sprite& node);
QDataStream& operator<<(QDataStream& stream, const SFFv2Sprite& node);
QDataStream& operator>>(QDataStream& stream, SFFv2Palette& node);
QDataStream& operator<<(QDataStream& stream, const SFFv2Palette& node);

// The whole content of one SFF file as read or to be written.
class SFFFile
{
public:
    enum Version : quint32 { V101 = 0x01000100, V200 = 0x02000000, V201 = 0x02000100 };

    // Sprite data codec numbers under which stored bytes are kept.
    enum Codec : unsigned { Decoded = 0, RawRows = 1, RLE8 = 2, RLE5 = 3, LZ5 = 4, PNG = 5, PCX = 6 };

    struct Palette
    {
        quint16 group = 0;
        quint16 index = 0;
        quint16 colours = 256;
        // Earlier palette whose colours this one shares; -1 for its own colours.
        int link = -1;
        // 256 colours as red, green, blue, alpha bytes.
        QByteArray rgba;
        // The version 2 node as the file held it, written again wherever it says what the
        // writer would write.
        QByteArray record;
        // Position in the list handed to reading, for a palette the archive had before; -1
        // for one read from the file.
        int existing = -1;
        // The colours as read: the bytes a version 2 file stored, the colours of a version
        // 1.01 image or of a palette file.
        QByteArray loaded;
        // The colours belong to a palette file of the project.
        bool external = false;
    };

    struct Sprite
    {
        quint16 group = 0;
        quint16 index = 0;
        qint16 x = 0;
        qint16 y = 0;
        quint16 flags = 0;
        QString comment;
        // Earlier sprite whose image this one shares; -1 for its own image.
        int link = -1;
        // Position in the palette list; -1 for none.
        int palette = -1;
        // The stored bytes and the codec they are kept under (Decoded: the image's own bytes,
        // or none when `image` holds them).
        unsigned codec = Decoded;
        QByteArray data;
        // The decoded pixels; indexed images hold palette indices (version 1.01 images keep
        // their PCX colour table). Null for a sprite without pixels, and for one that is to be
        // written from its stored bytes: the writer decodes those only when it must encode.
        QImage image;
        // Size and format of pixels that are not decoded.
        KV::ImageInfo info;
        // CRC-32 of the decoded pixels, taken where they were decoded; 0 when not taken.
        unsigned crc = 0;
        // The subheader (version 1.01) or the node followed by the data's size word (version
        // 2) as the file held them; written again wherever they say what the writer would
        // write, so that an unedited sprite keeps its bytes.
        QByteArray record;

        bool hasPixels() const { return !image.isNull() || !data.isEmpty(); }
        // The bytes to keep under `codec`: the stored bytes, or the image's own bytes when it
        // holds decoded pixels.
        QByteArray storedBytes() const;
        // Size and format of the pixels, decoded or not.
        KV::ImageInfo pixelInfo() const;
        // The image, or the stored bytes decoded; null when they do not decode.
        QImage pixels() const;
    };

    quint32 version = V201;
    // A character's archive: version 1.01 gives sprites 0,0 and 9000,0 the character palette.
    bool character = false;
    // The header as read (512 bytes); the fields no reader takes (version 1.01: the group
    // count, the subheader size, the palette type and the comment area; version 2: the
    // reserved fields and the comment area) are written again as they were. Empty for a new
    // file, which gets the computed values and the banner.
    QByteArray header;
    QVector<Sprite> sprites;
    QVector<Palette> palettes;
    // Errors of the last read that did not stop it (broken links and palette indices).
    QStringList messages;

    // Told of the sprite count and of every decoded sprite (from the decoding threads) while
    // reading, of every sprite, palette and the header while writing; may be null.
    KV::JobStats* progress = nullptr;
    // Without, reading keeps no decoded images: each is dropped on its decoding thread once its
    // CRC-32 is taken, leaving stored bytes (the image's own bytes for Decoded), `info` and
    // `crc`, so that a reader which keeps only stored forms never holds or frees them.
    bool keepImages = true;
    // False lists the sprites and palettes without their pixels (no stored bytes, no
    // images): what a search of their numbers needs.
    bool readPixels = true;
    // Reading a version 1.01 character whose sprite 0,0 or 9000,0 brings no colours: may fill
    // the character palette's colours, handed over as 256 opaque black ones.
    std::function<void(KV::RGBA (&colours)[256])> characterColours;
    // When not empty, reading keeps only the sprites of these group and image numbers (a
    // version 1.01 file also its first sprite, which may bring the character palette), each
    // with pixels of its own and the palette the whole file gives it; only the sprites whose
    // pixels or colours they show are decoded.
    QSet<QPair<quint16, quint16>> only;

    // Reads a whole file. `character` applies the engine's character palette rule to version
    // 1.01 files. Palettes in the list beforehand are the archive's own: version 1.01 takes
    // their 1,1 as the character palette and adds its own after them, version 2 replaces
    // those of a group and number it holds and adds the rest after them. False when the file
    // is not a readable SFF, with `error` set unless it lacks the SFF signature; sprites are
    // decoded on the global thread pool.
    bool read(const QByteArray& file, bool character, QString* error);
    // The same from the device's position on; a large file on disk is read in slices on the
    // global pool.
    bool read(QIODevice* device, bool character, QString* error);

    // Pixels the writer had to encode again: the stored form it wrote for the sprite at
    // `sprite` (whose pixels are its own), under `codec`.
    struct Encoded
    {
        int sprite;
        unsigned codec;
        QByteArray data;
    };

    // The file bytes of the content in `version`; empty with `error` set when a sprite cannot
    // be stored in that version. `encoded`, when given, receives what was encoded again.
    QByteArray write(QString* error, QVector<Encoded>* encoded = nullptr) const;
    bool write(QIODevice* device, QString* error, QVector<Encoded>* encoded = nullptr) const;

    // "1.0.1.0" style text of a version word.
    static QString versionText(quint32 version);
    // Image of the sprite at `index`, following links.
    const Sprite& imageSprite(int index) const;

private:
    // Both go on after the 16 bytes of the file start.
    bool readV1(const QByteArray& file, QBuffer& buffer, QDataStream& stream, bool character,
                QString* error);
    bool readV2(const QByteArray& file, QBuffer& buffer, QDataStream& stream, QString* error);
    // Decodes the sprites on the global pool (only those `chosen` marks, when it is not empty),
    // reporting each to `progress`; stored bytes that view `file` get a copy of their own.
    template <typename Item>
    void decodeAll(QVector<Item>& items, void (*decode)(Item&), const QByteArray& file,
                   const QVector<bool>& chosen) const;
    // After a filtered read: the kept sprites alone, a linked one with its pixels.
    void keepOnly(const QVector<bool>& kept);
    // One step of `progress`.
    void step() const;
    // The colours `characterColours` gives, as red, green, blue, alpha bytes.
    QByteArray askCharacterColours() const;
    // The 512 header bytes: the kept ones of a file of this version, else the computed ones
    // with the banner; the sprite count and the offsets are filled in by the writer.
    QByteArray startHeader(quint32 count) const;
    bool pcxData(const Sprite& source, int palette, bool withoutColours, QByteArray& data, const int* root,
                 QVector<Encoded>* encoded) const;
    static QByteArray colourBytes(const Palette& palette);
    bool giveColours(QByteArray& data, const Sprite& source, const Palette& palette) const;
    static bool keepsOwnColours(const Sprite& sprite, const Palette& palette);
    QByteArray writeV1(QString* error, QVector<Encoded>* encoded) const;
    QByteArray writeV2(QString* error, QVector<Encoded>* encoded) const;
    // What a version 2 node stores of one image.
    struct SpriteBytes
    {
        quint8 compression = 0;
        quint8 depth = 0;
        // The size word and the encoded bytes.
        QByteArray bytes;
        bool reencoded = false;
    };
    bool spriteData(const Sprite& source, const QByteArray& record, bool colours32, SpriteBytes& out) const;
    // Colours a version 2 palette node stores: its count, or more when later colours differ
    // from the unstored ones.
    int storedColours(const Palette& palette) const;
    // The first `length` bytes of the colours as a version 2 node stores them.
    QByteArray storedColourBytes(const Palette& palette, int length) const;
    // What reading leaves in the colours a version 2 palette node does not store.
    QByteArray defaultColours() const;
};

// The colours of a palette as a 256-entry colour table.
QVector<QRgb> sffColourTable(const QByteArray& rgba);
