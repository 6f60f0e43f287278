#pragma once

#include "kv/code/contactboxcode.h"

namespace KV {

class FrameCode;

// The list of contact boxes of one type that applies to a frame; the engine's box-list
// node implements it.
class KV_EXPORT ContactBoxesCode
{
public:
    explicit ContactBoxesCode(ContactBoxCode::BoxType boxType) : m_boxType(boxType) {}

    ContactBoxCode::BoxType boxType() const { return m_boxType; }

    virtual FrameCode* parent() const = 0;
    virtual unsigned count() const = 0;
    virtual ContactBoxCode* at(unsigned int row) const = 0;
    // Writes a new box line; its node.
    virtual ContactBoxCode* add(const QRect& rect) = 0;
    virtual void removeAt(unsigned int row) = 0;
    virtual void clear() = 0;
    virtual ~ContactBoxesCode();

private:
    ContactBoxCode::BoxType m_boxType;
};

} // namespace KV
