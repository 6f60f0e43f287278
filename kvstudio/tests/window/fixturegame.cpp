/*
 * Builds a game folder on disk from the shared fixtures and runs the event loop for a set time.
 * Copying keeps files already in the target, so the order of the copies decides which one wins.
 */
#include "window/fixturegame.h"

#include "support/kvtest.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace WindowGame {

namespace {

void copyTree(const QString& from, const QString& to)
{
    QDir().mkpath(to);
    const QDir source(from);
    for (const QFileInfo& entry : source.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString target = to + QLatin1Char('/') + entry.fileName();
        if (entry.isDir()) {
            copyTree(entry.filePath(), target);
        } else if (!QFileInfo::exists(target)) {
            QFile::copy(entry.filePath(), target);
            // A copy takes over the permissions of its source; one made from a read-only fixture
            // could not be changed by a test.
            QFile(target).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        }
    }
}

} // namespace

void makeGameFolder(const QString& root)
{
    for (const char* folder : {"data", "font", "stages"})
        copyTree(KVTest::fixturePath(QLatin1String(folder)), root + QLatin1Char('/') + QLatin1String(folder));
    // Laid over data itself: a file x in data/3S lands at data/x only if data has none of that
    // name yet.
    copyTree(KVTest::fixturePath(QStringLiteral("data/3S")), root + QStringLiteral("/data"));
    QFile program(root + QStringLiteral("/mugen.exe"));
    ASSERT_TRUE(program.open(QIODevice::WriteOnly));
    QFile config(root + QStringLiteral("/data/mugen.cfg"));
    // Opening truncates, so a mugen.cfg copied from the fixtures is replaced.
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    config.write("[Options]\nDifficulty = 4\nLife = 100\nTime = 99\nGameSpeed = 0\nmotif = data/system.def\n"
                 "[Rules]\nGameType = VS\n[Config]\nGameWidth = 640\nGameHeight = 480\n"
                 "[Video]\n[Sound]\nSound = 0\n[Misc]\n[Arcade]\n[Input]\n"
                 // The fixtures' select.def names no stage of theirs.
                 "[Debug]\nStartStage = stages/pacman.def\n");
}

void processEventsFor(int ms)
{
    QElapsedTimer clock;
    clock.start();
    // A pass returns early when nothing is pending, and a slow handler can run past `ms`.
    while (clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

} // namespace WindowGame
