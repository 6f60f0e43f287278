#pragma once

#include "engine/support/mstring.h"

namespace Engine {

// Makes g_cLocale the calling thread's locale while it lives, for the scanf reads (glibc has
// no sscanf_l); the thread's locale before it comes back afterwards.
class CLocaleScope
{
public:
    CLocaleScope() : m_previous(uselocale(g_cLocale)) {}
    ~CLocaleScope() { uselocale(m_previous); }
    CLocaleScope(const CLocaleScope&) = delete;
    CLocaleScope& operator=(const CLocaleScope&) = delete;

private:
    locale_t m_previous;
};

} // namespace Engine
