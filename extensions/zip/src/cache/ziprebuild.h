#pragma once

#include "zipbridgeglobal.h"

#include "kv/archive/file.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

class QuaZip;
struct ZipStoredEntry;

// Writes a zip file anew from its stored entries and new contents, as a safe save of the
// file: the new zip has no name beside the old one until commit() puts it in place (a named
// temporary only where the file system has no unnamed files). Unchanged entries are copied
// raw (compressed bytes, CRC, time, attributes and name bytes as stored); new contents are
// deflated in chunks. What was written is dropped unless commit() succeeded.
class ZipRebuild
{
public:
    // path: the zip file, which the stored entries come from (it need not exist).
    explicit ZipRebuild(const QString& path);
    ~ZipRebuild();

    ZipRebuild(const ZipRebuild&) = delete;
    ZipRebuild& operator=(const ZipRebuild&) = delete;

    // The bytes an entry name is written with, and whether they carry the UTF-8 flag.
    struct Name
    {
        QByteArray bytes;
        bool utf8 = false;
    };
    // A new name is written as UTF-8, with the flag, when it is not plain ASCII.
    static Name newName(const QString& name);

    // Opens both sides; false when either cannot be opened.
    bool open();
    // The name the new zip has beside the old one, or takes at commit() just before it
    // replaces it.
    QString pendingName() const { return m_file.pendingName(); }
    // The stored entry, raw, under its own name bytes, or under renamedTo when it is not null.
    bool copy(const ZipStoredEntry& entry, const QString& renamedTo);
    // The whole content of device (open for reading), deflated, in chunks, under name.
    bool deflate(const Name& name, QIODevice& content);
    // Writes the central directory and syncs the file to disk.
    bool finish();
    // What tells the finished new zip from the old one: its device and inode, which its
    // name in place keeps.
    QString identity() const;
    // The identity of the file at `path`; empty when there is none.
    static QString identity(const QString& path);
    // Puts the finished new zip in place of the old one.
    bool commit();
    // Why the last step failed.
    QString errorString() const;

private:
    QString m_path;
    KV::File m_file;
    std::unique_ptr<QuaZip> m_reader;
    std::unique_ptr<QuaZip> m_writer;
    bool m_committing = false;
    bool m_finished = false;
    std::vector<char> m_buffer;
    std::vector<char> m_name;
    std::vector<char> m_centralExtra;
    std::vector<char> m_comment;
};
