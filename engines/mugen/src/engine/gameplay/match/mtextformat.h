#pragma once

#include "mugenglobal.h"

#include <cstddef>

namespace Engine {

// Fills a text from a pattern the content gives (round, win and combo texts), never as a
// printf format: only "%i" and "%d" take the next number, "%s" the next name, and "%%" is
// one "%"; everything else, other conversions and those without a value left included, is
// copied as written. The result is cut to the buffer and always ended.
class MTextFormat
{
public:
    MTextFormat(const int* numbers, int numberCount, const char* const* names, int nameCount);
    void apply(const char* pattern, char* out, std::size_t size) const;

private:
    const int* m_numbers;
    int m_numberCount;
    const char* const* m_names;
    int m_nameCount;
};

} // namespace Engine
