/*
 * Keeps the chain of records behind a watched field and copies each new value into them. Every
 * publish walks the whole chain, sets the changed bit and tells the model about armed records.
 * Records are linked through their own m_next, so nothing is allocated here.
 */
#include "mdebugdatavalue.h"

#include "debugdata/mdebugdatamodel.h"

#include <algorithm>

bool MDebugDataValue::changeDebugData(MDebugData* data)
{
    // Walking the links instead of the records leaves `link` at the null that ends the chain, so
    // appending to an empty chain needs no special case.
    MDebugData** link = &m_first;
    for (; *link; link = &(*link)->m_next) {
        if (*link == data)
            return false;
    }
    *link = data;
    data->m_next = nullptr;
    data->m_owner = this;
    return true;
}

void MDebugDataValue::detachDebugData()
{
    for (MDebugData* data = m_first; data;) {
        // Read first, because the record's own link is cleared below.
        MDebugData* next = data->m_next;
        data->m_owner = nullptr;
        data->m_next = nullptr;
        data = next;
    }
    m_first = nullptr;
}

void MDebugDataValue::unlink(MDebugData* data)
{
    for (MDebugData** link = &m_first; *link; link = &(*link)->m_next) {
        if (*link == data) {
            *link = data->m_next;
            data->m_next = nullptr;
            return;
        }
    }
}

void MDebugDataValue::assignText(char* field, std::size_t size, const char* text)
{
    if (size == 0)
        return;
    // strncpy writes no terminator when the text fills the room, hence the explicit zero after it;
    // a null text empties the field.
    std::strncpy(field, text ? text : "", size - 1);
    field[size - 1] = 0;
    publishText(field);
}

void MDebugDataValue::publishText(const char* text)
{
    for (MDebugData* data = m_first; data; data = data->m_next) {
        if (MDebugData::typeOf(data->m_item) == MDebugData::StringType && data->m_value.text) {
            const std::size_t length = MDebugData::lengthOf(data->m_item);
            std::strncpy(data->m_value.text, text, length);
            data->m_value.text[length] = 0;
        }
        const bool armed = data->m_item & MDebugData::ArmedBit;
        data->m_item |= MDebugData::ChangedBit;
        if (armed)
            MDebugDataModel::dataChanged(data, data->m_value);
    }
}

void MDebugDataValue::publish(const void* field, std::size_t width)
{
    for (MDebugData* data = m_first; data; data = data->m_next) {
        // Saved before the copy overwrites it, since the model needs the old value for the
        // breakpoint.
        const MDebugData::Value before = data->m_value;
        std::memcpy(&data->m_value, field, std::min(width, sizeof(MDebugData::Value)));
        const bool armed = data->m_item & MDebugData::ArmedBit;
        data->m_item |= MDebugData::ChangedBit;
        if (armed)
            MDebugDataModel::dataChanged(data, before);
    }
}
