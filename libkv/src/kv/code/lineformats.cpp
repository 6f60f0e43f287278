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
    m_length = qMax(length, 0);
    m_runs.clear();
}

void LineFormats::clear()
{
    reset(0);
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

void LineFormats::placeAmong(const Run& run)
{
    // The runs [first, last) meet the new one: what they have outside it stays, and the
    // runs either side may join it.
    const int end = endOf(run);
    const auto before = [&run](const Run& r) { return endOf(r) <= run.start; };
    const int first = int(std::partition_point(m_runs.cbegin(), m_runs.cend(), before) - m_runs.cbegin());
    int last = first;
    while (last < m_runs.size() && m_runs.at(last).start < end)
        ++last;
    QVarLengthArray<Run, 5> pieces;
    if (first > 0)
        pieces.append(m_runs.at(first - 1));
    if (first < last && m_runs.at(first).start < run.start) {
        const Run& head = m_runs.at(first);
        pieces.append({head.start, run.start - head.start, head.number});
    }
    pieces.append(run);
    if (first < last && endOf(m_runs.at(last - 1)) > end) {
        const Run& tail = m_runs.at(last - 1);
        pieces.append({end, endOf(tail) - end, tail.number});
    }
    if (last < m_runs.size())
        pieces.append(m_runs.at(last));
    replace(qMax(first - 1, 0), qMin(last + 1, m_runs.size()), pieces.constData(), pieces.size());
}

void LineFormats::replace(int from, int to, const Run* runs, int count)
{
    // The runs [from, to) make way for `runs`, which join as the kept ones do.
    QVarLengthArray<Run, 5> joined;
    for (int i = 0; i < count; ++i)
        appendJoined(joined, runs[i]);
    const int kept = to - from;
    if (joined.size() > kept)
        m_runs.insert(to, joined.size() - kept, Run{});
    else if (joined.size() < kept)
        m_runs.remove(from + joined.size(), kept - joined.size());
    std::copy(joined.cbegin(), joined.cend(), m_runs.begin() + from);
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
    // Copied at their number: a line of many runs grows the kept array once, not once per
    // doubling.
    out->clear();
    out->append(m_runs.constData(), m_runs.size());
}

} // namespace KV
