#pragma once

#include "kv/project/projectfile.h"

#include <QList>
#include <QString>

namespace KV {
class Archive;
} // namespace KV

// The matches of one file in the advanced search's results. Every copy holds a reference
// on the archive the file was read from.
class EFileResults
{
public:
    // `file` is kept only when it belongs to a project; a file read for the search alone
    // is gone after it. Every match starts checked.
    EFileResults(const QString& name, KV::ProjectFile* file, QList<KV::ProjectFile::SearchResult> results);
    EFileResults(const EFileResults& other);
    EFileResults& operator=(const EFileResults& other);
    ~EFileResults();

    // The checked matches, in order.
    QList<KV::ProjectFile::SearchResult> checkedResults() const;

    QString name;
    KV::ProjectFile* file = nullptr;
    KV::Archive* archive = nullptr;
    QList<bool> checked;
    QList<KV::ProjectFile::SearchResult> results;
};
