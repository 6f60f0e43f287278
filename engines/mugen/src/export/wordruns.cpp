/*
 * Packs a picture's 32-bit words into counted runs and literals, and unpacks them again. wordRuns
 * scans for equal neighbours and feeds a RunWriter, which appends to one buffer. expandWordRuns
 * walks the same tokens and checks each count against both the input and the output before it
 * copies.
 */
#include "wordruns.h"

#include <emmintrin.h>

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

using Word = quint32;

constexpr Word RunFlag = 0x80000000u;
// The largest count that leaves the top bit free; longer stretches are split over several tokens.
constexpr qint64 MaxCount = RunFlag - 1;
// Shorter runs stay among the literals: a run costs two words.
constexpr qint64 MinRun = 3;

Word wordAt(const uchar* bytes, qint64 i)
{
    Word word;
    std::memcpy(&word, bytes + 4 * i, sizeof word);
    return word;
}

// `count` copies of the word, four at a time.
void fillWords(uchar* out, qint64 count, Word word)
{
    const __m128i four = _mm_set1_epi32(int(word));
    qint64 i = 0;
    for (; count - i >= 4; i += 4)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * i), four);
    for (; i < count; ++i)
        std::memcpy(out + 4 * i, &word, sizeof word);
}

class RunWriter
{
public:
    // A run of three or more words saves at least one, which pays for the count of the literals
    // after it. The tokens thus need about one word more than the input, well within this room.
    explicit RunWriter(qint64 words) : m_out(int(std::min<qint64>((words + words / 2 + 2) * 4, INT_MAX)), Qt::Uninitialized) {}

    void put(Word word)
    {
        std::memcpy(m_out.data() + m_at, &word, sizeof word);
        m_at += int(sizeof word);
    }
    void literals(const uchar* bytes, qint64 from, qint64 to)
    {
        for (qint64 count; from < to; from += count) {
            count = std::min(to - from, MaxCount);
            put(Word(count));
            std::memcpy(m_out.data() + m_at, bytes + 4 * from, size_t(count) * 4);
            m_at += int(count * 4);
        }
    }
    void run(Word word, qint64 count)
    {
        for (qint64 part; count > 0; count -= part) {
            part = std::min(count, MaxCount);
            put(RunFlag | Word(part));
            put(word);
        }
    }
    QByteArray take()
    {
        m_out.resize(m_at);
        return std::move(m_out);
    }

private:
    QByteArray m_out;
    int m_at = 0;
};

} // namespace

QByteArray wordRuns(const uchar* bytes, qint64 size)
{
    const qint64 words = size / 4;
    RunWriter writer(words);
    qint64 literalFrom = 0;
    for (qint64 i = 0; i < words;) {
        const Word word = wordAt(bytes, i);
        qint64 end = i + 1;
        while (end < words && wordAt(bytes, end) == word)
            ++end;
        // The words A A A A B C become 0x80000004, A, 2, B, C. A shorter run leaves literalFrom
        // alone, so its words join the next literals.
        if (end - i >= MinRun) {
            writer.literals(bytes, literalFrom, i);
            writer.run(word, end - i);
            literalFrom = end;
        }
        i = end;
    }
    writer.literals(bytes, literalFrom, words);
    return writer.take();
}

bool expandWordRuns(const QByteArray& runs, uchar* out, qint64 size)
{
    const auto* in = reinterpret_cast<const uchar*>(runs.constData());
    const qint64 tokens = runs.size() / 4;
    const qint64 words = size / 4;
    if (runs.size() % 4 != 0 || size % 4 != 0)
        return false;
    qint64 at = 0;
    for (qint64 i = 0; i < tokens;) {
        const Word token = wordAt(in, i++);
        const qint64 count = token & ~RunFlag;
        // A zero count would make no progress, and a count beyond the words left would write past
        // `out`.
        if (count == 0 || count > words - at)
            return false;
        if (token & RunFlag) {
            if (i == tokens)
                return false;
            fillWords(out + 4 * at, count, wordAt(in, i++));
        } else {
            if (count > tokens - i)
                return false;
            std::memcpy(out + 4 * at, in + 4 * i, size_t(count) * 4);
            i += count;
        }
        at += count;
    }
    // Tokens that end early leave `at` short of the size, which counts as failure too.
    return at == words;
}
