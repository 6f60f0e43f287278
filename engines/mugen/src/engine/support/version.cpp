#include "version.h"

#include "engine/support/mstring.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace Engine {

namespace {

constexpr unsigned DateBase = 0x1000000;
constexpr unsigned LastDate = 20090900;

// Month, day and year as year * 10000 + month * 100 + day; 0 unless all three are read.
// Decimal throughout: "%i" would take the 0 of 08 and 09 as an octal prefix.
long long dateNumber(const char* text)
{
    int month = 0;
    int day = 0;
    int year = 0;
    if (std::sscanf(text, "%d,%d,%d", &month, &day, &year) != 3)
        return 0;
    return static_cast<long long>(year) * 10000 + static_cast<long long>(month) * 100 + day;
}

unsigned dateVersion(const char* text, bool bounded)
{
    const long long number = dateNumber(text);
    if (number <= DateBase || (bounded && number > LastDate))
        return 0;
    return unsigned(number - DateBase);
}

unsigned numberVersion(const char* text, bool bounded)
{
    for (const char* c = text; *c; ++c)
        if (static_cast<unsigned char>(*c) > '9' && static_cast<unsigned char>(*c) <= 127)
            return 0;
    const double x = strToReal64(text);
    // A negative number names no version; nor does one whose parts no 32 bits could hold.
    if (!(x >= 0) || x >= (bounded ? 100.0 : 4294967296.0))
        return 0;
    const auto part = [x](double scale) { return static_cast<std::uint64_t>(std::trunc(x * scale)); };
    return unsigned(part(1) << 24 | (part(10) % 10) << 16 | (part(100) % 10) << 8);
}

// "X.Y.Z" after the prefix; 0 for anything else.
unsigned emulatorVersion(const char* digits)
{
    unsigned parts[3] = {0, 0, 0};
    int part = 0;
    if (!*digits)
        return 0;
    for (const char* c = digits; *c; ++c) {
        if (*c == '.') {
            if (++part > 2)
                return 0;
        } else if (*c >= '0' && *c <= '9') {
            parts[part] = parts[part] * 10 + unsigned(*c - '0');
        } else {
            return 0;
        }
    }
    if (part < 2)
        return 0;
    return 0xE0000000u | (parts[0] & 0xFF) << 16 | (parts[1] & 0xFF) << 8 | (parts[2] & 0xFF);
}

} // namespace

unsigned parseVersion(const char* text)
{
    if (!text)
        return 0;
    if (std::strncmp(text, "vel", 3) == 0)
        return emulatorVersion(text + 3);
    if (std::strchr(text, ','))
        return dateVersion(text, true);
    return numberVersion(text, true);
}

unsigned parseVersionDate(const char* text)
{
    if (!text)
        return 0;
    if (std::strchr(text, ','))
        return dateVersion(text, false);
    return numberVersion(text, false);
}

} // namespace Engine
