#pragma once

// Helpers of the zip extension's tests: a published interface with a settings folder and a
// progress provider, and zip files made and read at the byte level.

#include "support/nullinterface.h"

#include "kv/core/progressprovider.h"
#include "kv/core/progressstats.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QMap>
#include <QTemporaryDir>
#include <QTextCodec>

#include <quazip.h>
#include <quazipfile.h>
#include <quazipnewinfo.h>
#include <unzip.h>

#include <functional>

namespace ZipTest {

// One progress job that keeps what it was told; onValue runs at every value.
class Progress : public KV::ProgressProvider, public KV::ProgressStats
{
public:
    KV::ProgressStats* create(const QString& label, bool) override
    {
        labels.append(label);
        return this;
    }
    void setMode(Mode) override {}
    void error(const QString&) override {}
    void setMaximum(unsigned value) override { maximum = value; }
    void setValue(unsigned value) override
    {
        values.append(value);
        if (onValue)
            onValue(value);
    }
    void incrementValue() override { setValue(values.isEmpty() ? 1 : values.last() + 1); }
    bool wasCancelled() const override { return false; }

    QStringList labels;
    unsigned maximum = 0;
    QList<unsigned> values;
    std::function<void(unsigned)> onValue;
};

// Published while it lives, with settingsPath in a folder of its own.
class Interface : public KVTest::NullInterface
{
public:
    explicit Interface(const QString& settings) : m_settings(settings) { setGlobalInterface(this); }
    QString settingsPath() const override { return m_settings; }
    KV::ProgressProvider* progressProvider() const override { return const_cast<Progress*>(&progress); }

    QString journal() const { return m_settings + QStringLiteral("/zipbridge.cache.xml"); }
    QStringList cacheFiles() const
    {
        return QDir(m_settings + QStringLiteral("/zipbridge.cache")).entryList(QDir::Files);
    }

    Progress progress;

private:
    QString m_settings;
};

// An entry as stored: name bytes and everything a raw copy must keep.
struct RawEntry
{
    QByteArray name;
    bool utf8 = false;
    quint32 crc = 0;
    quint32 dosDate = 0;
    quint32 externalAttributes = 0;
    int method = 0;
    QByteArray compressed;
};

inline QTextCodec* latin1()
{
    return QTextCodec::codecForName("ISO-8859-1");
}

// A zip of name bytes to contents, deflated; names with utf8 set carry the UTF-8 flag.
inline bool writeZip(const QString& path, const QList<QPair<QByteArray, QByteArray>>& entries,
                     bool utf8 = false)
{
    QuaZip zip(path);
    zip.setFileNameCodec(latin1());
    if (!zip.open(QuaZip::mdCreate))
        return false;
    for (const auto& entry : entries) {
        zip.setUtf8Enabled(utf8);
        QuaZipNewInfo info(utf8 ? QString::fromUtf8(entry.first) : QString::fromLatin1(entry.first));
        info.dateTime = QDateTime(QDate(2004, 7, 1), QTime(12, 30, 10));
        info.externalAttr = 0x81a40000u;
        QuaZipFile file(&zip);
        if (!file.open(QIODevice::WriteOnly, info) || file.write(entry.second) != entry.second.size())
            return false;
        file.close();
    }
    zip.close();
    return zip.getZipError() == 0;
}

// Every entry by its name bytes, as stored; empty for a file that is no zip.
inline QMap<QByteArray, RawEntry> rawEntries(const QString& path)
{
    QMap<QByteArray, RawEntry> result;
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdUnzip))
        return result;
    unzFile handle = zip.getUnzFile();
    for (int status = unzGoToFirstFile(handle); status == UNZ_OK; status = unzGoToNextFile(handle)) {
        unz_file_info64 info;
        char name[1024];
        unzGetCurrentFileInfo64(handle, &info, name, sizeof name, nullptr, 0, nullptr, 0);
        RawEntry entry;
        entry.name = QByteArray(name, int(info.size_filename));
        entry.utf8 = info.flag & 0x800;
        entry.crc = quint32(info.crc);
        entry.dosDate = quint32(info.dosDate);
        entry.externalAttributes = quint32(info.external_fa);
        int method = 0;
        int level = 0;
        if (unzOpenCurrentFile2(handle, &method, &level, 1) == UNZ_OK) {
            entry.method = method;
            entry.compressed.resize(int(info.compressed_size));
            unzReadCurrentFile(handle, entry.compressed.data(), unsigned(entry.compressed.size()));
            unzCloseCurrentFile(handle);
        }
        result.insert(entry.name, entry);
    }
    return result;
}

// Every entry's content by name (Latin-1 for names without the flag), read with CRC checks;
// ok is false when any entry fails.
inline QMap<QString, QByteArray> contents(const QString& path, bool* ok = nullptr)
{
    QMap<QString, QByteArray> result;
    bool good = true;
    QuaZip zip(path);
    zip.setFileNameCodec(latin1());
    good = zip.open(QuaZip::mdUnzip);
    for (bool more = good && zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        QuaZipFile file(&zip);
        good = good && file.open(QIODevice::ReadOnly);
        result.insert(zip.getCurrentFileName(), file.readAll());
        file.close();
        good = good && file.getZipError() == UNZ_OK;
    }
    if (ok)
        *ok = good && zip.getZipError() == UNZ_OK;
    return result;
}

inline bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace ZipTest
