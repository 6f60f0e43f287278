/*
 * Makes saving the history and the shortcuts fail on a file size limit and checks what is left
 * behind. For each file a small old version is planted, the save runs under the limit, and then
 * the file's content and the message box text are compared. The closer has to exist before the
 * save, since nobody else answers the box.
 */
#include "managers/actionmanager.h"
#include "managers/configmanager.h"
#include "managers/historymanager.h"
#include "support/messageboxcloser.h"

#include "support/killedsave.h"
#include "support/kvtest.h"
#include "kv/widgets/menu.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace {

struct SettingsFile
{
    const char* name;
    std::function<bool()> save;
};

// The history and the shortcuts are written as the window closes: a write the disk refuses
// keeps the old file and says which file and why.
TEST(SettingsFiles, AFailedWriteKeepsTheOldFileAndSaysWhy)
{
    KV::Menu menu;
    KVS::HistoryManager history(&menu, nullptr);
    history.addEntry(QStringLiteral("/chars/kfm/kfm.def"), QString());
    const SettingsFile files[] = {
        {"/history.xml", [&history] { return history.save(); }},
        {"/shortcuts.xml", [] { return KVS::ActionManager::save(); }},
    };
    for (const SettingsFile& file : files) {
        SCOPED_TRACE(file.name);
        const QString path = KVS::ConfigManager::path() + QLatin1String(file.name);
        QDir().mkpath(KVS::ConfigManager::path());
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly | QIODevice::Truncate));
        old.write("<old/>");
        old.close();

        MessageBoxCloser closer(QMessageBox::Ok);
        {
            // The inner block ends the limit before the file is read back. The old content is 6
            // bytes, well below the 16 allowed.
            KVTest::FileSizeLimit full(16);
            EXPECT_FALSE(file.save());
        }
        EXPECT_EQ(KVTest::readFile(path), QByteArray("<old/>"));
        // An assertion, because first() below needs a non-empty list.
        ASSERT_EQ(closer.texts.size(), 1);
        const QString reason = QString::fromLocal8Bit(std::strerror(EFBIG));
        EXPECT_TRUE(closer.texts.first().contains(QDir::toNativeSeparators(path)) && closer.texts.first().contains(reason))
            << closer.texts.first().toStdString();
        QFile::remove(path);
    }
}

} // namespace
