/*
 * Keeps the owned field pointers in a list and wraps each change in Qt's begin and end calls, so
 * that attached views and listeners follow it.
 */
#include "snipfieldsmodel.h"

#include "kv/snippets/snipfield.h"

SnipFieldsModel::~SnipFieldsModel()
{
    qDeleteAll(m_fields);
}

SnipField* SnipFieldsModel::at(unsigned row) const
{
    // A caller's -1 arrives as a huge unsigned value and fails this test too.
    return row < unsigned(m_fields.size()) ? m_fields.at(int(row)) : nullptr;
}

void SnipFieldsModel::add(SnipField* field)
{
    beginInsertRows(QModelIndex(), m_fields.size(), m_fields.size());
    m_fields.append(field);
    endInsertRows();
}

void SnipFieldsModel::remove(unsigned row)
{
    if (row >= unsigned(m_fields.size()))
        return;
    beginRemoveRows(QModelIndex(), int(row), int(row));
    delete m_fields.takeAt(int(row));
    endRemoveRows();
}

void SnipFieldsModel::move(unsigned from, unsigned to)
{
    // Qt wants the row before which the item lands, counted before the move: 1 to 2 passes 3,
    // while 2 to 1 passes 1.
    beginMoveRows(QModelIndex(), int(from), int(from), QModelIndex(), int(to > from ? to + 1 : to));
    m_fields.move(int(from), int(to));
    endMoveRows();
}

int SnipFieldsModel::rowCount(const QModelIndex&) const
{
    return m_fields.size();
}

QVariant SnipFieldsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole || index.row() >= m_fields.size())
        return QVariant();
    return m_fields.at(index.row())->title;
}
