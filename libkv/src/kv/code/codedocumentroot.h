#pragma once

#include "kv/code/rootcode.h"

#include <QStack>

namespace KV {

class CodeDocument;

// The outline model of a code document and the root of its node tree. It is closed, with
// no rows and no signals, while the document replaces its whole text or has the outline
// off ("modelCode").
class KV_EXPORT CodeDocumentRoot : public RootCode
{
    Q_OBJECT
public:
    CodeDocumentRoot(CodeDocument* document, quint32 fileType);

    CodeDocument* document() const override;
    // Read once per formatting pass: no option changes during one.
    bool canParseCode() const override;
    bool isOpen() const;

    void beginInsert(const ParentCode* parent, int row) override;
    void endInsert() override;
    void beginRemove(const ParentCode* parent, int row) override;
    void endRemove() override;
    void changed(const ParentCode* parent, int row, int role) override;
    void insertChild(CodeNode* child, unsigned int index) override;
    void removeChild(CodeNode* child) override;
    void childChanged(CodeNode* child) override;
    // A child's node-file key changed in place (a block re-typed).
    void childKeyChanged();

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    using RootCode::parent;

    // The outline reset around a replacement of the whole text: rows go at the first begin
    // and come back at the last end.
    void beginReset();
    void endReset();
    // The model index of a node (invalid for the root).
    QModelIndex indexOf(CodeNode* node) const;

private:
    CodeDocument* m_document;
    // Whether each open begin of a row change was announced, so that its end matches.
    QStack<bool> m_announced;
};

} // namespace KV
