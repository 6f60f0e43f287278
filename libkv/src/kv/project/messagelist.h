#pragma once

#include "kv/kvglobal.h"
#include "kv/project/message.h"

#include <QAbstractTableModel>
#include <QList>

namespace KV {

class Messages;
class Project;

// The message table of one project: the rows of every registered message source, in
// registration order, in three columns (text, file name, line counted from 1).
class KV_EXPORT MessageList : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit MessageList(Project* project);
    // Registered sources are left unregistered.
    ~MessageList() override;

    // Registers `source` (leaving any other table it is in) and updates. A source is
    // registered once; registering it again only updates. Null is ignored.
    void registerMessages(Messages* source);
    // Unregisters `source` and updates; nothing for a source not registered here.
    void unregisterMessages(Messages* source);
    // Rebuilds the counters and resets every row, then emits updated().
    void update();

    // The message in `row` and, through `source`, the source that holds it. A row that
    // does not exist gives the empty message and leaves `source` unchanged.
    Message messageAt(int row, const Messages*& source) const;

    // Counters of the last update; All gives the number of rows shown, an unknown type 0.
    int count(Message::Type type) const;
    Project* project() const { return m_project; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

signals:
    void updated();

private:
    Project* m_project;
    QList<Messages*> m_sources;
    // Errors, warnings, information, then the number of rows shown.
    quint32 m_counts[4] = {0, 0, 0, 0};
    Message::Type m_filter = Message::All;
};

} // namespace KV
