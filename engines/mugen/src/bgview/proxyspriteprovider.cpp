/*
 * Joins two sources into one index range, asking both for their size on each call, so records
 * added to either show up without another setSources().
 */
#include "proxyspriteprovider.h"

ProxySpriteProvider& ProxySpriteProvider::instance()
{
    static ProxySpriteProvider provider;
    return provider;
}

void ProxySpriteProvider::setSources(KV::SpriteProvider* base, QVector<MGraphicsRenderer::SpriteInfo>* extra)
{
    m_base = base;
    m_extra = extra;
}

unsigned ProxySpriteProvider::count() const
{
    return (m_base ? m_base->count() : 0) + (m_extra ? unsigned(m_extra->size()) : 0);
}

KV::SpriteProvider::Info& ProxySpriteProvider::get(unsigned int index)
{
    return getInfo(index);
}

const KV::SpriteProvider::Info& ProxySpriteProvider::get(unsigned int index) const
{
    return getInfo(index);
}

KV::SpriteProvider::Info& ProxySpriteProvider::getInfo(unsigned int index) const
{
    const unsigned own = m_base ? m_base->count() : 0;
    if (index < own)
        return m_base->get(index);
    // The index must be below count(), as `m_extra` is not checked here. With 5 base sprites,
    // index 7 is extra record 2.
    return (*m_extra)[int(index - own)];
}
