/*
 * Edits long text in a plain-text box that folds to a small fixed height, reporting the whole text
 * on each change.
 */
#include "textvalueedit.h"

#include <QPlainTextEdit>

namespace KV {

unsigned TextValueEdit::capabilities() const
{
    return Foldable;
}

void TextValueEdit::setFolded(QWidget* widget, bool folded) const
{
    auto* edit = qobject_cast<QPlainTextEdit*>(widget);
    if (!edit)
        return;
    const Qt::ScrollBarPolicy policy = folded ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded;
    edit->setHorizontalScrollBarPolicy(policy);
    edit->setVerticalScrollBarPolicy(policy);
    edit->setFixedHeight(folded ? 22 : 222);
}

void TextValueEdit::setValue(QWidget* widget, const QVariant& value) const
{
    load<QPlainTextEdit>(widget, [&value](QPlainTextEdit* edit) { edit->setPlainText(value.toString()); });
}

QWidget* TextValueEdit::createWidget(QWidget* parent, const QMap<QString, QVariant>&)
{
    auto* edit = new QPlainTextEdit(parent);
    edit->setWordWrapMode(QTextOption::WordWrap);
    edit->setMinimumWidth(125);
    // Matches the folded state and right arrow with which the grid starts a row.
    setFolded(edit, true);
    connect(edit, &QPlainTextEdit::textChanged, this, &TextValueEdit::changed);
    return edit;
}

void TextValueEdit::changed()
{
    // The signal carries no text, so it is read from the sending widget. emitChange uses the same
    // sender to name the widget.
    if (auto* edit = qobject_cast<QPlainTextEdit*>(sender()))
        emitChange(edit->toPlainText());
}

} // namespace KV
