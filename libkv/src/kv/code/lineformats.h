#pragma once

#include "kv/code/codeparsersyntax.h"

#include <QTextCharFormat>
#include <QTextLayout>
#include <QVector>

namespace KV {

// The formats the highlighting of one line gives its characters. A character holds the
// number of its format among the few distinct ones of the line, so that filling and
// setting copy no formats.
class LineFormats
{
public:
    LineFormats();
    // A line of `length` characters, none of them formatted.
    void reset(int length);
    void clear();
    // `count` characters from `start` take `format`; characters past the line are left out.
    void set(int start, int count, const QTextCharFormat& format);
    // The same with the format of a token type, which stays the same along the line.
    void setToken(int start, int count, CodeParserSyntax::TokenType type, const QTextCharFormat& format);
    // The runs of equal formats, unformatted characters left out.
    QVector<QTextLayout::FormatRange> ranges() const;

private:
    quint16 numberOf(const QTextCharFormat& format);
    void fill(int start, int count, const QTextCharFormat& format, qint32* number);

    QVector<quint16> m_characters;
    // The distinct formats of the line; the first is the empty one.
    QVector<QTextCharFormat> m_formats;
    // The number of each token type's format on the line, -1 before it is used.
    qint32 m_tokenNumbers[CodeParserSyntax::TokenTypeCount];
};

} // namespace KV
