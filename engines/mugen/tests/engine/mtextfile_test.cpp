// The emulator's definition-text reader: lines, sections, keys, typed values, line
// numbers, rewriting and saving, over small texts and every text file of the fixtures.
#include "engine/flow/mgamesystem.h"
#include "engine/platform/mfile.h"
#include "engine/platform/mtextfile.h"

#include "engine/decimalcommalocale.h"

#include "support/kvtest.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using Engine::MFile;
using Engine::MTextFile;

// Loads the text from memory with the flags.
class Text
{
public:
    // A constructor cannot return the result of the load, so tests ask loaded(). MFile gets a
    // writable pointer into the object's own copy, and the caller's text stays as it was. Raw
    // lines are kept by default because setParameterValue() and save() need them.
    explicit Text(const QByteArray& text, int flags = MTextFile::KeepRawLines) : m_bytes(text)
    {
        MFile file;
        file.open(m_bytes.data(), std::size_t(m_bytes.size()), false);
        m_loaded = reader.load(file, flags);
    }
    bool loaded() const { return m_loaded; }
    MTextFile reader;

private:
    QByteArray m_bytes;
    bool m_loaded = false;
};

TEST(TextFile, ReadsSectionsAndKeysIgnoringCase)
{
    // The text starts with a UTF-8 byte order mark, which must not become part of the first key.
    Text text("\xEF\xBB\xBF" "top = 1\n[Info]\nname=kfm ; the name\nxscale = 2\nx = 3\n[Files]\n[State 200, 1]\n");
    ASSERT_TRUE(text.loaded());
    MTextFile& reader = text.reader;
    EXPECT_EQ(reader.sectionCount(), 3u);
    // No section is selected yet, so the lines above the first header are read. They do not count
    // as a section.
    EXPECT_EQ(reader.parameterValueAsInt("top"), 1);
    ASSERT_TRUE(reader.selectSection("info"));
    EXPECT_STREQ(reader.parameterValue("NAME"), "kfm");
    // "xscale" comes first and also begins with x; names have to match as a whole.
    EXPECT_STREQ(reader.parameterValue("x"), "3");
    ASSERT_TRUE(reader.selectSection("Files"));
    // The search ends with the section: "name" stands in [Info] and is not found from [Files].
    EXPECT_EQ(reader.parameterValue("name"), nullptr);
    EXPECT_FALSE(reader.selectSection("Nothing"));
    // -1 puts the reader in front of the first section, so nextSection() searches the whole text.
    // It has to be set again before the next search, which would otherwise go on from the section
    // just found.
    reader.setCurrentSection(-1);
    EXPECT_STREQ(reader.nextSection("state "), "[State 200, 1]");
    reader.setCurrentSection(-1);
    EXPECT_EQ(reader.nextSection("statedef"), nullptr);
    // Counts headers by how they begin: [Files] starts with f, while [Info] only contains one.
    EXPECT_EQ(reader.sectionCount("f", false), 1u);
}

TEST(TextFile, CutsCommentsInsideQuotesAndReadsRepeatedKeys)
{
    Text text("[S]\ntext = \"a;b\"\nv = 1\nv = 2\nlist = 3, 4\nq = \"a\\tb\\\"\"\n");
    ASSERT_TRUE(text.loaded());
    MTextFile& reader = text.reader;
    ASSERT_TRUE(reader.selectSection("S"));
    // The comment is cut before quotes are looked at, so the value ends at the semicolon and keeps
    // its opening quote.
    EXPECT_STREQ(reader.parameterValue("text"), "\"a");
    EXPECT_STREQ(reader.parameterValue("v"), "1");
    // Goes on behind the line found last, which is how repeated keys are reached one after the
    // other.
    EXPECT_STREQ(reader.nextParameterValue("v"), "2");
    EXPECT_EQ(reader.nextParameterValue("v"), nullptr);
    int a = -1;
    int b = -1;
    // Returns how many values were read, as sscanf does.
    EXPECT_EQ(reader.parameterVariadicValue("list", "%i,%i", &a, &b), 2);
    EXPECT_EQ(a, 3);
    EXPECT_EQ(b, 4);
    b = -1;
    // Only the first value is there, so b keeps what it was set to before the call.
    EXPECT_EQ(reader.parameterVariadicValue("v", "%i,%i", &a, &b), 1);
    EXPECT_EQ(b, -1);
    char quoted[16];
    // Takes off the outer quotes and turns the escapes into a tab and a quote.
    ASSERT_TRUE(reader.parameterValueAsQuotedString("q", quoted, sizeof quoted, false));
    EXPECT_STREQ(quoted, "a\tb\"");
    char plain[] = "no quotes";
    // Works in place; a text without quotes is refused and left unchanged.
    EXPECT_FALSE(MTextFile::expandEscapedString(plain));
    EXPECT_STREQ(plain, "no quotes");
}

TEST(TextFile, WalksKeysAndValuesOfASection)
{
    Text text("[S]\nkey = value\n= nothing\nbare\n[T]\n");
    ASSERT_TRUE(text.loaded());
    MTextFile& reader = text.reader;
    ASSERT_TRUE(reader.selectSection("S"));
    char key[256];
    char value[256];
    ASSERT_TRUE(reader.nextParameter(key, value));
    EXPECT_STREQ(key, "key");
    EXPECT_STREQ(value, "value");
    // Once for the line without a key and once for the line without "=". Each call uses up its
    // line, so false does not mean the end of the section; the null from nextParameter() does.
    EXPECT_FALSE(reader.nextParameter(key, value));
    EXPECT_FALSE(reader.nextParameter(key, value));
    EXPECT_EQ(reader.nextParameter(), nullptr);
    EXPECT_TRUE(reader.resetSectionParameter());
    // The form without arguments hands out the whole line, not split into key and value.
    EXPECT_STREQ(reader.nextParameter(), "key = value");
}

// The game's language code, as the file had it when it loaded, picks "<code>.<name>" first.
TEST(TextFile, LocalizedSectionsFollowTheGamesLanguageAtLoad)
{
    const QByteArray text = "[Info]\nname = plain\n[ja.Info]\nname = localized\n[Files]\n";
    std::strcpy(Engine::g_language, "jap");
    Text localized(text);
    // Cleared before any lookup, which shows that the language was taken at load. It is a global
    // and would otherwise carry over into later tests.
    Engine::g_language[0] = 0;
    Text plain(text);
    ASSERT_TRUE(localized.loaded() && plain.loaded());
    ASSERT_TRUE(plain.reader.selectSectionLocalized("Info"));
    EXPECT_STREQ(plain.reader.parameterValue("name"), "plain");
    // Only three characters are taken: "jap" has no section, the plain one serves.
    ASSERT_TRUE(localized.reader.selectSectionLocalized("Info"));
    EXPECT_STREQ(localized.reader.parameterValue("name"), "plain");
    std::strcpy(Engine::g_language, "ja");
    Text japanese(text);
    Engine::g_language[0] = 0;
    ASSERT_TRUE(japanese.reader.selectSectionLocalized("Info"));
    EXPECT_STREQ(japanese.reader.parameterValue("name"), "localized");
    // There is no [ja.Files], so the plain section serves.
    EXPECT_TRUE(japanese.reader.selectSectionLocalized("Files"));
}

TEST(TextFile, ReadsNumbersWithADecimalPointUnderADecimalCommaLocale)
{
    // Stays in force for the whole test, so both loading and reading happen under the comma
    // locale.
    const DecimalCommaScope comma;
    if (!comma.isActive())
        KVTest::machineLacks("a decimal-comma locale (localedef and /usr/share/i18n/locales/de_DE, Debian package locales)");
    Text text("[Size]\nxscale = 1.5\nyscale = 0.25\npair = 2.5,3.75\nbad = x\n");
    ASSERT_TRUE(text.loaded());
    MTextFile& reader = text.reader;
    ASSERT_TRUE(reader.selectSection("Size"));
    EXPECT_EQ(reader.parameterValueAsFloat("xscale"), 1.5f);
    EXPECT_EQ(reader.parameterValueAsFloat("yscale", 9.0f), 0.25f);
    EXPECT_EQ(reader.parameterValueAsDouble("xscale"), 1.5);
    EXPECT_EQ(reader.parameterValueAsDouble("yscale", 9.0), 0.25);
    // A value that is not a number gives the default passed in.
    EXPECT_EQ(reader.parameterValueAsDouble("bad", 9.0), 9.0);
    float x = 0;
    float y = 0;
    // The C library's own %f would stop at the point here: it would read 2, miss the comma and
    // return 1.
    EXPECT_EQ(reader.parameterVariadicValue("pair", "%f,%f", &x, &y), 2);
    EXPECT_EQ(x, 2.5f);
    EXPECT_EQ(y, 3.75f);
}

TEST(TextFile, NumbersKeptLinesByTheirSourceLines)
{
    Text text("; comment\n\nkey = 1\n[S]\r\n  other = 2  \n", MTextFile::KeepLineNumbers);
    ASSERT_TRUE(text.loaded());
    EXPECT_EQ(text.reader.currentLineNo(), 2u);
    ASSERT_TRUE(text.reader.selectSection("S"));
    EXPECT_EQ(text.reader.currentLineNo(), 4u);
    // The blanks on both sides are gone from the kept line.
    EXPECT_STREQ(text.reader.nextParameter(), "other = 2");
}

// Blank and comment lines between kept lines, and a file's last line, keep their own numbers.
TEST(TextFile, FoundLinesKnowTheirSourceLines)
{
    Text text("[S]\n\n; note\nkey = 1\n; after\nother = 2", MTextFile::KeepLineNumbers);
    ASSERT_TRUE(text.loaded());
    // Unlike currentLineNo(), this counts from one, and 0 means that nothing was found yet.
    EXPECT_EQ(text.reader.foundLineNo(), 0u);
    ASSERT_TRUE(text.reader.selectSection("S"));
    EXPECT_EQ(text.reader.foundLineNo(), 1u);
    EXPECT_EQ(text.reader.parameterValueAsInt("key"), 1);
    EXPECT_EQ(text.reader.foundLineNo(), 4u);
    EXPECT_EQ(text.reader.parameterValueAsInt("other"), 2);
    EXPECT_EQ(text.reader.foundLineNo(), 6u);
}

TEST(TextFile, KeepsLinesLongerThanItsRoomWhole)
{
    // Far longer than an ordinary line, to go past whatever room the reader first sets aside for
    // one.
    const QByteArray value(40000, 'v');
    Text text("[S]\nlong = " + value + "\nafter = 1\n", MTextFile::KeepRawLines);
    ASSERT_TRUE(text.loaded());
    ASSERT_TRUE(text.reader.selectSection("S"));
    EXPECT_EQ(text.reader.parameterValueAsInt("after"), 1);
    // The long value still counts as one line; had it been split, "after" would have a higher
    // number.
    EXPECT_EQ(text.reader.currentLineNo(), 2u);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("long.def"));
    ASSERT_TRUE(text.reader.save(QFile::encodeName(path).constData()));
    // The saved file must equal the source byte for byte.
    EXPECT_EQ(KVTest::readFile(path), "[S]\nlong = " + value + "\nafter = 1\n");
}

TEST(TextFile, RewritesAValueInItsOwnLineAndSavesInOneStep)
{
    Text text("\xEF\xBB\xBF; options\n[Options]\n; volume\nvolume = 50 ; percent\n");
    ASSERT_TRUE(text.loaded());
    ASSERT_TRUE(text.reader.selectSection("Options"));
    ASSERT_TRUE(text.reader.setParameterValue("volume", "%d", 75));
    // Only the raw line that save() writes has changed. The value read from the loaded text stays
    // 50.
    EXPECT_STREQ(text.reader.parameterValue("volume"), "50");
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("options.def"));
    ASSERT_TRUE(text.reader.save(QFile::encodeName(path).constData()));
    // The mark, the comments and the other lines come back as they were. The new value also takes
    // the place of the blank behind the old one, so "50 ;" becomes "75;".
    EXPECT_EQ(KVTest::readFile(path), QByteArray("\xEF\xBB\xBF; options\n[Options]\n; volume\nvolume = 75; percent\n"));

    // A target that cannot be written reports so.
    EXPECT_FALSE(text.reader.save(QFile::encodeName(path + QStringLiteral("/below.def")).constData()));
    Text withoutRaw("[Options]\nvolume = 1\n", MTextFile::KeepLineNumbers);
    ASSERT_TRUE(withoutRaw.reader.selectSection("Options"));
    EXPECT_FALSE(withoutRaw.reader.setParameterValue("volume", "%d", 2));
    // The same path could be written above, so the refusal is due to the raw lines not being kept.
    EXPECT_FALSE(withoutRaw.reader.save(QFile::encodeName(path).constData()));
}

// The kept lines of a file, the way its source lines read: cut at ";", blanks trimmed.
void expectLinesAtTheirSource(const QString& path)
{
    // Works out the expected lines from the bytes alone and compares them with the reader's. An
    // ASSERT in here leaves only this function, so the caller still goes on to the next file.
    const QByteArray bytes = KVTest::readFile(path);
    // Binary files that carry a text suffix (AI hints, UTF-16 readmes) are no definition texts.
    if (bytes.contains('\0'))
        return;
    QList<QByteArray> source = bytes.split('\n');
    MFile file;
    ASSERT_TRUE(file.open(QFile::encodeName(path).constData(), "rb")) << path.toStdString();
    MTextFile reader;
    ASSERT_TRUE(reader.load(file, MTextFile::KeepLineNumbers)) << path.toStdString();
    unsigned kept = 0;
    for (int i = 0; i < source.size(); ++i) {
        QByteArray line = source[i];
        if (i == 0 && line.startsWith("\xEF\xBB\xBF"))
            line.remove(0, 3);
        line.replace('\r', QByteArray());
        // The comment has to go before the trimming, because cutting it can leave blanks at the
        // end of the line.
        const int comment = line.indexOf(';');
        if (comment >= 0)
            line.truncate(comment);
        while (!line.isEmpty() && (line.endsWith(' ') || line.endsWith('\t')))
            line.chop(1);
        while (!line.isEmpty() && (line.startsWith(' ') || line.startsWith('\t')))
            line.remove(0, 1);
        if (line.isEmpty())
            continue;
        // Checked before line(kept) and lineNumber(kept) are asked for a line that may not exist.
        ASSERT_LT(kept, reader.lineCount()) << path.toStdString();
        ASSERT_STREQ(reader.line(kept), line.constData()) << path.toStdString() << ":" << i + 1;
        // The reader numbers lines from zero here, as i does; the message adds one to give the
        // line an editor shows.
        ASSERT_EQ(reader.lineNumber(kept), unsigned(i)) << path.toStdString() << ":" << i + 1;
        ++kept;
    }
    // Catches lines the reader kept beyond those found in the source.
    EXPECT_EQ(kept, reader.lineCount()) << path.toStdString();
}

QStringList textFiles(const QString& root)
{
    static const QStringList suffixes = {QStringLiteral("def"), QStringLiteral("cns"), QStringLiteral("st"),
                                         QStringLiteral("cmd"), QStringLiteral("air"), QStringLiteral("txt")};
    QStringList files;
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString suffix = QFileInfo(path).suffix().toLower();
        // The prefix lets in numbered state files such as .st1 besides the suffixes listed.
        if (suffixes.contains(suffix) || suffix.startsWith(QLatin1String("st")))
            files << path;
    }
    return files;
}

TEST(TextFile, KeepsTheSourceLineOfEveryLineOfTheFixtures)
{
    const QStringList files = textFiles(KVTest::fixturePath(QString())) + textFiles(KVTest::corpusPath(QString()));
    // Without enough files the loop would prove little or nothing.
    ASSERT_GT(files.size(), 100);
    for (const QString& path : files)
        expectLinesAtTheirSource(path);
}

TEST(TextFile, LoadsTruncatedAndRandomTextsSafely)
{
    QByteArray sample = KVTest::readFile(KVTest::fixturePath(QStringLiteral("chars/kfm/kfm.def")));
    // Falls back to a small text, as an empty sample would leave nothing to damage.
    if (sample.isEmpty())
        sample = "[Info]\nname = \"kfm\"\n[Files]\ncmd = kfm.cmd\n";
    // A fixed seed, so that a failing round comes out the same on the next run.
    QRandomGenerator random(39);
    for (int round = 0; round < 300; ++round) {
        QByteArray bytes = sample.left(int(random.bounded(sample.size() + 1)));
        // An empty text has no byte to overwrite and no range to draw from, so it is loaded as it
        // is.
        for (int i = 0; i < 20 && !bytes.isEmpty(); ++i)
            bytes[int(random.bounded(bytes.size()))] = char(random.bounded(256));
        Text text(bytes, int(random.bounded(3)));
        // The reader accepts any bytes, even none; damage shows up only in what it finds in them.
        ASSERT_TRUE(text.loaded());
        MTextFile& reader = text.reader;
        char key[256];
        char value[256];
        // Walks each section to its end. No result is checked, as the point is that the walk ends
        // and stays within the text.
        while (reader.nextSection()) {
            reader.nextParameter(key, value);
            while (reader.nextParameter())
                reader.currentLineNo();
        }
        int a = 0;
        char word[256];
        // The walk has gone past the last section, so the lookup goes back to the first one.
        reader.setCurrentSection(0);
        reader.parameterVariadicValue("name", "%i,%s", &a, word);
    }
}

} // namespace
