/*
 * Opens a cell editor that suits the value the cell displays. One helper picks that value; its
 * type chooses the editor widget, and the same value then fills it.
 */
#include "debugvaluedelegate.h"

#include <QItemEditorFactory>
#include <QMetaProperty>
#include <QWidget>

namespace KVS {

namespace {

// What the editor starts from: the edit value, else the shown one.
QVariant startValue(const QModelIndex& index)
{
    const QVariant edited = index.data(Qt::EditRole);
    return edited.isValid() ? edited : index.data(Qt::DisplayRole);
}

} // namespace

QWidget* DebugValueDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                          const QModelIndex& index) const
{
    const QItemEditorFactory* factory = itemEditorFactory() ? itemEditorFactory() : QItemEditorFactory::defaultFactory();
    // An invalid index yields null, so no editor opens.
    return index.isValid() ? factory->createEditor(startValue(index).userType(), parent) : nullptr;
}

void DebugValueDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    // Qt's user property is the widget's main value, such as value on a spin box, so one write
    // serves different editor types.
    const QMetaProperty property = editor->metaObject()->userProperty();
    if (property.isValid())
        property.write(editor, startValue(index));
}

} // namespace KVS
