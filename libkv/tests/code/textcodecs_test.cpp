/*
 * Tests the list of text codecs and the conversions between file bytes and strings that use it,
 * then the backward search of RegExp. An encoding is handled as an index into the list;
 * stringFromData takes a pointer to one, and the tests pass -1 to have the encoding detected and
 * read the chosen index back. Most conversion tests then save the text with that index and compare
 * bytes, since a file has to survive loading and saving. The list must be initialized before any
 * lookup, which the fixture does once for its suite.
 */
#include "support/kvtest.h"

#include "kv/core/regexp.h"
#include "kv/code/textcodecs.h"

#include <QTextCodec>

#include <gtest/gtest.h>

namespace {

class TextCodecsTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { KV::TextCodecs::initialize(); }
    // The default codec is shared by the whole process, so a test that sets it must not leave it
    // to the next one.
    void TearDown() override { KV::TextCodecs::setDefaultCodec(0); }
};

TEST_F(TextCodecsTest, NamesIndexesAndGroups)
{
    ASSERT_GT(KV::TextCodecs::count(), 10);
    const int utf8 = KV::TextCodecs::index("utf-8");
    EXPECT_EQ(KV::TextCodecs::name(utf8), QStringLiteral("UTF-8"));
    // An unknown name gives 0, which is also the index of a real row; the result alone can't tell
    // the two apart.
    EXPECT_EQ(KV::TextCodecs::index("no such codec"), 0);
    EXPECT_EQ(KV::TextCodecs::displayName(utf8), QStringLiteral("Unicode"));
    EXPECT_TRUE(KV::TextCodecs::aliases(utf8).startsWith(QStringLiteral("UTF-8")));
}

TEST_F(TextCodecsTest, IndexesAreTheSameAfterEveryBuildOfTheList)
{
    QStringList first;
    for (int i = 0; i < KV::TextCodecs::count(); ++i)
        first << KV::TextCodecs::name(i);
    // A second call must not append to the list or reorder it; the names before and after are
    // compared row by row.
    KV::TextCodecs::initialize();
    QStringList second;
    for (int i = 0; i < KV::TextCodecs::count(); ++i)
        second << KV::TextCodecs::name(i);
    EXPECT_EQ(first, second);
}

// The rows, each as all its names, in the order the list had when it was first made with this
// system's Qt and ICU: indexes stored in configurations and documents count on that order.
TEST_F(TextCodecsTest, RowsKeepTheOrderStoredIndexesCountOn)
{
    const QByteArray file = KVTest::readFile(KVTest::sourcePath(QStringLiteral("libkv/tests/data/textcodecrows.txt")));
    // Without this check an unreadable file would show up as a long list of differing rows.
    ASSERT_FALSE(file.isEmpty());
    const QStringList expected = QString::fromLatin1(file).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QStringList rows;
    for (int i = 0; i < KV::TextCodecs::count(); ++i)
        rows << KV::TextCodecs::aliases(i);
    EXPECT_EQ(rows, expected);
}

TEST_F(TextCodecsTest, IndexesOutsideTheListAreRefused)
{
    KV::TextCodecs::setDefaultCodec(KV::TextCodecs::count() + 5);
    EXPECT_EQ(KV::TextCodecs::defaultCodec(), 0);
    int index = KV::TextCodecs::count() + 1;
    // The index is both input and output: count() + 1 is refused, the text is still read, and a
    // valid index comes back.
    EXPECT_EQ(KV::TextCodecs::stringFromData("abc", &index), QStringLiteral("abc"));
    EXPECT_TRUE(KV::TextCodecs::isValid(index));
    // A negative index is refused as well; the letter is then written as its two UTF-8 bytes, C3
    // A9.
    EXPECT_EQ(KV::TextCodecs::stringToData(QStringLiteral("\u00e9"), -7), QByteArray("\xc3\xa9"));
    EXPECT_TRUE(KV::TextCodecs::name(-1).isEmpty());
}

TEST_F(TextCodecsTest, DetectionOrder)
{
    struct Case
    {
        const char* what;
        QByteArray bytes;
        const char* codec;
    };
    // The UTF-16 sample gives its length because it contains zero bytes, at which a plain C string
    // would end.
    const Case cases[] = {
        {"UTF-16 byte-order mark", QByteArray("\xff\xfe" "a\0b\0", 6), "UTF-16LE"},
        {"valid UTF-8", QByteArray("caf\xc3\xa9 na\xc3\xafve \xc3\xa9t\xc3\xa9"), "UTF-8"},
        {"Korean, which the detector calls UHC",
         QByteArray("; \xc7\xd1\xb1\xb9\xbe\xee \xc1\xd6\xbc\xae\xc0\xd4\xb4\xcf\xb4\xd9. \xbf\xa9\xb1\xe2\xbf\xa1\xbc\xad \xb0\xf8\xb0\xdd\xc7\xd5\xb4\xcf\xb4\xd9.\n"
                    "; \xc0\xcc \xbb\xf3\xc5\xc2\xb4\xc2 \xbe\xc6\xc1\xd6 \xc1\xb6\xbf\xe4\xc7\xd5\xb4\xcf\xb4\xd9.\n"),
         "windows-949"},
    };
    for (const Case& c : cases) {
        int index = -1;
        KV::TextCodecs::stringFromData(c.bytes, &index);
        // Codec objects are compared rather than names, because one codec can be listed under
        // several names.
        EXPECT_EQ(QTextCodec::codecForName(KV::TextCodecs::name(index).toLatin1()),
                  QTextCodec::codecForName(c.codec)) << c.what << " gave " << KV::TextCodecs::name(index).toStdString();
    }
}

// The detector takes Chinese lines among ASCII for UTF-8, and a GBK file for Shift-JIS, which
// then reads the closing "]" of "[State 1027, ...]" as half of a character.
TEST_F(TextCodecsTest, MisdetectedChineseIsReadInTheEncodingThatKeepsEveryByte)
{
    struct Case
    {
        const char* what;
        QByteArray bytes;
        QString line;
    };
    const QString header = QStringLiteral("[State 1027, \u649e\u5899\u58f0\u97f3]");
    const Case cases[] = {
        {"a GBK line the detector calls UTF-8",
         QByteArray("velset = 0, 0\n\n[State 1027, \xd7\xb2\xc7\xbd\xc9\xf9\xd2\xf4]\ntype = PlaySnd\n"), header},
        {"a GBK file the detector calls Shift-JIS",
         KVTest::readFile(KVTest::corpusPath(QStringLiteral("chars/Foxy/Foxy-N.cns"))), header},
    };
    for (const Case& c : cases) {
        int index = -1;
        const QString text = KV::TextCodecs::stringFromData(c.bytes, &index);
        EXPECT_EQ(KV::TextCodecs::name(index), QStringLiteral("GBK")) << c.what;
        EXPECT_TRUE(text.contains(c.line + QLatin1Char('\n'))) << c.what;
        // Finding the header proves that one line was read correctly; writing the text back proves
        // that no byte of the file was lost.
        EXPECT_EQ(KV::TextCodecs::stringToData(text, index), c.bytes) << c.what;
    }
}

TEST_F(TextCodecsTest, UndecodableBytesStillGiveText)
{
    const QByteArray bytes("\xff\xfe\xfd\x80\x00\x81", 6);
    int index = -1;
    const QString text = KV::TextCodecs::stringFromData(bytes, &index);
    EXPECT_TRUE(KV::TextCodecs::isValid(index));
    EXPECT_FALSE(text.isEmpty());
}

TEST_F(TextCodecsTest, UndecodableBytesComeBackAsTheyWere)
{
    const int gbk = KV::TextCodecs::index("GBK");
    // A lead byte without its second byte.
    const QByteArray bytes("a\x81 b\xd0\xc2", 6);
    // A valid index on input names the encoding to read with, so nothing is left to detection
    // here.
    int index = gbk;
    const QString text = KV::TextCodecs::stringFromData(bytes, &index);
    // The byte that can't be decoded becomes the lone surrogate 0xDC00 + 0x81 = 0xDC81. The space
    // after it stays a character of its own, and D0 C2 is an ordinary GBK pair.
    EXPECT_EQ(text, QStringLiteral("a") + QChar(0xdc81) + QStringLiteral(" b\u65b0"));
    EXPECT_EQ(KV::TextCodecs::stringToData(text, gbk), bytes);
    // UTF-16 writes any code unit as it is, a lone surrogate too.
    const int utf16 = KV::TextCodecs::index("UTF-16LE");
    // Low byte first, DC41 becomes 41 DC. Treating it as an escaped byte would write 41 alone.
    EXPECT_EQ(KV::TextCodecs::stringToData(QString(QChar(0xdc41)), utf16), QByteArray("\x41\xdc", 2));
}

// The low half of a pair (U+1F44D is D83D DC4D) shares its range with the escaped bytes: a
// character outside the basic plane is written as the codec writes it, never as stray bytes.
TEST_F(TextCodecsTest, CharactersOutsideTheBasicPlaneSaveAsTyped)
{
    // The second character, U+1F4AF, is the pair D83D DCAF. Looked at without its first half, DCAF
    // would pass for the escaped byte AF, so the writer has to recognise pairs.
    const QString outside = QString::fromUtf8("\xf0\x9f\x91\x8d \xf0\x9f\x92\xaf \xf0\xa0\x80\x80 \xf0\xa0\xae\x9f");
    const struct
    {
        const char* codec;
        QString text;
        // False where the codec can't represent the characters. The written bytes are still
        // compared, but reading them back can't give the same text.
        bool holdsThem;
    } cases[] = {
        {"UTF-8", QStringLiteral("name = ") + outside, true},
        {"GB18030", QStringLiteral("name = \u65b0 ") + outside, true},
        {"Shift_JIS", QStringLiteral("name = \u65b0 ") + outside, false},
        // An escaped byte right after a character outside the plane is still a byte.
        {"UTF-8", outside + QChar(0xdc81) + QStringLiteral("a"), true},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.codec);
        const int index = KV::TextCodecs::index(row.codec);
        // index() gives 0 for a name it doesn't know, so the row is checked to be the wanted codec
        // before its output is compared.
        ASSERT_TRUE(KV::TextCodecs::aliases(index).contains(QLatin1String(row.codec), Qt::CaseInsensitive));
        const QByteArray bytes = KV::TextCodecs::stringToData(row.text, index);
        // -1 for the rows without an escaped byte; only the last row has one.
        const qsizetype escape = row.text.indexOf(QChar(0xdc81));
        // IgnoreHeader keeps the codec from writing a byte-order mark, which stringToData doesn't
        // add here either.
        QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
        QTextCodec* codec = QTextCodec::codecForName(row.codec);
        ASSERT_TRUE(codec);
        // What the codec itself writes, the escaped byte as itself.
        const QByteArray expected = escape < 0 ? codec->fromUnicode(row.text.constData(), row.text.size(), &state)
                                               : codec->fromUnicode(row.text.left(escape)) + "\x81"
                                                     + codec->fromUnicode(row.text.mid(escape + 1));
        EXPECT_EQ(bytes.toHex(' '), expected.toHex(' '));
        if (!row.holdsThem)
            continue;
        int read = index;
        EXPECT_EQ(KV::TextCodecs::stringFromData(bytes, &read), row.text);
        EXPECT_EQ(read, index);
    }
}

TEST_F(TextCodecsTest, ByteOrderMarkIsWrittenOnlyWhenAsked)
{
    const int utf8 = KV::TextCodecs::index("UTF-8");
    EXPECT_EQ(KV::TextCodecs::stringToData(QStringLiteral("a"), utf8, true), QByteArray("\xef\xbb\xbf" "a"));
    EXPECT_EQ(KV::TextCodecs::stringToData(QStringLiteral("a"), utf8, false), QByteArray("a"));
    const int utf16 = KV::TextCodecs::index("UTF-16LE");
    // UTF-16 gets no mark either unless asked: "a" is just the bytes 61 00.
    EXPECT_EQ(KV::TextCodecs::stringToData(QStringLiteral("a"), utf16, false), QByteArray("a\0", 2));
    EXPECT_TRUE(KV::TextCodecs::hasByteOrderMark("\xef\xbb\xbf" "x"));
    EXPECT_FALSE(KV::TextCodecs::hasByteOrderMark("x"));
}

TEST(RegExpTest, ForwardAndLastMatchBeforeALimit)
{
    const KV::RegExp exp(QStringLiteral("ab"));
    const QString text = QStringLiteral("ab ab ab");
    EXPECT_EQ(exp.match(text, 1).capturedStart(), 3);
    // from -1: the last match that starts before length - 2.
    EXPECT_EQ(exp.match(text, -1).capturedStart(), 3);
    // The limit moves with the start value: -6 gives 8 - 7 = 1, which leaves the match at 0, and
    // -8 gives -1, which leaves none.
    EXPECT_EQ(exp.match(text, -6).capturedStart(), 0);
    EXPECT_FALSE(exp.match(text, -8).hasMatch());
    // Overlapping matches count.
    EXPECT_EQ(KV::RegExp(QStringLiteral("aa")).match(QStringLiteral("aaaa"), -1).capturedStart(), 1);
}

} // namespace
