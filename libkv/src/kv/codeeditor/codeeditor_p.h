#pragma once

#include "kv/codeeditor/codeeditor.h"
#include "kv/code/codedocument.h"

#include <QBasicTimer>
#include <QIcon>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>

class QCompleter;
class QPainter;
class QStringListModel;

namespace KV {

class CodeDocument;
class CodeEditorExtraArea;
class CodeLink;

class CodeEditorPrivate : public QObject
{
    Q_OBJECT
public:
    enum ExtraSelectionKind { CurrentLineSelection, ParenthesesSelection, LinkSelection, ExtraSelectionKindCount };

    // The block ranges enclosing the highlight block.
    struct HighlightBlocks
    {
        QList<int> open;   // header lines, outermost first
        QList<int> close;  // last lines, innermost first
        QList<int> indent; // per level, outermost first
        bool isShown() const { return !open.isEmpty() && !close.isEmpty() && !indent.isEmpty(); }
        bool operator==(const HighlightBlocks& o) const
        {
            return open == o.open && close == o.close && indent == o.indent;
        }
        bool operator!=(const HighlightBlocks& o) const { return !(*this == o); }
    };

    explicit CodeEditorPrivate(CodeEditor* editor);
    ~CodeEditorPrivate() override;

    CodeDocument* codeDocument() const { return m_document; }
    void setCodeDocument(CodeDocument* document) { m_document = document; }

    void setExtraSelections(ExtraSelectionKind kind, const QList<QTextEdit::ExtraSelection>& list);
    void updateHighlights();
    void updateCurrentLineHighlight();
    // Match kinds: 0 none, 1 match, 2 mismatch.
    int matchCursorForward(QTextCursor* cursor) const;
    int matchCursorBackward(QTextCursor* cursor) const;
    int checkOpenParenthesis(QTextCursor* cursor) const;
    int checkClosedParenthesis(QTextCursor* cursor) const;
    // Tells the marks from line `from` on their line numbers.
    void updateMarksLineNumber(const QTextBlock& from);
    void updateMarksBlock(const QTextBlock& block);
    void updateViewportMargins();
    // Shows the editor's own empty document in place of a destroyed one.
    void documentDestroyed();

    // Side area, folding and block highlight.
    int extraAreaWidth(int* markWidth = nullptr) const;
    void extraAreaPaintEvent(QPaintEvent* e);
    void extraAreaMouseEvent(QMouseEvent* e);
    void extraAreaLeaveEvent(QEvent* e);
    void drawFoldingMarker(QPainter* painter, const QRect& rect, bool expanded) const;
    void drawCollapsedBlockPopup(QPainter& painter, const QTextBlock& block, QPointF offset, const QRect& clip);
    QTextBlock foldedBlockAt(const QPoint& pos, QRect* box = nullptr) const;
    void clearVisibleFoldedBlock();
    QRect foldBox() const;
    int visualIndent(const QTextBlock& block) const;
    static int foldingIndent(const QTextBlock& block);
    // Whether the line heads a block (the next line is deeper).
    static bool headsBlock(const QTextBlock& block);
    void moveCursorVisible(bool ensureVisible);
    void autoScroll();
    void foldedBlockTimeOut();
    void hoverFoldedBlock(const QPoint& pos);
    // The box of a collapsed marker after the header `block`, in viewport coordinates.
    QRectF collapsedMarkerBox(const QTextBlock& block, const QPointF& offset) const;
    void paintBlockShading(QPainter& painter);
    void paintCollapsedMarkers(QPainter& painter, const QRect& clip);

    // Links.
    void updateLink(QMouseEvent* e);
    CodeLink* findLinkAt(const QTextCursor& cursor) const;
    void showLink(CodeLink* link, const QTextBlock& block);
    bool openLink(CodeLink* link);
    // Whether the mouse at `pos` is over the text of its line.
    bool isOnText(const QPoint& pos) const;

    CodeEditor* q;
    QCompleter* completer;
    QMap<QString, QStringListModel*> completionModels;
    CodeEditor::SyntaxFormatting formatting;
    QList<QTextEdit::ExtraSelection> extraSelections[ExtraSelectionKindCount];
    QTimer parenthesesTimer;
    HighlightBlocks highlightBlocks;
    QTimer blockHighlightTimer;
    int lastCurrentLine = -1;
    int visibleFoldedBlockNumber = -1;
    int suggestedFoldedBlockNumber = -1;
    QBasicTimer foldedBlockTimer;
    bool handCursor = false;
    CodeLink* shownLink = nullptr;
    bool linkPressed = false;
    int markedLine = -1;
    QBasicTimer autoScrollTimer;
    CodeEditorExtraArea* extraArea;
    int lineSelectionAnchor = -1;
    int markPressLine = -1;
    int highlightBlockNumber = -1;
    // The line count the marks were last numbered for.
    int markedBlockCount = 0;

    // Remembered by the text painting for the folded-block popup.
    QTextBlock popupBlock;
    QPointF popupOffset;

    static QIcon m_lineMarkIcon;

private slots:
    void modificationChanged(bool m);
    void contentsChange(int position, int charsRemoved, int charsAdded);
    void clearLink();
    void updateExtraAreaWidth(int);
    void updateRequest(const QRect& r, int dy);
    void cursorPositionChanged();
    void insertCompletion(const QString& completion);
    void parenthesesMatchingTimeOut();
    void blockHighlightTimeOut();

private:
    friend class CodeEditor;

    // A document destroyed while shown leaves no dangling pointer.
    QPointer<CodeDocument> m_document;
};

} // namespace KV
