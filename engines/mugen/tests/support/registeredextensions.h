#pragma once

#include "kv/extension/extension.h"
#include "kv/extension/extensionmanager.h"

#include <QList>

#include <initializer_list>

namespace KVTest {

// Files the extensions with the process-wide manager for its life and takes them out again,
// so that no other test meets them, however the test ends.
class RegisteredExtensions
{
public:
    explicit RegisteredExtensions(std::initializer_list<KV::Extension*> extensions) : m_extensions(extensions)
    {
        for (KV::Extension* extension : m_extensions)
            KV::ExtensionManager::add(extension);
    }
    ~RegisteredExtensions()
    {
        for (KV::Extension* extension : m_extensions)
            KV::ExtensionManager::list(extension->type()).removeOne(extension);
    }
    RegisteredExtensions(const RegisteredExtensions&) = delete;
    RegisteredExtensions& operator=(const RegisteredExtensions&) = delete;

private:
    QList<KV::Extension*> m_extensions;
};

} // namespace KVTest
