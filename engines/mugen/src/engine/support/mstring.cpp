/*
 * Compares and lower-cases text and reads numbers from it independently of the process locale. The
 * strTo readers hand g_cLocale to the C library call, while the strScan readers, whose sscanf has
 * no locale parameter, hold a CLocaleScope around it.
 */
#include "mstring.h"

#include "engine/support/clocalescope.h"

#include <strings.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>

locale_t g_cLocale = nullptr;

namespace {

// Owns g_cLocale for the library's lifetime.
class Locale
{
public:
    Locale() { g_cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr)); }
    ~Locale()
    {
        if (g_cLocale)
            freelocale(g_cLocale);
        g_cLocale = nullptr;
    }
    Locale(const Locale&) = delete;
    Locale& operator=(const Locale&) = delete;
};

// Initialisation order between source files is not fixed, so a static object elsewhere must not
// read numbers in its constructor: g_cLocale may still be null.
const Locale s_locale;

} // namespace

void strtolwr(char* text)
{
    // tolower needs an unsigned char value; a plain char above 127 can be negative.
    for (; *text; ++text)
        *text = char(std::tolower(static_cast<unsigned char>(*text)));
}

bool strcmp_ci(const char* a, const char* b)
{
    return strcasecmp(a, b) == 0;
}

bool strncmp_ci(const char* a, const char* b, int n)
{
    for (int i = 0; i < n; ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
        // Both characters are equal here, so one test finds the end of both: "ab" and "AB" match
        // for n = 2 but not for n = 3.
        if (!a[i])
            return false;
    }
    return true;
}

bool systemLanguageCode(char*)
{
    return false;
}

float strToReal32(const char* text)
{
    return float(strtod_l(text, nullptr, g_cLocale));
}

float strToReal32(const char* text, char** end)
{
    return strtof_l(text, end, g_cLocale);
}

double strToReal64(const char* text)
{
    return strtod_l(text, nullptr, g_cLocale);
}

double strToReal64(const char* text, char** end)
{
    return strtod_l(text, end, g_cLocale);
}

float strScanReal32(const char* text, float defaultValue)
{
    const Engine::CLocaleScope scope;
    float value = 0;
    return std::sscanf(text, "%f", &value) == 1 ? value : defaultValue;
}

double strScanReal64(const char* text, double defaultValue)
{
    const Engine::CLocaleScope scope;
    double value = 0;
    return std::sscanf(text, "%lf", &value) == 1 ? value : defaultValue;
}
