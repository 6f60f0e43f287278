/*
 * Holds one stream cache from construction until destruction, which releases it unless it is null.
 */
#include "editableaudiodata.h"
#include "kv/cache/streamcache.h"

namespace KV {

EditableAudioData::EditableAudioData()
    : m_cache(StreamCache::instance(nullptr, StreamCache::Configured))
{
}

EditableAudioData::~EditableAudioData()
{
    if (m_cache)
        m_cache->release();
}

} // namespace KV
