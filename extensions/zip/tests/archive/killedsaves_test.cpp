#include "support/zipfixture.h"
#include "cache/zipcache.h"

#include "support/killedsave.h"
#include "support/kvtest.h"
#include "support/messageboxcloser.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A member of a zipped character saved as a project in the zip saves it: its new content goes
// to the cache, then the zip is rebuilt. Killed at points spread over the rebuild, the zip is
// the old one or the new one with nothing beside it; on a full disk the rebuild fails, the old
// zip stays and the user is told.
TEST(KilledZipSave, ASavedMemberLeavesTheOldArchiveOrTheNewOne)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ZipTest::Interface application(dir.filePath(QStringLiteral("settings")));
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("zips"))));
    const QString zip = dir.filePath(QStringLiteral("zips/ryuu.zip"));
    QList<QPair<QByteArray, QByteArray>> entries;
    for (const char* name : {"ryuu.def", "ryuu.air", "ryuu.cmd", "ryuu.cns", "ryuu.sff", "ryuu.snd", "ryuu.act"})
        entries.append({name, KVTest::readFile(KVTest::fixturePath(QStringLiteral("chars/ryuu/") + QLatin1String(name)))});
    ASSERT_TRUE(ZipTest::writeZip(zip, entries));
    const QByteArray states = "; saved in a child\n" + entries[3].second;
    // The questions of a failed rebuild are answered in the child.
    MessageBoxCloser closer(QMessageBox::Ok);
    const KVTest::KilledSave save{"zip member", zip, [zip, states] {
                                      ZipCache cache(zip, false);
                                      QIODevice* device = cache.file(QStringLiteral("ryuu.cns"), QIODevice::WriteOnly);
                                      return device && device->write(states) == states.size() && cache.closeFile(device)
                                          && cache.flush();
                                  }};
    KVTest::expectKillsLeaveOldOrNew(save, 100);
    KVTest::expectFullDiskKeepsOld(save);
}

} // namespace
