// Opening the fixture characters as projects (definition, sprites, sounds, animations,
// commands and states all read and parsed), against loading the same files one by one
// without a project and against reading their bytes.
#include "common/benchpaths.h"
#include "common/runshared.h"

#include "document/mcodedocument.h"
#include "plugin/mengine.h"
#include "media/msounds.h"
#include "media/msprites.h"
#include "parser/mcodefile.h"

#include "support/nullinterface.h"

#include "kv/archive/filesystemarchive.h"
#include "kv/project/project.h"

#include <QFile>

#include <benchmark/benchmark.h>

namespace {

// The parser finds the plug-in's descriptor below the resource folder: the source tree.
class SourceInterface : public KVTest::NullInterface
{
public:
    QString resourcePath() const override
    {
        return BenchPaths::sourcePath();
    }
};

void publishInterface()
{
    if (!KV::Interface::instance())
        setGlobalInterface(&runShared<SourceInterface>());
}

QString fixture(const char* relative)
{
    return BenchPaths::contentPath(QLatin1String(relative));
}

const char* const characters[] = {"chars/raptor/raptor.def", "chars/ryuu/ryuu.def", "chars/sonic/sonic.def"};

// The files those definitions name, with the kind of document each is read as (-1: the
// sprite archive, -2: the sound archive).
const struct
{
    const char* path;
    int kind;
} memberFiles[] = {
    {"chars/raptor/raptor.def", MCodeFile::NoFile}, {"chars/raptor/raptor.air", MCodeFile::AnimationFile},
    {"chars/raptor/raptor.cmd", MCodeFile::CommandFile}, {"chars/raptor/raptor.cns", MCodeFile::StateFile},
    {"chars/raptor/raptor.sff", -1}, {"chars/raptor/raptor.snd", -2},
    {"chars/ryuu/ryuu.def", MCodeFile::NoFile}, {"chars/ryuu/ryuu.air", MCodeFile::AnimationFile},
    {"chars/ryuu/ryuu.cmd", MCodeFile::CommandFile}, {"chars/ryuu/ryuu.cns", MCodeFile::StateFile},
    {"chars/ryuu/ryuu.sff", -1}, {"chars/ryuu/ryuu.snd", -2},
    {"chars/sonic/sonic.def", MCodeFile::NoFile}, {"chars/sonic/sonic.air", MCodeFile::AnimationFile},
    {"chars/sonic/sonic.cmd", MCodeFile::CommandFile}, {"chars/sonic/sonic.cns", MCodeFile::StateFile},
    {"chars/sonic/attack.cns", MCodeFile::StateFile}, {"chars/sonic/common1.cns", MCodeFile::StateFile},
    {"chars/sonic/sonic.sff", -1}, {"chars/sonic/sonic.snd", -2},
};

constexpr unsigned ParsedAndModelled = 0x4;

void BM_OpenFixtureCharactersAsProjects(benchmark::State& state)
{
    publishInterface();
    MEngine* engine = MEngine::instance(QStringLiteral("mugen"));
    for (auto _ : state) {
        for (const char* definition : characters) {
            KV::Project* project = engine->createProjectFromFile(nullptr, *KV::FileSystemArchive::instance(),
                                                                 fixture(definition), nullptr, ParsedAndModelled);
            benchmark::DoNotOptimize(project->fileCount());
            project->release();
        }
    }
}
BENCHMARK(BM_OpenFixtureCharactersAsProjects)->Unit(benchmark::kMillisecond);

KV::ProjectFile* bareFile(int kind)
{
    if (kind == -1)
        return new MSprites(64);
    if (kind == -2)
        return new MSounds(64);
    auto* document = new MCodeDocument(MCodeFile::FileType(kind));
    document->setOption(QStringLiteral("parseCode"), true);
    document->setOption(QStringLiteral("modelCode"), true);
    return document;
}

// The anchor: the same files, each loaded on its own.
void BM_LoadTheSameFilesWithoutProjects(benchmark::State& state)
{
    publishInterface();
    for (auto _ : state) {
        for (const auto& member : memberFiles) {
            KV::ProjectFile* file = bareFile(member.kind);
            benchmark::DoNotOptimize(file->fromFile(*KV::FileSystemArchive::instance(), fixture(member.path), 0, nullptr));
            file->release();
        }
    }
}
BENCHMARK(BM_LoadTheSameFilesWithoutProjects)->Unit(benchmark::kMillisecond);

void BM_ReadTheSameFilesBytes(benchmark::State& state)
{
    for (auto _ : state) {
        for (const auto& member : memberFiles) {
            QFile file(fixture(member.path));
            file.open(QIODevice::ReadOnly);
            benchmark::DoNotOptimize(file.readAll().size());
        }
    }
}
BENCHMARK(BM_ReadTheSameFilesBytes)->Unit(benchmark::kMillisecond);

} // namespace
