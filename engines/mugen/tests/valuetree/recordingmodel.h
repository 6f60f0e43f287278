#pragma once

// A fake game block for the value tree: a data model that keeps every record and list
// observer the tree registers, so a test writes engine values into them and reports list
// changes as the engine would.
#include "debugdata/mdebugdata.h"
#include "debugdata/mdebugdatamodel.h"
#include "debugdata/mdebugdatavalue.h"
#include "debugdata/mdebuglistobserver.h"

#include <QString>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class RecordingModel : public MDebugDataModel
{
public:
    struct Write
    {
        MDebugData::Item item;
        MDebugData::Value value;
    };

    RecordingModel();
    ~RecordingModel() override;

    bool changeDataValue(MDebugData::Item item, MDebugData::Value value) override;
    void update() override {}
    void lateUpdate() override {}
    void doRegisterData(MDebugData* data) override;
    void doRegisterListObserver(MDebugListObserver* observer) override;

    // An engine write of the item's field into its live records, marked changed.
    void setInt(MDebugData::Item item, std::int32_t value);
    void setText(MDebugData::Item item, const char* text);
    // The observer of the list with that kind and indexes, or null.
    MDebugListObserver* observer(MDebugListObserver::ListType kind, unsigned first = 0, unsigned second = 0) const;
    // The live records of the item, whatever their flags.
    std::vector<MDebugData*> records(MDebugData::Item item);

    std::vector<Write> writes;
    int registrations = 0;

private:
    // One watched engine field per item: the records chain on it as on the engine's.
    struct Field
    {
        MDebugDataValue head;
        MDebugData::Value value{};
    };
    Field& field(MDebugData::Item item);

    std::map<MDebugData::Item, std::unique_ptr<Field>> m_fields;
    std::vector<MDebugListObserver*> m_observers;
    MDebugDataModel* m_previous;
};
