#include "mvarusage.h"

namespace {

int slot(MVarUsage::Kind kind, int number)
{
    return kind == MVarUsage::Integer ? number : MVarUsage::IntegerCount + number;
}

} // namespace

int MVarUsage::count(Kind kind)
{
    return kind == Integer ? IntegerCount : FloatCount;
}

void MVarUsage::clear()
{
    for (Uses& uses : m_uses)
        uses.clear();
}

void MVarUsage::add(Kind kind, int first, int last, MGroupDef* block)
{
    if (first < 0 || first > last || last >= count(kind))
        return;
    for (int n = first; n <= last; ++n) {
        Uses& uses = m_uses[size_t(slot(kind, n))];
        // The scan lists one block at a time in file order, so a repeat can only be the
        // last entry.
        if (uses.isEmpty() || uses.last().data != block)
            uses.append(KV::ItemModelInfo<MGroupDef*>{{}, block});
    }
}

const MVarUsage::Uses& MVarUsage::uses(Kind kind, int number) const
{
    static const Uses none;
    if (number < 0 || number >= count(kind))
        return none;
    return m_uses[size_t(slot(kind, number))];
}
