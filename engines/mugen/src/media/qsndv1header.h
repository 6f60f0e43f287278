#pragma once

#include <QtGlobal>

class QDataStream;

// The byte layout of SND sound archives. A file is 16 raw bytes (signature, version word),
// this header (to offset 512), then one sub-header per sound, each followed by the sound as a
// complete WAV file image. Numbers are little-endian.
struct QSNDv1Header
{
    static const int Offset = 16;     // after signature and version word
    static const int FileSize = 512;  // the whole header, where the first sub-file begins
    static const int CommentSize = 488;

    qint32 count = 0;
    qint32 firstOffset = FileSize;
    char comment[CommentSize] = {};
};

struct QSNDv1SubHeader
{
    static const int Size = 16;

    qint32 next = 0;    // absolute offset of the first byte after this sub-file
    qint32 length = 0;  // byte count of the WAV image; 0: no image follows
    qint32 group = 0;
    qint32 index = 0;
};

QDataStream& operator>>(QDataStream& stream, QSNDv1Header& header);
QDataStream& operator<<(QDataStream& stream, const QSNDv1Header& header);
QDataStream& operator>>(QDataStream& stream, QSNDv1SubHeader& header);
QDataStream& operator<<(QDataStream& stream, const QSNDv1SubHeader& header);
