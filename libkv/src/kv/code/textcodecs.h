#pragma once

#include "kv/kvglobal.h"

#include <QByteArray>
#include <QString>

class QTextCodec;

namespace KV {

// The registry of text encodings every text file is read and written with. An encoding is
// named by its codec index, its row in the sorted list of the encodings Qt offers, grouped
// and sorted by group; rows of one group keep Qt's order, so an index means the same encoding
// in every build. The list is built on its first use, from any thread, and only read after.
class KV_EXPORT TextCodecs
{
public:
    // Builds the list again; only while no other thread reads it.
    static void initialize();
    static int count();
    // True for a row of the list.
    static bool isValid(int index);

    // First row one of whose names equals `name` ignoring case; 0 when none does.
    static int index(const char* name);
    // Qt's name of the row's encoding; empty for an index outside the list.
    static QString name(int index);
    // The translated group name and language list of the row.
    static QString displayName(int index);
    static QString languages(int index);
    // All names of the row joined by ", ".
    static QString aliases(int index);

    // The row detection falls back to (0: none). An index outside the list means none.
    static void setDefaultCodec(int index);
    static int defaultCodec();

    // Decodes `data`. `*index` is a row to decode with, or negative (or outside the list)
    // to detect the encoding; on return it holds the row used. Nothing is lost: bytes the
    // encoding has no character for (stray bytes, lines in another code page) are kept as
    // characters U+DC00 plus the byte, which stringToData writes back as those bytes. A
    // detected UTF-8 or double-byte encoding that would need such bytes gives way to the
    // first double-byte encoding (GBK, Big5, Shift-JIS, Korean) that reads them all.
    static QString stringFromData(const QByteArray& data, int* index);
    // The detected encoding: byte-order mark, charset detection, trial UTF-8, the default
    // codec, the locale. Never null.
    static QTextCodec* get(const QByteArray& data);
    // `text` encoded with the row's encoding, without a byte-order mark; UTF-8 for an index
    // outside the list.
    static QByteArray stringToData(const QString& text, int index);
    // The same, led by a byte-order mark in that encoding when `byteOrderMark` is true and
    // by none otherwise, so that a file is written back with the mark it was read with.
    static QByteArray stringToData(const QString& text, int index, bool byteOrderMark);
    // Whether `data` starts with a Unicode byte-order mark (decoding drops it).
    static bool hasByteOrderMark(const QByteArray& data);
};

} // namespace KV
