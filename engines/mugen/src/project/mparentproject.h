#pragma once

#include "mugenglobal.h"

#include "kv/project/parentproject.h"

class MProject;

// An opened folder or archive of engine content. In an engine installation the standard
// folders are listed in the project tree. It prepares the runs in the external engine.
class MParentProject : public KV::ParentProject
{
    Q_OBJECT
public:
    // Takes a reference on `archive`.
    MParentProject(const QString& path, KV::Archive& archive);

    KV::Engine* engine() const override;
    // Copies each project the parameters name into the engine's folders under a temporary
    // name no file there has yet, and puts the names into the parameters. Nothing that was
    // there before is written over, except a project already in place, after asking.
    // False stops the run: no placeholder, an overwrite refused or a failed copy.
    bool saveToRun(ProcessInfo& info) override;
    // The engine's "mugen.log" in the run's working folder (the engine's folder, also
    // under Wine), as Latin-1 up to its first zero byte; empty when there is none.
    QString outputString(QProcess* process) const override;
    // The engine's content names no dependencies of its own.
    void fileListWithDependencies(const QString& fileName, QStringList& list) const override;
    void deleteThis() override;

private:
    // Saves the project of placeholder `number` for the run, under the first temporary name
    // from `nextName` on that is free; false stops the run.
    static bool saveProjectToRun(MProject* project, int number, const QString& engineFolder, int& nextName,
                                 ProcessInfo& info);
};
