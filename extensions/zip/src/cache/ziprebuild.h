#pragma once

#include "zipbridgeglobal.h"

#include <QByteArray>
#include <QFile>

#include <memory>
#include <vector>

class QuaZip;
struct ZipStoredEntry;

// Writes a new zip file from the entries of an old one and new contents. Unchanged entries
// are copied raw (compressed bytes, CRC, time, attributes and name bytes as stored); new
// contents are deflated in chunks. The file is removed again unless finish() succeeded.
class ZipRebuild
{
public:
    // source: the zip file the stored entries come from (it need not exist);
    // target: the new file, which must not exist.
    ZipRebuild(const QString& source, const QString& target);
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
    // The stored entry, raw, under its own name bytes, or under renamedTo when it is not null.
    bool copy(const ZipStoredEntry& entry, const QString& renamedTo);
    // The whole content of device (open for reading), deflated, in chunks, under name.
    bool deflate(const Name& name, QIODevice& content);
    // Writes the central directory and syncs the file to disk.
    bool finish();

private:
    QString m_source;
    QFile m_file;
    std::unique_ptr<QuaZip> m_reader;
    std::unique_ptr<QuaZip> m_writer;
    bool m_finished = false;
    std::vector<char> m_buffer;
    std::vector<char> m_name;
    std::vector<char> m_centralExtra;
    std::vector<char> m_comment;
};
