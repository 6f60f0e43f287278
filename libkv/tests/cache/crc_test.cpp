/*
 * Checks CRC32 and CRC64 against fixed values and against slow loops that work through one bit at
 * a time. Both start with all bits set and return the register without a final inversion, so a
 * CRC32 result here is the complement of the common CRC-32.
 */
#include "kv/cache/crc.h"

#include <QByteArray>
#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace {

// Bit-at-a-time references, written apart from the table-driven code under test.
quint32 referenceCrc32(const QByteArray& bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (char c : bytes) {
        // Without the cast a signed char above 0x7F would be sign-extended and flip the upper bits
        // of the register too.
        crc ^= uchar(c);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    return crc;
}

quint64 referenceCrc64(const QByteArray& bytes)
{
    quint64 crc = ~0ull;
    for (char c : bytes) {
        crc ^= uchar(c);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? (crc >> 1) ^ 0x95AC9329AC4BC9B5ull : crc >> 1;
    }
    return crc;
}

quint32 crc32Of(const QByteArray& bytes)
{
    return CRC32(bytes.constData(), bytes.size());
}

quint64 crc64Of(const QByteArray& bytes)
{
    return CRC64(bytes.constData(), bytes.size());
}

TEST(Crc, KnownValues)
{
    // The common CRC-32 of this text is 0xCBF43926, whose complement is 0x340BC6D9.
    EXPECT_EQ(crc32Of("123456789"), 0x340BC6D9u);
    EXPECT_EQ(crc32Of("abc"), 0xCADBBE3Du);
    EXPECT_EQ(crc64Of("abc"), 0xF10896EFC03E0514ull);
    EXPECT_EQ(crc64Of("123456789"), referenceCrc64("123456789"));
}

TEST(Crc, EmptyInputGivesTheStartValue)
{
    EXPECT_EQ(CRC32(nullptr, 0), 0xFFFFFFFFu);
    EXPECT_EQ(CRC64(nullptr, 0), ~0ull);
}

// Every length up to several 64-byte blocks, so that each wide step, the 16-byte steps and
// the tail all count, and one long buffer.
TEST(Crc, MatchesBitwiseReferenceForAnyLengthAndAlignment)
{
    QByteArray buffer(300, Qt::Uninitialized);
    QRandomGenerator random(1234);
    for (char& c : buffer)
        c = char(random.bounded(256));
    for (int offset = 0; offset < 3; ++offset) {
        for (int length = 0; length + offset <= buffer.size(); ++length) {
            const QByteArray slice = buffer.mid(offset, length);
            // The code under test reads inside buffer, so offset shifts its alignment, while the
            // reference gets the same bytes in slice.
            const char* start = buffer.constData() + offset;
            ASSERT_EQ(CRC32(start, length), referenceCrc32(slice)) << offset << " " << length;
            ASSERT_EQ(CRC64(start, length), referenceCrc64(slice)) << offset << " " << length;
        }
    }
    // The 7 extra bytes keep the length from being a multiple of the wide steps.
    QByteArray large((1 << 20) + 7, Qt::Uninitialized);
    for (char& c : large)
        c = char(random.bounded(256));
    EXPECT_EQ(crc32Of(large), referenceCrc32(large));
}

} // namespace
