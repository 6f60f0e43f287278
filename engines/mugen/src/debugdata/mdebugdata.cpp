/*
 * Builds the packed keys and runs the life of a debugger record: its value storage, its
 * registration with the current model and its departure from the owner's chain.
 */
#include "mdebugdata.h"

#include "debugdata/mdebugdatamodel.h"
#include "debugdata/mdebugdatavalue.h"
#include "engine/support/mmemory.h"

MDebugData::Item MDebugData::makeItem(unsigned type, unsigned length, unsigned category, unsigned index,
                                      unsigned subIndex1, unsigned subIndex2, unsigned field)
{
    // Each part is widened to 64 bits before shifting, as shifts reach 56; the changed and armed
    // bits start clear.
    return Item(type & 0xF) | Item(length & 0xFF) << 6 | Item(category & 0x3F) << 14 | Item(index & 0xFFF) << 20
           | Item(subIndex1 & 0xFFF) << 32 | Item(subIndex2 & 0xFFF) << 44 | Item(field & 0xFF) << 56;
}

MDebugData::MDebugData(Item item)
    : m_item(item)
{
    m_value.bits = 0;
    if (typeOf(item) == StringType)
        m_value.text = static_cast<char*>(Engine::MMemory::allocArray(lengthOf(item) + 1u, 1));
    // Comes last because the model may copy the field's value into m_value, which needs its text
    // buffer by then.
    MDebugDataModel::registerData(this);
}

MDebugData::~MDebugData()
{
    if (m_owner)
        m_owner->unlink(this);
    if (typeOf(m_item) == StringType)
        Engine::MMemory::free(m_value.text);
}

void MDebugData::detachOwner()
{
    if (!m_owner)
        return;
    m_owner->unlink(this);
    m_owner = nullptr;
}

bool MDebugData::changeValue(Value value)
{
    MDebugDataModel* model = MDebugDataModel::m_currModel;
    return model && model->changeDataValue(m_item, value);
}
