/*
 * Connects a text editor in a code workspace with a tree of the document's nodes. The file set as
 * current supplies the document, which goes to the workspace, while its model goes to the tree.
 * While the editor is active, cursor moves update the status bar and can select the matching node,
 * and a selected node moves the text cursor to its line. The private class owns the tree's context
 * menu and edits the document by nodes; the public cut, copy and paste act on the editor's text.
 * Without a tree the text side works alone.
 */
#include "codefileeditor.h"

#include "kv/editor/codefileeditor_p.h"
#include "kv/editor/codeworkspace.h"
#include "kv/codeeditor/codeeditor.h"
#include "kv/code/codedocument.h"
#include "kv/code/codenode.h"
#include "kv/code/codenodefile.h"
#include "kv/core/interface.h"
#include "kv/core/regexp.h"
#include "kv/project/messages.h"
#include "kv/widgets/control.h"
#include "kv/widgets/menu.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QTextBlock>
#include <QTreeView>

namespace KV {

namespace {

// Returns null without a tree name or an interface, and callers treat that as an editor without a
// tree. The leading 1 in the slot string is the mark that Qt's SLOT() macro puts before a
// signature.
QAbstractItemView* declareTree(Interface* iface, CodeFileEditor* editor, const char* treeName)
{
    if (!treeName || !iface)
        return nullptr;
    const WidgetControl tree = WidgetControl::make(Control::TreeView, editor, "1selectedItem(QModelIndex)");
    return qobject_cast<QAbstractItemView*>(iface->control(QLatin1String(treeName), tree.declaration()));
}

} // namespace

CodeFileEditorPrivate::CodeFileEditorPrivate(CodeFileEditor* editor, QAbstractItemView* tree)
    : editor(editor), tree(tree)
{
    if (!tree)
        return;
    tree->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tree, &QWidget::customContextMenuRequested, this, &CodeFileEditorPrivate::onCustomContextMenu);
    menu = new Menu;
    using Slot = void (CodeFileEditorPrivate::*)();
    // The order is a contract: retranslate() gives the texts by position, and
    // onCustomContextMenu() enables the paste entries as numbers 3 and 4. The actions start
    // without text, until retranslate() sets it.
    for (Slot slot : {&CodeFileEditorPrivate::deleteNode, &CodeFileEditorPrivate::cutNode,
                      &CodeFileEditorPrivate::copyNode, &CodeFileEditorPrivate::pasteBefore,
                      &CodeFileEditorPrivate::pasteAfter})
        connect(menu->addAction(QString()), &QAction::triggered, this, slot);
    // Several nodes can be selected at once; delete, cut and copy work on the whole selection.
    tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
}

CodeFileEditorPrivate::~CodeFileEditorPrivate()
{
    delete menu;
}

CodeFileEditor::CodeFileEditor(CodeWorkspace* workspace, const char* treeName)
    : workspace(workspace), d(new CodeFileEditorPrivate(this, declareTree(m_interface, this, treeName)))
{
}

CodeFileEditor::~CodeFileEditor() = default;

unsigned CodeFileEditor::areas() const
{
    return EditorPanel | ExtraToolBar;
}

CodeDocument* CodeFileEditor::document() const
{
    return d->document;
}

void CodeFileEditor::setCodeModel(QAbstractItemModel* model)
{
    if (d->tree)
        d->tree->setModel(model);
}

void CodeFileEditor::workspaceFontChanged(const QFont&) {}

// Must be paired with deactivate(): a second call without it would connect the signals twice, and
// each cursor move would then be handled twice.
void CodeFileEditor::activate()
{
    m_active = true;
    CodeEditor* editor = workspace->editor();
    connect(editor, &CodeEditor::currentLineChanged, this, &CodeFileEditor::currLineChanged);
    connect(editor, &CodeEditor::cursorChanged, this, &CodeFileEditor::cursorChanged);
    if (m_interface)
        m_interface->switchWorkspace(workspace);
}

// Undoes activate() and also empties the workspace and the tree. d->document keeps its value, but
// activate() does not show it again; setCurrentFile() does.
void CodeFileEditor::deactivate()
{
    m_active = false;
    CodeEditor* editor = workspace->editor();
    disconnect(editor, &CodeEditor::currentLineChanged, this, &CodeFileEditor::currLineChanged);
    disconnect(editor, &CodeEditor::cursorChanged, this, &CodeFileEditor::cursorChanged);
    workspace->setDocument(nullptr);
    if (d->tree)
        d->tree->setModel(nullptr);
}

void CodeFileEditor::retranslate()
{
    if (!d->menu)
        return;
    const QList<QAction*> actions = d->menu->actions();
    // One text for each action, in the order the constructor added them. The loop runs over the
    // actions, so a new action needs a text here too.
    const QString texts[] = {tr("Remove"), tr("Cut"), tr("Copy"), tr("Paste before"), tr("Paste after")};
    for (int i = 0; i < actions.size(); ++i)
        actions.at(i)->setText(texts[i]);
}

// The file may be a code document itself or a node file that holds one. A null file, or one of
// another kind, gives a null document, and the workspace is then left without one.
void CodeFileEditor::setCurrentFile(ProjectFile* file)
{
    // Disconnected before the switch, so that changes to the previous document no longer mark this
    // editor as modified.
    if (d->document)
        disconnect(d->document, &QTextDocument::modificationChanged, this, &FileEditor::modified);
    m_currentFile = file;
    d->document = dynamic_cast<CodeDocument*>(file);
    if (!d->document) {
        if (auto* nodes = dynamic_cast<CodeNodeFile*>(file))
            d->document = nodes->document();
    }
    workspace->setDocument(d->document);
    if (!d->document)
        return;
    if (d->tree)
        d->tree->setModel(d->document->model());
    connect(d->document, &QTextDocument::modificationChanged, this, &FileEditor::modified);
}

void CodeFileEditor::cursorChanged(QPoint pos)
{
    if (!d->document || !m_interface)
        return;
    m_interface->setStatusText(0, tr("Line: %1, Column: %2, Line count: %3")
                                      .arg(pos.x() + 1)
                                      .arg(pos.y() + 1)
                                      .arg(d->document->lineCount()));
    const Messages* messages = d->document->fileMessages();
    m_interface->setStatusText(1, tr("Syntax error count: %1").arg(messages ? messages->count(Message::Error) : 0));
}

// Follows the text cursor in the tree, when the option is on; it is off by default.
void CodeFileEditor::currLineChanged(int line)
{
    QAbstractItemView* tree = d->tree;
    if (!d->document || !tree || !m_interface
        || !m_interface->option(QStringLiteral("auto_expand_tree"), false).toBool())
        return;
    // Collapsing first leaves just the branch of the current line open, instead of adding one
    // branch after another.
    if (auto* view = qobject_cast<QTreeView*>(tree))
        view->collapseAll();
    const QModelIndex index = d->document->indexInLine(unsigned(line));
    tree->selectionModel()->clearSelection();
    tree->selectionModel()->select(index, QItemSelectionModel::Select);
    if (auto* view = qobject_cast<QTreeView*>(tree))
        view->expand(index);
    // In a QTreeView this also opens the parents of the index, which collapseAll() closed and
    // expand() leaves as they are.
    tree->scrollTo(index);
}

void CodeFileEditor::selectedItem(const QModelIndex& index)
{
    // The document pointer outlives deactivate(), so the active flag is what keeps an inactive
    // editor from moving the workspace's cursor.
    if (!m_active || !d->document)
        return;
    // A negative line number is raised to 0 before the cast; -1 would otherwise become 4294967295.
    workspace->editor()->setCurrentLine(unsigned(qMax(0, d->document->lineNo(index))), CodeEditor::LineTop);
    workspace->editor()->setFocus();
}

void CodeFileEditor::navigateTo(unsigned line, unsigned column)
{
    CodeEditor* editor = workspace->editor();
    editor->setCurrentLine(line, CodeEditor::LineCenter);
    // Read after the line was set, so that the column is counted from the start of the new line;
    // column 0 stays there.
    QTextCursor cursor = editor->textCursor();
    cursor.movePosition(QTextCursor::StartOfBlock);
    cursor.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, int(column));
    editor->setTextCursor(cursor);
}

void CodeFileEditor::cut()
{
    workspace->editor()->cut();
}

void CodeFileEditor::copy()
{
    workspace->editor()->copy();
}

void CodeFileEditor::paste()
{
    workspace->editor()->paste();
}

void CodeFileEditor::saveAsUTF8()
{
    if (!d->document)
        return;
    // The codec has to be set before save(), so that it is in place when the file is written.
    d->document->setCodec("UTF-8");
    save();
}

// Selects the first hit and marks the others in yellow. A hit's line is a block number and its
// start an offset within that block. The old marks go first, so an empty pattern simply clears
// them.
QList<ProjectFile::SearchResult> CodeFileEditor::find(const RegExp& needle, unsigned flags)
{
    CodeEditor* editor = workspace->editor();
    editor->setExtraSelections({});
    CodeDocument* doc = qobject_cast<CodeDocument*>(editor->document());
    if (needle.pattern().isEmpty() || !doc)
        return {};
    doc->setCursor(editor->textCursor());
    const QList<ProjectFile::SearchResult> hits = doc->search(needle, flags);
    if (hits.isEmpty())
        return hits;
    const unsigned half = editor->displayedLineCount() / 2;
    const ProjectFile::SearchResult& first = hits.first();
    const bool backward = flags & 1;
    const int scrollLine = backward ? int(first.line) - int(half) : int(first.line + half);
    const QTextBlock scrollTo = doc->findBlockByNumber(qBound(0, scrollLine, doc->blockCount() - 1));
    QTextCursor cursor(scrollTo);
    editor->setTextCursor(cursor);
    const QTextBlock hit = doc->findBlockByNumber(int(first.line));
    cursor.setPosition(hit.position() + first.start);
    // Moving with the anchor kept turns the hit into the selection, with the cursor at its end.
    cursor.setPosition(hit.position() + first.start + first.length, QTextCursor::KeepAnchor);
    editor->setTextCursor(cursor);
    QList<QTextEdit::ExtraSelection> marks;
    // Starts at 1, since the first hit is already shown by the selection.
    for (int i = 1; i < hits.size(); ++i) {
        const ProjectFile::SearchResult& h = hits.at(i);
        const QTextBlock block = doc->findBlockByNumber(int(h.line));
        QTextEdit::ExtraSelection s;
        s.cursor = QTextCursor(block);
        s.cursor.setPosition(block.position() + h.start);
        s.cursor.setPosition(block.position() + h.start + h.length, QTextCursor::KeepAnchor);
        s.format.setBackground(Qt::yellow);
        s.format.setForeground(Qt::black);
        marks.append(s);
    }
    editor->setExtraSelections(marks);
    return hits;
}

void CodeFileEditor::replace(const QList<ProjectFile::SearchResult>& hits, const QString& text)
{
    CodeEditor* editor = workspace->editor();
    // A QTextCursor is adjusted by its document as text changes, so the saved one still stands at
    // its old place in the text after the replacements.
    const QTextCursor saved = editor->textCursor();
    if (CodeDocument* doc = qobject_cast<CodeDocument*>(editor->document()))
        doc->replace(hits, text);
    editor->setTextCursor(saved);
}

void CodeFileEditorPrivate::onCustomContextMenu(const QPoint& pos)
{
    // Kept for paste(), which inserts next to the node that was clicked, not next to the
    // selection. The position is in viewport coordinates, as indexAt() and the mapping below
    // expect.
    clickedIndex = tree->indexAt(pos);
    if (!clickedIndex.isValid() || !tree->selectionModel() || !tree->selectionModel()->hasSelection())
        return;
    const bool canPaste = !QApplication::clipboard()->text().isEmpty();
    const QList<QAction*> actions = menu->actions();
    actions.at(3)->setEnabled(canPaste);
    actions.at(4)->setEnabled(canPaste);
    menu->exec(tree->viewport()->mapToGlobal(pos));
}

// Empty without a document, so a caller that got nodes may use the document unchecked.
// selectedRows() gives one index per row, so a node is not listed once per column.
QList<CodeNode*> CodeFileEditorPrivate::selectedNodes() const
{
    QList<CodeNode*> nodes;
    if (!document || !tree->selectionModel())
        return nodes;
    for (const QModelIndex& index : tree->selectionModel()->selectedRows()) {
        if (CodeNode* node = document->nodeFromIndex(index))
            nodes.append(node);
    }
    return nodes;
}

// Works on node pointers collected beforehand, because removals change the model behind the
// indexes.
void CodeFileEditorPrivate::deleteNode()
{
    const QList<CodeNode*> nodes = selectedNodes();
    if (nodes.isEmpty())
        return;
    // A node inside one removed before it goes with that one.
    QList<CodeNode*> removed;
    for (CodeNode* node : nodes) {
        bool inside = false;
        // Looks at ancestors earlier in the list. For a parent followed by its child just the
        // parent is removed; for the child followed by its parent both are, the child first, so
        // neither is touched after it is gone.
        for (CodeNode* p = node->parent(); p && !inside; p = p->parent())
            inside = removed.contains(p);
        if (!inside)
            removed.append(node);
    }
    document->beginChange();
    for (CodeNode* node : removed)
        node->remove(true);
    document->endChange();
}

void CodeFileEditorPrivate::copyNode()
{
    QString text;
    for (const CodeNode* node : selectedNodes())
        text += node->selectAll().selectedText();
    // With nothing to copy the clipboard keeps its content.
    if (!text.isEmpty())
        QApplication::clipboard()->setText(text);
}

void CodeFileEditorPrivate::cutNode()
{
    // Copied first, since the text comes from the nodes that the deletion removes.
    copyNode();
    deleteNode();
}

// Needs the index stored when the context menu was opened; without a valid one, or without a node
// behind it, nothing is inserted.
void CodeFileEditorPrivate::paste(bool after)
{
    if (!clickedIndex.isValid() || !document)
        return;
    const CodeNode* node = document->nodeFromIndex(clickedIndex);
    if (!node)
        return;
    const QString text = QApplication::clipboard()->text();
    if (after)
        document->insertAfter(node, text, false);
    else
        document->insertBefore(node, text, false);
}

void CodeFileEditorPrivate::pasteBefore()
{
    paste(false);
}

void CodeFileEditorPrivate::pasteAfter()
{
    paste(true);
}

} // namespace KV
