#include "lineformats.h"

#include <QVarLengthArray>

#include <algorithm>
#include <iterator>

namespace KV {

LineFormats::LineFormats()
    : m_formats(1)
{
    clear();
}

void LineFormats::reset(int length)
{
    m_characters.fill(0, qMax(length, 0));
}

void LineFormats::clear()
{
    m_characters.clear();
    std::fill(std::begin(m_tokenNumbers), std::end(m_tokenNumbers), -1);
}

quint16 LineFormats::numberOf(const QTextCharFormat& format)
{
    // Equal formats share a number, so that runs break where the formats differ.
    for (int i = 0; i < m_formats.size(); ++i) {
        if (m_formats.at(i) == format)
            return quint16(i);
    }
    m_formats.append(format);
    return quint16(m_formats.size() - 1);
}

void LineFormats::set(int start, int count, const QTextCharFormat& format)
{
    fill(start, count, format, nullptr);
}

void LineFormats::setToken(int start, int count, CodeParserSyntax::TokenType type, const QTextCharFormat& format)
{
    fill(start, count, format, &m_tokenNumbers[type]);
}

void LineFormats::fill(int start, int count, const QTextCharFormat& format, qint32* number)
{
    if (start < 0 || start >= m_characters.size())
        return;
    const int end = qMin(start + count, m_characters.size());
    if (end <= start)
        return;
    qint32 own = -1;
    qint32& n = number ? *number : own;
    if (n < 0)
        n = numberOf(format);
    std::fill(m_characters.begin() + start, m_characters.begin() + end, quint16(n));
}

QVector<QTextLayout::FormatRange> LineFormats::ranges() const
{
    Runs found;
    runs(&found);
    return ranges(found);
}

QVector<QTextLayout::FormatRange> LineFormats::ranges(const Runs& runs) const
{
    // Made at their size: a layout keeps them.
    QVector<QTextLayout::FormatRange> out(runs.size());
    for (int r = 0; r < runs.size(); ++r) {
        out[r].start = runs[r].start;
        out[r].length = runs[r].length;
        out[r].format = m_formats.at(runs[r].number);
    }
    return out;
}

void LineFormats::runs(Runs* out) const
{
    // Found on the stack and copied at their number: a line of many runs grows the kept
    // array once, not once per doubling.
    QVarLengthArray<Run, 64> found;
    const int length = m_characters.size();
    int i = 0;
    while (i < length) {
        while (i < length && m_characters.at(i) == 0)
            ++i;
        if (i == length)
            break;
        const int start = i;
        const quint16 number = m_characters.at(i);
        while (i < length && m_characters.at(i) == number)
            ++i;
        found.append({start, i - start, number});
    }
    out->clear();
    out->append(found.constData(), found.size());
}

} // namespace KV
