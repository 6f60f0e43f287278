#pragma once

#include "mugenglobal.h"

#include "kv/project/parentproject.h"

// An opened folder or archive of engine content. In an engine installation the standard
// folders are listed in the project tree.
class MParentProject : public KV::ParentProject
{
    Q_OBJECT
public:
    // Takes a reference on `archive`.
    MParentProject(const QString& path, KV::Archive& archive);

    KV::Engine* engine() const override;
    // Runs in the external engine are not prepared here: false stops every run.
    bool saveToRun(ProcessInfo& info) override;
    // The engine's content names no dependencies of its own.
    void fileListWithDependencies(const QString& fileName, QStringList& list) const override;
    void deleteThis() override;
};
