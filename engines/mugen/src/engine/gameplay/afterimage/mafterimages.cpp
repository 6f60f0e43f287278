/*
 * Builds a fixed set of after-image records, or none at all if one lacks its frames, and lends out
 * the first inactive one. pop() marks nothing, so the borrower must set active before the next
 * pop() or both get the same record.
 */
#include "engine/gameplay/afterimage/mafterimages.h"

#include <new>

namespace Engine {

std::unique_ptr<MAfterImages> MAfterImages::create(unsigned count)
{
    std::unique_ptr<MAfterImages> pool(new (std::nothrow) MAfterImages);
    if (!pool)
        return nullptr;
    pool->m_records.reserve(count);
    for (unsigned i = 0; i < count; ++i) {
        std::unique_ptr<MAfterImage> record(new (std::nothrow) MAfterImage(FrameCapacity));
        if (!record || !record->hasFrames())
            return nullptr;
        pool->m_records.push_back(std::move(record));
    }
    return pool;
}

MAfterImage* MAfterImages::pop()
{
    for (const std::unique_ptr<MAfterImage>& record : m_records)
        if (!record->active)
            return record.get();
    return nullptr;
}

} // namespace Engine
