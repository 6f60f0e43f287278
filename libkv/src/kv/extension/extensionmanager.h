#pragma once

#include "kv/extension/extension.h"

#include <QList>

class QString;

namespace KV {

// Loads the extension libraries of a folder and keeps every registered extension in one
// list per type. The lists are process-wide; one manager exists per process. When the
// manager goes, every extension is released and every list is emptied, so nothing reaches
// a released extension afterwards.
class KV_EXPORT ExtensionManager
{
public:
    // Loads every shared library of folder in name order and calls its registerExtension.
    // Files that are no loadable library, or lack the entry point, are left aside.
    explicit ExtensionManager(const QString& folder);
    ~ExtensionManager();

    ExtensionManager(const ExtensionManager&) = delete;
    ExtensionManager& operator=(const ExtensionManager&) = delete;

    // Files extension in the list of its type unless the same key (the same character
    // array) is there already; an ignored extension is not released.
    static void add(Extension* extension);
    // The extensions of type in registration order; empty for a type out of range.
    static QList<Extension*>& list(Extension::Type type);
};

} // namespace KV

