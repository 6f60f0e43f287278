#pragma once

#include "mugenglobal.h"

#include "debugdata/mdebugdata.h"
#include "debugger/mdebugarray.h"

// A fixed run of values whose keys advance by one part of the key from element to element.
class MDebugValueArray : public MDebugArray
{
public:
    enum Step { NoStep = 0, IndexStep = 1, SubIndex1Step = 2, SubIndex2Step = 3 };

    class PopData : public MDebugParent::PopulateData
    {
    public:
        PopData(MDebugData::Item first, MDebugChild::Type childType, unsigned count, int step)
            : m_first(first)
            , m_childType(childType)
            , m_count(count)
            , m_step(step)
        {
        }

        MDebugData::Item m_first;
        MDebugChild::Type m_childType;
        unsigned m_count;
        int m_step;
    };

    MDebugValueArray(MDebugParent* parent, std::unique_ptr<PopData> data, Type type = OtherArrayType);

    void populate(const PopulateData* data, int first, int count) override;

    // key with the part that step names advanced by one, within its 12 bits.
    static MDebugData::Item nextKey(MDebugData::Item key, int step);
};
