/*
 * Fills an array node with consecutive values by walking a key. populate() creates one child per
 * element and nextKey() moves the chosen 12-bit index on between them.
 */
#include "mdebugvaluearray.h"

#include "debugger/mdebugvalue.h"

MDebugValueArray::MDebugValueArray(MDebugParent* parent, std::unique_ptr<PopData> data, Type type)
    : MDebugArray(type, parent, std::move(data))
{
}

MDebugData::Item MDebugValueArray::nextKey(MDebugData::Item key, int step)
{
    static const int shifts[] = {20, 32, 44};
    if (step < IndexStep || step > SubIndex2Step)
        return key;
    const int shift = shifts[step - 1];
    const MDebugData::Item mask = MDebugData::Item(0xFFF) << shift;
    // The mask keeps a carry out of the neighbouring parts: 5 becomes 6, but 0xFFF wraps to 0.
    const MDebugData::Item part = ((key >> shift) + 1) & 0xFFF;
    return (key & ~mask) | (part << shift);
}

void MDebugValueArray::populate(const PopulateData* data, int first, int count)
{
    const auto* values = dynamic_cast<const PopData*>(data);
    // A count of zero would announce the row range 0 to -1.
    if (values && values->m_count > 0) {
        beginInsert(this, 0, int(values->m_count) - 1);
        MDebugData::Item key = values->m_first;
        for (unsigned i = 0; i < values->m_count; ++i) {
            appendChild(new MDebugValue(values->m_childType, key, this));
            key = nextKey(key, values->m_step);
        }
        endInsert();
    }
    MDebugArray::populate(nullptr, first, count);
}
