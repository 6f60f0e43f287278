#pragma once

#include "kv/kvglobal.h"
#include "kv/project/message.h"

#include <QAbstractListModel>

namespace KV {

class MessageList;
class ProjectFile;

// The message source of one file: a list model of its messages. It is registered in at
// most one project's message table at a time and leaves it when it is destroyed.
class KV_EXPORT Messages : public QAbstractListModel
{
    Q_OBJECT
public:
    explicit Messages(QObject* parent = nullptr);
    ~Messages() override;

    // The file whose messages these are.
    virtual ProjectFile* file() const = 0;
    // How many messages of `type`; All counts every type.
    virtual int count(Message::Type type) const = 0;
    // The index-th message among those of `type`; the empty message when there is none.
    virtual Message at(unsigned index, Message::Type type) const = 0;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    // Display: the text; decoration: the type's icon in column 0.
    QVariant data(const QModelIndex& index, int role) const override;

    // Asks the table this source is registered in to update; nothing when in none.
    void notifyUpdate();

    // The table this source is registered in, or null.
    MessageList* table() const { return m_table; }

private:
    friend class MessageList;
    MessageList* m_table = nullptr;
};

} // namespace KV
