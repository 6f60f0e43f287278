#pragma once

#include "mugenglobal.h"

#include "document/mvarusage.h"

#include "kv/models/treemodel.h"

class MGroupDef;
class MVarCodeDocument;

namespace KV {
class CodeNode;
}

// The variable usage of a state or command file as a tree: "Integer" and "Float", one row
// per variable under them, and under each variable the definition blocks that write it.
// Item ids: the low four bits give the kind (0 "Integer", 1 "Float", 2 and 3 a variable,
// 4 and 5 a use), bits 4-9 the variable number, bits 10 and up the row of a use.
class MVarCodeDocModel : public KV::TreeModel
{
    Q_OBJECT
public:
    explicit MVarCodeDocModel(MVarCodeDocument* document);

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
    // Text and tool tip: the kind, the variable number or the block's display name; the
    // block's icon for a use. Invalid for unknown ids and for blocks no longer alive.
    QVariant data(const QModelIndex& index, int role) const override;

    // Brings the document's use lists in line with `wanted`, announcing only the rows that
    // come and go, so that an open view keeps its expanded state.
    void update(const MVarUsage& wanted);
    // Refreshes every row that shows the block.
    void defChanged(MGroupDef* block);
    // Takes the rows of a block that leaves the document, before its node is released.
    void blockRemoved(const KV::CodeNode* block);

private:
    QModelIndex variableIndex(MVarUsage::Kind kind, int number) const;

    MVarCodeDocument* m_document;
};
