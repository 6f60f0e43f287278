/*
 * Opens definition files from disk as projects through the plug-in's engine, and lists or releases
 * them. The application interface has to exist before the engine, so engine() calls ui() first and
 * open() goes through engine().
 */
#include "support/projectfixture.h"

#include "plugin/mengine.h"
#include "project/mproject.h"

#include "kv/archive/filesystemarchive.h"
#include "kv/code/textcodecs.h"
#include "support/kvtest.h"

namespace ProjectTest {

QString ResourceInterface::resourcePath() const
{
    return KVTest::sourcePath();
}

ResourceInterface& ui()
{
    // Made on the first call and shared by later ones, so what one test leaves in it is seen by
    // the next.
    static ResourceInterface published;
    // The codec list the program fills at start.
    KV::TextCodecs::initialize();
    return published;
}

MEngine& engine()
{
    ui();
    return *MEngine::instance(QStringLiteral("mugen"));
}

void ProjectDeleter::operator()(KV::Project* project) const
{
    if (project)
        project->release();
}

MProject* open(const QString& path, unsigned flags)
{
    KV::Project* project =
        engine().createProjectFromFile(nullptr, *KV::FileSystemArchive::instance(), path, nullptr, flags);
    // The cast keeps a null result null, so callers can test for a failed open.
    return static_cast<MProject*>(project);
}

QList<QPair<int, QString>> members(const KV::Project& project)
{
    QList<KV::Project::FileInfo> list;
    project.fileList(list);
    QList<QPair<int, QString>> out;
    for (const KV::Project::FileInfo& info : list)
        out.append({info.type, info.name});
    return out;
}

} // namespace ProjectTest
