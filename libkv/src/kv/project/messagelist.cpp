/*
 * Joins the messages of several sources into one table without copying them. The counters fix the
 * number of rows, while messageAt() walks the sources on every read, so update() has to follow a
 * change in a source. Each source points back to its table, and registering, unregistering and
 * destruction keep both sides in step.
 */
#include "messagelist.h"

#include "kv/project/messageicon.h"
#include "kv/project/messages.h"
#include "kv/project/projectfile.h"

#include <QIcon>

namespace KV {

MessageList::MessageList(Project* project) : m_project(project) {}

MessageList::~MessageList()
{
    for (Messages* source : qAsConst(m_sources))
        source->m_table = nullptr;
}

void MessageList::registerMessages(Messages* source)
{
    if (!source)
        return;
    // The old table must let go first, as its unregisterMessages() clears the back pointer that is
    // set below.
    if (source->m_table && source->m_table != this)
        source->m_table->unregisterMessages(source);
    if (!m_sources.contains(source)) {
        source->m_table = this;
        m_sources.append(source);
    }
    update();
}

void MessageList::unregisterMessages(Messages* source)
{
    // A source not found here may belong to another table, so its back pointer is left alone.
    if (!source || !m_sources.removeAll(source))
        return;
    source->m_table = nullptr;
    update();
}

// Removes all old rows, then inserts the new ones, changing the row counter between each begin and
// end call as Qt models require. With no filter, 2 errors and 1 warning give the counters 2, 1, 0
// and 3, and rows 0 to 2 are inserted. Ranges include their last row, so zero rows must skip the
// calls.
void MessageList::update()
{
    enum { Rows = 3 };
    if (m_counts[Rows] != 0) {
        beginRemoveRows(QModelIndex(), 0, int(m_counts[Rows]) - 1);
        m_counts[Rows] = 0;
        endRemoveRows();
    }
    quint32 counts[3] = {0, 0, 0};
    for (const Messages* source : qAsConst(m_sources)) {
        for (int type = Message::Error; type <= Message::Information; ++type)
            counts[type] += quint32(source->count(Message::Type(type)));
    }
    std::copy(std::begin(counts), std::end(counts), m_counts);
    const quint32 rows =
        m_filter == Message::All ? counts[0] + counts[1] + counts[2] : counts[m_filter];
    if (rows != 0) {
        beginInsertRows(QModelIndex(), 0, int(rows) - 1);
        m_counts[Rows] = rows;
        endInsertRows();
    }
    emit updated();
}

Message MessageList::messageAt(int row, const Messages*& source) const
{
    if (row < 0)
        return {};
    // With sources of 2 and 3 rows, row 3 passes the first source, first becomes 2, and the second
    // source is asked for its message 1.
    int first = 0;
    for (const Messages* candidate : m_sources) {
        const int rows = candidate->count(m_filter);
        if (row < first + rows) {
            source = candidate;
            return candidate->at(unsigned(row - first), m_filter);
        }
        first += rows;
    }
    return {};
}

int MessageList::count(Message::Type type) const
{
    const int slot = int(type);
    return slot >= 0 && slot <= 3 ? int(m_counts[slot]) : 0;
}

int MessageList::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_counts[3]);
}

int MessageList::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 3;
}

QVariant MessageList::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Messages* source = nullptr;
    const Message message = messageAt(index.row(), source);
    // A source may have shrunk since the last update, so even a row below rowCount() can have no
    // message.
    if (!source)
        return {};
    if (role == Qt::DecorationRole)
        return index.column() == 0 ? messageIcon(message.type) : QIcon();
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case 0:
        return message.text;
    case 1:
        return source->file() ? source->file()->displayName() : QString();
    case 2:
        // Widened before adding 1, so the largest line number does not wrap to 0.
        return qulonglong(message.line) + 1;
    default:
        return {};
    }
}

} // namespace KV
