/*
 * Checks that wordRuns packs 32-bit words into a form that expandWordRuns turns back into the same
 * bytes. Each table entry is packed once, and the result is then expanded into a buffer of the
 * right size, one word too small and one word too large, and again with its last four bytes cut
 * off. A final check bounds the packed size of one long run.
 */
#include "export/wordruns.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The QByteArray constructor copies the bytes, so the result stays valid after the vector is gone.
QByteArray wordsOf(const std::vector<quint32>& words)
{
    return QByteArray(reinterpret_cast<const char*>(words.data()), int(words.size() * 4));
}

// Runs give back the words they were made of, whatever the lengths of their runs.
TEST(WordRuns, ExpandToTheWordsTheyWereMadeOf)
{
    std::vector<quint32> noise(1000);
    // The multiplier is odd, so after truncation to 32 bits different indexes still give different
    // words and no run forms.
    for (size_t i = 0; i < noise.size(); ++i)
        noise[i] = quint32(i * 2654435761u);
    std::vector<quint32> mixed;
    // Lengths 3, 6 and 9 use the word 7 and the others carry their length in the low byte, so
    // neighbouring runs differ and cannot merge into a longer one.
    for (quint32 length = 1; length <= 9; ++length)
        mixed.insert(mixed.end(), length, length % 3 ? 0xff000000u | length : 7u);
    const struct
    {
        const char* name;
        std::vector<quint32> words;
    } cases[] = {
        {"one word", {5}},
        {"one colour", std::vector<quint32>(5000, 0xff336699u)},
        {"no two alike", noise},
        {"runs of every length from 1 to 9", mixed},
        {"a run after literals, literals after a run", {1, 2, 3, 3, 3, 3, 4, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray source = wordsOf(c.words);
        const QByteArray runs = wordRuns(reinterpret_cast<const uchar*>(source.constData()), source.size());
        QByteArray out(source.size(), '\0');
        ASSERT_TRUE(expandWordRuns(runs, reinterpret_cast<uchar*>(out.data()), out.size()));
        EXPECT_EQ(out, source);
        // Runs that fill less or more than the picture are refused.
        EXPECT_FALSE(expandWordRuns(runs, reinterpret_cast<uchar*>(out.data()), out.size() - 4));
        QByteArray larger(source.size() + 4, '\0');
        EXPECT_FALSE(expandWordRuns(runs, reinterpret_cast<uchar*>(larger.data()), larger.size()));
        EXPECT_FALSE(expandWordRuns(runs.left(runs.size() - 4), reinterpret_cast<uchar*>(out.data()), out.size()));
    }
    // 20000 bytes of one word must pack into fewer than 16. The temporary array lives until the
    // end of the full expression, so its pointer holds during the call.
    EXPECT_LT(wordRuns(reinterpret_cast<const uchar*>(wordsOf(cases[1].words).constData()), 5000 * 4).size(), 16);
}

} // namespace
