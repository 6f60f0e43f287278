#include "lineformats.h"

#include <algorithm>

namespace KV {

void LineFormats::reset(int length)
{
    m_characters.fill(0, qMax(length, 0));
    m_formats.resize(1);
    m_formats[0] = QTextCharFormat();
}

void LineFormats::clear()
{
    m_characters.clear();
    m_formats.clear();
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
    if (start < 0 || start >= m_characters.size())
        return;
    const int end = qMin(start + count, m_characters.size());
    if (end <= start)
        return;
    const quint16 number = numberOf(format);
    std::fill(m_characters.begin() + start, m_characters.begin() + end, number);
}

QVector<QTextLayout::FormatRange> LineFormats::ranges() const
{
    const int length = m_characters.size();
    int runs = 0;
    for (int i = 0; i < length; ++i) {
        if (m_characters.at(i) != 0 && (i == 0 || m_characters.at(i - 1) != m_characters.at(i)))
            ++runs;
    }
    QVector<QTextLayout::FormatRange> out;
    out.reserve(runs);
    int i = 0;
    while (i < length) {
        while (i < length && m_characters.at(i) == 0)
            ++i;
        if (i == length)
            break;
        const quint16 number = m_characters.at(i);
        QTextLayout::FormatRange range;
        range.start = i;
        range.format = m_formats.at(number);
        while (i < length && m_characters.at(i) == number)
            ++i;
        range.length = i - range.start;
        out << range;
    }
    return out;
}

} // namespace KV
