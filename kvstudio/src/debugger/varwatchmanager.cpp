/*
 * Keeps a flat table of watched variables, showing name, value and type, that outlives the
 * variables themselves. A change signal from a variable refreshes the value cell of every row that
 * holds it. When a variable is destroyed its rows stay, detached, and show dashes until regenerate
 * finds a variable of the same name in a debugger and attaches it again. Signal connections are
 * shared by rows with the same variable, so they are made and dropped per variable, not per row.
 */
#include "varwatchmanager.h"

#include "kv/engineapi/basicdebugger.h"
#include "kv/engineapi/variable.h"
#include "kv/engineapi/variablesmodel.h"

#include <QQueue>
#include <QSet>

namespace KVS {

namespace {

// The value cell of the variable in the model, by a walk of its rows (a row shown twice,
// through a node that shows another's rows, is walked once); invalid when it has none.
QModelIndex valueCellOf(KV::VariablesModel* model, KV::Variable* variable)
{
    if (!model || !variable)
        return QModelIndex();
    QQueue<QModelIndex> parents;
    parents.enqueue(QModelIndex());
    QSet<quintptr> seen;
    while (!parents.isEmpty()) {
        const QModelIndex parent = parents.dequeue();
        const int rows = model->rowCount(parent);
        for (int row = 0; row < rows; ++row) {
            const QModelIndex name = model->index(row, KV::VariablesModel::NameColumn, parent);
            if (model->variable(name) == variable)
                return model->index(row, KV::VariablesModel::ValueColumn, parent);
            // The walk goes level by level and queues the children of an id only once; without
            // this, nodes that show each other's rows would keep the queue from ever emptying.
            if (!seen.contains(name.internalId())) {
                seen.insert(name.internalId());
                parents.enqueue(name);
            }
        }
    }
    return QModelIndex();
}

} // namespace

VarWatchManager::~VarWatchManager()
{
    clear();
}

void VarWatchManager::watch(KV::Variable* variable)
{
    // The same variable may be watched on several rows. A unique connection keeps it to one call
    // per change, and that call refreshes all of its rows.
    connect(variable, &KV::Variable::valueChanged, this, &VarWatchManager::varChanged, Qt::UniqueConnection);
    connect(variable, &QObject::destroyed, this, &VarWatchManager::varDestroyed, Qt::UniqueConnection);
}

void VarWatchManager::add(KV::Variable* variable, const QModelIndex& index, const QString& type)
{
    if (!variable)
        return;
    const int row = m_vars.size();
    beginInsertRows(QModelIndex(), row, row);
    // The name is copied because it must still be readable, and searchable by regenerate, after
    // the variable is gone.
    m_vars.append({variable, QPersistentModelIndex(index), variable->name(), type});
    watch(variable);
    endInsertRows();
}

void VarWatchManager::remove(unsigned row)
{
    if (row >= unsigned(m_vars.size()))
        return;
    beginRemoveRows(QModelIndex(), int(row), int(row));
    const Var var = m_vars.takeAt(int(row));
    // The row is already out of the list here, so varIndex finds only other rows. With the
    // variable on rows 0 and 2, removing row 0 keeps the signals for the one left.
    if (var.variable && varIndex(var.variable) < 0)
        disconnect(var.variable, nullptr, this, nullptr);
    endRemoveRows();
}

void VarWatchManager::clear()
{
    if (m_vars.isEmpty())
        return;
    beginRemoveRows(QModelIndex(), 0, m_vars.size() - 1);
    for (const Var& var : qAsConst(m_vars)) {
        if (var.variable)
            disconnect(var.variable, nullptr, this, nullptr);
    }
    m_vars.clear();
    endRemoveRows();
}

void VarWatchManager::regenerate(KV::BasicDebugger* debugger)
{
    if (!debugger)
        return;
    for (int row = 0; row < m_vars.size(); ++row) {
        Var& var = m_vars[row];
        // Rows that still have a variable keep it; only detached ones are looked up, and those not
        // found stay detached for a later call.
        if (var.variable)
            continue;
        KV::Variable* found = debugger->variable(var.name);
        if (!found)
            continue;
        var.variable = found;
        // The cell may be invalid when the live model does not show the variable; data then reads
        // the value from the variable itself.
        var.index = valueCellOf(debugger->liveVariables(), found);
        watch(found);
        refreshValue(row);
    }
}

int VarWatchManager::varIndex(KV::Variable* variable) const
{
    for (int row = 0; row < m_vars.size(); ++row) {
        if (m_vars.at(row).variable == variable)
            return row;
    }
    return -1;
}

void VarWatchManager::varChanged()
{
    auto* variable = qobject_cast<KV::Variable*>(sender());
    // Without a sender of the right type the loop does not run. It does not stop at the first
    // match, since duplicates need the refresh too.
    for (int row = 0; variable && row < m_vars.size(); ++row) {
        if (m_vars.at(row).variable == variable)
            refreshValue(row);
    }
}

void VarWatchManager::varDestroyed(QObject* object)
{
    for (int row = 0; row < m_vars.size(); ++row) {
        // By the time destroyed is emitted only the QObject part is left, so the object is matched
        // by address and not used as a variable.
        if (static_cast<QObject*>(m_vars.at(row).variable) == object) {
            m_vars[row].variable = nullptr;
            m_vars[row].index = QPersistentModelIndex();
            refreshValue(row);
        }
    }
}

void VarWatchManager::refreshValue(int row)
{
    const QModelIndex cell = index(row, 1);
    emit dataChanged(cell, cell, {Qt::DisplayRole});
}

int VarWatchManager::rowCount(const QModelIndex& parent) const
{
    // Rows have no children, so a valid parent reports none.
    return parent.isValid() ? 0 : m_vars.size();
}

int VarWatchManager::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 3;
}

QVariant VarWatchManager::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_vars.size())
        return QVariant();
    const Var& var = m_vars.at(index.row());
    switch (index.column()) {
    case 0: return var.name;
    case 1:
        if (!var.variable)
            return QStringLiteral("---");
        // The cell as the variables model shows it, while it still shows this variable.
        if (var.index.isValid())
            return var.index.data(Qt::DisplayRole);
        // Reached when the row was added without a valid cell, or the model has since dropped that
        // cell.
        return var.variable->value();
    case 2: return var.type;
    default: return QVariant();
    }
}

QVariant VarWatchManager::headerData(int section, Qt::Orientation, int role) const
{
    static const char* const headers[] = {QT_TR_NOOP("Name"), QT_TR_NOOP("Value"), QT_TR_NOOP("Type")};
    if (role != Qt::DisplayRole || section < 0 || section > 2)
        return QVariant();
    // The table holds only marked source strings; translating here makes each request use the
    // translator installed at that time.
    return tr(headers[section]);
}

} // namespace KVS
