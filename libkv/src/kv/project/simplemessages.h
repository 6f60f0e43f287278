#pragma once

#include "kv/project/messages.h"

#include <QList>

namespace KV {

// The plain message source that a project file fills and clears itself. Changes
// between beginChange() and endChange() update the table once, at the outermost end.
class KV_EXPORT SimpleMessages : public Messages
{
    Q_OBJECT
public:
    explicit SimpleMessages(ProjectFile* file);
    ~SimpleMessages() override;

    // Appends a message as the last row. False (nothing added) for a type that is not
    // Error, Warning or Information.
    bool add(Message::Type type, const QString& text, unsigned line, unsigned column);
    void clear();
    void beginChange();
    // Ignored without a matching beginChange().
    void endChange();

    ProjectFile* file() const override;
    int count(Message::Type type) const override;
    Message at(unsigned index, Message::Type type) const override;

private:
    void updateTable();

    ProjectFile* m_file;
    QList<Message> m_messages;
    quint32 m_counts[3] = {0, 0, 0};
    quint32 m_changeDepth = 0;
};

} // namespace KV
