/*
 * Checks LineFormats against a slow model that is easy to verify. Each case is a line length and a
 * list of formatting calls; the calls go to LineFormats and also to byCharacter(), which paints
 * one format index per character and then joins equal neighbours. describe() turns both results
 * into text such as "[1+2:2]" (start, length, index into formats()), so a failure shows readable
 * ranges. One LineFormats object serves all the table's cases, which makes reset() part of what is
 * tested.
 */
#include "kv/code/lineformats.h"

#include <QColor>

#include <gtest/gtest.h>

#include <vector>

namespace {

using KV::CodeParserSyntax;
using KV::LineFormats;

// One formatting call: `format` indexes formats(), whose first one is the empty format.
struct Set
{
    // May be negative or past the end of the line. With length 6, the calls {-2, 4, 1} and {-1, 9,
    // 3} drop out whole and {1, 2, 2} alone leaves "[1+2:2]".
    int start;
    int count;
    int format;
};

struct Case
{
    const char* name;
    int length;
    std::vector<Set> sets;
};

std::vector<QTextCharFormat> formats()
{
    // Index 0 stays a default-constructed format, which byCharacter() takes as "not formatted".
    // The other three must differ from it and from one another, since describe() finds an index by
    // comparing formats.
    std::vector<QTextCharFormat> out(4);
    out[1].setForeground(QColor(Qt::red));
    out[2].setForeground(QColor(Qt::green));
    out[3].setFontUnderline(true);
    return out;
}

// What the line's characters say: each takes the format set over it last, and runs of
// equal formats join; unformatted characters, or ones given the empty format, are left out.
QVector<QTextLayout::FormatRange> byCharacter(const Case& c)
{
    const std::vector<QTextCharFormat> all = formats();
    std::vector<int> characters(size_t(c.length), 0);
    for (const Set& s : c.sets) {
        // A call starting outside the line is left out whole.
        if (s.start < 0 || s.start >= c.length)
            continue;
        // A count of zero or less gives an end at or before the start, so the loop paints nothing;
        // an end past the line is cut at its length.
        for (int i = s.start; i < qMin(s.start + s.count, c.length); ++i)
            characters[size_t(i)] = s.format;
    }
    QVector<QTextLayout::FormatRange> out;
    for (int i = 0; i < c.length; ++i) {
        if (characters[size_t(i)] == 0)
            continue;
        // Joining needs both a touching end and an equal format. In "later one bridging equal
        // ones" the last call paints characters 2 to 6 with format 1, so the whole line becomes
        // the single range "[0+9:1]".
        if (!out.isEmpty() && out.last().start + out.last().length == i
            && out.last().format == all[size_t(characters[size_t(i)])]) {
            ++out.last().length;
            continue;
        }
        QTextLayout::FormatRange r;
        r.start = i;
        r.length = 1;
        r.format = all[size_t(characters[size_t(i)])];
        out.append(r);
    }
    return out;
}

QString describe(const QVector<QTextLayout::FormatRange>& ranges)
{
    const std::vector<QTextCharFormat> all = formats();
    QString out;
    for (const QTextLayout::FormatRange& r : ranges) {
        int format = 0;
        // A format that is not in the table leaves the index at 4, which matches no expected text.
        while (format < int(all.size()) && !(all[size_t(format)] == r.format))
            ++format;
        out += QStringLiteral("[%1+%2:%3]").arg(r.start).arg(r.length).arg(format);
    }
    return out;
}

// Overlapping and touching ranges, in and out of line order, past both ends of the line.
const Case cases[] = {
    {"none", 5, {}},
    {"in order", 10, {{0, 2, 1}, {3, 2, 2}, {6, 4, 1}}},
    {"touching equal ones join", 8, {{0, 2, 1}, {2, 3, 1}, {5, 1, 2}}},
    {"later one inside an earlier one", 10, {{0, 10, 1}, {3, 2, 2}}},
    {"later one at an earlier one's start", 10, {{2, 6, 1}, {2, 3, 2}}},
    {"later one at an earlier one's end", 10, {{2, 6, 1}, {5, 3, 2}}},
    {"later one covering several", 12, {{0, 2, 1}, {3, 2, 2}, {6, 2, 1}, {9, 2, 2}, {1, 9, 3}}},
    {"later one covering exactly", 6, {{1, 3, 1}, {1, 3, 2}}},
    {"later one bridging equal ones", 9, {{0, 3, 1}, {3, 3, 2}, {6, 3, 1}, {2, 5, 1}}},
    {"later one filling a gap between equal ones", 9, {{0, 3, 1}, {6, 3, 1}, {3, 3, 1}}},
    {"later one before earlier ones", 10, {{5, 3, 1}, {0, 2, 2}, {2, 3, 2}}},
    {"later equal one inside", 10, {{0, 10, 1}, {4, 2, 1}}},
    {"the empty format clears", 10, {{0, 10, 1}, {3, 4, 0}}},
    {"the empty format over nothing", 6, {{0, 2, 1}, {3, 2, 0}, {4, 2, 2}}},
    {"the empty format splits equal ones apart", 8, {{0, 8, 1}, {2, 1, 0}, {5, 1, 0}, {2, 1, 1}}},
    {"past the line's end", 6, {{4, 5, 1}, {0, 2, 2}, {6, 2, 2}}},
    {"before the line's start", 6, {{-2, 4, 1}, {1, 2, 2}, {-1, 9, 3}}},
    {"empty and negative counts", 6, {{1, 0, 1}, {2, -3, 2}, {0, 2, 3}}},
    {"an empty line", 0, {{0, 3, 1}}},
    {"many overlaps", 16, {{0, 16, 1}, {2, 3, 2}, {8, 4, 3}, {4, 6, 1}, {1, 2, 3}, {10, 6, 2}, {0, 1, 0}, {12, 1, 2}}},
};

TEST(LineFormatsTest, LaterFormatsOverEarlierOnesWinAsPerCharacter)
{
    const std::vector<QTextCharFormat> all = formats();
    LineFormats line;
    for (const Case& c : cases) {
        line.reset(c.length);
        for (const Set& s : c.sets)
            line.set(s.start, s.count, all[size_t(s.format)]);
        const QVector<QTextLayout::FormatRange> expected = byCharacter(c);
        EXPECT_EQ(describe(line.ranges()), describe(expected)) << c.name;
        // The runs copied out of the line must give the same ranges as the line itself.
        LineFormats::Runs kept;
        line.runs(&kept);
        EXPECT_EQ(describe(line.ranges(kept)), describe(expected)) << c.name;
    }
}

TEST(LineFormatsTest, TokenFormatsOverlapLikeOthers)
{
    const std::vector<QTextCharFormat> all = formats();
    LineFormats line;
    line.reset(10);
    line.setToken(0, 6, CodeParserSyntax::Keyword, all[1]);
    line.set(2, 2, all[3]);
    line.setToken(5, 3, CodeParserSyntax::Number, all[2]);
    line.setToken(7, 3, CodeParserSyntax::Keyword, all[1]);
    // The token calls as plain ones. Painted in order they give
    // "[0+2:1][2+2:3][4+1:1][5+2:2][7+3:1]": the keyword is split by the underline, and its last
    // character goes to the number.
    const Case same{"tokens", 10, {{0, 6, 1}, {2, 2, 3}, {5, 3, 2}, {7, 3, 1}}};
    EXPECT_EQ(describe(line.ranges()), describe(byCharacter(same)));
}

} // namespace
