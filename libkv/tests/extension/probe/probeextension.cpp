// A probe extension library. Each build carries its own name (KV_PROBE_NAME); its keys
// have the same text in every build but are different character arrays.
#include "kv/extension/archiveextension.h"
#include "kv/extension/extensionmanager.h"
#include "kv/extension/imagereaderextension.h"

#include <QString>
#include <QStringList>

namespace {

const char readerKey[] = "TEST";
const char archiveKey[] = "PRB";
QStringList* releaseLog = nullptr;

void logRelease(const char* name)
{
    if (releaseLog)
        releaseLog->append(QString::fromUtf8(name));
}

class ProbeReader : public KV::ImageReaderExtension
{
public:
    void release() override
    {
        logRelease(extensionName());
        delete this;
    }
    const char* extension() const override { return readerKey; }
    const char* extensionName() const override { return KV_PROBE_NAME " reader"; }
    bool read(QIODevice*, QImage&) override { return false; }
};

class ProbeArchive : public KV::ArchiveExtension
{
public:
    void release() override
    {
        logRelease(extensionName());
        delete this;
    }
    const char* extension() const override { return archiveKey; }
    const char* extensionName() const override { return KV_PROBE_NAME " archive"; }
    KV::Archive* archive(const QString&, bool) const override { return nullptr; }
};

} // namespace

KV_ENTRY_POINT void registerExtension(KV::ExtensionManager*)
{
    auto* reader = new ProbeReader;
    KV::ExtensionManager::add(reader);
    KV::ExtensionManager::add(reader); // filed once
    KV::ExtensionManager::add(new ProbeArchive);
}

// Lets a test watch the releases of this library's extensions.
KV_ENTRY_POINT void watchReleases(QStringList* log)
{
    releaseLog = log;
}
