#include "messages.h"

#include "kv/project/messageicon.h"
#include "kv/project/messagelist.h"

#include <QIcon>

namespace KV {

Messages::Messages(QObject* parent) : QAbstractListModel(parent) {}

Messages::~Messages()
{
    // The table drops this source before it recounts, so it never asks the half-destroyed
    // source for its counts.
    if (m_table)
        m_table->unregisterMessages(this);
}

int Messages::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : count(Message::All);
}

QVariant Messages::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= count(Message::All))
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return at(unsigned(index.row()), Message::All).text;
    case Qt::DecorationRole:
        return index.column() == 0 ? messageIcon(at(unsigned(index.row()), Message::All).type)
                                   : QIcon();
    default:
        return {};
    }
}

void Messages::notifyUpdate()
{
    if (m_table)
        m_table->update();
}

} // namespace KV
