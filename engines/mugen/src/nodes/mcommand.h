#pragma once

#include "nodes/mgroup.h"

class MCommandList;

// A "[Command]" block of a command file: a named key sequence and the ticks it may take.
// It joins the document's one command list as it is built and leaves it as it dies; the
// list goes with its last command.
class MCommand : public MGroup
{
public:
    MCommand(const QTextBlock& block, KV::CodeNode* preceding);
    ~MCommand() override;

    // The list that holds the command; null while it has none.
    MCommandList* commandList() const;

    // The last "name" parameter as text; empty when there is none.
    QString name() const override;
    // Rewrites the last "name" parameter; nothing when there is none.
    void setName(const QString& name) override;
    // The same for the last "command" parameter.
    QString keys() const;
    void setKeys(const QString& keys);
    // The last "time" parameter; 0 when there is none.
    int time() const;
    void setTime(int time);

private:
    // Puts the new command into the list of the commands above it, or into a new list in
    // front of it that takes over a list further down.
    void attach(KV::CodeNode* preceding);
};
