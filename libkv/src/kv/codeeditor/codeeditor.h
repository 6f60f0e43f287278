#pragma once

#include "kv/kvglobal.h"

#include <QColor>
#include <QPlainTextEdit>
#include <QTextCharFormat>

#include <memory>

class QIcon;

namespace KV {

class CodeDocument;
class CodeEditorPrivate;
class Interface;

// The text widget of definition files: a plain-text editor over a code document with a
// side area (marks, line numbers, folding), current-line, parenthesis and block-range
// highlights, folding, Control-click links, syntax-message tool tips and completion. It
// analyses no text itself: everything it shows about the code comes from the document's
// per-line data and its completion virtuals.
class KV_EXPORT CodeEditor : public QPlainTextEdit
{
    Q_OBJECT
public:
    // Display settings a host fills from its options.
    struct SyntaxFormatting
    {
        bool markChanges = true;
        bool lineNumbers = true;
        bool codeMarks = true;
        bool markRequests = true;
        bool foldingMarkers = true;
        bool highlightLine = true;
        bool highlightBlocks = false;
        bool blockShading = true;
        bool parenMatching = true;
        QColor lineColor = QColor(Qt::yellow).lighter(160);
        QColor blockRangeColor;
        QTextCharFormat parenFormat;
        QTextCharFormat mismatchFormat;
        QTextCharFormat parenRangeFormat;
        QTextCharFormat linkFormat;
    };

    // A view position: block number, column in the block, vertical scroll value.
    struct LinePos
    {
        qint32 line = 0;
        qint32 column = 0;
        qint32 scroll = 0;
    };

    // LineTop and LineCenter leave a line reached downwards at the top or in the middle of
    // the view; other values only bring it into view.
    enum LineType { LineVisible = 0, LineTop = 1, LineCenter = 2 };

    explicit CodeEditor(QWidget* parent = nullptr);
    ~CodeEditor() override;

    // The editor does not own the document; null detaches the shown one.
    void setDocument(CodeDocument* document);
    // Fixed pitch, monospace hint, tab stops of 4 spaces. Hides QWidget::setFont.
    void setFont(const QFont& font);
    const SyntaxFormatting& syntaxFormatting() const;
    // The switches of the options "code_line_numbers", "code_highlight_line",
    // "code_highlight_blocks", "code_folding_markers" and "code_paren_matching" and the
    // colours "line", "block_range", "paren_range" and the format "paren" of `iface`.
    static SyntaxFormatting configuredFormatting(const Interface& iface);
    void setSyntaxFormatting(const SyntaxFormatting& formatting);
    void updateBlockHighlight();
    LinePos currentLine() const;
    void setCurrentLine(LinePos pos);
    void setCurrentLine(unsigned line, LineType type);
    unsigned displayedLineCount() const;
    void markCurrentLine(bool on);
    // The icon of the marked line, shared by every editor.
    static void setLineMarkIcon(const QIcon& icon);
    // Folds the block `block` heads, or unfolds it when it is folded.
    void toggleBlockVisible(const QTextBlock& block);
    // Reads the word lists of an XML completion file; false when it is missing, unreadable
    // or malformed (lists read before an error stay).
    bool completerFromFile(const QString& path);

signals:
    // x = block number, y = column, both from 0.
    void cursorChanged(QPoint pos);
    void currentLineChanged(int line);
    // Line number from 1 of a click in the marks column.
    void markRequested(int line);

protected:
    void timerEvent(QTimerEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;
    bool viewportEvent(QEvent* e) override;

private:
    friend class CodeEditorPrivate;
    friend class CodeEditorExtraArea;

    std::unique_ptr<CodeEditorPrivate> d;
};

} // namespace KV
