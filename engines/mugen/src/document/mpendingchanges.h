#pragma once

#include "document/mcodedocument.h"

#include <QByteArray>
#include <QHash>
#include <QMultiHash>
#include <QVector>

#include <functional>

namespace KV {
class CodeNode;
}

// The announcements of single-instance blocks that wait until the lines being parsed are
// done, so that a listener may edit the document from its callback. Nodes that leave the
// document meanwhile are never handed on: a removed value is told through a detached copy
// made while it was still there, and a block that went is told through a copy as well.
class MPendingChanges
{
public:
    using Deliver = std::function<void(MCodeDocument::ChangeReason, const MSingletonGroup*, const MValue*)>;

    MPendingChanges() = default;
    MPendingChanges(const MPendingChanges&) = delete;
    MPendingChanges& operator=(const MPendingChanges&) = delete;
    ~MPendingChanges();

    bool isEmpty() const { return m_changes.isEmpty(); }
    // Queues one announcement; a removal only when the value was the line in force.
    void add(MCodeDocument::ChangeReason reason, const MSingletonGroup* group, const MValue* value);
    // A value left its block, or a block left the document: its queued mentions go stale.
    void nodeLeft(const KV::CodeNode* node);
    // What listeners were told of a value, so that a line read again unchanged (the core
    // reads the neighbours of an edit too) is not told as a change.
    void remember(const MValue* value);
    // Hands every queued announcement on, in order and as the document now stands: added
    // and changed values only while they are the line in force, a removed value as a change
    // of the earlier line that now counts, else as a removal. Announcements queued by the
    // callbacks are handed on in the same run; a nested call returns at once.
    void deliver(const Deliver& to);

private:
    struct Change
    {
        MCodeDocument::ChangeReason reason;
        quint32 valueKey;
        const MSingletonGroup* group;
        const MValue* value;
        // What a removal tells about: the block's key and language, and a copy of the value.
        quint32 groupKey;
        QByteArray langPrefix;
        MValue* copy;
    };

    void deliverOne(const Change& change, const Deliver& to);
    // Tells `to` and remembers what it told.
    void tell(MCodeDocument::ChangeReason reason, const MSingletonGroup* group, const MValue* value,
              const Deliver& to);
    void clear();

    QVector<Change> m_changes;
    // The queued changes that mention a node, by index.
    QMultiHash<const KV::CodeNode*, int> m_mentions;
    // The text and state last told of each value still in its block.
    QHash<const KV::CodeNode*, QString> m_told;
    bool m_delivering = false;
};
