#pragma once

#include <QModelIndex>
#include <QObject>

class QAbstractItemView;

namespace KV {

class CodeDocument;
class CodeFileEditor;
class CodeNode;
class Menu;

class CodeFileEditorPrivate : public QObject
{
    Q_OBJECT
public:
    CodeFileEditorPrivate(CodeFileEditor* editor, QAbstractItemView* tree);
    ~CodeFileEditorPrivate() override;

    // The nodes of the outline's selection, in selection order, without those inside an
    // earlier one.
    QList<CodeNode*> selectedNodes() const;
    void paste(bool after);

    CodeDocument* document = nullptr;
    CodeFileEditor* editor;
    QAbstractItemView* tree;
    Menu* menu = nullptr;
    QModelIndex clickedIndex;

public slots:
    void onCustomContextMenu(const QPoint& pos);
    void deleteNode();
    void copyNode();
    void cutNode();
    void pasteBefore();
    void pasteAfter();
};

} // namespace KV
