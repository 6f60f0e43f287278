/*
 * Acts as the engine's side for a value tree under test. Constructing a model makes it the current
 * one and destroying it restores its predecessor, so models must be destroyed in reverse order of
 * creation. Registered records are chained on one field per item, through which a test publishes
 * values; edits coming from the tree are just logged.
 */
#include "valuetree/recordingmodel.h"

namespace {

// The item without its changed and armed flags.
MDebugData::Item bare(MDebugData::Item item)
{
    // Without this, records of one item that differ in these flags would land on separate fields,
    // and a write would miss some of them.
    return item & ~(MDebugData::ChangedBit | MDebugData::ArmedBit);
}

} // namespace

RecordingModel::RecordingModel()
    : m_previous(MDebugDataModel::m_currModel)
{
    MDebugDataModel::m_currModel = this;
}

RecordingModel::~RecordingModel()
{
    MDebugDataModel::m_currModel = m_previous;
}

bool RecordingModel::changeDataValue(MDebugData::Item item, MDebugData::Value value)
{
    writes.push_back({item, value});
    return true;
}

void RecordingModel::doRegisterData(MDebugData* data)
{
    ++registrations;
    field(data->m_item).head.changeDebugData(data);
}

void RecordingModel::doRegisterListObserver(MDebugListObserver* observer)
{
    m_observers.push_back(observer);
}

RecordingModel::Field& RecordingModel::field(MDebugData::Item item)
{
    std::unique_ptr<Field>& f = m_fields[bare(item)];
    // Created on first use, so a test may write an item before anything has registered for it.
    if (!f)
        f = std::make_unique<Field>();
    return *f;
}

std::vector<MDebugData*> RecordingModel::records(MDebugData::Item item)
{
    std::vector<MDebugData*> found;
    for (MDebugData* data = field(item).head.m_first; data; data = data->m_next)
        found.push_back(data);
    return found;
}

void RecordingModel::setInt(MDebugData::Item item, std::int32_t value)
{
    Field& f = field(item);
    f.head.assign(f.value.int32, value);
}

void RecordingModel::setText(MDebugData::Item item, const char* text)
{
    field(item).head.publishText(text);
}

MDebugListObserver* RecordingModel::observer(MDebugListObserver::ListType kind, unsigned first, unsigned second) const
{
    // Packs the kind from bit 0, the first index from bit 8 and the second from bit 20, so the
    // first must stay below 4096. Kind k with first index 1 gives k + 256.
    const std::uint32_t key = std::uint32_t(kind) | (first << 8) | (second << 20);
    // Searched from the newest, because observers are not dropped from the list and a later
    // registration with the same key must win.
    for (auto it = m_observers.rbegin(); it != m_observers.rend(); ++it) {
        if ((*it)->m_key == key)
            return *it;
    }
    return nullptr;
}
