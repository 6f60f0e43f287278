#pragma once

#include "kv/code/codeparsersyntax.h"
#include "kv/kvglobal.h"

#include <QTextCharFormat>
#include <QTextLayout>
#include <QVarLengthArray>
#include <QVector>

namespace KV {

// The formats the highlighting of one line gives its characters, kept as runs of the
// number of their format among the distinct ones of the document, so that setting copies
// no formats and a line's runs can be kept without them.
class KV_EXPORT LineFormats
{
public:
    // A run of equal formats, by the number of its format.
    struct Run
    {
        int start;
        int length;
        int number;
    };
    // Most lines have a few runs: kept inline, a line's runs need no allocation.
    using Runs = QVarLengthArray<Run, 4>;

    LineFormats();
    // A line of `length` characters, none of them formatted.
    void reset(int length);
    // The end of a pass: the token formats may change before the next one. The formats
    // numbered so far stay, since kept runs refer to them.
    void clear();
    // `count` characters from `start` take `format`; characters past the line are left out.
    void set(int start, int count, const QTextCharFormat& format);
    // The same with the format of a token type, which stays the same along the line.
    void setToken(int start, int count, CodeParserSyntax::TokenType type, const QTextCharFormat& format);
    // The runs of equal formats, unformatted characters left out.
    QVector<QTextLayout::FormatRange> ranges() const;
    void runs(Runs* out) const;
    // The ranges of runs kept from an earlier line.
    QVector<QTextLayout::FormatRange> ranges(const Runs& runs) const;

private:
    quint16 numberOf(const QTextCharFormat& format);
    void fill(int start, int count, const QTextCharFormat& format, qint32* number);
    void place(const Run& run);
    void replace(int from, int to, const Run* runs, int count);

    int m_length = 0;
    // In line order, none empty or unformatted, no two of one format touching: what a scan
    // of the characters would find.
    QVarLengthArray<Run, 64> m_runs;
    // The distinct formats met so far; the first is the empty one.
    QVector<QTextCharFormat> m_formats;
    // The number of each token type's format in this pass, -1 before it is used.
    qint32 m_tokenNumbers[CodeParserSyntax::TokenTypeCount];
};

} // namespace KV
