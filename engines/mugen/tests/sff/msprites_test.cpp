/*
 * Checks the sprite archive MSprites from loading through editing to saving, together with its
 * sprites, palettes, messages and undo history. The parameterized tests send every available SFF
 * through load, save and load again, and the others build small archives in memory or start from
 * one fixture. Saves run either to the end inside toFile() or in the background, and a background
 * save needs drainSave() before its outcome can be checked. Questions to the user go to an
 * interface with a preset answer, and failing saves are produced by an archive that refuses to
 * commit.
 */
#include "media/mpalette.h"
#include "media/mpalettes.h"
#include "media/msprites.h"
#include "media/sfffile.h"
#include "sff/countingstats.h"

#include "kv/archive/filesystemarchive.h"
#include "kv/core/progressivedeleter.h"
#include "support/askinginterface.h"
#include "support/kvtest.h"
#include "kv/core/rgba.h"
#include "kv/project/simplemessages.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// The file system, except that committing a written file fails.
class UncommittingArchive : public KV::Archive
{
public:
    // The shared file system object, borrowed and not owned. Nearly all calls are passed on to it,
    // so reading and writing work as usual up to the point where a file is committed.
    KV::FileSystemArchive* fs = KV::FileSystemArchive::instance();
    QString name() const override { return fs->name(); }
    QString path() const override { return fs->path(); }
    QString absoluteFilePath(const QString& file) const override { return fs->absoluteFilePath(file); }
    QString absoluteFileName(const QString& file) const override { return fs->absoluteFileName(file); }
    QStringList entries(const QString& dir, QStringList filters, QDir::Filters f, QDir::SortFlags s) const override
    {
        return fs->entries(dir, filters, f, s);
    }
    QIODevice* openFile(const QString& file, QIODevice::OpenMode mode) override { return fs->openFile(file, mode); }
    bool closeFile(QIODevice* device) override
    {
        // The written data is dropped before the failure is reported, so the target file does not
        // appear and the device is still released.
        fs->discardFile(device);
        return false;
    }
    void discardFile(QIODevice* device) override { fs->discardFile(device); }
    bool removeFile(const QString& file) override { return fs->removeFile(file); }
    bool renameFile(const QString& from, const QString& to) override { return fs->renameFile(from, to); }
    void flush() override {}
    bool isReadOnly() const override { return false; }
    bool isWritable(const QString& file) const override { return fs->isWritable(file); }
    bool fileExists(const QString& file) const override { return fs->fileExists(file); }
    bool directoryExists(const QString& dir) const override { return fs->directoryExists(dir); }

protected:
    void free() override {}
};

// Takes width * depth / 8 bytes of each line and leaves out the padding that QImage adds to fill a
// line to 32 bits. An indexed image 5 pixels wide gives 5 bytes a line, not 8. The padding may
// hold anything, so comparing it could make equal images differ. An image without lines gives an
// empty array.
QByteArray pixels(const QImage& image)
{
    QByteArray bytes;
    for (int y = 0; y < image.height(); ++y)
        bytes.append(reinterpret_cast<const char*>(image.constScanLine(y)), image.width() * image.depth() / 8);
    return bytes;
}

// The global pool held to one thread, which waits until this goes: tasks queued meanwhile
// have not started.
class BusyPool
{
public:
    BusyPool() : m_threads(QThreadPool::globalInstance()->maxThreadCount())
    {
        QThreadPool* pool = QThreadPool::globalInstance();
        // Earlier tasks have to end first: one of them could still occupy a thread after the limit
        // is lowered.
        pool->waitForDone();
        pool->setMaxThreadCount(1);
        // The task reports that it runs and then blocks on m_go, which keeps the single thread
        // occupied until the destructor.
        pool->start([this] {
            m_started.release();
            m_go.acquire();
        });
        // Without this wait the constructor could return before the thread is taken.
        m_started.acquire();
    }
    ~BusyPool()
    {
        // The order matters. Waiting before the release would hang, since the blocked task could
        // not end. The wait also has to be over before the semaphores are destroyed, because the
        // task uses them, and the old thread limit comes back last.
        m_go.release();
        QThreadPool::globalInstance()->waitForDone();
        QThreadPool::globalInstance()->setMaxThreadCount(m_threads);
    }
    // The running task holds a pointer to this very object, so a copy would have no task of its
    // own and would release nothing.
    BusyPool(const BusyPool&) = delete;
    BusyPool& operator=(const BusyPool&) = delete;

private:
    int m_threads;
    QSemaphore m_started;
    QSemaphore m_go;
};

// Waits for the background save and then runs the pending events of this thread, so that whatever
// the save queued for it has been handled. Tests call this before they look at the modified state,
// the file name or the written file.
void drainSave(MSprites& sprites)
{
    sprites.waitForSave();
    QCoreApplication::processEvents();
}

class MSpritesTest : public ::testing::Test
{
protected:
    // A new folder for each test, removed with its content afterwards, so no test sees the output
    // of another.
    QTemporaryDir dir;
    KV::FileSystemArchive& fs = *KV::FileSystemArchive::instance();
    QString target() const { return dir.filePath("out.sff"); }
};

// Every SFF of the fixtures and of the corpus, as the absolute path.
std::vector<std::string> archivePaths()
{
    std::vector<std::string> paths;
    // Each root is sorted by itself and the fixtures come first. The order does not depend on how
    // the file system lists its entries, which keeps the index in the test names stable.
    for (const QString& root : {KVTest::fixturePath(""), KVTest::corpusPath("")}) {
        QDirIterator it(root, {"*.sff", "*.SFF"}, QDir::Files, QDirIterator::Subdirectories);
        QStringList found;
        while (it.hasNext())
            found << it.next();
        found.sort();
        for (const QString& path : qAsConst(found))
            paths.push_back(path.toStdString());
    }
    return paths;
}

// Whether a character definition in the archive's folder or the one above names it as its
// sprite file.
bool isCharacterArchive(const QString& path)
{
    // Captures the value up to a semicolon, which starts a comment, or the end of the line.
    // "Sprite = ryuu.sff ; main" gives "ryuu.sff" once it is trimmed.
    const QRegularExpression spriteKey(R"(^\s*sprite\s*=\s*([^;\r\n]*))",
                                       QRegularExpression::CaseInsensitiveOption | QRegularExpression::MultilineOption);
    // Canonical paths make different spellings of one file equal, and lower case removes
    // differences in case. A name that leads to no file has an empty canonical path and so cannot
    // match.
    const QString target = QFileInfo(path).canonicalFilePath().toLower();
    QDir dir = QFileInfo(path).dir();
    // The first pass looks in the archive's own folder and the second in its parent; cdUp() runs
    // between them.
    for (int up = 0; up < 2; ++up, dir.cdUp()) {
        for (const QFileInfo& def : dir.entryInfoList({"*.def", "*.DEF"}, QDir::Files)) {
            const QString text = QString::fromLatin1(KVTest::readFile(def.filePath()));
            QRegularExpressionMatchIterator it = spriteKey.globalMatch(text);
            while (it.hasNext()) {
                // Definitions may write folders with backslashes, which QDir does not take as
                // separators on every platform.
                const QString value = it.next().captured(1).trimmed().replace('\\', '/');
                if (QFileInfo(dir.filePath(value)).canonicalFilePath().toLower() == target)
                    return true;
            }
        }
    }
    return false;
}

class MSpritesArchiveTest : public MSpritesTest, public ::testing::WithParamInterface<std::string>
{
};

// Every archive loads, saves (from its stored bytes), loads the same again, and saves again
// byte for byte.
TEST_P(MSpritesArchiveTest, LoadsSavesAndLoadsTheSame)
{
    const QString path = QString::fromStdString(GetParam());
    // The same flags go to both loads below, since different ones could make the results differ
    // for a reason other than the save.
    const unsigned flags = isCharacterArchive(path) ? 0x400 : 0;
    MSprites sprites(10);
    ASSERT_TRUE(sprites.fromFile(fs, path, flags, nullptr));
    EXPECT_FALSE(sprites.isModified());
    // With 0 as third argument the file is complete when toFile() returns, so it can be loaded at
    // once.
    ASSERT_TRUE(sprites.toFile(fs, target(), 0, nullptr));
    MSprites again(10);
    ASSERT_TRUE(again.fromFile(fs, target(), flags, nullptr));
    // Has to hold before the loop, which uses one index for both archives.
    ASSERT_EQ(again.count(), sprites.count());
    EXPECT_EQ(again.version(), sprites.version());
    // Every sprite of these files has pixels, a palette where it needs one, and sound links.
    EXPECT_EQ(sprites.messages()->count(KV::Message::Error), 0);
    EXPECT_EQ(again.messages()->count(KV::Message::Error), 0);
    for (unsigned i = 0; i < sprites.count(); ++i) {
        MSprite* a = sprites.sprite(i);
        MSprite* b = again.sprite(i);
        ASSERT_EQ(a->properties().group, b->properties().group) << i;
        ASSERT_EQ(a->properties().index, b->properties().index) << i;
        ASSERT_EQ(a->offset(), b->offset()) << i;
        ASSERT_EQ(a->isEmpty(), b->isEmpty()) << i;
        // Pixels and colours are compared apart: first the raw indexes without a palette, then the
        // colour table of the assigned palette. A failure so tells which of the two went wrong.
        ASSERT_EQ(pixels(a->image(MSprite::NoPalette)), pixels(b->image(MSprite::NoPalette))) << i;
        ASSERT_EQ(a->image(MSprite::AssignedPalette).colorTable(), b->image(MSprite::AssignedPalette).colorTable()) << i;
        // Sharing has to survive as well. Writing a shared image twice would keep the pixels but
        // lose the link between the sprites.
        ASSERT_EQ(a->imageIsShared(), b->imageIsShared()) << i;
    }
    const QByteArray first = KVTest::readFile(target());
    const QString second = dir.filePath("again.sff");
    // The 2 starts a background save, so the file may be read only after drainSave().
    ASSERT_TRUE(again.toFile(fs, second, 2, nullptr));
    drainSave(again);
    EXPECT_EQ(KVTest::readFile(second), first);
}

// A load of some sprites (every third one's group and number, and those of every sprite that
// shares its image) gives those sprites as the whole load gives them: pixels, axis and the
// colours of their palette. A version 1.01 file gives its first sprite too.
TEST_P(MSpritesArchiveTest, AFilteredLoadGivesTheSameSprites)
{
    const QString path = QString::fromStdString(GetParam());
    const unsigned flags = isCharacterArchive(path) ? 0x400 : 0;
    MSprites whole(10);
    ASSERT_TRUE(whole.fromFile(fs, path, flags, nullptr));
    // Identifiers are listed, not rows, because a partial load selects by group and number.
    // Several sprites can have the same pair, and then all of them are expected.
    QVector<KV::SubItem> listed;
    for (unsigned i = 0; i < whole.count(); ++i) {
        const MSprite::Properties& p = whole.sprite(i)->properties();
        // Takes rows 1, 4, 7 and so on, and any sprite with a shared image. Row 0 is left out
        // unless it shares, so the special case of the first sprite in version 1.01 is really put
        // to the test.
        if (i % 3 == 1 || whole.sprite(i)->imageIsShared())
            listed.append(KV::SubItem{p.group, p.index});
    }
    // An archive with a single unshared sprite would leave the list empty and stop the test here.
    ASSERT_FALSE(listed.isEmpty());
    MSprites some(10);
    ASSERT_TRUE(some.fromFile(fs, path, flags, nullptr, listed));
    EXPECT_EQ(some.version(), whole.version());
    // Holds the rows of the whole load that the partial load should give, in order. Take a 1.01
    // file of five unshared sprites with different numbers: rows 1 and 4 are listed, expected is
    // 0, 1, 4, and sprite 2 of the partial load is compared with sprite 4 of the whole one.
    QVector<unsigned> expected;
    for (unsigned i = 0; i < whole.count(); ++i) {
        const MSprite::Properties& p = whole.sprite(i)->properties();
        if (listed.contains(KV::SubItem{p.group, p.index}) || (i == 0 && whole.version() == SFFFile::V101))
            expected.append(i);
    }
    ASSERT_EQ(some.count(), unsigned(expected.size()));
    for (unsigned k = 0; k < some.count(); ++k) {
        MSprite* a = whole.sprite(expected[int(k)]);
        MSprite* b = some.sprite(k);
        // Adds the row in the whole archive to each failure, as k alone would not identify the
        // sprite.
        SCOPED_TRACE(expected[int(k)]);
        ASSERT_EQ(a->properties().group, b->properties().group);
        ASSERT_EQ(a->properties().index, b->properties().index);
        ASSERT_EQ(a->offset(), b->offset());
        ASSERT_EQ(a->isEmpty(), b->isEmpty());
        ASSERT_EQ(pixels(a->image(MSprite::NoPalette)), pixels(b->image(MSprite::NoPalette)));
        ASSERT_EQ(a->image(MSprite::AssignedPalette).colorTable(), b->image(MSprite::AssignedPalette).colorTable());
    }
    EXPECT_EQ(some.messages()->count(KV::Message::Error), 0);
}

// Without the fixtures there are no archives to instantiate; this test then names them.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(MSpritesArchiveTest);

// If the files were not found, the parameterized tests would just be fewer and nothing would fail.
// This lower bound turns that into a failure, while added files are still accepted.
TEST(MSpritesArchives, CoverFixturesAndCorpus)
{
    EXPECT_GE(archivePaths().size(), 17u + 28u);
}

// The paths are collected when the tests are registered, before the first test body runs.
INSTANTIATE_TEST_SUITE_P(Archives, MSpritesArchiveTest, ::testing::ValuesIn(archivePaths()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             // Test names may hold letters, digits and underscores, and each must
                             // be unique. The index takes care of the second: number 3 with the
                             // file "my-file.v2.sff" becomes "3_my_file_v2".
                             std::string name = std::to_string(info.index) + "_"
                                                + QFileInfo(QString::fromStdString(info.param)).completeBaseName().toStdString();
                             for (char& c : name)
                                 if (!isalnum(uchar(c)))
                                     c = '_';
                             return name;
                         });

// A save that had to encode pixels again leaves them in the written form, except where they
// changed while it ran; the next save copies them.
TEST_F(MSpritesTest, SavedSpritesKeepTheFormWritten)
{
    MSprites sprites(10);
    ASSERT_TRUE(sprites.fromFile(fs, KVTest::fixturePath("chars/ryuu/ryuu.sff"), 0, nullptr));
    ASSERT_EQ(sprites.version(), SFFFile::V200);
    // A precondition of the test: if sprite 1 were not RLE8 at the start, the change of version
    // would not force it into another form.
    ASSERT_EQ(sprites.sprite(1)->data()->item()->format(), unsigned(SFFFile::RLE8));
    const QByteArray before = pixels(sprites.sprite(1)->image(MSprite::NoPalette));
    // Changes the version for writing, so the save below has to encode the RLE8 sprites again.
    sprites.setVersionWord(SFFFile::V201);
    ASSERT_TRUE(sprites.toFile(fs, target(), 2, nullptr));
    QImage image(5, 5, QImage::Format_Indexed8);
    image.fill(2);
    // The background save has been started but its result has not been taken up yet. The new image
    // must win over the form that the save wrote for the old one, which is why sprite 0 has format
    // 0 afterwards.
    sprites.sprite(0)->setImage(image, KV::NoShare);
    drainSave(sprites);
    EXPECT_EQ(sprites.sprite(0)->data()->item()->format(), 0u);
    // RLE8 is no form of 2.01: those sprites are PNG now (32-colour ones stay LZ5).
    for (unsigned i = 1; i < sprites.count(); ++i)
        ASSERT_NE(sprites.sprite(i)->data()->item()->format(), unsigned(SFFFile::RLE8)) << i;
    EXPECT_EQ(sprites.sprite(1)->data()->item()->format(), unsigned(SFFFile::PNG));
    // The form has changed, but the pixels must come out the same.
    EXPECT_EQ(pixels(sprites.sprite(1)->image(MSprite::NoPalette)), before);

    // Takes back the new image of sprite 0. Two saves in a row must then give equal files, as
    // there is nothing left to encode in a different way.
    sprites.undo();
    const QString first = dir.filePath("first.sff"), second = dir.filePath("second.sff");
    ASSERT_TRUE(sprites.toFile(fs, first, 0, nullptr));
    ASSERT_TRUE(sprites.toFile(fs, second, 0, nullptr));
    EXPECT_EQ(KVTest::readFile(first), KVTest::readFile(second));
    MSprites again(10);
    ASSERT_TRUE(again.fromFile(fs, first, 0, nullptr));
    EXPECT_EQ(pixels(again.sprite(1)->image(MSprite::NoPalette)), before);
}

TEST_F(MSpritesTest, DuplicateSpritesMergeOnLoad)
{
    // Two sprites with equal pixels but their own nodes are one block after a merging load.
    MSprites sprites(10);
    QImage image(4, 4, QImage::Format_Indexed8);
    image.fill(3);
    sprites.add(QVariant::fromValue(KV::SubItem{0, 0}), image, KV::Share);
    // NoShare gives the second sprite its own data although the pixels are equal. isEqualTo()
    // compares the data the sprites refer to, not the pixels, so it is false here.
    sprites.add(QVariant::fromValue(KV::SubItem{0, 1}), image, KV::NoShare);
    ASSERT_FALSE(sprites.sprite(0)->isEqualTo(sprites.sprite(1)));
    ASSERT_TRUE(sprites.toFile(fs, target(), 0, nullptr));
    MSprites plain(10), merged(10);
    ASSERT_TRUE(plain.fromFile(fs, target(), 0, nullptr));
    // The flag 0x1000 asks the load to merge equal images. The load without it, one line up, shows
    // that the file itself still holds two separate blocks.
    ASSERT_TRUE(merged.fromFile(fs, target(), 0x1000, nullptr));
    EXPECT_FALSE(plain.sprite(0)->isEqualTo(plain.sprite(1)));
    EXPECT_TRUE(merged.sprite(0)->isEqualTo(merged.sprite(1)));
    // Lets any work still in the thread pool end while the three archives exist.
    QThreadPool::globalInstance()->waitForDone();
}

TEST_F(MSpritesTest, BlocksAMergeReplacedGoBeforeTheirCache)
{
    MSprites sprites(10);
    QImage image(4, 4, QImage::Format_Indexed8);
    image.fill(3);
    for (int i = 0; i < 3; ++i)
        sprites.add(QVariant::fromValue(KV::SubItem{0, i}), image, KV::NoShare);
    ASSERT_TRUE(sprites.toFile(fs, target(), 0, nullptr));
    // Held by pointer, so that the archive can be destroyed in the middle of the test while the
    // pool is still blocked.
    auto merged = std::make_unique<MSprites>(10);
    ASSERT_TRUE(merged->fromFile(fs, target(), 0, nullptr));
    // The replaced blocks' release has not begun when the closed archive's content goes:
    // it still ends before their cache (a sanitizer reports the freed cache otherwise).
    BusyPool busy;
    // Drops two of the three equal blocks. Any release handed to the pool has to wait, because its
    // one thread is occupied.
    merged->removeDuplicateSprites();
    EXPECT_TRUE(merged->sprite(0)->isEqualTo(merged->sprite(2)));
    merged.reset();
    // Carries out the pending deletions here, with the pool still blocked. As the last local
    // declared, busy is destroyed first and frees the pool before the other archive goes.
    KV::ProgressiveDeleter::deleteAll();
}

TEST_F(MSpritesTest, AsyncSaveMarksCleanOnlyWhenWritten)
{
    MSprites sprites(10);
    ASSERT_TRUE(sprites.fromFile(fs, KVTest::fixturePath("chars/ryuu/ryuu.sff"), 0, nullptr));
    sprites.sprite(0)->setOffset(QPoint(5, 6));
    ASSERT_TRUE(sprites.isModified());

    UncommittingArchive failing;
    // Returns true although the commit will fail: a background save reports here that it was
    // started. The failure arrives later, as a message.
    ASSERT_TRUE(sprites.toFile(failing, target(), 2, nullptr));
    EXPECT_TRUE(sprites.isModified());
    drainSave(sprites);
    EXPECT_TRUE(sprites.isModified());
    EXPECT_FALSE(sprites.isSaving());
    // A failed save must not move the archive to the new name, or a later plain save would go to a
    // file that was never written.
    EXPECT_NE(sprites.fileName(), target());
    ASSERT_GT(sprites.messages()->count(KV::Message::Error), 0);
    EXPECT_FALSE(QFile::exists(target()));

    // The failure must not block the next attempt: the same archive is now saved through the real
    // file system.
    ASSERT_TRUE(sprites.toFile(fs, target(), 2, nullptr));
    // Still modified at this point, since the outcome is not taken up before drainSave().
    EXPECT_TRUE(sprites.isModified());
    drainSave(sprites);
    EXPECT_FALSE(sprites.isModified());
    EXPECT_EQ(sprites.fileName(), target());
    MSprites again(10);
    ASSERT_TRUE(again.fromFile(fs, target(), 0, nullptr));
    // Loading the file proves that the clean state is earned: the edited offset is in it.
    EXPECT_EQ(again.sprite(0)->offset(), QPoint(5, 6));
}

TEST_F(MSpritesTest, EditsDuringAnAsyncSaveKeepTheArchiveModified)
{
    MSprites sprites(10);
    ASSERT_TRUE(sprites.fromFile(fs, KVTest::fixturePath("chars/ryuu/ryuu.sff"), 0, nullptr));
    sprites.sprite(0)->setOffset(QPoint(1, 1));
    ASSERT_TRUE(sprites.toFile(fs, target(), 2, nullptr));
    // Comes after the save was started, so the finished save must not mark this edit as saved.
    sprites.sprite(1)->setOffset(QPoint(9, 9));
    drainSave(sprites);
    EXPECT_TRUE(sprites.isModified());
}

TEST_F(MSpritesTest, SyncSaveFailureStaysModified)
{
    MSprites sprites(10);
    ASSERT_TRUE(sprites.fromFile(fs, KVTest::fixturePath("font/COMBOP1.sff"), 0, nullptr));
    sprites.sprite(0)->setOffset(QPoint(2, 2));
    UncommittingArchive failing;
    // With 0 the failure is the return value itself, unlike in the background save.
    EXPECT_FALSE(sprites.toFile(failing, target(), 0, nullptr));
    EXPECT_TRUE(sprites.isModified());
    EXPECT_FALSE(sprites.isSaving());
    // True-colour sprites cannot be written as 2.00.
    sprites.setVersionWord(SFFFile::V200);
    // This time the archive would commit. setVersionWord() leaves the pixels as they are, so the
    // refusal comes from the content.
    EXPECT_FALSE(sprites.toFile(fs, target(), 0, nullptr));
}

// A version 1.01 sprite without pixels has no form in the file: the save says so and leaves
// the target alone.
TEST_F(MSpritesTest, SaveThatWouldChangeTheContentIsRefused)
{
    QByteArray bytes = KVTest::readFile(KVTest::fixturePath("stages/pacman.sff"));
    ASSERT_FALSE(bytes.isEmpty());
    // The header takes 512 bytes, and the first record begins with the position of the next one.
    // The image follows 32 bytes after the start of a record, so if 2000 is read here, byte 2032
    // is cleared.
    const int second = int(qFromLittleEndian<quint32>(bytes.constData() + 512));
    bytes[second + 32] = 0;  // not a PCX any more
    const QString source = dir.filePath("damaged.sff");
    QFile file(source);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    MSprites sprites(10);
    // The damaged image does not stop the load; its sprite is there, but empty.
    ASSERT_TRUE(sprites.fromFile(fs, source, 0, nullptr));
    ASSERT_TRUE(sprites.sprite(1)->isEmpty());
    // Counted before the save, because the load may have added errors of its own. With one error
    // so far, the new message is number 1, counting from 0.
    const int errors = sprites.messages()->count(KV::Message::Error);
    EXPECT_FALSE(sprites.toFile(fs, target(), 0, nullptr));
    EXPECT_FALSE(QFileInfo::exists(target()));
    ASSERT_EQ(sprites.messages()->count(KV::Message::Error), errors + 1);
    EXPECT_TRUE(sprites.messages()->at(unsigned(errors), KV::Message::Error).text.contains("Sprite 1 has no pixels"));
}

TEST_F(MSpritesTest, VersionConversionMakesSpritesIndexed)
{
    MSprites sprites(10);
    ASSERT_TRUE(sprites.fromFile(fs, KVTest::fixturePath("font/TIMER.sff"), 0, nullptr));
    ASSERT_TRUE(sprites.hasNonIndexedSprites());
    // Taken before the conversion, as the reference for the colours.
    const QImage before = sprites.sprite(0)->image();
    CountingStats stats;
    // Unlike setVersionWord(), this converts the sprites too. The statistics object receives the
    // number of sprites as maximum and one step for each sprite.
    sprites.setVersion(SFFFile::V200, &stats);
    EXPECT_EQ(sprites.version(), SFFFile::V200);
    EXPECT_EQ(stats.maximum, sprites.count());
    EXPECT_EQ(stats.increments, sprites.count());
    EXPECT_FALSE(sprites.hasNonIndexedSprites());
    const QImage after = sprites.sprite(0)->image();
    ASSERT_EQ(after.format(), QImage::Format_Indexed8);
    // The loop below reads both images at the same coordinates, so their sizes have to agree.
    ASSERT_EQ(after.size(), before.size());
    // Opaque pixels keep their colour closely; the transparent colour is index 0.
    for (int y = 0; y < before.height(); ++y)
        for (int x = 0; x < before.width(); ++x)
            if (qAlpha(before.pixel(x, y)) == 255)
                ASSERT_LE(qAbs(qRed(after.pixel(x, y)) - qRed(before.pixel(x, y))), 24);
    EXPECT_TRUE(sprites.toFile(fs, target(), 0, nullptr));
    // One undo takes back the version and the converted images together.
    sprites.undo();
    EXPECT_EQ(sprites.version(), SFFFile::V201);
    EXPECT_TRUE(sprites.hasNonIndexedSprites());
}

TEST_F(MSpritesTest, GroupStepsAndFullAxis)
{
    MSprites sprites(10);
    // Rows 0 and 1 are group 0, rows 2 to 4 group 5, rows 5 and 6 group 9. Both steps lead to the
    // first row of the neighbouring group: back from row 5 is row 2, and on from row 2 is row 5.
    // After the last group the step wraps round to row 0.
    const int groups[] = {0, 0, 5, 5, 5, 9, 9};
    for (int group : groups) {
        MSprite::Properties properties;
        properties.group = group;
        sprites.insert(sprites.count(), properties, QImage(), KV::Share);
    }
    EXPECT_EQ(sprites.sprite(5)->previousGroup(), 2u);
    EXPECT_EQ(sprites.sprite(3)->previousGroup(), 0u);
    EXPECT_EQ(sprites.sprite(2)->nextGroup(), 5u);
    EXPECT_EQ(sprites.sprite(6)->nextGroup(), 0u);

    MSprites two(10);
    QImage a(40, 50, QImage::Format_Indexed8), b(20, 30, QImage::Format_Indexed8);
    a.fill(1);
    b.fill(2);
    MSprite::Properties properties;
    properties.x = 10;
    properties.y = 20;
    two.insert(0, properties, a, KV::Share);
    properties.index = 10;
    properties.x = 30;
    properties.y = 5;
    two.insert(1, properties, b, KV::Share);
    QPoint axis, extent;
    // The axis takes the largest distance to the left and top edges: 30 from b and 20 from a. The
    // extent is the largest rest beyond the axis: a leaves 40 - 10 = 30 and 50 - 20 = 30, b leaves
    // 20 - 30 = -10 and 30 - 5 = 25, so it is 30 by 30. Index 10 still belongs to the range.
    two.fullAxis(false, 0, 0, 10, axis, extent);
    EXPECT_EQ(axis, QPoint(30, 20));
    EXPECT_EQ(extent, QPoint(30, 30));
}

TEST_F(MSpritesTest, ClipboardKeepsProperties)
{
    MSprites sprites(10);
    QImage image(3, 3, QImage::Format_Indexed8);
    image.fill(4);
    MSprite::Properties properties;
    // None of these values is the usual zero or an empty name, so a property lost on the way
    // through the clipboard shows up.
    properties.group = 7;
    properties.index = 2;
    properties.x = -1;
    properties.y = 8;
    properties.flags = 1;
    properties.name = "stand";
    for (int i = 0; i < 3; ++i)
        sprites.insert(unsigned(i), properties, image, KV::Share);
    sprites.setSelected(0);
    sprites.cut();
    EXPECT_EQ(sprites.count(), 2u);
    // Two sprites are left, so row 5 does not exist. Pasting has to work all the same.
    sprites.setSelected(5);
    ASSERT_TRUE(sprites.paste());
    ASSERT_EQ(sprites.count(), 3u);
    const MSprite::Properties& pasted = sprites.sprite(2)->properties();
    EXPECT_EQ(pasted.group, 7);
    EXPECT_EQ(pasted.index, 2);
    EXPECT_EQ(sprites.sprite(2)->offset(), QPoint(-1, 8));
    EXPECT_EQ(pasted.flags, 1);
    EXPECT_EQ(pasted.name, "stand");
    EXPECT_EQ(sprites.sprite(2)->imageInformation().width, 3);
}

TEST_F(MSpritesTest, PaletteFilesRoundTrip)
{
    MSprites sprites(10);
    KV::RGBA first[256], second[256];
    for (int i = 0; i < 256; ++i) {
        // The red and green values tell the two apart: entry 100 is 100, 1, 2 in the first and 3,
        // 100, 4 in the second.
        first[i] = KV::RGBA(uchar(i), 1, 2, 255);
        second[i] = KV::RGBA(3, uchar(i), 4, 255);
    }
    MPalette* a = sprites.paletteList()->insertAt(0, first, KV::NoShare, 1, 1);
    MPalette* b = sprites.paletteList()->insertAt(1, second, KV::NoShare, 1, 2);
    const QString act = dir.filePath("a.act");
    ASSERT_TRUE(a->toFile(fs, act));
    // Three bytes for each of the 256 colours, without alpha.
    EXPECT_EQ(QFileInfo(act).size(), 768);
    EXPECT_FALSE(b->fromFile(fs, dir.filePath("missing.act")));
    ASSERT_TRUE(b->fromFile(fs, act));
    KV::RGBA read[256];
    ASSERT_TRUE(b->colors(read));
    EXPECT_EQ(read[100], first[100]);
    // Reading the file was one step of the history, so one undo brings the old colours back.
    sprites.undo();
    b->colors(read);
    EXPECT_EQ(read[100], second[100]);
}

TEST_F(MSpritesTest, InsertBeyondTheEndUndoesAndRedoes)
{
    MSprites sprites(10);
    QImage image(4, 4, QImage::Format_Indexed8);
    image.fill(1);
    sprites.add(QVariant::fromValue(KV::SubItem{1, 0}), image, KV::Share);
    MSprite::Properties properties;
    properties.group = 7;
    // Position 99 in a list of one sprite becomes position 1.
    MSprite* far = sprites.insert(99, properties, QImage(), KV::Share);
    ASSERT_EQ(sprites.count(), 2u);
    EXPECT_EQ(sprites.sprite(1), far);
    // Undo and redo have to work with the position where the sprite landed, not the 99 that was
    // asked for. The second round starts from the redone state, and the pointer check shows that
    // redo brings back the same object.
    for (int round = 0; round < 2; ++round) {
        sprites.undo();
        EXPECT_EQ(sprites.count(), 1u);
        sprites.redo();
        ASSERT_EQ(sprites.count(), 2u);
        EXPECT_EQ(sprites.sprite(1), far);
    }

    MPalettes* palettes = sprites.paletteList();
    // Read and not assumed, because adding a sprite can bring a palette with it.
    const unsigned before = palettes->count();
    KV::RGBA colours[256];
    colours[7] = KV::RGBA(1, 2, 3, 255);
    MPalette* palette = palettes->insertAt(50, colours, KV::NoShare, 3, -1);
    ASSERT_EQ(palettes->count(), before + 1);
    for (int round = 0; round < 2; ++round) {
        sprites.undo();
        EXPECT_EQ(palettes->count(), before);
        sprites.redo();
        ASSERT_EQ(palettes->count(), before + 1);
        EXPECT_EQ(palettes->palette(before), palette);
    }
}

TEST_F(MSpritesTest, SharedImagesAndUndo)
{
    MSprites sprites(10);
    QImage image(4, 8, QImage::Format_Indexed8);
    image.fill(2);
    KV::Sprite* a = sprites.add(QVariant::fromValue(KV::SubItem{0, 0}), image, KV::Share);
    KV::Sprite* b = sprites.add(QVariant::fromValue(KV::SubItem{0, 1}), image, KV::Share);
    EXPECT_TRUE(a->isEqualTo(b));
    EXPECT_TRUE(a->imageIsShared());
    // Holds the same 32 pixels of value 2, but as 8 by 4 instead of 4 by 8. The bytes alone would
    // match, so the size has to count when images are compared for sharing.
    QImage other(8, 4, QImage::Format_Indexed8);
    other.fill(2);
    KV::Sprite* c = sprites.add(QVariant::fromValue(KV::SubItem{0, 2}), other, KV::Share);
    EXPECT_FALSE(c->isEqualTo(a));

    // Saved and read back, the shared image is one node and a link.
    ASSERT_TRUE(sprites.toFile(fs, target(), 0, nullptr));
    // Reads the file without MSprites, to see the stored links themselves. A link of 0 means that
    // the data is that of sprite 0, and -1 that the sprite has its own.
    SFFFile file;
    ASSERT_TRUE(file.read(KVTest::readFile(target()), false, nullptr));
    ASSERT_EQ(file.sprites.size(), 3);
    EXPECT_EQ(file.sprites[1].link, 0);
    EXPECT_EQ(file.sprites[2].link, -1);

    // Removes the sprite whose data b uses as well. After the undo the same object is back and
    // shares with b again.
    sprites.remove(0);
    EXPECT_EQ(sprites.count(), 2u);
    sprites.undo();
    ASSERT_EQ(sprites.count(), 3u);
    EXPECT_EQ(sprites.at(0), a);
    EXPECT_TRUE(a->isEqualTo(b));
}

TEST_F(MSpritesTest, OneBatchOneNotification)
{
    MSprites sprites(10);
    QSignalSpy changed(&sprites, &KV::OrganizableObject::changed);
    QImage image(2, 2, QImage::Format_Indexed8);
    image.fill(0);
    // Batches nest. The inner endChange() sends nothing, and the single signal comes when the
    // outer one ends. The whole batch is also one step for undo.
    sprites.beginChange();
    sprites.add(QVariant::fromValue(KV::SubItem{0, 0}), image, KV::Share);
    sprites.beginChange();
    sprites.add(QVariant::fromValue(KV::SubItem{0, 1}), image, KV::Share);
    sprites.endChange();
    EXPECT_EQ(changed.count(), 0);
    sprites.endChange();
    ASSERT_EQ(changed.count(), 1);
    EXPECT_TRUE(changed[0][0].toBool());
    sprites.undo();
    EXPECT_EQ(sprites.count(), 0u);
}

// Changing an image or colours that other sprites or palettes share asks whether they
// follow: Yes changes every instance, No gives the changed one its own copy.
TEST_F(MSpritesTest, ChangingSharedDataAsksWhetherEveryInstanceFollows)
{
    for (const KV::Interface::Button answer : {KV::Interface::Yes, KV::Interface::No}) {
        SCOPED_TRACE(answer);
        // Created anew for each answer, so the list of questions starts empty in every pass.
        KVTest::AskingInterface ui(answer);
        MSprites sprites(10);
        QImage image(4, 8, QImage::Format_Indexed8);
        image.fill(2);
        KV::Sprite* a = sprites.add(QVariant::fromValue(KV::SubItem{0, 0}), image, KV::Share);
        sprites.add(QVariant::fromValue(KV::SubItem{0, 1}), image, KV::Share);
        QImage changed(4, 8, QImage::Format_Indexed8);
        changed.fill(3);
        // Two sprites share the image, so this asks. On Yes sprite 1 follows to value 3, on No it
        // keeps value 2; sprite 0 has the new image either way.
        a->setImage(changed, KV::AskToShare);
        EXPECT_EQ(pixels(sprites.sprite(1)->image(MSprite::NoPalette)), pixels(answer == KV::Interface::Yes ? changed : image));
        EXPECT_EQ(pixels(sprites.sprite(0)->image(MSprite::NoPalette)), pixels(changed));

        KV::RGBA first[256], second[256], third[256];
        for (int i = 0; i < 256; ++i) {
            first[i] = KV::RGBA(uchar(i), 1, 2, 255);
            second[i] = KV::RGBA(3, uchar(i), 4, 255);
            third[i] = KV::RGBA(5, 6, uchar(i), 255);
        }
        MPalette* p = sprites.paletteList()->insertAt(0, first, KV::NoShare, 2, 0);
        MPalette* q = sprites.paletteList()->insertAt(1, second, KV::NoShare, 2, 1);
        // Gives q the colours of p and lets them share, which raises no question. Without this
        // step p would be alone with its colours, and the next line would have nothing to ask
        // about.
        q->setColors(first, KV::Share);
        p->setColors(third, KV::AskToShare);
        KV::RGBA read[256];
        ASSERT_TRUE(q->colors(read));
        EXPECT_EQ(std::memcmp(read, answer == KV::Interface::Yes ? third : first, sizeof read), 0);
        ASSERT_TRUE(p->colors(read));
        EXPECT_EQ(std::memcmp(read, third, sizeof read), 0);

        // One question for the image and one for the colours. The calls with Share and NoShare
        // asked nothing.
        ASSERT_EQ(ui.questions.size(), 2);
        EXPECT_EQ(ui.questions[0].title, "Sprite changes");
        EXPECT_EQ(ui.questions[0].text, "Do you want to use this image in all other instances of this sprite?");
        EXPECT_EQ(ui.questions[1].title, "Palette changes");
        EXPECT_EQ(ui.questions[1].text, "Do you want to use this colors in all other instances of this palette?");
        for (const KVTest::AskingInterface::Question& asked : qAsConst(ui.questions)) {
            EXPECT_EQ(asked.severity, KV::Interface::Question);
            EXPECT_EQ(asked.buttons, unsigned(KV::Interface::Yes | KV::Interface::No));
            EXPECT_EQ(asked.defaultButton, KV::Interface::Yes);
        }
    }
}

// An archive the engine cannot open is refused with a warning; one with errors is saved
// only when the user says so.
TEST_F(MSpritesTest, CanSaveRefusesWhatTheEngineCannotOpenAndAsksAboutErrors)
{
    KVTest::AskingInterface ui(KV::Interface::Yes);
    MSprites sprites(10);
    // There is no sprite yet, so the save is refused whatever the user would answer.
    EXPECT_FALSE(sprites.canSave());
    QImage image(2, 2, QImage::Format_Indexed8);
    image.fill(0);
    // The indexed image brings a palette with it. The pointer is kept so that the palette can be
    // given back after the refusal has been checked.
    MSprite* sprite = sprites.insert(0, MSprite::Properties(), image, KV::Share);
    KV::Palette* palette = sprite->palette();
    ASSERT_NE(palette, nullptr);
    sprite->setPalette(nullptr);
    EXPECT_FALSE(sprites.canSave());
    ASSERT_EQ(ui.questions.size(), 2);
    EXPECT_EQ(ui.questions[0].text, "You can't save an empty SFF because M.U.G.E.N. will not open it.");
    EXPECT_EQ(ui.questions[1].text, "You can't save this SFF without palettes.");
    for (const KVTest::AskingInterface::Question& asked : qAsConst(ui.questions)) {
        EXPECT_EQ(asked.severity, KV::Interface::Warning);
        EXPECT_EQ(asked.title, "Save SFF");
        EXPECT_EQ(asked.buttons, unsigned(KV::Interface::Ok));
    }

    sprite->setPalette(palette);
    // Forgets the two warnings, so that the counts below start from zero.
    ui.questions.clear();
    EXPECT_TRUE(sprites.canSave());
    EXPECT_TRUE(ui.questions.isEmpty());

    MSprite::Properties other;
    other.index = 1;
    sprites.insert(1, other, QImage(), KV::Share);  // empty: an error
    ASSERT_EQ(sprites.messages()->count(KV::Message::Error), 1);
    // The same error asks on each call, and the preset answer decides: Yes allows the save, No
    // prevents it. That makes two questions.
    EXPECT_TRUE(sprites.canSave());
    ui.answer = KV::Interface::No;
    EXPECT_FALSE(sprites.canSave());
    ASSERT_EQ(ui.questions.size(), 2);
    for (const KVTest::AskingInterface::Question& asked : qAsConst(ui.questions)) {
        EXPECT_EQ(asked.severity, KV::Interface::Warning);
        EXPECT_EQ(asked.title, "Save SFF");
        EXPECT_EQ(asked.text, MSprites::saveQuestion(1));
        EXPECT_EQ(asked.buttons, unsigned(KV::Interface::Yes | KV::Interface::No));
        EXPECT_EQ(asked.defaultButton, KV::Interface::No);
    }
}

TEST(MSpritesQuestion, CountsErrorsAndSaysWhatHappens)
{
    const QString text = MSprites::saveQuestion(1);
    EXPECT_TRUE(text.startsWith("Found 1 error(s)."));
    EXPECT_FALSE(text.contains("automatically fix"));
}

TEST_F(MSpritesTest, ErrorsAreCountedApartFromWarnings)
{
    MSprites sprites(10);
    QImage image(2, 2, QImage::Format_Indexed8);
    image.fill(0);
    MSprite::Properties properties;
    sprites.insert(0, properties, image, KV::Share);
    sprites.insert(1, properties, image, KV::Share);
    sprites.insert(2, properties, QImage(), KV::Share);  // empty: an error
    // The empty sprite is counted as an error here and also takes part in the warnings about its
    // identifier.
    EXPECT_EQ(sprites.messages()->count(KV::Message::Error), 1);
    // Each sprite is told of every earlier one with its identifier: 1 + 2 warnings.
    EXPECT_EQ(sprites.messages()->count(KV::Message::Warning), 3);
    QStringList said;
    for (unsigned i = 0, n = sprites.messages()->count(KV::Message::Warning); i < n; ++i) {
        // The position counts within the requested kind, so the error between the warnings does
        // not shift it.
        const KV::Message m = sprites.messages()->at(i, KV::Message::Warning);
        said << QStringLiteral("%1: %2").arg(m.line).arg(m.text);
    }
    // The line is the row counted from 0, but the number in the text counts from 1. Row 2 is told
    // of the nearest earlier sprite first: #2 is row 1 and #1 is row 0.
    EXPECT_EQ(said, (QStringList{"1: The group 0, index 0 is already in use by sprite #1!",
                                 "2: The group 0, index 0 is already in use by sprite #2!",
                                 "2: The group 0, index 0 is already in use by sprite #1!"}));
}

TEST_F(MSpritesTest, PalettesSharingAnIdentifierAreEachToldOfTheEarlierOnes)
{
    MSprites sprites(10);
    KV::RGBA colours[256];
    for (int i = 0; i < 256; ++i)
        colours[i] = KV::RGBA(uchar(i), 0, 0, 255);
    for (int n = 0; n < 3; ++n)
        sprites.paletteList()->insertAt(unsigned(n), colours, KV::NoShare, 4, 2);
    // The check is called explicitly here before the messages about the palettes are read.
    sprites.checkErrors();
    EXPECT_EQ(sprites.messages()->count(KV::Message::Warning), 3);
    // Warnings 0 and 1 are about #1 and #2, so number 2 is the last one, in which the third
    // palette hears of the first.
    EXPECT_EQ(sprites.messages()->at(2, KV::Message::Warning).text,
              QStringLiteral("The group 4, index 2 is already in use by palette #1!"));
}

TEST_F(MSpritesTest, UndoLimitZeroAppliesAtOnce)
{
    // Without an undo history a change still has to take effect and be signalled, and undo() then
    // has nothing to take back.
    MSprites sprites(0);
    QSignalSpy modified(&sprites, &KV::OrganizableObject::modified);
    QImage image(2, 2, QImage::Format_Indexed8);
    image.fill(0);
    sprites.add(QVariant::fromValue(KV::SubItem{0, 0}), image, KV::Share);
    EXPECT_EQ(sprites.count(), 1u);
    EXPECT_GT(modified.count(), 0);
    sprites.undo();
    EXPECT_EQ(sprites.count(), 1u);
}

} // namespace

// Colours that leave only the first 32 entries in use drop the count to 32 (and the sprites
// of a version 2 file to LZ5) only when the user agrees; colours using more raise it again
// without a question.
TEST_F(MSpritesTest, ColourCountDropsOnlyWhenTheUserAgrees)
{
    for (const KV::Interface::Button answer : {KV::Interface::Yes, KV::Interface::No}) {
        SCOPED_TRACE(answer);
        KVTest::AskingInterface ui(answer);
        MSprites sprites(10);
        KV::RGBA wide[256], narrow[256];
        for (int i = 0; i < 256; ++i) {
            wide[i] = KV::RGBA(uchar(i), 1, 2, 255);
            // Twenty different colours are followed by opaque black, which counts as unused.
            // Twenty need 5 bits, since 4 bits reach just 16, and that is where the 32 in the
            // question comes from.
            narrow[i] = i < 20 ? KV::RGBA(uchar(i), 3, 4, 255) : KV::RGBA(0, 0, 0, 255);
        }
        MPalette* palette = sprites.paletteList()->insertAt(0, wide, KV::NoShare, 2, 0);
        ASSERT_EQ(palette->colorCount(), 256);
        QImage image(4, 4, QImage::Format_Indexed8);
        // Index 7 lies within the first 32 colours, so the pixels fit either colour count.
        image.fill(7);
        sprites.insert(0, MSprite::Properties(), image, KV::Share)->setPalette(palette);
        sprites.setVersionWord(SFFFile::V201);
        // Asks about the colour count and nothing else: NoShare rules out the question about other
        // instances.
        palette->setColors(narrow, KV::NoShare);
        ASSERT_EQ(ui.questions.size(), 1);
        EXPECT_EQ(ui.questions[0].title, "Color Count");
        EXPECT_EQ(ui.questions[0].text,
                  "This palette has less colors than the previous. Do you want to set color count to 32 (5 bits)?");
        EXPECT_EQ(palette->colorCount(), answer == KV::Interface::Yes ? 32 : 256);
        // The sprite's node says its colour depth (its byte 15): 5 bits under 32 colours.
        const QString saved = dir.filePath(answer == KV::Interface::Yes ? "yes.sff" : "no.sff");
        ASSERT_TRUE(sprites.toFile(fs, saved, 0, nullptr));
        drainSave(sprites);
        SFFFile written;
        QString error;
        ASSERT_TRUE(written.read(KVTest::readFile(saved), false, &error)) << error.toStdString();
        ASSERT_EQ(written.sprites.size(), 1);
        EXPECT_EQ(int(quint8(written.sprites[0].record.at(15))), answer == KV::Interface::Yes ? 5 : 8);
        // Going back to 256 colours in use raises the count without asking, whichever answer was
        // given before.
        palette->setColors(wide, KV::NoShare);
        EXPECT_EQ(ui.questions.size(), 1) << "more colours in use ask nothing";
        EXPECT_EQ(palette->colorCount(), 256);
    }
}

// Loading again tells the palette list which rows go and which come, with real ranges; an
// archive without undo history keeps its palettes, the file's replacing those of its numbers.
// A file of another kind is refused without a message; an SFF of a version no reader knows
// says so.
TEST_F(MSpritesTest, OnlyAnUnknownVersionIsReportedWhenALoadIsRefused)
{
    const struct
    {
        const char* start;
        const char* message;
    } cases[] = {{"ElecbyteSnd", nullptr}, {"PK\x03\x04", nullptr},
                 {"ElecbyteSpr", "SFF version '3.0.0.0' not supported yet"}};
    for (const auto& c : cases) {
        // The zeros also end the signature: "ElecbyteSpr" fills bytes 0 to 10, and byte 11 stays
        // zero. The sound signature differs from it in the last two letters.
        QByteArray bytes(512, 0);
        std::memcpy(bytes.data(), c.start, std::strlen(c.start));
        // Byte 15 holds the leading part of the version, so a 3 there with zeros before it reads
        // as 3.0.0.0.
        if (c.message)
            bytes[15] = 3;
        QFile file(target());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        MSprites sprites(10);
        EXPECT_FALSE(sprites.fromFile(fs, target(), 0, nullptr)) << c.start;
        // A refused load leaves the archive without a version.
        EXPECT_EQ(sprites.version(), 0u) << c.start;
        ASSERT_EQ(sprites.messages()->count(KV::Message::All), c.message ? 1u : 0u) << c.start;
        if (c.message)
            EXPECT_EQ(sprites.messages()->at(0, KV::Message::All).text, QLatin1String(c.message));
    }
}

TEST_F(MSpritesTest, LoadingAgainAnnouncesThePaletteRows)
{
    MSprites sprites(10);
    ASSERT_TRUE(sprites.fromFile(fs, KVTest::fixturePath("chars/ryuu/ryuu.sff"), 0, nullptr));
    const int count = int(sprites.paletteList()->count());
    // Needed for the ranges below: with no palettes, count - 1 would be -1 and there would be no
    // rows to announce.
    ASSERT_GT(count, 0);
    // The spies are set up after the first load, so they record the second one alone.
    QSignalSpy removing(sprites.paletteList(), &QAbstractItemModel::rowsAboutToBeRemoved);
    QSignalSpy removed(sprites.paletteList(), &QAbstractItemModel::rowsRemoved);
    QSignalSpy inserted(sprites.paletteList(), &QAbstractItemModel::rowsInserted);
    ASSERT_TRUE(sprites.fromFile(fs, KVTest::fixturePath("chars/ryuu/ryuu.sff"), 0, nullptr));
    ASSERT_EQ(removing.size(), 1);
    EXPECT_EQ(removing[0][1].toInt(), 0);
    // Row ranges include their last row. With 12 palettes, rows 0 to 11 go in one step, and the
    // same range comes back in one step.
    EXPECT_EQ(removing[0][2].toInt(), count - 1);
    EXPECT_EQ(removed.size(), 1);
    ASSERT_EQ(inserted.size(), 1);
    EXPECT_EQ(inserted[0][1].toInt(), 0);
    EXPECT_EQ(inserted[0][2].toInt(), count - 1);
    EXPECT_EQ(int(sprites.paletteList()->count()), count);
}
