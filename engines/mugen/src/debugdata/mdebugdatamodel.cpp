#include "mdebugdatamodel.h"

MDebugDataModel* MDebugDataModel::m_currModel = nullptr;

MDebugDataModel::~MDebugDataModel() = default;

void MDebugDataModel::registerData(MDebugData* data)
{
    if (data && MDebugData::categoryOf(data->m_item) != 0 && m_currModel)
        m_currModel->doRegisterData(data);
}

void MDebugDataModel::registerListObserver(MDebugListObserver* observer)
{
    if (m_currModel)
        m_currModel->doRegisterListObserver(observer);
}

void MDebugDataModel::dataChanged(MDebugData* data)
{
    if (!data || !m_currModel)
        return;
    // Only the value tree's values (MDebugValue) carry a breakpoint part to queue; records
    // that merely name a node stop here. The tree's values queue theirs at this point.
}
