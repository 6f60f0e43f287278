#pragma once

#include "mugenglobal.h"

#include "parser/mdescriptorids.h"

#include "kv/code/codenodefile.h"
#include "kv/models/organizableobject.h"

#include <QList>

class MCommand;

// The commands of a command file as a project file and a reorderable list model. The list
// mirrors the document's command list node; every change is a text edit of the document,
// and the rows follow from the re-parse of the changed lines.
class MCommands : public KV::OrganizableObject, public KV::CodeNodeFile
{
    Q_OBJECT
public:
    // The index under which a command document registers its list for group nodes: the
    // keyword id of "[Command]".
    static constexpr uint NodeIndex = MDescriptorIds::Block::Command;

    explicit MCommands(KV::CodeDocument* document);
    // Detaches from the command list node, which then points at no model.
    ~MCommands() override;

    const QList<MCommand*>& commands() const { return m_commands; }

    // Writes a new "[Command]" block before the command at `index` (after the last one
    // when `index` is past the end); the command at `index` afterwards (the last one when
    // `index` was past the end), or null when the text gave none.
    MCommand* insert(unsigned int index, const QString& name, const QString& keys, int time);
    MCommand* add(const QString& name, const QString& keys, int time);

    // Deletes the lines of the command, from its header to the next block's.
    void remove(unsigned int index) override;
    // Moves the command's lines so that it becomes the command at `to`; one undo step and
    // one row move.
    void move(unsigned int from, unsigned int to) override;
    // By the number of elements of the key texts: negative when `a` has more.
    int compare(unsigned int a, unsigned int b) const override;
    void beginChange() override;
    void endChange() override;

    // The number of commands; 0 under a row.
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    // The command's name, except while the document applies a code change.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    void deleteThis() override;
    void insertChild(KV::CodeNode* node, unsigned int index) override;
    void removeChild(KV::CodeNode* node) override;

private:
    MCommand* at(unsigned int index) const;
    void attachToList(MCommands* commands);

    QList<MCommand*> m_commands;
    // Set while move() runs: the re-parsed copy arrives without row notices.
    bool m_moving = false;
};
