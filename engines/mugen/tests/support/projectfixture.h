#pragma once

// Opening fixture content as engine projects: an application interface whose resource
// folder is the source tree (so the parser reads the plug-in's own descriptor), and the
// helpers that open, list and release projects.

#include "support/askinginterface.h"

#include "kv/project/project.h"

#include <QList>
#include <QPair>
#include <QString>

class MEngine;
class MProject;

namespace ProjectTest {

class ResourceInterface : public KVTest::AskingInterface
{
public:
    QString resourcePath() const override;
};

// The published interface of the whole run, made on first use; tests clear its questions.
ResourceInterface& ui();

// The engine of the plug-in (made on first use, named "mugen", after the interface).
MEngine& engine();

// Releases a project when it leaves scope.
struct ProjectDeleter
{
    void operator()(KV::Project* project) const;
};

// What the program opens projects with: highlighting and the code model.
constexpr unsigned ProgramFlags = 0x6;

// The project whose definition is `path` on disk, opened with `flags`; null when it cannot
// be read.
MProject* open(const QString& path, unsigned flags = ProgramFlags);

// The file list as (type, name) pairs, in list order.
QList<QPair<int, QString>> members(const KV::Project& project);

} // namespace ProjectTest
