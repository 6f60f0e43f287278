#pragma once

#include "kv/code/parentcode.h"

#include "kv/models/treemodel.h"
#include <QList>

namespace KV {

// The head of a document's node chain and the parent of its top-level nodes; as an item
// model it shows the node tree. The document owns it; its destructor leaves the children
// alone.
class KV_EXPORT RootCode : public TreeModel, public ParentCode
{
    Q_OBJECT
public:
    explicit RootCode(quint32 fileType);
    ~RootCode() override;

    quint32 version() const { return m_version; }
    void setVersionValue(quint32 version) { m_version = version; }
    quint32 fileType() const { return m_fileType; }
    void setFileTypeValue(quint32 type) { m_fileType = type; }
    // The root's own children, in line order.
    const QList<CodeNode*>& children() const { return m_children; }

    unsigned childCount() const override;
    int childIndex(CodeNode* node) const override;
    CodeNode* childAt(unsigned int row) const override;
    void insertChild(CodeNode* node, unsigned int row) override;
    void removeChild(CodeNode* node) override;
    void beginInsert(const ParentCode* parent, int row) override;
    void endInsert() override;
    void beginRemove(const ParentCode* parent, int row) override;
    void endRemove() override;
    void changed(const ParentCode* parent, int row, int role) override;

    // The model index of a node's row; invalid for the root itself.
    QModelIndex parentIndex(const ParentCode* node) const;
    // True without a document, else the document's option "parseCode".
    virtual bool canParseCode() const;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    using ParentCode::parent;

    // The parent index of the latest row removal, for views that still hold an index of
    // the removed node.
    static QModelIndex s_lastParent;

signals:
    void versionChanged();
    void typeChanged();

protected:
    // The index of a live node (not the root).
    QModelIndex nodeIndex(CodeNode* node) const;

private:
    QList<CodeNode*> m_children;
    quint32 m_version = 0;
    quint32 m_fileType;
};

} // namespace KV
