/*
 * Registers the ZIP format with the host's extension manager and readies the cache at load; each
 * zip opened afterwards becomes a new archive.
 */
#include "zipextension.h"

#include "archive/ziparchive.h"
#include "cache/zipcache.h"

#include "kv/extension/extensionmanager.h"

void ZipExtension::release()
{
    // Matches the new in registerExtension.
    delete this;
}

const char* ZipExtension::extension() const
{
    return ZIPBRIDGE_FORMAT;
}

const char* ZipExtension::extensionName() const
{
    return "ZIP Archive";
}

KV::Archive* ZipExtension::archive(const QString& path, bool readOnly) const
{
    return new ZipArchive(path, readOnly);
}

KV_ENTRY_POINT void registerExtension(KV::ExtensionManager*)
{
    KV::ExtensionManager::add(new ZipExtension);
    ZipCache::initialize();
}
