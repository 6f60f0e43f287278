#pragma once

#include "mugenglobal.h"

#include "engine/gameplay/afterimage/mafterimage.h"

#include <memory>
#include <vector>

namespace Engine {

// The game's after-image records, all made at once; owners borrow a free one.
class MAfterImages
{
public:
    static constexpr unsigned FrameCapacity = 60;

    // Null when a record's frames fail to allocate.
    static std::unique_ptr<MAfterImages> create(unsigned count);
    // The first record not in use, or null; it is marked in use by the controller that runs it.
    MAfterImage* pop();
    unsigned count() const { return unsigned(m_records.size()); }
    MAfterImage* at(unsigned index) const { return m_records[index].get(); }

private:
    std::vector<std::unique_ptr<MAfterImage>> m_records;
};

} // namespace Engine
