/*
 * Keeps one file's matches with a tick for each, every object owning one reference on the archive
 * from construction to destruction.
 */
#include "efileresults.h"

#include "kv/archive/archive.h"
#include "kv/project/project.h"

EFileResults::EFileResults(const QString& name, KV::ProjectFile* file, QList<KV::ProjectFile::SearchResult> results)
    : name(name), file(file->project() ? file : nullptr), archive(file->archive()), results(std::move(results))
{
    archive->addRef();
    // The parameter of the same name has been moved from, so the size must come from the member;
    // `checked` stays parallel to `results`.
    for (int i = 0; i < this->results.size(); ++i)
        checked << true;
}

EFileResults::EFileResults(const EFileResults& other)
    : name(other.name), file(other.file), archive(other.archive), checked(other.checked), results(other.results)
{
    archive->addRef();
}

EFileResults& EFileResults::operator=(const EFileResults& other)
{
    if (this == &other)
        return *this;
    // Taking the new reference before releasing the old one keeps the count above zero when both
    // entries share an archive.
    other.archive->addRef();
    archive->release();
    name = other.name;
    file = other.file;
    archive = other.archive;
    checked = other.checked;
    results = other.results;
    return *this;
}

EFileResults::~EFileResults()
{
    archive->release();
}

QList<KV::ProjectFile::SearchResult> EFileResults::checkedResults() const
{
    QList<KV::ProjectFile::SearchResult> chosen;
    for (int i = 0; i < results.size(); ++i) {
        if (checked.at(i))
            chosen << results.at(i);
    }
    return chosen;
}
