/*
 * Stores a project file's messages as rows and keeps a running count per type beside them. add()
 * and clear() change the list between the model's begin and end calls, then report through
 * updateTable(), which stays silent while a beginChange() is open. Reads take one type or
 * Message::All.
 */
#include "simplemessages.h"

namespace KV {

namespace {

bool isKind(Message::Type type)
{
    return type == Message::Error || type == Message::Warning || type == Message::Information;
}

} // namespace

SimpleMessages::SimpleMessages(ProjectFile* file) : m_file(file) {}

SimpleMessages::~SimpleMessages() = default;

bool SimpleMessages::add(Message::Type type, const QString& text, unsigned line, unsigned column)
{
    // The type indexes m_counts below, so other values must be refused before anything changes.
    if (!isKind(type))
        return false;
    const int row = m_messages.size();
    beginInsertRows(QModelIndex(), row, row);
    m_messages.append(Message{type, line, column, text});
    ++m_counts[type];
    endInsertRows();
    updateTable();
    return true;
}

void SimpleMessages::clear()
{
    std::fill(std::begin(m_counts), std::end(m_counts), 0);
    // An empty list has no last row: beginRemoveRows would get the range 0 to -1.
    if (m_messages.isEmpty())
        return;
    beginRemoveRows(QModelIndex(), 0, m_messages.size() - 1);
    m_messages.clear();
    endRemoveRows();
    updateTable();
}

void SimpleMessages::beginChange()
{
    ++m_changeDepth;
}

void SimpleMessages::endChange()
{
    if (m_changeDepth == 0)
        return;
    --m_changeDepth;
    updateTable();
}

ProjectFile* SimpleMessages::file() const
{
    return m_file;
}

int SimpleMessages::count(Message::Type type) const
{
    if (type == Message::All)
        return m_messages.size();
    return isKind(type) ? int(m_counts[type]) : 0;
}

Message SimpleMessages::at(unsigned index, Message::Type type) const
{
    if (type == Message::All)
        return index < unsigned(m_messages.size()) ? m_messages.at(int(index)) : Message();
    if (!isKind(type))
        return {};
    // index counts down on matches only: with Error, Warning, Error, at(1, Error) passes the first
    // Error, which lowers index to 0, and returns the second.
    for (const Message& message : m_messages) {
        if (message.type == type && index-- == 0)
            return message;
    }
    return {};
}

void SimpleMessages::updateTable()
{
    if (m_changeDepth == 0)
        notifyUpdate();
}

} // namespace KV
