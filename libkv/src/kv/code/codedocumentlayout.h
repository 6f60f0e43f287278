#pragma once

#include "kv/code/lineformats.h"

#include <QMap>
#include <QPlainTextDocumentLayout>
#include <QTextLayout>
#include <QVector>

namespace KV {

class CodeBlockDataPrivate;
class CodeDocumentPrivate;

// The plain-text layout of code documents. It lays lines out as QPlainTextDocumentLayout
// does, but keeps the widths of the laid-out lines counted, so that a change never walks
// every line of the document: Qt's layout measures all lines again whenever its widest
// line gets narrower. Lines are laid out only while an editor shows the document: one that
// a search, a script or another editor changes keeps none.
class CodeDocumentLayout : public QPlainTextDocumentLayout
{
    Q_OBJECT
public:
    CodeDocumentLayout(QTextDocument* document, CodeDocumentPrivate* owner);

    // Empty for a line not laid out while no editor shows the document.
    QRectF blockBoundingRect(const QTextBlock& block) const override;
    // The widest laid-out line (at least the wrap width) by the line count.
    QSizeF documentSize() const override;
    // Hides the base's, which would lay the line out past the width count.
    void ensureBlockLayout(const QTextBlock& block) const;
    // A laid-out line leaves the document.
    void forget(CodeBlockDataPrivate* data);
    // The highlighting of a line just highlighted while no editor shows the document: kept
    // as its runs until the line is laid out, so that a cursor's edits (which ask the layout
    // for the line) resolve no formats nobody sees.
    void keepFormats(const QTextBlock& block, const LineFormats& formats);
    // The highlighting of a line of a document an editor shows, at once in its layout.
    void showFormats(const QTextBlock& block, const QVector<QTextLayout::FormatRange>& formats);
    // An editor shows the document.
    bool isViewed() const;
    // The highlighting the line has or will take.
    QVector<QTextLayout::FormatRange> formats(const QTextBlock& block) const;

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override;

private:
    // The width lines wrap at (0: no wrapping).
    qreal wrapWidth() const;
    void layoutBlock(const QTextBlock& block);
    // The line's laid-out lines and their width count go.
    void forgetLayout(QTextBlock block);
    // Laid out at the current wrap width since it was last forgotten.
    bool isCounted(const QTextBlock& block) const;
    void count(CodeBlockDataPrivate* data, qreal width);
    qreal widest() const;

    CodeDocumentPrivate* m_owner;
    int m_blockCount = 1;
    // Laid-out line width -> number of lines of that width.
    QMap<qreal, int> m_widths;
    // Widths depend on the wrap width; a new wrap width starts a new count.
    qreal m_countedWrapWidth = 0;
    quint32 m_generation = 1;
};

} // namespace KV
