/*
 * Fills a temporary folder with probe libraries and other files, lets a manager load it, and reads
 * the outcome from the manager's static lists. Extensions are recognised by the names they return,
 * which carry the name of their build. Releases are followed through a log whose address is handed
 * to each loaded library. Since the lists are static, they can still be read after a manager is
 * destroyed, which is how the tests see that they were emptied.
 */
#include "kv/extension/extensionmanager.h"
#include "kv/extension/ioextension.h"

#include <QDir>
#include <QFile>
#include <QLibrary>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

using KV::Extension;
using KV::ExtensionManager;

QStringList namesOf(Extension::Type type)
{
    QStringList names;
    // The cast is unchecked, so this may be called only for types whose extensions derive from
    // IOExtension, as the probes' readers and archives do.
    for (const Extension* extension : ExtensionManager::list(type))
        names << QString::fromUtf8(static_cast<const KV::IOExtension*>(extension)->extensionName());
    return names;
}

// An extensions folder put together per test from the probe libraries.
class ExtensionManagerTest : public ::testing::Test
{
protected:
    // A fatal failure here makes the framework skip the test body, so no test runs without its
    // folder.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    void addProbe(const QString& built, const QString& name)
    {
        ASSERT_TRUE(QFile::copy(QStringLiteral(KV_PROBE_DIR "/") + built, dir.filePath(name)));
    }

    void addText(const QString& name)
    {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a library\n");
    }

    // Points the releases of a loaded probe at log.
    void watch(const QString& name, QStringList* log)
    {
        // Opening the same file again reaches the copy already loaded in this process, so the log
        // pointer set here is the one the releases read. Destroying the QLibrary does not unload
        // it.
        QLibrary library(dir.filePath(name));
        auto watchReleases = reinterpret_cast<void (*)(QStringList*)>(library.resolve("watchReleases"));
        ASSERT_NE(watchReleases, nullptr);
        watchReleases(log);
    }

    QTemporaryDir dir;
};

TEST_F(ExtensionManagerTest, LoadsLibrariesInNameOrderAndFilesThemByType)
{
    // Copied in reverse, so the expected order cannot come from the order of creation.
    addProbe(QStringLiteral("libkvprobe_b.so"), QStringLiteral("b.so"));
    addProbe(QStringLiteral("libkvprobe_a.so"), QStringLiteral("a.so"));
    {
        ExtensionManager manager(dir.path());
        // Equal key texts in different arrays are both filed; the same object only once.
        EXPECT_EQ(namesOf(Extension::TypeImageReader), QStringList({"a reader", "b reader"}));
        EXPECT_EQ(namesOf(Extension::TypeArchive), QStringList({"a archive", "b archive"}));
        EXPECT_TRUE(ExtensionManager::list(Extension::TypePaletteReader).isEmpty());
        EXPECT_TRUE(ExtensionManager::list(Extension::Type(17)).isEmpty());
    }
}

TEST_F(ExtensionManagerTest, ReleasesEveryExtensionOnceAndEmptiesTheLists)
{
    addProbe(QStringLiteral("libkvprobe_a.so"), QStringLiteral("a.so"));
    addProbe(QStringLiteral("libkvprobe_b.so"), QStringLiteral("b.so"));
    // Declared outside the block because the manager's destructor still writes to it.
    QStringList released;
    {
        ExtensionManager manager(dir.path());
        watch(QStringLiteral("a.so"), &released);
        watch(QStringLiteral("b.so"), &released);
    }
    // Type by type, the last registered first.
    EXPECT_EQ(released, QStringList({"b archive", "a archive", "b reader", "a reader"}));
    for (int type = 0; type < Extension::TypeCount; ++type)
        EXPECT_TRUE(ExtensionManager::list(Extension::Type(type)).isEmpty()) << type;

    // A new manager starts from empty lists and registers afresh.
    ExtensionManager again(dir.path());
    EXPECT_EQ(namesOf(Extension::TypeImageReader), QStringList({"a reader", "b reader"}));
    // The libraries keep the log's address in a static variable, while the log is local to this
    // test. Clearing it prevents a later release from writing to a dead list.
    watch(QStringLiteral("a.so"), nullptr);
    watch(QStringLiteral("b.so"), nullptr);
}

TEST_F(ExtensionManagerTest, LeavesAsideWhatIsNoExtensionLibrary)
{
    // The digits sort these two ahead of "a.so", so the unusable files are met first and must not
    // stop the loading of the good one.
    addText(QStringLiteral("0broken.so"));
    addProbe(QStringLiteral("libkvprobe_noentry.so"), QStringLiteral("1noentry.so"));
    addProbe(QStringLiteral("libkvprobe_a.so"), QStringLiteral("a.so"));
    addText(QStringLiteral("notes.txt"));
    // A folder with a library's suffix: the name alone must not make it count as one.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.so")));
    ExtensionManager manager(dir.path());
    EXPECT_EQ(namesOf(Extension::TypeImageReader), QStringList({"a reader"}));
    EXPECT_EQ(namesOf(Extension::TypeArchive), QStringList({"a archive"}));
}

TEST(ExtensionManager, MissingFolderGivesNoExtensions)
{
    ExtensionManager manager(QStringLiteral("/nonexistent/extensions"));
    for (int type = 0; type < Extension::TypeCount; ++type)
        EXPECT_TRUE(ExtensionManager::list(Extension::Type(type)).isEmpty()) << type;
}

} // namespace
