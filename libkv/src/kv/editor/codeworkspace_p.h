#pragma once

#include <QActionGroup>
#include <QObject>

class QAction;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QPoint;
class QTextBlock;
class QTextCursor;
class QToolBar;
class QWidget;

namespace KV {

class CodeDocument;
class CodeEditor;
class Interface;
class Menu;

// Finds a message of `kind` in `block` starting at or after column `from` (next) or ending
// before column `before` (previous), and puts `cursor` at its start.
bool nextBlockMsg(int kind, const QTextBlock& block, int from, QTextCursor* cursor);
bool prevBlockMsg(int kind, const QTextBlock& block, int before, QTextCursor* cursor);

class CodeWorkspacePrivate : public QObject
{
    Q_OBJECT
public:
    explicit CodeWorkspacePrivate(Interface& iface);
    ~CodeWorkspacePrivate() override;

    CodeDocument* document() const;
    // Whether editing commands may run: a document shown and the editor writable.
    bool canEdit() const;
    void updateEncoding();
    // The menu's actions, made when it first opens.
    void fillEncodings();
    // Checks the current document's encoding in the menu.
    void checkEncoding();
    // Applies a codec index to the shown document, offering to read its file again.
    void applyCodec(int index);
    void applyFont(const QFont& font);
    // `font` at `size` points, applied when the size is one a font can have.
    void applyPointSize(QFont font, int size);
    // Moves to the next (or previous) message of `kind` from the cursor.
    void visitMessage(int kind, bool forward);
    void reformat(bool indentOnly);
    // Toggles the fold above every line with data for which `toggles` holds.
    void toggleFolds(bool (*toggles)(bool visible, unsigned indent, unsigned previous));

    Interface& iface;
    QWidget* page;
    QToolBar* toolBar;
    CodeEditor* editor;
    QLabel* noDocLabel;
    QComboBox* snippetBox;
    QComboBox* messageBox;
    QHBoxLayout* pageLayout;
    Menu* codeMenu;
    Menu* encodingMenu;
    QActionGroup encodings;
    QAction* viewCodeBar;

public slots:
    void showContextMenu(const QPoint& pos);
    void snipActivated(int index);
    void errorActivated(int row);
    void encTriggered(QAction* a);
    void showTextBar(bool show);
    void snipInsert();
    void snipNew();
    void snipEdit();
    void goToLine();
    void nextError();
    void prevError();
    void nextDepr();
    void prevDepr();
    void comment();
    void foldAll();
    void unfoldAll();
    void autoIndent();
    void autoFormat();
};

} // namespace KV
