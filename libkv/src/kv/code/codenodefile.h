#pragma once

#include "kv/code/codenode.h"
#include "kv/project/projectfile.h"

namespace KV {

class CodeDocument;

// A project file that lists the nodes of one kind of a code document (animations,
// commands, backgrounds) and follows the top-level nodes as they come and go. Registered
// with its document, it holds one reference of it; content operations go to the document.
class KV_EXPORT CodeNodeFile : public ProjectFile
{
public:
    explicit CodeNodeFile(CodeDocument* document);
    // Leaves the document's registration (giving its reference back when it had one).
    ~CodeNodeFile() override;

    CodeDocument* document() const { return m_document; }

    // The document's: the view is stored where its document is.
    Archive* archive() const override;
    Project* project() const override;
    QAbstractItemModel* model() override;
    // The document's, less searchable text, plus SharedContent while the document has
    // other holders.
    unsigned capabilities() const override;
    bool canSave() const override;
    bool isModified() const override;
    bool isEmpty() const override;
    void reset() override;
    bool toFile(Archive& archive, const QString& name, unsigned flags, JobStats* job) override;
    bool fromFile(Archive& archive, const QString& name, unsigned flags, JobStats* job) override;
    QString fileName() const override;
    void beginChange() override;
    void endChange() override;
    void undo() override;
    void redo() override;
    QList<SearchResult> search(const RegExp& pattern, unsigned flags) const override;
    void replace(const QList<SearchResult>& results, const QString& with) override;
    QVariant option(const QString& key) const override;
    QVariant option(const QString& key, QVariant fallback) const override;
    void setOption(const QString& key, const QVariant& value, bool toProject = false,
                   bool global = false) override;
    Messages* fileMessages() const override;
    // The document.
    ProjectFile* contentFile() const override;

    virtual void insertChild(CodeNode* node, unsigned int index) = 0;
    virtual void removeChild(CodeNode* node) = 0;
    virtual void childChanged(CodeNode* node);

    // Hands every node of the kind to insertChild(), in line order.
    void populateChilds(CodeNode::Type type, uint index);

private:
    CodeDocument* m_document;
};

} // namespace KV
