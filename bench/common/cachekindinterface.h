#pragma once

#include "support/nullinterface.h"

#include "kv/core/names.h"

// Archives make their stream caches of the kind the program's cache option names (memory
// by default, disk when asked). This interface answers that option for one benchmark and
// puts back the interface it replaced.
class CacheKindInterface : public KVTest::NullInterface
{
public:
    explicit CacheKindInterface(int cacheType)
        : m_cacheType(cacheType)
        , m_previous(KV::Interface::instance())
    {
        setGlobalInterface(this);
    }
    ~CacheKindInterface() override { setGlobalInterface(m_previous); }

    QVariant option(const QString& key, const QVariant& defaultValue) const override
    {
        return key == QLatin1String(KV::Names::cacheType) ? QVariant(m_cacheType) : defaultValue;
    }

private:
    int m_cacheType;
    KV::Interface* m_previous;
};
