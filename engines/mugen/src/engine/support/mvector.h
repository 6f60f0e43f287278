#pragma once

#include "mugenglobal.h"

#include "engine/support/mmemory.h"

#include <cstddef>
#include <cstring>
#include <type_traits>

namespace Engine {

// A growable array of plain values that grows Step entries at a time; frees its storage
// (not what pointers in it point to) when destroyed.
template <typename T, unsigned Step>
class MVector
{
    static_assert(std::is_trivially_copyable<T>::value, "vector items are plain data");
    static_assert(Step > 0, "a vector grows");

public:
    MVector() = default;
    ~MVector() { MMemory::free(m_items); }
    MVector(const MVector&) = delete;
    MVector& operator=(const MVector&) = delete;

    unsigned count() const { return m_count; }
    unsigned capacity() const { return m_capacity; }
    T& operator[](unsigned index) { return m_items[index]; }
    const T& operator[](unsigned index) const { return m_items[index]; }
    T* begin() { return m_items; }
    T* end() { return m_items + m_count; }

    // False, the vector unchanged, when it is full and cannot grow.
    bool append(const T& value)
    {
        if (m_count == m_capacity) {
            void* grown = MMemory::realloc(m_items, (std::size_t(m_capacity) + Step) * sizeof(T), false);
            if (!grown)
                return false;
            m_items = static_cast<T*>(grown);
            m_capacity += Step;
        }
        std::memcpy(static_cast<void*>(m_items + m_count), &value, sizeof(T));
        ++m_count;
        return true;
    }
    // Forgets the items from `count` on, keeping the storage.
    void truncate(unsigned count)
    {
        if (count < m_count)
            m_count = count;
    }

private:
    T* m_items = nullptr;
    unsigned m_count = 0;
    unsigned m_capacity = 0;
};

} // namespace Engine
