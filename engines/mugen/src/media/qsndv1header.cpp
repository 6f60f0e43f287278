/*
 * Streams the SND header and sub-headers field by field in file order. No operator sets a byte
 * order, and QDataStream starts out big-endian, so the caller must switch the stream to
 * little-endian first.
 */
#include "qsndv1header.h"

#include <QDataStream>

#include <algorithm>

QDataStream& operator>>(QDataStream& stream, QSNDv1Header& header)
{
    stream >> header.count >> header.firstOffset;
    // A short read clears the whole comment, including the part that did arrive.
    if (stream.readRawData(header.comment, QSNDv1Header::CommentSize) != QSNDv1Header::CommentSize)
        std::fill(header.comment, header.comment + QSNDv1Header::CommentSize, '\0');
    return stream;
}

QDataStream& operator<<(QDataStream& stream, const QSNDv1Header& header)
{
    stream << header.count << header.firstOffset;
    stream.writeRawData(header.comment, QSNDv1Header::CommentSize);
    return stream;
}

QDataStream& operator>>(QDataStream& stream, QSNDv1SubHeader& header)
{
    return stream >> header.next >> header.length >> header.group >> header.index;
}

QDataStream& operator<<(QDataStream& stream, const QSNDv1SubHeader& header)
{
    return stream << header.next << header.length << header.group << header.index;
}
