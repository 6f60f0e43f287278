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
    static int endOf(const Run& run) { return run.start + run.length; }
    // Unformatted runs go and touching runs of one format join, as a character scan has it.
    template <class Array>
    static void appendJoined(Array& runs, const Run& run);
    quint16 numberOf(const QTextCharFormat& format);
    void fill(int start, int count, const QTextCharFormat& format, qint32* number);
    void place(const Run& run);
    // A run that begins before the end of the last one.
    void placeAmong(const Run& run);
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

// Inline: every token of every line comes through here.

template <class Array>
void LineFormats::appendJoined(Array& runs, const Run& run)
{
    if (run.number == 0)
        return;
    if (!runs.isEmpty() && endOf(runs.last()) == run.start && runs.last().number == run.number)
        runs.last().length += run.length;
    else
        runs.append(run);
}

inline void LineFormats::setToken(int start, int count, CodeParserSyntax::TokenType type, const QTextCharFormat& format)
{
    fill(start, count, format, &m_tokenNumbers[type]);
}

inline void LineFormats::fill(int start, int count, const QTextCharFormat& format, qint32* number)
{
    if (start < 0 || start >= m_length)
        return;
    const int end = qMin(start + count, m_length);
    if (end <= start)
        return;
    qint32 own = -1;
    qint32& n = number ? *number : own;
    if (n < 0)
        n = numberOf(format);
    place({start, end - start, n});
}

inline void LineFormats::place(const Run& run)
{
    // Tokens mostly come in line order: a run past the last one only joins or follows it.
    if (m_runs.isEmpty() || endOf(m_runs.last()) <= run.start)
        appendJoined(m_runs, run);
    else
        placeAmong(run);
}

} // namespace KV
