#include "mdebugdynamicstring.h"

#include "engine/support/mmemory.h"

#include <cstring>

bool MDebugDynamicString::alloc(unsigned size)
{
    free();
    m_data = static_cast<char*>(Engine::MMemory::allocArray(size, 1));
    return m_data != nullptr;
}

void MDebugDynamicString::free()
{
    Engine::MMemory::free(m_data);
    m_data = nullptr;
}

void MDebugDynamicString::copyFrom(const char* text, unsigned length)
{
    if (!text || !m_data)
        return;
    if (length != 0) {
        std::strncpy(m_data, text, length);
        m_data[length] = 0;
    } else {
        std::strcpy(m_data, text);
    }
    m_head.publishText(m_data);
}
