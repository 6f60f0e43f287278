#pragma once

#include <QList>
#include <QRegularExpression>
#include <QString>

namespace KV {
class Project;
class ProjectFile;
} // namespace KV

// Where one advanced search looks; made for one search and deleted after it.
class EScope
{
public:
    enum Kind { Projects = 0, Files = 1, FileSystem = 3 };

    explicit EScope(Kind kind) : kind(kind) {}
    virtual ~EScope() = default;

    const Kind kind;
};

// Open projects (not owned), with the file and exclusion patterns their files must pass.
class EProjectsScope : public EScope
{
public:
    EProjectsScope() : EScope(Projects) {}

    QRegularExpression filePattern;
    QRegularExpression exclusionPattern;
    QList<KV::Project*> projects;
};

// Project files (not owned); no pattern applies.
class EFilesScope : public EScope
{
public:
    EFilesScope() : EScope(Files) {}

    QList<KV::ProjectFile*> files;
};

// Every regular file below a folder that passes the patterns.
class EFileSystemScope : public EScope
{
public:
    EFileSystemScope() : EScope(FileSystem) {}

    QString folder;
    QRegularExpression filePattern;
    QRegularExpression exclusionPattern;
};
