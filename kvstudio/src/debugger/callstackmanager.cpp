/*
 * Presents a list of stack frames as a four-column table, replaced as a whole by update and read
 * by data and localVariables. The frames are held by value, but their locals are passed on as the
 * pointers found in them.
 */
#include "callstackmanager.h"

namespace KVS {

void CallStackManager::update(const QList<KV::BasicDebugger::StackPointer>& frames)
{
    // Both steps skip an empty list, since 0 to -1 is not a valid row range for the model.
    if (!m_frames.isEmpty()) {
        beginRemoveRows(QModelIndex(), 0, m_frames.size() - 1);
        m_frames.clear();
        endRemoveRows();
    }
    if (frames.isEmpty())
        return;
    beginInsertRows(QModelIndex(), 0, frames.size() - 1);
    m_frames = frames;
    endInsertRows();
}

KV::VariablesModel* CallStackManager::localVariables(unsigned row) const
{
    // The unsigned row turns a negative number into a huge one, so a single comparison covers both
    // ends.
    return row < unsigned(m_frames.size()) ? m_frames.at(int(row)).locals : nullptr;
}

int CallStackManager::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_frames.size();
}

int CallStackManager::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 4;
}

QVariant CallStackManager::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_frames.size())
        return QVariant();
    const KV::BasicDebugger::StackPointer& frame = m_frames.at(index.row());
    switch (index.column()) {
    case 0: return index.row() + 1;
    case 1: return frame.function;
    case 2: return frame.fileName;
    case 3: return frame.line;
    default: return QVariant();
    }
}

QVariant CallStackManager::headerData(int section, Qt::Orientation, int role) const
{
    static const char* const headers[] = {QT_TR_NOOP("Level"), QT_TR_NOOP("Function"), QT_TR_NOOP("File"),
                                          QT_TR_NOOP("Line")};
    if (role != Qt::DisplayRole || section < 0 || section > 3)
        return QVariant();
    return tr(headers[section]);
}

} // namespace KVS
