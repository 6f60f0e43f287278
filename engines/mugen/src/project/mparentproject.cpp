#include "mparentproject.h"

#include "engine/mengine.h"

MParentProject::MParentProject(const QString& path, KV::Archive& archive) : KV::ParentProject(path, archive)
{
    if (!isGame())
        return;
    const QStringList definitions{QStringLiteral(".def")};
    addPath(QStringLiteral("data"), ListFolders);
    addPath(QStringLiteral("chars"), ListFolders);
    addPath(QStringLiteral("stages"), ListFiles, definitions);
    addPath(QStringLiteral("fonts"), ListFiles, definitions);
}

KV::Engine* MParentProject::engine() const
{
    return MEngine::instance();
}

bool MParentProject::saveToRun(ProcessInfo&)
{
    return false;
}

void MParentProject::fileListWithDependencies(const QString&, QStringList&) const {}

void MParentProject::deleteThis()
{
    delete this;
}
