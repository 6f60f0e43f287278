/*
 * Builds a HitBox node in the chain and stores its box type and rectangle as given.
 */
#include "contactboxcode.h"

namespace KV {

ContactBoxCode::ContactBoxCode(BoxType boxType, const QTextBlock& block, CodeNode* preceding,
                               const QRect& rect)
    : CodeNode(HitBox, block, preceding), m_boxType(boxType), m_rect(rect)
{
}

} // namespace KV
