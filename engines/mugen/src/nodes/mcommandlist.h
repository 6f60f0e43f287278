#pragma once

#include "nodes/msingletongroup.h"

#include <QList>

class MCommand;
class MCommands;

// The one extra node of a command file that holds every command block, in document order.
// It has no line of its own: it sits in the chain right before its first command and
// under the document's root, where the outline shows it as "Commands". Its commands are
// not owned (the node pool owns them); the list model that mirrors them hears of each
// command that comes or goes.
class MCommandList : public MSingletonGroup
{
public:
    explicit MCommandList(KV::CodeNode* preceding);

    const QList<MCommand*>& commands() const { return m_commands; }
    MCommands* commandFile() const { return m_commandFile; }
    // Hands `commands` every command in order and keeps it as the mirror; null detaches.
    void setCommands(MCommands* commands);
    // Moves every command of `other` to the end of this list; the mirror's rows stay, as
    // the commands keep their order. `other` is left empty.
    void takeFrom(MCommandList* other);

    // "Commands" in the engine's texts.
    QString name() const override;

    // The commands; other lines that fall to the list are kept as a block's values and
    // are no rows.
    unsigned childCount() const override;
    int childIndex(KV::CodeNode* node) const override;
    KV::CodeNode* childAt(unsigned int row) const override;
    void insertChild(KV::CodeNode* node, unsigned int index) override;
    void removeChild(KV::CodeNode* node) override;

    // A command list takes no parameters: both write nothing and give null.
    KV::ValueCode* insertValue(unsigned int index, const QString& key, const QString& value,
                               bool enabled) override;
    KV::ValueCode* addValue(const QString& key, const QString& value, bool enabled) override;

private:
    int indexOf(const KV::CodeNode* node) const;
    void insertCommand(MCommand* command, unsigned int index);
    void removeCommand(KV::CodeNode* command);

    QList<MCommand*> m_commands;
    MCommands* m_commandFile;
    // Set while the block's own child operations run on a line that is no command.
    bool m_plainChildMode = false;
};
