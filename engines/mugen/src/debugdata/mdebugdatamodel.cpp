/*
 * Routes records and observers to the current model and queues data breakpoints for armed writes.
 * The static entry points do nothing without a current model. A queued breakpoint stands in
 * m_pending, and what triggered it in m_changes under the same pointer.
 */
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

MDebugDataModel::Change MDebugDataModel::changeSource() const
{
    return Change();
}

void MDebugDataModel::dataChanged(MDebugData* data, const MDebugData::Value& before)
{
    if (!data || !m_currModel)
        return;
    MDebugBreakpoint* breakpoint = data->dataBreakpoint();
    if (!breakpoint)
        return;
    Change source = m_currModel->changeSource();
    // Only the first write stores the value before: for 5 to 6 to 7 between two tests, the change
    // keeps 5 and names the writer of 7.
    if (!m_currModel->m_pending.contains(breakpoint)) {
        m_currModel->m_pending.append(breakpoint);
        source.before = before;
        m_currModel->m_changes.insert(breakpoint, source);
        return;
    }
    Change& queued = m_currModel->m_changes[breakpoint];
    queued.file = source.file;
    queued.line = source.line;
    queued.edited = source.edited;
}

void MDebugDataModel::unqueue(MDebugBreakpoint* breakpoint)
{
    if (m_currModel) {
        // Both containers go together, so no pointer to the breakpoint stays behind in either.
        m_currModel->m_pending.removeAll(breakpoint);
        m_currModel->m_changes.remove(breakpoint);
    }
}

MDebugDataModel::Change MDebugDataModel::takeChange(MDebugBreakpoint* breakpoint)
{
    return m_changes.take(breakpoint);
}

void MDebugDataModel::clearPending()
{
    m_pending.clear();
    m_changes.clear();
}
