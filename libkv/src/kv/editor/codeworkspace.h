#pragma once

#include "kv/editor/workspace.h"

#include <memory>

namespace KV {

class CodeDocument;
class CodeEditor;
class CodeWorkspacePrivate;
class Interface;

// The shared "code" workspace: one code editor widget that the code file editors hand
// their documents to, with the code toolbar, the Code and Encoding menus, the editor
// settings and zooming. It owns no document.
class KV_EXPORT CodeWorkspace : public Workspace
{
    Q_OBJECT
public:
    explicit CodeWorkspace(Interface& iface);
    ~CodeWorkspace() override;

    const char* name() const override;
    QWidget* widget() const override;
    void engineSwitched(bool current) override;
    void activate() override;
    void deactivate() override;
    void reconfig() override;
    void retranslate() override;
    void statusClicked() override;
    void zoomActual() override;
    void zoomFit() override;
    void zoomIn() override;
    void zoomOut() override;
    // Not reference counted: the main window deletes it.
    void release() override;

    CodeEditor* editor() const;
    // Shows `doc`, or "No document." for null; remembers the position in the document left.
    void setDocument(CodeDocument* doc);
    // Appends a widget right of the editor column.
    void addWidget(QWidget* w);
    Interface& interfaceObject() const;

private:
    std::unique_ptr<CodeWorkspacePrivate> d;
};

} // namespace KV
