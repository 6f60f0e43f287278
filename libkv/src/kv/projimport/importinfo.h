#pragma once

#include <QList>
#include <QString>

namespace KV {
class Project;
} // namespace KV

// One item chosen for import: its row in the source list and the name it is to get.
struct ImportItem
{
    unsigned index = 0;
    QString name;
};

// What the import dialog hands its caller; the caller copies and solves conflicts.
struct ImportInfo
{
    enum Conflict { Ask = 0, Replace = 1, Skip = 2, AddAsIs = 3 };

    // Not owned.
    KV::Project* project = nullptr;
    QList<ImportItem> items;
    qint32 conflict = Ask;
};
