#pragma once

#include <QStyledItemDelegate>

class QTextDocument;

// Paints an item's text as rich text in the advanced search's fixed-pitch font.
class HTMLDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    // The option for the index and its text laid out in `document`.
    QStyleOptionViewItem layOut(const QStyleOptionViewItem& option, const QModelIndex& index,
                                QTextDocument& document) const;
};
