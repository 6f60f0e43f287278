// The emulator's text helpers, number readers, version values and bit positions.
#include "engine/support/bitposition.h"
#include "engine/support/mstring.h"
#include "engine/support/version.h"

#include "engine/decimalcommalocale.h"

#include "support/kvtest.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

TEST(EmulatorStrings, ComparesIgnoringCase)
{
    // True means equal, the other way round from strcmp.
    EXPECT_TRUE(strcmp_ci("KFM.def", "kfm.DEF"));
    EXPECT_FALSE(strcmp_ci("kfm", "kfm2"));
    EXPECT_TRUE(strncmp_ci("Files", "files", 5));
    // All the characters counted must be there: both texts end after three, so asking for four
    // fails, while asking for none succeeds.
    EXPECT_FALSE(strncmp_ci("abc", "abc", 4));
    EXPECT_TRUE(strncmp_ci("x", "y", 0));
    EXPECT_FALSE(strncmp_ci("abd", "abc", 3));
    char text[] = "MiXeD 1";
    // Changes the text in place, so it needs a writable array.
    strtolwr(text);
    EXPECT_STREQ(text, "mixed 1");
}

TEST(EmulatorStrings, ReadsNumbersWithADecimalPointWhateverTheLocale)
{
    const DecimalCommaScope comma;
    if (!comma.isActive())
        KVTest::machineLacks("a decimal-comma locale (localedef and /usr/share/i18n/locales/de_DE, Debian package locales)");
    double viaCLibrary = 0;
    // Shows that the comma locale really is in force; otherwise the checks below would prove
    // nothing.
    ASSERT_EQ(std::sscanf("1,5", "%lf", &viaCLibrary), 1);
    ASSERT_EQ(viaCLibrary, 1.5) << "the locale does not use a decimal comma";
    EXPECT_EQ(strToReal64("1.5"), 1.5);
    EXPECT_EQ(strToReal32("2.25"), 2.25f);
    char* end = nullptr;
    const char* text = "0.75,3";
    EXPECT_EQ(strToReal32(text, &end), 0.75f);
    // Reading stops at the comma, four characters in, even though the locale takes it for a
    // decimal sign.
    EXPECT_EQ(end, text + 4);
    EXPECT_EQ(strToReal64(text, &end), 0.75);
    EXPECT_EQ(strScanReal32("3.5", -1), 3.5f);
    EXPECT_EQ(strScanReal64("-0.125", -1), -0.125);
    // The second argument comes back when the text holds no number.
    EXPECT_EQ(strScanReal64("x", -1), -1);
    EXPECT_EQ(Engine::parseVersion("1.1"), 0x01010000u);
}

TEST(EmulatorStrings, ParsesVersionsOfEveryForm)
{
    // The two readers may differ on one text. Dotted versions put the major number in the top byte
    // and the minor in the next, so "1.1" is 0x01010000. Comma dates give the low 24 bits of year,
    // month and day written together: 20010414 - 0x1000000 = 3233198.
    struct Case
    {
        const char* text;
        unsigned version;
        unsigned date;
    };
    const Case cases[] = {
        {nullptr, 0, 0},
        {"1.0", 0x01000000, 0x01000000},
        {"1.1", 0x01010000, 0x01010000},
        {"04,14,2001", 3233198, 3233198},
        {"12,31,2009", 0, 3314015},
        // Decimal, not octal: "08" and "09" are months.
        {"08,01,2001", 3233585, 3233585},
        {"09,23,2000", 3223707, 3223707},
        {"vel1.2.3", 0xE0010203, 0},
        {"vel1.2", 0, 0},
        {"vel", 0, 0},
        {"1.0b", 0, 0},
        {"100", 0, 0x64000000},
        {"3,9 ,2003", 0, 0},
        {"", 0, 0},
        // Negative and huge numbers name no version.
        {"-1", 0, 0},
        {"-2147483648", 0, 0},
        {"99999999999", 0, 0},
        {"255.5", 0, 0xFF050000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Engine::parseVersion(c.text), c.version) << (c.text ? c.text : "null");
        EXPECT_EQ(Engine::parseVersionDate(c.text), c.date) << (c.text ? c.text : "null");
    }
}

TEST(EmulatorStrings, FindsTheBitOfAPowerOfTwo)
{
    // Covers all 32 positions; 1u keeps the shift into bit 31 unsigned.
    for (unsigned bit = 0; bit < 32; ++bit)
        EXPECT_EQ(Engine::bitPosition(1u << bit), bit);
}

} // namespace
