/*
 * Manages the heap buffer of a watched string; m_size is 0 whenever there is no buffer.
 */
#include "mdebugdynamicstring.h"

#include "engine/support/mmemory.h"

#include <algorithm>
#include <cstring>

bool MDebugDynamicString::alloc(unsigned size)
{
    free();
    m_data = static_cast<char*>(Engine::MMemory::allocArray(size, 1));
    m_size = m_data ? size : 0;
    return m_data != nullptr;
}

void MDebugDynamicString::free()
{
    Engine::MMemory::free(m_data);
    m_data = nullptr;
    m_size = 0;
}

void MDebugDynamicString::copyFrom(const char* text, unsigned length)
{
    if (!text || !m_data || m_size == 0)
        return;
    // One byte is kept for the terminator: a buffer of 8 given a 10-character text and length 0
    // takes 7 characters.
    const std::size_t room = m_size - 1;
    const std::size_t wanted = length != 0 ? length : std::strlen(text);
    const std::size_t count = std::min(room, wanted);
    std::strncpy(m_data, text, count);
    m_data[count] = 0;
    m_head.publishText(m_data);
}
