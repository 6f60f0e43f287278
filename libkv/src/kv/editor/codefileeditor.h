#pragma once

#include "kv/editor/fileeditor.h"

#include <QPoint>

#include <memory>

class QAbstractItemModel;
class QFont;
class QModelIndex;

namespace KV {

class CodeDocument;
class CodeFileEditorPrivate;
class CodeWorkspace;

// The base of every editor whose file is a code document: it shows the file's document in
// the shared code workspace, with an optional outline tree whose nodes can be removed, cut,
// copied and pasted, highlighted find, and the cursor's status texts.
class KV_EXPORT CodeFileEditor : public FileEditor
{
    Q_OBJECT
public:
    // `treeName` declares the outline tree control; null for none.
    CodeFileEditor(CodeWorkspace* workspace, const char* treeName);
    ~CodeFileEditor() override;

    unsigned areas() const override;
    void activate() override;
    void deactivate() override;
    void retranslate() override;
    QList<ProjectFile::SearchResult> find(const RegExp& needle, unsigned flags) override;
    void replace(const QList<ProjectFile::SearchResult>& hits, const QString& text) override;
    void navigateTo(unsigned line, unsigned column) override;
    // Shows the file's code document (also that of a node view) in the workspace.
    void setCurrentFile(ProjectFile* file) override;
    void cut() override;
    void copy() override;
    void paste() override;

    CodeDocument* document() const;
    // Shows `model` in the outline instead of the document's outline.
    void setCodeModel(QAbstractItemModel* model);
    // The code workspace's font changed while this editor is current: a text view of the
    // editor's own takes it too.
    virtual void workspaceFontChanged(const QFont& font);

public slots:
    void saveAsUTF8();
    virtual void cursorChanged(QPoint pos);
    virtual void currLineChanged(int line);
    virtual void selectedItem(const QModelIndex& index);

protected:
    CodeWorkspace* workspace;

private:
    std::unique_ptr<CodeFileEditorPrivate> d;
};

} // namespace KV
