/*
 * Loads the extension from the staged folder and takes one zip through a full round: read, copy
 * in, edit, release, reopen read-only and copy out. The test reaches the archive through the KV
 * interfaces alone, so it covers registration as well as the format. Results are checked through
 * the reopened archive and, apart from it, with the ZipTest helper.
 */
#include "support/zipfixture.h"
#include "kv/archive/filesystemarchive.h"

#include "kv/extension/archiveextension.h"
#include "kv/extension/extensionmanager.h"
#include "support/messageboxcloser.h"
#include "support/kvtest.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

KV::ArchiveExtension* zipExtension()
{
    // The list is filtered by TypeArchive, which is what the static_cast below relies on. The
    // format is compared by content, since the two strings need not share an address.
    for (KV::Extension* extension : KV::ExtensionManager::list(KV::Extension::TypeArchive))
        if (qstrcmp(extension->extension(), "ZIP") == 0)
            return static_cast<KV::ArchiveExtension*>(extension);
    return nullptr;
}

QByteArray read(KV::Archive& archive, const QString& name)
{
    QIODevice* device = archive.openFile(name, QIODevice::ReadOnly);
    // A marker that differs from the empty array an empty entry gives.
    if (!device)
        return "<null>";
    const QByteArray bytes = device->readAll();
    archive.closeFile(device);
    return bytes;
}

} // namespace

TEST(ZipExtension, LoadedFromTheStagedFolderOpensEditsAndSaves)
{
    // Declared first and so destroyed last: the settings and the zip live in this folder.
    QTemporaryDir dir;
    ZipTest::Interface application(dir.path() + QStringLiteral("/settings"));
    MessageBoxCloser closer;
    const QString zip = dir.path() + QStringLiteral("/project.zip");
    ASSERT_TRUE(ZipTest::writeZip(zip, {{"chars/kfm/kfm.def", "[Files]\ncmd = kfm.cmd\n"},
                                        {"chars/kfm/kfm.cmd", "; commands\n"}}));
    KV::ExtensionManager manager(KVTest::stagePath(QStringLiteral("Resources/qt5/extensions")));
    KV::ArchiveExtension* extension = zipExtension();
    ASSERT_TRUE(extension);
    EXPECT_EQ(extension->type(), KV::Extension::TypeArchive);
    EXPECT_STREQ(extension->extensionName(), "ZIP Archive");

    KV::Archive* archive = extension->archive(zip, false);
    ASSERT_TRUE(archive);
    // A name written with backslashes finds the entry stored with forward slashes.
    EXPECT_EQ(read(*archive, QStringLiteral("chars\\kfm\\kfm.def")), QByteArray("[Files]\ncmd = kfm.cmd\n"));
    // A file copied in from the disk, the way a backup is restored, and one edited.
    const QString disk = dir.path() + QStringLiteral("/kfm.air");
    ASSERT_TRUE(ZipTest::writeFile(disk, "[Begin Action 0]\n0,0, 0,0, 5\n"));
    ASSERT_TRUE(KV::copyFile(*KV::FileSystemArchive::instance(), disk, *archive, QStringLiteral("chars/kfm/kfm.air")));
    QIODevice* device = archive->openFile(QStringLiteral("chars/kfm/kfm.cmd"), QIODevice::ReadWrite);
    ASSERT_TRUE(device);
    // ReadWrite starts with the old 11 bytes and the position at 0; without the seek the new text
    // would overwrite them.
    device->seek(device->size());
    device->write("[Command]\nname = \"x\"\n");
    ASSERT_TRUE(archive->closeFile(device));
    archive->release(); // the last reference rebuilds the zip

    // Opened afresh, so the checks below see what the rebuild wrote and not the content cached
    // before.
    archive = extension->archive(zip, true);
    EXPECT_TRUE(archive->isReadOnly());
    EXPECT_EQ(read(*archive, QStringLiteral("chars/kfm/kfm.cmd")), QByteArray("; commands\n[Command]\nname = \"x\"\n"));
    EXPECT_EQ(read(*archive, QStringLiteral("chars/kfm/kfm.air")), QByteArray("[Begin Action 0]\n0,0, 0,0, 5\n"));
    EXPECT_EQ(archive->entries(QStringLiteral("chars/kfm"), QDir::Files, QDir::Name),
              QStringList({"kfm.air", "kfm.cmd", "kfm.def"}));
    // Copied back out, as a restore from a zip backup does.
    const QString restored = dir.path() + QStringLiteral("/restored/kfm.cmd");
    // The folder "restored" does not exist yet; the copy has to make it.
    EXPECT_TRUE(KV::copyFile(*archive, QStringLiteral("chars/kfm/kfm.cmd"), *KV::FileSystemArchive::instance(), restored));
    archive->release();
    // An entry that was only read comes through the rebuild unchanged.
    EXPECT_EQ(ZipTest::contents(zip).value(QStringLiteral("chars/kfm/kfm.def")),
              QByteArray("[Files]\ncmd = kfm.cmd\n"));
    // A failed rebuild tells the user in a message box, and its title would be recorded here.
    EXPECT_TRUE(closer.titles.isEmpty());
}
