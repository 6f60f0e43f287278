/*
 * Finds and edits the comment lines around a node's header directly in the document text. The
 * lookups walk upward from the node's line until a line is no comment, and setName uses the same
 * lookup to choose between replacing, deleting and inserting. The free functions work on single
 * lines and on text meant for one.
 */
#include "mnamedgroup.h"

#include "kv/code/codedocument.h"
#include "kv/code/codenode.h"

#include <QRegularExpression>
#include <QTextCursor>

namespace {

bool isComment(const QTextBlock& line)
{
    // The semicolon must be in the first column; an indented one ends the run, as does the top of
    // the document.
    return line.isValid() && line.text().startsWith(QLatin1Char(';'));
}

// A comment line that only separates, such as a line of dashes.
bool isSeparator(const QString& text)
{
    // The leading semicolon counts too: ";;;;;;" is a separator, while ";-----" reaches only five.
    // A run anywhere in the line is enough.
    int run = 1;
    for (int i = 1; i < text.size(); ++i) {
        run = text.at(i) == text.at(i - 1) ? run + 1 : 1;
        if (run >= 6)
            return true;
    }
    return false;
}

QTextBlock ownLine(const KV::CodeNode* node)
{
    return node ? node->block() : QTextBlock();
}

} // namespace

int MNamedGroup::line(const KV::CodeNode* node)
{
    QTextBlock top = ownLine(node);
    for (QTextBlock above = top.previous(); isComment(above); above = above.previous())
        top = above;
    // A null node yields an invalid block, whose number is -1.
    return top.blockNumber();
}

QTextBlock MNamedGroup::nameBlock(const KV::CodeNode* node)
{
    for (QTextBlock above = ownLine(node).previous(); isComment(above); above = above.previous()) {
        if (!isSeparator(above.text()))
            return above;
    }
    return QTextBlock();
}

QString MNamedGroup::name(const KV::CodeNode* node)
{
    const QTextBlock comment = nameBlock(node);
    return comment.isValid() ? comment.text().mid(1).trimmed() : QString();
}

void MNamedGroup::setName(KV::CodeNode* node, const QString& name)
{
    KV::CodeDocument* document = node ? node->document() : nullptr;
    if (!document)
        return;
    const QTextBlock comment = nameBlock(node);
    const QString text = QStringLiteral("; %1").arg(singleLine(name));
    if (comment.isValid()) {
        QTextCursor cursor = document->cursor();
        cursor.setPosition(comment.position());
        // Deleting selects up to the next line's start, so the line break goes too; the header
        // below guarantees that line. Replacing stops before the break, which length() includes:
        // "; Foo" at 40 has length 6 and ends at 45.
        if (name.isEmpty())
            cursor.setPosition(comment.next().position(), QTextCursor::KeepAnchor);
        else
            cursor.setPosition(comment.position() + comment.length() - 1, QTextCursor::KeepAnchor);
        document->insertOnCursor(name.isEmpty() ? QString() : text, cursor);
    } else if (!name.isEmpty()) {
        document->insertBefore(node, text, true);
    }
}

KV::CodeNode* namedFromNode(KV::CodeNode* node)
{
    if (node && (node->type() == KV::CodeNode::Group || node->type() == KV::CodeNode::Animation))
        return node;
    return nullptr;
}

void setLineEnabled(QTextDocument* document, QTextBlock line, bool enable)
{
    if (!document || !line.isValid())
        return;
    QTextCursor cursor(document);
    cursor.setPosition(line.position());
    if (!enable) {
        cursor.insertText(QStringLiteral(";"));
        return;
    }
    // Only a leading ";" comments the line out; one after some text starts a trailing
    // comment, and the text before it stays.
    const QString text = line.text();
    int semicolon = 0;
    while (semicolon < text.size() && text.at(semicolon).isSpace())
        ++semicolon;
    if (semicolon == text.size() || text.at(semicolon) != QLatin1Char(';'))
        return;
    // The anchor is still at the line start, so "  ;type = x" loses three characters and becomes
    // "type = x".
    cursor.setPosition(line.position() + semicolon + 1, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
}

QString singleLine(const QString& text)
{
    static const QRegularExpression breaks(QStringLiteral("[\\r\\n\\x{2028}\\x{2029}\\x{0B}\\x{0C}\\x{85}]+"));
    // A whole run gives one space, so "a\r\nb" becomes "a b".
    return QString(text).replace(breaks, QStringLiteral(" "));
}
