// The emulator's files: memory and disk files, the read cache, names and their lookup.
#include "engine/flow/mgamesystem.h"
#include "engine/platform/mfile.h"

#include "support/gamefolder.h"
#include "support/kvtest.h"

#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QTemporaryDir>
#include <QTextCodec>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using Engine::MFile;

// Missing parent folders are made first. The name comes back in the local file encoding because
// MFile takes plain char names. The QFile closes as the function returns, so the bytes are written
// out before a test opens the file. A failed write is recorded but does not stop the test.
std::string writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        ADD_FAILURE() << "cannot write " << path.toStdString();
    return QFile::encodeName(path).toStdString();
}

TEST(EmulatorFile, ReadsLinesOfAMemoryBlock)
{
    char abc[] = "abc";
    MFile file;
    // The length of 3 leaves out the array's terminator, so the end of the line has to come from
    // the block's size.
    ASSERT_TRUE(file.open(abc, 3, false));
    char line[16];
    EXPECT_STREQ(file.readLine(line, sizeof line), "abc");
    EXPECT_EQ(file.readLine(line, sizeof line), nullptr);
    // Seeking back also undoes the end reached by the null read, and the same line can be read
    // again.
    ASSERT_TRUE(file.seek(0, MFile::SeekStart));
    EXPECT_STREQ(file.readLine(line, sizeof line), "abc");

    char twoLines[] = "one\ntwo";
    // The object is opened anew without a close() in between; the new block simply takes the old
    // one's place.
    ASSERT_TRUE(file.open(twoLines, 7, false));
    EXPECT_STREQ(file.readLine(line, sizeof line), "one");
    EXPECT_STREQ(file.readLine(line, sizeof line), "two");
    EXPECT_EQ(file.readLine(line, sizeof line), nullptr);

    // A line longer than the buffer continues with the next call.
    char longLine[] = "abcdef\n";
    ASSERT_TRUE(file.open(longLine, 7, false));
    EXPECT_STREQ(file.readLine(line, 4), "abc");
    EXPECT_STREQ(file.readLine(line, 4), "def");
    // Two calls with a buffer of 4 took the six letters, three at a time. The newline is still
    // unread and gives an empty line, so an empty result is not the end; only null is.
    EXPECT_STREQ(file.readLine(line, 4), "");
    EXPECT_EQ(file.readLine(line, 4), nullptr);
}

TEST(EmulatorFile, ReadsValuesInBothByteOrdersAndShortItems)
{
    unsigned char bytes[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    MFile file;
    ASSERT_TRUE(file.open(bytes, sizeof bytes, false));
    quint32 value = 0;
    ASSERT_TRUE(file.readUInt32BE(value));
    EXPECT_EQ(value, 0x01020304u);
    ASSERT_TRUE(file.seek(0, MFile::SeekStart));
    // The same four bytes, 1 2 3 4, are now taken lowest first, which gives 0x04030201 instead of
    // 0x01020304.
    ASSERT_TRUE(file.readUInt32(value));
    EXPECT_EQ(value, 0x04030201u);
    ASSERT_TRUE(file.seek(0, MFile::SeekStart));
    unsigned char out[12] = {};
    // Three items of four bytes ask for 12 of the 10 there are. Only the two whole items are
    // counted, yet the two bytes left over are copied too, as out[9] shows.
    EXPECT_EQ(file.read(out, 4, 3), 2u);
    EXPECT_TRUE(file.eof());
    EXPECT_EQ(out[9], 10);
    EXPECT_FALSE(file.readUInt32(value));
    // A position past the end or before the start is refused, not moved to the nearest valid one.
    EXPECT_FALSE(file.seek(1, MFile::SeekEnd));
    EXPECT_FALSE(file.seek(-1, MFile::SeekStart));
}

TEST(EmulatorFile, ReadsEveryByteIncludingFF)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Where char is signed, 0xFF reads as -1, the usual value of EOF. A reader that mixed the two
    // up would stop at the first byte. The length is given so that the array holds exactly these
    // three bytes.
    const std::string path = writeFile(folder.filePath(QStringLiteral("ff.bin")), QByteArray("\xFF\x01\xFF", 3));
    for (const char* mode : {"rb", "wb+"}) {
        MFile file;
        ASSERT_TRUE(file.open(path.c_str(), mode[0] == 'r' ? "rb" : "rb+"));
        EXPECT_EQ(static_cast<unsigned char>(file.readChar()), 0xFF) << mode;
        EXPECT_EQ(file.readChar(), 1) << mode;
        EXPECT_EQ(static_cast<unsigned char>(file.readChar()), 0xFF) << mode;
        // Past the end readChar() returns 0, the same as for a zero byte in the file, so a caller
        // needs eof() to tell them apart.
        EXPECT_EQ(file.readChar(), 0) << mode;
        EXPECT_TRUE(file.eof());
    }
    unsigned char memory[] = {0xFF};
    MFile file;
    ASSERT_TRUE(file.open(memory, 1, false));
    EXPECT_EQ(static_cast<unsigned char>(file.readChar()), 0xFF);
    EXPECT_EQ(file.readChar(), 0);
}

TEST(EmulatorFile, ReadsDiskLinesWithoutCarriageReturns)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // QFile writes without its text mode here, so both bytes of each line end reach the disk as
    // given. readLine() has to remove the carriage return itself.
    const std::string path = writeFile(folder.filePath(QStringLiteral("crlf.def")), "[Info]\r\nname = kfm\r\n");
    MFile file;
    ASSERT_TRUE(file.open(path.c_str(), "rt"));
    char line[64];
    EXPECT_STREQ(file.readLine(line, sizeof line), "[Info]");
    EXPECT_STREQ(file.readLine(line, sizeof line), "name = kfm");
    // The newline that closes the last line does not start another, empty one.
    EXPECT_EQ(file.readLine(line, sizeof line), nullptr);
}

TEST(EmulatorFile, SeeksInsideTheCacheWithoutMovingTheDevice)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QByteArray bytes(8000, 0);
    // i * 7 alone repeats every 256 bytes; adding i / 256 makes neighbouring blocks differ. Byte 0
    // is 0 and byte 1024 is 4, so a read from the wrong cache block shows.
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 7 + i / 256);
    const std::string path = writeFile(folder.filePath(QStringLiteral("data.bin")), bytes);
    MFile file;
    ASSERT_TRUE(file.open(path.c_str(), "rb"));
    EXPECT_EQ(file.readChar(), bytes[0]);
    ASSERT_NE(file.file(), nullptr);
    // Reading one character fills a cache of 1024 bytes, so the device stands ahead of the
    // position the caller sees.
    EXPECT_EQ(file.file()->pos(), 1024);
    // Offset 700 lies within the cached bytes 0 to 1023, so only the position inside the cache
    // changes.
    ASSERT_TRUE(file.seek(700, MFile::SeekStart));
    EXPECT_EQ(file.file()->pos(), 1024);
    EXPECT_EQ(file.position(), 700);
    EXPECT_EQ(file.readChar(), bytes[700]);
    ASSERT_TRUE(file.seek(5000, MFile::SeekStart));
    // 5000 lies outside the cache, so the device goes to the start of its 1024-byte block, 4 *
    // 1024 = 4096. It stays there until the next read fills the cache, while position() already
    // answers 5000.
    EXPECT_EQ(file.file()->pos(), 4096);
    EXPECT_EQ(file.position(), 5000);
    EXPECT_EQ(file.readChar(), bytes[5000]);
    ASSERT_TRUE(file.seek(-10, MFile::SeekEnd));
    char tail[16] = {};
    EXPECT_EQ(file.read(tail, 1, 16), 10u);
    EXPECT_EQ(QByteArray(tail, 10), bytes.right(10));
    EXPECT_TRUE(file.eof());
    // The read ended at 8000, so two back is 7998. Having reached the end does not prevent a
    // relative seek.
    ASSERT_TRUE(file.seek(-2, MFile::SeekCurrent));
    EXPECT_EQ(file.position(), 7998);
}

TEST(EmulatorFile, TypesNamesByExtension)
{
    struct Case
    {
        const char* name;
        int type;
    };
    // Letter case does not matter, and different extensions can share a type, as xm and s3m do. A
    // name without an extension, a null name and ".da" give 0, although "t.da" gives 8.
    const Case cases[] = {{"a.flac", 14}, {"KFM.SFF", 2}, {"song.xm", 7}, {".da", 0},   {"noext", 0},
                          {"x.pcx", 1},   {"s.WAV", 3},   {"k.snd", 4},   {"m.Mp3", 5}, {"t.mid", 6},
                          {"t.s3m", 7},   {"t.da", 8},    {"a.zip", 9},   {"a.7z", 10}, {"a.ogg", 11},
                          {"a.png", 12},  {"a.bmp", 13},  {"flac", 0},    {nullptr, 0}};
    // The message replaces a null name with a word, because streaming a null char pointer is
    // undefined.
    for (const Case& c : cases)
        EXPECT_EQ(MFile::typeFromFileName(c.name), c.type) << (c.name ? c.name : "null");
}

TEST(EmulatorFile, ResolvesNamesAgainstABaseFolder)
{
    struct Case
    {
        const char* base;
        const char* name;
        const char* result;
    };
    // A name that already begins with the base is kept as it is, and so is one that starts with a
    // slash or a drive. Others are joined with a single slash. Backslashes are changed in the base
    // but kept in the name, and an empty base adds no slash.
    const Case cases[] = {
        {"chars/kfm", "chars/kfm/kfm.def", "chars/kfm/kfm.def"},
        {"chars/kfm", "kfm.def", "chars/kfm/kfm.def"},
        {"chars\\kfm\\", "x\\y.def", "chars/kfm/x\\y.def"},
        {"chars/kfm", "/abs/kfm.def", "/abs/kfm.def"},
        {"chars/kfm", "c:\\kfm.def", "c:\\kfm.def"},
        {"", "kfm.def", "kfm.def"},
    };
    for (const Case& c : cases) {
        char destination[64];
        ASSERT_TRUE(MFile::absoluteFileName(destination, sizeof destination, c.name, c.base));
        EXPECT_STREQ(destination, c.result) << c.base << " " << c.name;
    }
    // The joined name has 17 characters and needs 18 bytes. When it does not fit, the call fails
    // and leaves an empty string, not a cut name that might match another file.
    char small[8];
    EXPECT_FALSE(MFile::absoluteFileName(small, sizeof small, "kfm.def", "chars/kfm"));
    EXPECT_STREQ(small, "");
}

TEST(EmulatorFile, OpensPathsOfAnyLength)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QString path = folder.path();
    // Six folders of 120 letters, each with its slash, add 726 characters. Each part stays below
    // the usual limit of 255 for one name, so only the length of the whole path is put to the
    // test.
    for (int i = 0; i < 6; ++i)
        path += QLatin1Char('/') + QString(120, QLatin1Char('a' + i));
    const std::string name = writeFile(path + QStringLiteral("/long.def"), "x");
    ASSERT_GT(name.size(), 700u);
    EXPECT_TRUE(MFile::exists(name.c_str()));
    std::string backslashed = name;
    for (char& c : backslashed)
        if (c == '/')
            c = '\\';
    EXPECT_TRUE(MFile::exists(backslashed.c_str()));
}

TEST(EmulatorFile, FindsNamesWrittenInAnotherCaseOrCodePage)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    writeFile(folder.filePath(QStringLiteral("ACT&SOUND/Troglodyte.snd")), "snd");
    // The literal is split before "1" because a hex escape takes every hex digit that follows:
    // "\xB01" would be read as one escape.
    writeFile(folder.filePath(QString::fromUtf8("caf\xC3\xA9/\xE6\x96\xB0" "1.cns")), "cns");
    writeFile(folder.filePath(QStringLiteral("C:/kfm.def")), "def");
    const std::string base = QFile::encodeName(folder.path()).toStdString() + "/";

    MFile file;
    // Folder and file both differ in case from the disk, and the separator between them is a
    // backslash, so each part of the path has to be looked up.
    EXPECT_TRUE(file.open((base + "act&sound\\troglodyte.SND").c_str(), "rb"));
    char line[8];
    EXPECT_STREQ(file.readLine(line, sizeof line), "snd");
    // Latin-1 for the folder, GBK for the file.
    EXPECT_TRUE(file.open((base + "caf\xE9/\xD0\xC2" "1.cns").c_str(), "rb"));
    EXPECT_FALSE(file.open((base + "nothing/here.def").c_str(), "rb"));
    // The object held an open file before the failed call. It ends up closed and does not fall
    // back to that file.
    EXPECT_EQ(file.kind(), MFile::Closed);

    const QString current = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(folder.path()));
    // The folder now holds a directory really named "C:", which a relative lookup would find. The
    // answer is kept in a variable so that the process-wide current folder is restored before the
    // check.
    const bool driveLetter = MFile::exists("C:/kfm.def") || MFile::exists("c:\\kfm.def");
    QDir::setCurrent(current);
    EXPECT_FALSE(driveLetter);
}

TEST(EmulatorFile, RetriesAFailedOpenUnderTheGameFolder)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    writeFile(folder.filePath(QStringLiteral("data/fight.def")), "fight");
    MFile file;
    // With no running game there is no folder to try again in, and the name is not found from the
    // current one.
    EXPECT_FALSE(file.open("data/fight.def", "rb"));
    FlowTest::BlockScope scope(folder.path() + QLatin1Char('/'));
    ASSERT_TRUE(file.open("data/fight.def", "rb"));
    char line[8];
    EXPECT_STREQ(file.readLine(line, sizeof line), "fight");
    // The second try under the game folder follows the same rules for case and backslashes as a
    // direct open.
    EXPECT_TRUE(file.open("DATA\\Fight.def", "rb"));
    EXPECT_FALSE(file.open("data/none.def", "rb"));
}

TEST(EmulatorFile, TheStartOptionsFolderBecomesTheGameFolderOfTheRun)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    writeFile(folder.filePath(QStringLiteral("mugen.cfg")), "cfg");
    const QString current = QDir::currentPath();
    Engine::MStartOptions::init()->gameFolder = QFile::encodeName(folder.path());
    EXPECT_TRUE(MFile::initializeFS(nullptr, "/"));
    // The canonical path is compared because the temporary folder may be reached through a
    // symbolic link, while the current path comes back resolved.
    EXPECT_EQ(QDir::currentPath(), QDir(folder.path()).canonicalPath());
    EXPECT_TRUE(MFile::exists("mugen.cfg"));
    // releaseFS() returns the process to the folder it had before initializeFS(). Relative names
    // in later tests depend on that.
    MFile::releaseFS();
    EXPECT_EQ(QDir::currentPath(), current);

    // A folder that does not exist makes the call fail, and the current folder is left as it was.
    Engine::g_startOptions->gameFolder = QFile::encodeName(folder.filePath(QStringLiteral("missing")));
    EXPECT_FALSE(MFile::initializeFS(nullptr, ""));
    EXPECT_EQ(QDir::currentPath(), current);
    // Empty options change nothing.
    Engine::g_startOptions->gameFolder.clear();
    EXPECT_TRUE(MFile::initializeFS(nullptr, ""));
    EXPECT_EQ(QDir::currentPath(), current);
    Engine::MStartOptions::release();
}

// The names the corpus's definition files write for its files.
TEST(EmulatorFile, OpensTheCorpusNamesAsContentWritesThem)
{
    const QTextCodec* gbk = QTextCodec::codecForName("GBK");
    ASSERT_NE(gbk, nullptr);
    const std::string chars = QFile::encodeName(KVTest::corpusPath(QStringLiteral("chars"))).toStdString();
    // The last two names put GBK bytes after a path in the local file encoding, so the encoding
    // has to be worked out for each part and not once for the whole string.
    const std::string names[] = {
        chars + "/Gandalf/Gandalf.cmd",
        chars + "/Gandalf/Gandalf.air",
        chars + "/TFGAF-HOMAM3-Troglodyte/act&sound/Troglodyte.snd",
        chars + "/Syo Kirishima/" + gbk->fromUnicode(QString::fromUtf8("\xE6\x96\xB0" "1.cns")).toStdString(),
        chars + "/Foxy/" + gbk->fromUnicode(QString::fromUtf8("\xE6\x96\xB0" "3.cns")).toStdString(),
    };
    for (const std::string& name : names) {
        MFile file;
        EXPECT_TRUE(file.open(name.c_str(), "rb")) << name;
        EXPECT_GT(file.size(), 0) << name;
    }
}

TEST(EmulatorFile, ServesAMemoryBlockAsADevice)
{
    char text[] = "RIFF";
    MFile file;
    ASSERT_TRUE(file.open(text, 4, false));
    QIODevice* device = file.file();
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->readAll(), QByteArray("RIFF"));
    // Asking again gives the same device, set back to its start after readAll() had left it at the
    // end.
    EXPECT_EQ(file.file(), device);
    EXPECT_EQ(device->pos(), 0);
    file.close();
    // After close() the device is no longer handed out, and the closed file counts as ended and
    // empty.
    EXPECT_EQ(file.file(), nullptr);
    EXPECT_TRUE(file.eof());
    EXPECT_EQ(file.size(), 0);
}

} // namespace
