/*
 * Builds a temporary game folder, starts the game system on it and ends that system again. The
 * constructor links the chosen set's entries, writes the config and an empty mugen.exe, and makes
 * the folder current before the start, because the game opens relative names. Success is kept in
 * m_started. The destructor releases the system first and then restores the previous current
 * folder.
 */
#include "gameplay/gamefolder.h"

#include "engine/flow/mgamesystem.h"

#include "gameplay/charactertext.h"

#include "support/kvtest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

const char* const Config =
    "[Options]\nDifficulty = 4\nLife = 100\nTime = 99\nGameSpeed = 0\nTeam.1VS2Life = 200\nTeam.LoseOnKO = 0\n"
    "[Rules]\nGameType = VS\n"
    "[Config]\nGameWidth = 320\nGameHeight = 240\nHelperMax = 56\nPlayerProjectileMax = 50\n"
    "[Video]\n[Sound]\nSound = 0\nMasterVolume = 100\nWavVolume = 100\nBGMVolume = 100\n[Misc]\n[Arcade]\n"
    "[Input]\nP1.Joystick.type = 0\nP2.Joystick.type = 0\n"
    "[P1 Keys]\nJump = \"w\"\nCrouch = \"s\"\nLeft = \"a\"\nRight = \"d\"\nA = \"f\"\nB = \"g\"\nC = \"h\"\n"
    "X = \"r\"\nY = \"t\"\nZ = \"y\"\nStart = \"u\"\n"
    "[P2 Keys]\nJump = \"Up\"\nCrouch = \"Down\"\nLeft = \"Left\"\nRight = \"Right\"\nA = \"4\"\nB = \"5\"\n"
    "C = \"6\"\nX = \"7\"\nY = \"8\"\nZ = \"9\"\nStart = \"0\"\n"
    "[P1 Joystick]\n[P2 Joystick]\n";

} // namespace

GameFolder::GameFolder(const QString& root)
{
    const QString set = root == "corpus" ? KVTest::corpusPath({}) : KVTest::fixturePath({});
    const QString contentSet = KVTest::fixturePath({});
    QDir dir(m_dir.path());
    for (const char* folder : {"chars", "stages", "data", "font"})
        dir.mkpath(folder);
    for (const char* folder : {"chars", "stages", "data", "font"}) {
        linkEntries(set + "/" + folder, dir.filePath(folder));
        // The chosen set is linked first and linkEntries skips names that exist, so its own files
        // win over those of the same name in the content set.
        if (set != contentSet && (QByteArray(folder) == "data" || QByteArray(folder) == "font"))
            linkEntries(contentSet + "/" + folder, dir.filePath(folder));
    }
    QFile config(dir.filePath("data/mugen.cfg"));
    config.open(QIODevice::WriteOnly);
    config.write(Config);
    config.close();
    QFile marker(dir.filePath("mugen.exe"));
    marker.open(QIODevice::WriteOnly);
    marker.close();
    // Relative names of the game open against the current folder.
    m_previousFolder = QDir::currentPath();
    QDir::setCurrent(m_dir.path());
    try {
        Engine::MGameSystem::initialize(m_dir.path(), Engine::StartSoundOff, nullptr);
        // The character table is loaded only if the system exists. A thrown text becomes a test
        // failure and leaves m_started false.
        m_started = Engine::g_system && Engine::g_system->initCharacters();
    } catch (const char* text) {
        ADD_FAILURE() << text << Reports::log();
    }
}

GameFolder::~GameFolder()
{
    // The pointer is null if the start failed, and then there is nothing to release.
    if (Engine::g_system)
        Engine::g_system->release();
    QDir::setCurrent(m_previousFolder);
}

void GameFolder::linkEntries(const QString& from, const QString& to)
{
    const QDir source(from);
    for (const QFileInfo& entry : source.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString target = to + "/" + entry.fileName();
        // Whole folders are linked as one entry, so they are not merged with a folder of the same
        // name.
        if (!QFileInfo::exists(target))
            QFile::link(entry.absoluteFilePath(), target);
    }
}
