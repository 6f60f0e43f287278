// Loading a character into the emulator (DEF, commands, constants, states, sprites,
// animations, palettes; sound off) against its anchor, reading the same files' bytes.
#include "common/benchapplication.h"
#include "engine/flow/mgamesystem.h"
#include "engine/gameplay/character/mcharacterdata.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

struct BenchCharacter
{
    const char* set;
    const char* folder;
    const char* def;
};

const BenchCharacter s_characters[3] = {
    {"content", "chars/raptor/", "raptor.def"},
    {"content", "chars/ryuu/", "ryuu.def"},
    {"corpus", "chars/2002_rugal/", "2002_rugal.def"},
};

QString setPath(const char* set)
{
    return QStringLiteral(KV_FIXTURES_DIR) + (QByteArray(set) == "corpus" ? "/../corpus" : "");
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
            link(setPath(set) + "/" + folder, dir.filePath(folder));
            link(setPath("content") + "/" + folder, dir.filePath(folder));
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

void BM_CharacterLoad(benchmark::State& state)
{
    ensureBenchApplication();
    const BenchCharacter& c = s_characters[state.range(0)];
    BenchGame game(c.set);
    if (!game.started()) {
        state.SkipWithError("game system did not start");
        return;
    }
    for (auto _ : state) {
        Engine::MCharacterData* data = Engine::g_system->loadCharacter(c.folder, c.def);
        if (!data) {
            state.SkipWithError("character did not load");
            return;
        }
        data->release();
    }
    state.SetLabel(c.def);
}

// The anchor: every byte of the character's folder read into memory.
void BM_CharacterReadBytes(benchmark::State& state)
{
    const BenchCharacter& c = s_characters[state.range(0)];
    const QString folder = setPath(c.set) + "/" + c.folder;
    qint64 bytes = 0;
    for (auto _ : state) {
        bytes = 0;
        QDirIterator files(folder, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            if (file.open(QIODevice::ReadOnly))
                bytes += file.readAll().size();
        }
        benchmark::DoNotOptimize(bytes);
    }
    state.SetBytesProcessed(qint64(state.iterations()) * bytes);
    state.SetLabel(c.def);
}

} // namespace

BENCHMARK(BM_CharacterLoad)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CharacterReadBytes)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
