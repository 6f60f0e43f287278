/*
 * Serves the list of configured engine programs to Qt views and tells them about each change.
 * Methods that add, remove or move rows enclose the change to m_instances in the matching begin
 * and end calls, while edit() emits dataChanged() because the row count stays the same. Folder
 * paths start from the interface when there is one and from the current folder otherwise.
 */
#include "engineinstances.h"

#include "kv/core/interface.h"

#include <QDir>
#include <QIcon>

namespace KV {

EngineInstances::EngineInstances(const QString& name) : m_enginePath(QStringLiteral("/engines/") + name)
{
    // The file name is fixed here, unlike the folders below, which are worked out on each call.
    if (const Interface* interface = Interface::instance())
        m_configFile = interface->settingsPath() + QLatin1Char('/') + name + QStringLiteral("_config.xml");
}

QString EngineInstances::resourcePath() const
{
    const Interface* interface = Interface::instance();
    return (interface ? interface->resourcePath() : QDir::currentPath()) + m_enginePath;
}

QString EngineInstances::path() const
{
    const Interface* interface = Interface::instance();
    return (interface ? interface->applicationPath() : QDir::currentPath()) + m_enginePath;
}

int EngineInstances::rowCount(const QModelIndex& parent) const
{
    // The list is flat: a valid parent is itself a row, and rows have no children.
    return parent.isValid() ? 0 : m_instances.size();
}

QVariant EngineInstances::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_instances.size())
        return QVariant();
    const Info& info = m_instances.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return info.name;
    case Qt::DecorationRole:
        return QIcon(info.icon.isEmpty() ? resourcePath() + QStringLiteral("/icon.png") : info.icon);
    default:
        return QVariant();
    }
}

void EngineInstances::add(const QString& name, const QString& executable, const QString& parameters,
                          const QString& icon)
{
    const int row = m_instances.size();
    beginInsertRows(QModelIndex(), row, row);
    m_instances.append(Info{name, executable, parameters, icon});
    endInsertRows();
}

void EngineInstances::edit(unsigned row, const QString& name, const QString& executable, const QString& parameters,
                           const QString& icon)
{
    if (row >= unsigned(m_instances.size()))
        return;
    m_instances[int(row)] = Info{name, executable, parameters, icon};
    const QModelIndex changed = index(int(row));
    emit dataChanged(changed, changed);
}

void EngineInstances::remove(unsigned row)
{
    if (row >= unsigned(m_instances.size()))
        return;
    beginRemoveRows(QModelIndex(), int(row), int(row));
    m_instances.removeAt(int(row));
    endRemoveRows();
}

void EngineInstances::move(unsigned from, unsigned to)
{
    const unsigned count = unsigned(m_instances.size());
    // beginMoveRows() refuses to move a row onto itself, so equal positions must leave here.
    if (from >= count || to >= count || from == to)
        return;
    // The view's destination is the row before which the moved row lands.
    const int destination = int(to > from ? to + 1 : to);
    // In A B C D, moving 1 to 3 gives destination 4 and the order A C D B; moving 3 to 1 gives
    // destination 1 and A D B C.
    beginMoveRows(QModelIndex(), int(from), int(from), QModelIndex(), destination);
    m_instances.move(int(from), int(to));
    endMoveRows();
}

void EngineInstances::clear()
{
    // An empty list would announce the invalid row range 0 to -1.
    if (m_instances.isEmpty())
        return;
    beginRemoveRows(QModelIndex(), 0, m_instances.size() - 1);
    m_instances.clear();
    endRemoveRows();
}

void EngineInstances::setInstances(const QList<Info>& instances)
{
    clear();
    if (instances.isEmpty())
        return;
    beginInsertRows(QModelIndex(), 0, instances.size() - 1);
    m_instances = instances;
    endInsertRows();
}

} // namespace KV
