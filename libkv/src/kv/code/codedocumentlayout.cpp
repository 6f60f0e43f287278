#include "codedocumentlayout.h"

#include "kv/code/codedocument_p.h"

#include <QFontMetrics>
#include <QMetaMethod>
#include <QTextBlock>
#include <QTextLayout>
#include <QtMath>

#include <climits>

namespace KV {

CodeDocumentLayout::CodeDocumentLayout(QTextDocument* document, CodeDocumentPrivate* owner)
    : QPlainTextDocumentLayout(document), m_owner(owner)
{
}

QRectF CodeDocumentLayout::blockBoundingRect(const QTextBlock& block) const
{
    // A cursor asks after every edit; only an editor needs the line laid out for it.
    if (!isViewed() && block.isValid() && block.layout()->lineCount() == 0)
        return QRectF();
    ensureBlockLayout(block);
    return QPlainTextDocumentLayout::blockBoundingRect(block);
}

qreal CodeDocumentLayout::wrapWidth() const
{
    // QPlainTextDocumentLayout keeps the text width its editor sets (not readable outside
    // Qt) also as its widest line, which only its own layout code, never run here, raises.
    return QPlainTextDocumentLayout::documentSize().width();
}

QSizeF CodeDocumentLayout::documentSize() const
{
    return QSizeF(qMax(wrapWidth(), widest()), document()->lineCount());
}

void CodeDocumentLayout::ensureBlockLayout(const QTextBlock& block) const
{
    if (block.isValid() && block.layout()->lineCount() == 0)
        const_cast<CodeDocumentLayout*>(this)->layoutBlock(block);
}

bool CodeDocumentLayout::isViewed() const
{
    // Every editor of a document follows its size (QPlainTextEdit does), nothing else does.
    static const QMetaMethod sizeChanged = QMetaMethod::fromSignal(&QAbstractTextDocumentLayout::documentSizeChanged);
    return isSignalConnected(sizeChanged);
}

bool CodeDocumentLayout::isCounted(const QTextBlock& block) const
{
    const CodeBlockData* data = CodeBlockData::testBlockData(block);
    return data && data->d->layoutGeneration == m_generation;
}

void CodeDocumentLayout::forget(CodeBlockDataPrivate* data)
{
    if (data->layoutGeneration != m_generation)
        return;
    data->layoutGeneration = 0;
    auto it = m_widths.find(data->layoutWidth);
    if (it != m_widths.end() && --it.value() == 0)
        m_widths.erase(it);
}

void CodeDocumentLayout::forgetLayout(QTextBlock block)
{
    block.clearLayout();
    // Counted again when laid out, maybe with another font or margin.
    if (const CodeBlockData* data = CodeBlockData::testBlockData(block))
        forget(data->d);
}

void CodeDocumentLayout::showFormats(const QTextBlock& block, const QVector<QTextLayout::FormatRange>& formats)
{
    CodeBlockDataPrivate* data = CodeBlockData::blockData(block, m_owner)->d;
    data->pendingRuns.clear();
    data->formatsPending = false;
    block.layout()->setFormats(formats);
    data->formatsInLayout = !formats.isEmpty();
    document()->markContentsDirty(block.position(), block.length());
}

void CodeDocumentLayout::keepFormats(const QTextBlock& block, const LineFormats& formats)
{
    CodeBlockDataPrivate* data = CodeBlockData::blockData(block, m_owner)->d;
    formats.runs(&data->pendingRuns);
    data->formatsPending = true;
    if (data->formatsInLayout) {
        block.layout()->clearFormats();
        data->formatsInLayout = false;
    }
    // As forgetLayout, with the line's data at hand.
    QTextBlock line = block;
    line.clearLayout();
    forget(data);
}

QVector<QTextLayout::FormatRange> CodeDocumentLayout::formats(const QTextBlock& block) const
{
    const CodeBlockData* data = CodeBlockData::testBlockData(block);
    if (data && data->d->formatsPending)
        return m_owner->formatChanges.ranges(data->d->pendingRuns);
    return !data || data->d->formatsInLayout ? block.layout()->formats() : QVector<QTextLayout::FormatRange>();
}

void CodeDocumentLayout::documentChanged(int from, int charsRemoved, int charsAdded)
{
    QTextDocument* doc = document();
    const int blockCount = doc->blockCount();
    const QTextBlock first = doc->findBlock(from);
    const QTextBlock last = doc->findBlock(qMax(0, from + charsRemoved + charsAdded - 1));
    bool visibilityChanged = false;

    // With the line count kept, an edit whose new text lies in one line changed that line
    // alone. The removed and added counts together, as Qt's layout adds them, reach past the
    // line once the highlighter marks it, and would repaint the whole view on every key.
    if (first == doc->findBlock(qMax(from, from + charsAdded - 1)) && blockCount == m_blockCount) {
        if (first.isValid() && first.length()) {
            // A line never laid out waits for whoever shows it. One laid out before is laid
            // out again once (an edit leaves its old lines, new highlighting clears them), and
            // only a new line count moves the lines after it.
            const int linesBefore = first.lineCount();
            if (!isViewed())
                forgetLayout(first);
            else if (isCounted(first) || first.layout()->lineCount() > 0)
                layoutBlock(first);
            if (first.lineCount() == linesBefore) {
                emit updateBlock(first);
                return;
            }
        }
    } else if (!m_owner->settingText) {
        // A load's lines are all new: none is laid out, counted or hidden yet.
        for (QTextBlock block = first; block.isValid(); block = block.next()) {
            forgetLayout(block);
            if (block.isVisible() ? block.lineCount() == 0 : block.lineCount() > 0) {
                visibilityChanged = true;
                block.setLineCount(block.isVisible() ? 1 : 0);
            }
            if (block == last)
                break;
        }
    }

    if (blockCount != m_blockCount || visibilityChanged) {
        m_blockCount = blockCount;
        emit documentSizeChanged(documentSize());
        if (visibilityChanged)
            emit update();
    }
    emit update(QRectF(0., -doc->documentMargin(), 1000000000., 1000000000.));
}

void CodeDocumentLayout::layoutBlock(const QTextBlock& block)
{
    QTextDocument* doc = document();
    const qreal margin = doc->documentMargin();
    QTextLayout* layout = block.layout();
    if (const CodeBlockData* data = CodeBlockData::testBlockData(block); data && data->d->formatsPending) {
        layout->setFormats(m_owner->formatChanges.ranges(data->d->pendingRuns));
        data->d->formatsInLayout = !data->d->pendingRuns.isEmpty();
        data->d->pendingRuns.clear();
        data->d->formatsPending = false;
    }
    const QTextOption option = doc->defaultTextOption();
    layout->setTextOption(option);

    qreal extraMargin = 0;
    if (option.flags() & QTextOption::AddSpaceForLineAndParagraphSeparators)
        extraMargin = QFontMetrics(block.charFormat().font()).horizontalAdvance(QChar(0x21B5));
    qreal available = wrapWidth() > 0 ? wrapWidth() : qreal(INT_MAX);
    available -= 2 * margin + extraMargin;

    qreal height = 0;
    qreal width = 0;
    layout->beginLayout();
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        line.setLeadingIncluded(true);
        line.setLineWidth(available);
        line.setPosition(QPointF(margin, height));
        height += line.height();
        if (line.leading() < 0)
            height += qCeil(line.leading());
        width = qMax(width, line.naturalTextWidth() + 2 * margin);
    }
    layout->endLayout();

    const int linesBefore = doc->lineCount();
    const_cast<QTextBlock&>(block).setLineCount(block.isVisible() ? layout->lineCount() : 0);
    const qreal widestBefore = widest();
    count(CodeBlockData::blockData(block, m_owner)->d, width);
    if (linesBefore != doc->lineCount() || widestBefore != widest())
        emit documentSizeChanged(documentSize());
}

void CodeDocumentLayout::count(CodeBlockDataPrivate* data, qreal width)
{
    if (wrapWidth() != m_countedWrapWidth) {
        m_countedWrapWidth = wrapWidth();
        m_widths.clear();
        ++m_generation;
    }
    forget(data);
    data->layoutWidth = width;
    data->layoutGeneration = m_generation;
    ++m_widths[width];
}

qreal CodeDocumentLayout::widest() const
{
    return m_widths.isEmpty() ? 0 : m_widths.lastKey();
}

} // namespace KV
