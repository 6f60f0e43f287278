#pragma once

#include "kv/kvglobal.h"

#include <QtGlobal>

namespace KV {

// A link range the parser reports for a line; the line owns it.
class KV_EXPORT CodeLink
{
public:
    CodeLink(qint32 start, qint32 end) : m_start(start), m_end(end) {}
    virtual ~CodeLink();
    // Disposes of the link.
    virtual void release();
    // True when it opened something.
    virtual bool open() = 0;

    qint32 start() const { return m_start; }
    // One past the last character.
    qint32 end() const { return m_end; }

private:
    qint32 m_start;
    qint32 m_end;
};

} // namespace KV
