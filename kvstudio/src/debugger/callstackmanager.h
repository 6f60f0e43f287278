#pragma once

#include "kv/engineapi/basicdebugger.h"

#include <QAbstractListModel>
#include <QList>

namespace KVS {

// The call stack of the current stop: level, function, file and line of each frame.
class CallStackManager : public QAbstractListModel
{
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    // Replaces the frames: the old rows go in one removal, the new come in one insertion.
    void update(const QList<KV::BasicDebugger::StackPointer>& frames);
    // The locals of that frame; null past the list.
    KV::VariablesModel* localVariables(unsigned row) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<KV::BasicDebugger::StackPointer> m_frames;
};

} // namespace KVS
