/*
 * Draws and measures items whose text is HTML. Painting and size hints both start in layOut, which
 * fills a QTextDocument owned by the caller, so text is measured with the same font, margin and
 * width as it is drawn. Painting first lets the style draw the item without text, then draws the
 * document over it.
 */
#include "htmldelegate.h"

#include "search/eadvancedsearch.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QPainter>
#include <QTextDocument>

QStyleOptionViewItem HTMLDelegate::layOut(const QStyleOptionViewItem& option, const QModelIndex& index,
                                          QTextDocument& document) const
{
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    // The document's default margin would shift the text and enlarge the size hint.
    document.setDocumentMargin(0);
    document.setDefaultFont(EAdvancedSearch::defaultFont());
    document.setHtml(item.text);
    document.setTextWidth(item.rect.width());
    return item;
}

void HTMLDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QTextDocument document;
    QStyleOptionViewItem item = layOut(option, index, document);
    QStyle* style = item.widget ? item.widget->style() : QApplication::style();
    // The style then draws only the rest of the item; otherwise the raw markup would show beneath
    // the document.
    item.text.clear();
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, item.widget);
    QAbstractTextDocumentLayout::PaintContext context;
    const bool selected = item.state & QStyle::State_Selected;
    // The document layout takes its default text colour from this palette, not from the item's
    // state, so a selected item has to pass the highlighted colour as its text colour.
    context.palette.setColor(QPalette::Text, item.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    context.palette.setColor(QPalette::Highlight, item.palette.color(QPalette::Highlight));
    context.palette.setColor(QPalette::HighlightedText, item.palette.color(QPalette::HighlightedText));
    const QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &item, item.widget);
    painter->save();
    painter->translate(text.topLeft());
    // The origin has just moved to the corner of the text area, so the clip is shifted back by the
    // same amount and starts at 0,0.
    painter->setClipRect(text.translated(-text.topLeft()));
    document.documentLayout()->draw(painter, context);
    painter->restore();
}

QSize HTMLDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QTextDocument document;
    layOut(option, index, document);
    // The ideal width is what the laid-out lines really use, which can be less than the width set
    // in layOut.
    return QSize(int(document.idealWidth()), int(document.size().height()));
}
