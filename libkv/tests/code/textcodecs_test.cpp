#include "kv/core/regexp.h"
#include "kv/code/textcodecs.h"

#include <QTextCodec>

#include <gtest/gtest.h>

namespace {

class TextCodecsTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { KV::TextCodecs::initialize(); }
    void TearDown() override { KV::TextCodecs::setDefaultCodec(0); }
};

TEST_F(TextCodecsTest, NamesIndexesAndGroups)
{
    ASSERT_GT(KV::TextCodecs::count(), 10);
    const int utf8 = KV::TextCodecs::index("utf-8");
    EXPECT_EQ(KV::TextCodecs::name(utf8), QStringLiteral("UTF-8"));
    EXPECT_EQ(KV::TextCodecs::index("no such codec"), 0);
    EXPECT_EQ(KV::TextCodecs::displayName(utf8), QStringLiteral("Unicode"));
    EXPECT_TRUE(KV::TextCodecs::aliases(utf8).startsWith(QStringLiteral("UTF-8")));
}

TEST_F(TextCodecsTest, IndexesAreTheSameAfterEveryBuildOfTheList)
{
    QStringList first;
    for (int i = 0; i < KV::TextCodecs::count(); ++i)
        first << KV::TextCodecs::name(i);
    KV::TextCodecs::initialize();
    QStringList second;
    for (int i = 0; i < KV::TextCodecs::count(); ++i)
        second << KV::TextCodecs::name(i);
    EXPECT_EQ(first, second);
}

TEST_F(TextCodecsTest, IndexesOutsideTheListAreRefused)
{
    KV::TextCodecs::setDefaultCodec(KV::TextCodecs::count() + 5);
    EXPECT_EQ(KV::TextCodecs::defaultCodec(), 0);
    int index = KV::TextCodecs::count() + 1;
    EXPECT_EQ(KV::TextCodecs::stringFromData("abc", &index), QStringLiteral("abc"));
    EXPECT_TRUE(KV::TextCodecs::isValid(index));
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
    const Case cases[] = {
        {"UTF-16 byte-order mark", QByteArray("\xff\xfe" "a\0b\0", 6), "UTF-16LE"},
        {"valid UTF-8", QByteArray("caf\xc3\xa9 na\xc3\xafve \xc3\xa9t\xc3\xa9"), "UTF-8"},
    };
    for (const Case& c : cases) {
        int index = -1;
        KV::TextCodecs::stringFromData(c.bytes, &index);
        EXPECT_EQ(QTextCodec::codecForName(KV::TextCodecs::name(index).toLatin1()),
                  QTextCodec::codecForName(c.codec)) << c.what << " gave " << KV::TextCodecs::name(index).toStdString();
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

TEST_F(TextCodecsTest, ByteOrderMarkIsWrittenOnlyWhenAsked)
{
    const int utf8 = KV::TextCodecs::index("UTF-8");
    EXPECT_EQ(KV::TextCodecs::stringToData(QStringLiteral("a"), utf8, true), QByteArray("\xef\xbb\xbf" "a"));
    EXPECT_EQ(KV::TextCodecs::stringToData(QStringLiteral("a"), utf8, false), QByteArray("a"));
    const int utf16 = KV::TextCodecs::index("UTF-16LE");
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
    EXPECT_EQ(exp.match(text, -6).capturedStart(), 0);
    EXPECT_FALSE(exp.match(text, -8).hasMatch());
    // Overlapping matches count.
    EXPECT_EQ(KV::RegExp(QStringLiteral("aa")).match(QStringLiteral("aaaa"), -1).capturedStart(), 1);
}

} // namespace
