#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

// Pulls the encoded sprite bytes out of sprite archives for decoder tests; nothing more of
// the archive is understood here.
namespace ImageTest {

struct EncodedSprite
{
    int width = 0;       // 0 for version 1 sprites (the PCX header holds the size)
    int height = 0;
    int compression = 0; // version 2 compression code; 0 for version 1 (PCX)
    int depth = 8;
    QByteArray data;     // PCX file (version 1) or the stream after the 4-byte size (version 2)
};

// Every non-linked sprite of a version 1.01 archive: its PCX bytes.
QVector<EncodedSprite> pcxSprites(const QByteArray& sff);

// Every non-empty sprite of a version 2 archive with the given compression code.
QVector<EncodedSprite> v2Sprites(const QByteArray& sff, int compression);

} // namespace ImageTest
