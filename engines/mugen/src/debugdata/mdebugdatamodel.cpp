#include "mdebugdatamodel.h"

MDebugDataModel* MDebugDataModel::m_currModel = nullptr;

MDebugDataModel::~MDebugDataModel()
{
    // Records made later must not register with a model that is gone.
    if (m_currModel == this)
        m_currModel = nullptr;
}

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
    MDebugBreakpoint* breakpoint = data->dataBreakpoint();
    if (breakpoint && !m_currModel->m_pending.contains(breakpoint))
        m_currModel->m_pending.append(breakpoint);
}

void MDebugDataModel::unqueue(MDebugBreakpoint* breakpoint)
{
    if (m_currModel)
        m_currModel->m_pending.removeAll(breakpoint);
}
