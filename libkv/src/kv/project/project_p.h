#pragma once

#include "kv/project/messagelist.h"
#include "kv/project/project.h"

#include <QMap>

namespace KV {

// The private part of a project; itself the project's message table.
class ProjectPrivate : public MessageList
{
public:
    ProjectPrivate(Project* project, ParentProject* parent, ProjectFile* mainFile);
    ~ProjectPrivate() override;

    ParentProject* parent;
    ProjectFile* mainFile;
    QMap<QString, QVariant> options;
    QMap<ProjectFile*, Project::FileTypes> types;
    QMap<int, unsigned> selected;
    QMap<int, QList<ProjectFile*>> byType;
    QStringList failed;
};

} // namespace KV
