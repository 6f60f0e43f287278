/*
 * Checks that saving archives loses nothing. The first test opens sprite and sound archives,
 * through their definitions where possible and directly otherwise, and compares an unedited save
 * with the source byte for byte. The second changes one colour of a character palette in a copied
 * folder, saves, and follows the colour into its palette file and back through a reload. Both wait
 * for the save to finish before they read the disk, as toFile() alone does not promise that.
 */
#include "support/fixturefiles.h"
#include "support/projectfixture.h"

#include "media/mpalette.h"
#include "media/mpalettes.h"
#include "media/msounds.h"
#include "media/msprites.h"
#include "project/mproject.h"

#include "support/kvtest.h"

#include "kv/archive/filesystemarchive.h"
#include "kv/core/rgba.h"
#include "kv/image/paletteobject.h"
#include "kv/media/subitem.h"

#include <QCoreApplication>
#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

using Project = std::unique_ptr<MProject, ProjectTest::ProjectDeleter>;

// The member types that filesByType() and file() are asked for in the tests below.
constexpr int SpriteFile = 1;
constexpr int SoundFile = 2;

// Resolves links and relative parts, so an archive reached by two routes has one name. A file that
// does not exist gives an empty string.
QString canonical(const QString& path)
{
    return QFileInfo(path).canonicalFilePath();
}

// Saves the archive unedited under another name and holds the bytes against its file.
void expectSavedUnchanged(KV::ProjectFile* file, const QString& target, const QString& what)
{
    // Noted before the save, so that the comparison reads the file that was opened.
    const QString source = file->fileName();
    ASSERT_FALSE(file->isModified()) << qPrintable(what);
    ASSERT_TRUE(file->toFile(*KV::FileSystemArchive::instance(), target, KV::ProjectFile::CopyFlag, nullptr))
        << qPrintable(what);
    // The target is read only after the save has finished and the events it queued were handled;
    // earlier it could still be incomplete.
    file->waitForSave();
    QCoreApplication::processEvents();
    const QByteArray original = KVTest::readFile(source);
    const QByteArray saved = KVTest::readFile(target);
    // An empty source would equal an empty result and prove nothing.
    ASSERT_FALSE(original.isEmpty()) << qPrintable(what);
    if (saved == original)
        return;
    // Finds the first offset that differs. If one file is the start of the other, this is the
    // shorter length: 10 bytes against 12 that begin alike give 10.
    int at = 0;
    while (at < qMin(saved.size(), original.size()) && saved[at] == original[at])
        ++at;
    ADD_FAILURE() << qPrintable(what) << ": " << original.size() << " bytes became " << saved.size()
                  << ", first difference at " << at;
}

// A fixture folder copied into `to`.
void copyFolder(const QString& from, const QString& to)
{
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        // The path below the source folder is kept, so names within the definition still fit the
        // copy.
        const QString target = to + QLatin1Char('/') + QDir(from).relativeFilePath(file);
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile::copy(file, target);
        QFile(target).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }
}

// The colours of an ACT file.
bool readACT(const QString& path, KV::RGBA (&table)[256])
{
    // The bytes stay in a local that outlives the buffer reading them. The colours go straight
    // into the caller's table, and the result tells whether they could be read.
    QByteArray bytes = KVTest::readFile(path);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return KV::PaletteObject(table).fromFile(&buffer, "ACT");
}

// Group-1 palettes of an archive.
int characterPalettes(const MSprites& sprites)
{
    int count = 0;
    // The comparison adds 1 for a palette of group 1 and 0 for another.
    for (unsigned i = 0; i < sprites.paletteList()->count(); ++i)
        count += sprites.paletteList()->palette(i)->subItem().group == 1;
    return count;
}

} // namespace

// Every sprite and sound archive of both fixture sets, opened through the definition that
// names it as the program opens it (the palette files of a character among its palettes),
// saves back byte for byte; archives no definition names are opened on their own.
TEST(UnchangedSave, EveryArchiveOfBothSetsSavesItsOwnBytes)
{
    const std::vector<std::string> definitions = EngineTest::fixtureFiles({"*.def"});
    const std::vector<std::string> archives = EngineTest::fixtureFiles({"*.sff", "*.snd"});
    if (archives.empty())
        GTEST_SKIP() << "no fixtures";
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QSet<QString> reached;
    int saved = 0;
    for (const std::string& definition : definitions) {
        const QString path = QString::fromStdString(definition);
        Project project(ProjectTest::open(path));
        // A definition that opens no project is passed over; archives that only it names are then
        // picked up by the second loop.
        if (!project)
            continue;
        for (int type : {SpriteFile, SoundFile}) {
            for (KV::ProjectFile* file : project->filesByType(type)) {
                const QString name = canonical(file->fileName());
                // Skips a member with no file on disk and an archive that an earlier definition
                // has already reached, so one shared by several definitions is saved once.
                if (name.isEmpty() || reached.contains(name))
                    continue;
                reached.insert(name);
                // The running number gives each save its own target, 0, 1, 2 and so on, so no
                // result is overwritten.
                expectSavedUnchanged(file, folder.filePath(QString::number(saved++)),
                                     QFileInfo(path).fileName() + QStringLiteral(" > ") + name);
            }
        }
    }
    for (const std::string& archive : archives) {
        const QString path = QString::fromStdString(archive);
        if (reached.contains(canonical(path)))
            continue;
        // The extension alone decides between a sound and a sprite archive. The object belongs to
        // no project, so the pointer gives it up with release().
        std::unique_ptr<KV::ProjectFile, void (*)(KV::ProjectFile*)> file(
            path.endsWith(QLatin1String(".snd"), Qt::CaseInsensitive) ? static_cast<KV::ProjectFile*>(new MSounds(10))
                                                                     : new MSprites(10),
            [](KV::ProjectFile* f) { f->release(); });
        ASSERT_TRUE(file->fromFile(*KV::FileSystemArchive::instance(), path, 0, nullptr)) << qPrintable(path);
        reached.insert(canonical(path));
        expectSavedUnchanged(file.get(), folder.filePath(QString::number(saved++)), path);
    }
    // Equal counts mean that the two loops together reached as many distinct files as the folder
    // search found.
    EXPECT_EQ(reached.size(), int(archives.size()));
}

// A recoloured palette of a version 1.01 character reaches its palette file on a plain save,
// the other palette files keep their bytes, and reloading the archive keeps the palettes of
// the files and the character palette of its first sprite.
TEST(CharacterPalettes, ARecolouredPaletteReachesItsFileAndSurvivesAReload)
{
    if (!QFileInfo::exists(KVTest::fixturePath("chars/raptor/raptor.def")))
        GTEST_SKIP() << "no fixtures";
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString here = folder.filePath(QStringLiteral("chars/raptor"));
    // The test overwrites a palette file, so it works on a copy and leaves the fixtures as a
    // reference for the comparison further down.
    copyFolder(KVTest::fixturePath("chars/raptor"), here);
    Project project(ProjectTest::open(here + QStringLiteral("/raptor.def")));
    ASSERT_TRUE(project);
    auto* sprites = dynamic_cast<MSprites*>(project->file(SpriteFile));
    ASSERT_TRUE(sprites);
    EXPECT_EQ(characterPalettes(*sprites), 12);
    // Palette 1,3 is the one that comes from raptor3.act; its position in the list is looked up,
    // not assumed.
    const int found = sprites->paletteList()->find(0, QVariant::fromValue(KV::SubItem{1, 3}));
    ASSERT_GE(found, 0);
    MPalette* third = sprites->paletteList()->palette(unsigned(found));
    EXPECT_TRUE(third->isFromPaletteFile());
    KV::RGBA table[256];
    ASSERT_TRUE(third->colors(table));
    // One entry of 256 is changed, and the rest go back as they were read.
    table[5] = KV::RGBA(1, 2, 3, 255);
    third->setColors(table, KV::NoShare);
    ASSERT_TRUE(sprites->isModified());
    // Saves under the archive's own name with no flag set, unlike the copies of the first test, so
    // that the change reaches the palette file too.
    ASSERT_TRUE(sprites->toFile(*KV::FileSystemArchive::instance(), sprites->fileName(), 0, nullptr));
    sprites->waitForSave();
    QCoreApplication::processEvents();
    KV::RGBA written[256];
    ASSERT_TRUE(readACT(here + QStringLiteral("/raptor3.act"), written));
    EXPECT_EQ(written[5].red, 1);
    EXPECT_EQ(written[5].green, 2);
    EXPECT_EQ(written[5].blue, 3);
    // The archive itself is among the untouched files: the new colour belongs in raptor3.act and
    // must not alter raptor.sff.
    for (const char* untouched : {"raptor.act", "raptor2.act", "raptor12.act", "raptor.sff"})
        EXPECT_TRUE(KVTest::readFile(here + QLatin1Char('/') + QLatin1String(untouched))
                    == KVTest::readFile(KVTest::fixturePath(QStringLiteral("chars/raptor/") + QLatin1String(untouched))))
            << untouched;

    sprites->reload();
    EXPECT_EQ(characterPalettes(*sprites), 12);
    // Sprite 0,0 must use palette 1,1 after the reload, as the character's palettes have to be
    // linked to its sprites again.
    const int standing = sprites->find(0, QVariant::fromValue(KV::SubItem{0, 0}));
    ASSERT_GE(standing, 0);
    auto* first = static_cast<MPalette*>(sprites->sprite(unsigned(standing))->palette());
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->subItem() == (KV::SubItem{1, 1})) << "the character rule holds after a reload";
    // Looked up anew, because positions and pointers from before the reload may no longer hold.
    const int again = sprites->paletteList()->find(0, QVariant::fromValue(KV::SubItem{1, 3}));
    ASSERT_GE(again, 0);
    // The table still holds the edited colours from above, so the success of colors() has to be
    // asserted; otherwise the last check could pass on old values.
    ASSERT_TRUE(sprites->paletteList()->palette(unsigned(again))->colors(table));
    EXPECT_EQ(table[5].red, 1) << "the palette file's colours as saved";
}
