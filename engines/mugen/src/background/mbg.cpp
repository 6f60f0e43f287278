/*
 * Holds what background blocks share: the header word, copying a block's text within its document,
 * and the lazy reading of its lines. The four child notices only clear m_linesRead; the next
 * refreshLines call then runs the subclass's readLines once, however many notices came before it.
 */
#include "mbg.h"

#include "kv/code/codedocument.h"

#include <QTextCursor>

MBG::MBG(const QTextBlock& block, KV::CodeNode* preceding, quint32 key, const char* langPrefix,
         quint32 headerForm, int number, const QString& name, const QString& headerWord)
    : MGroup(block, preceding, key, langPrefix, headerForm, number, name), m_headerWord(headerWord)
{
}

MBG::~MBG() = default;

QString MBG::newHeader(const QString& word, const QString& name)
{
    return headerText(word, NameForm, -1, name);
}

void MBG::duplicateAs(const QString& form, const QString& name) const
{
    KV::CodeDocument* doc = document();
    if (!doc)
        return;
    // A QTextCursor gives line ends as U+2029, which must become newlines before the text is
    // searched and inserted.
    QString text = selectAll().selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    if (!name.isEmpty())
        text.replace(newHeader(form, this->name()), newHeader(form, name), Qt::CaseInsensitive);
    QTextCursor cursor(doc);
    if (const KV::CodeNode* next = this->next(KV::CodeNode::Group, 0)) {
        cursor.setPosition(doc->findBlockByNumber(next->firstLine()).position());
        if (!text.endsWith(QLatin1Char('\n')))
            text += QLatin1Char('\n');
    } else {
        cursor.movePosition(QTextCursor::End);
        if (!cursor.block().text().isEmpty())
            text.prepend(QLatin1Char('\n'));
    }
    doc->insertOnCursor(text, cursor);
}

void MBG::valueChanged(const QVariant& value)
{
    // The list ("TitleBG", "sky") sets the word to "TitleBG" and passes "sky" on; a shorter value
    // goes on whole and leaves the word alone.
    const QVariantList list = value.toList();
    if (list.size() < 2) {
        MGroup::valueChanged(value);
        return;
    }
    m_headerWord = list.first().toString();
    MGroup::valueChanged(list.last());
}

void MBG::insertChild(KV::CodeNode* node, unsigned int row)
{
    MGroup::insertChild(node, row);
    m_linesRead = false;
}

void MBG::valueAdded(MValue* value)
{
    MGroup::valueAdded(value);
    m_linesRead = false;
}

void MBG::removeChild(KV::CodeNode* node)
{
    MGroup::removeChild(node);
    m_linesRead = false;
}

void MBG::childChanged(KV::CodeNode* node)
{
    // Cleared before the base call, so a read set off during that call sees the changed line.
    m_linesRead = false;
    MGroup::childChanged(node);
}

void MBG::refreshLines() const
{
    if (m_linesRead)
        return;
    // Set before reading, so that a refreshLines call from within readLines returns at once
    // instead of recursing.
    m_linesRead = true;
    readLines();
}
