#pragma once

#include "common/benchpaths.h"
#include "engine/flow/mgamesystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

// The folder of a fixture set: "content" (set A) or "corpus".
inline QString benchSetPath(const char* set)
{
    return QByteArray(set) == "corpus" ? BenchPaths::corpusPath() : BenchPaths::contentPath();
}

// A game folder over a fixture set with set A's data/ beside it, and the game system on it.
class BenchGame
{
public:
    explicit BenchGame(const char* set)
    {
        QDir dir(m_dir.path());
        for (const char* folder : {"chars", "data"}) {
            dir.mkpath(folder);
            link(benchSetPath(set) + "/" + folder, dir.filePath(folder));
            link(benchSetPath("content") + "/" + folder, dir.filePath(folder));
        }
        QFile config(dir.filePath("data/mugen.cfg"));
        config.open(QIODevice::WriteOnly);
        config.write("[Options]\nDifficulty = 4\nLife = 100\nTime = 99\n[Rules]\nGameType = VS\n"
                     "[Config]\nGameWidth = 320\nGameHeight = 240\n[Video]\n[Sound]\nSound = 0\n[Misc]\n"
                     "[Arcade]\n[Input]\n[P1 Keys]\n[P2 Keys]\n[P1 Joystick]\n[P2 Joystick]\n");
        config.close();
        QFile(dir.filePath("mugen.exe")).open(QIODevice::WriteOnly);
        // Relative names of the game open against the current folder.
        m_previous = QDir::currentPath();
        QDir::setCurrent(m_dir.path());
        try {
            Engine::MGameSystem::initialize(m_dir.path(), Engine::StartSoundOff, nullptr);
        } catch (const char*) {
        }
    }
    ~BenchGame()
    {
        if (Engine::g_system)
            Engine::g_system->release();
        QDir::setCurrent(m_previous);
    }
    bool started() const { return Engine::g_system != nullptr; }

private:
    static void link(const QString& from, const QString& to)
    {
        for (const QFileInfo& entry : QDir(from).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
            if (!QFileInfo::exists(to + "/" + entry.fileName()))
                QFile::link(entry.absoluteFilePath(), to + "/" + entry.fileName());
        }
    }

    QTemporaryDir m_dir;
    QString m_previous;
};
