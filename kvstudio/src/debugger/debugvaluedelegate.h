#pragma once

#include <QStyledItemDelegate>

namespace KVS {

// The debug panel's cell editor: it opens on the value the cell shows, since the variables
// models give their values for display only.
class DebugValueDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The editor of the shown value's type: a number gets a spin box.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
};

} // namespace KVS
