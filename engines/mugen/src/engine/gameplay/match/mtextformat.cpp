/*
 * Walks the pattern once with separate counters for numbers and names, so the two kinds may be
 * mixed in any order.
 */
#include "engine/gameplay/match/mtextformat.h"

#include <cstdio>
#include <cstring>

namespace Engine {

// Keeps only the pointers, so both arrays must outlive the calls to apply.
MTextFormat::MTextFormat(const int* numbers, int numberCount, const char* const* names, int nameCount)
    : m_numbers(numbers)
    , m_numberCount(numberCount)
    , m_names(names)
    , m_nameCount(nameCount)
{
}

void MTextFormat::apply(const char* pattern, char* out, std::size_t size) const
{
    if (!size)
        return;
    std::size_t used = 0;
    int number = 0;
    int name = 0;
    const auto append = [&](const char* text, std::size_t length) {
        // One byte is held back for the ending zero: with size 8 and 5 used, 2 more fit.
        const std::size_t room = size - 1 - used;
        const std::size_t n = length < room ? length : room;
        std::memcpy(out + used, text, n);
        used += n;
    };
    for (const char* p = pattern ? pattern : ""; *p; ++p) {
        // A "%" at the very end gives 0 here and is copied like plain text.
        const char next = p[0] == '%' ? p[1] : 0;
        if (next == '%') {
            append("%", 1);
            ++p;
        } else if ((next == 'i' || next == 'd') && number < m_numberCount) {
            char digits[16];
            const int length = std::snprintf(digits, sizeof digits, "%d", m_numbers[number++]);
            append(digits, std::size_t(length));
            ++p;
        } else if (next == 's' && name < m_nameCount) {
            const char* text = m_names[name++];
            append(text ? text : "", text ? std::strlen(text) : 0);
            ++p;
        } else {
            append(p, 1);
        }
    }
    out[used] = 0;
}

} // namespace Engine
