#pragma once

#include "zipbridgeglobal.h"

#include <QByteArray>
#include <QString>

#include <map>

class QuaZip;

// Where an entry sits in the central directory of the zip file it was read from.
struct ZipStoredEntry
{
    quint64 directoryOffset = 0;
    quint64 fileNumber = 0;
    bool utf8 = false; // the name carries the UTF-8 flag
    QByteArray name;   // the name's bytes as stored, written back as they are
};

// The central directory of a zip file, read once so that entries are found without a search.
// A name is read as UTF-8 when it carries the flag or its bytes are UTF-8 (many tools write
// UTF-8 without the flag), else as Latin-1, which maps every byte to one character. Its
// bytes are kept beside it, so they survive whatever they were meant to be.
class ZipDirectory
{
public:
    // Sets the name and comment codecs of a handle before it is opened.
    static void prepare(QuaZip& zip);
    // Fills entries with the names of the zip file at path. True for a missing file (no
    // entries); false for a file that is no readable zip.
    static bool read(const QString& path, std::map<QString, ZipStoredEntry>& entries);
    // Makes entry the current file of an open handle.
    static bool goTo(QuaZip& zip, const ZipStoredEntry& entry);
    // The name of stored bytes, as read.
    static QString decodedName(const QByteArray& bytes, bool utf8Flag);
};
