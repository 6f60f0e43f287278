/*
 * Finds the lines of a block that start with given keys, and rewrites, deletes or adds such lines
 * in the document's text. An object holds line numbers taken when it was built, which go stale
 * once lines above them come or go, so write and keepOne scan afresh on each call.
 */
#include "mkeylines.h"

#include "nodes/mgroup.h"
#include "parser/mcodelexer.h"

#include "kv/code/codedocument.h"
#include "kv/code/linerewrite.h"

#include <QTextBlock>
#include <QTextCursor>

MKeyLines::MKeyLines(const MGroup& block, std::initializer_list<const char*> keys) : m_block(block)
{
    // Without a document or a valid header line the list stays empty, and setLast and remove then
    // do nothing.
    if (!block.document() || !block.block().isValid())
        return;
    // The block runs to the next header; a commented-out line reads as no token at all.
    for (QTextBlock line = block.block().next(); line.isValid(); line = line.next()) {
        const QString text = line.text();
        MCodeLexer lexer(text, nullptr);
        const MToken token = lexer.nextToken();
        if (token == MToken::OpenBracket)
            break;
        if (token != MToken::Identifier)
            continue;
        const QString word = lexer.tokenString();
        for (const char* key : keys) {
            if (word.compare(QLatin1String(key), Qt::CaseInsensitive) == 0) {
                m_lines << line.blockNumber();
                m_lastKey = word;
                break;
            }
        }
    }
}

void MKeyLines::setLast(const QString& line) const
{
    KV::CodeDocument* doc = m_block.document();
    if (doc && !m_lines.isEmpty())
        KV::rewriteLine(*doc, doc->findBlockByNumber(m_lines.last()), line);
}

void MKeyLines::remove(bool keepLast) const
{
    KV::CodeDocument* doc = m_block.document();
    // With keepLast, three lines give 2 and the first two go; a single line gives 0 and no change
    // is begun.
    const int count = m_lines.size() - (keepLast ? 1 : 0);
    if (!doc || count <= 0)
        return;
    doc->beginChange();
    // From the last: the lines above keep their numbers.
    for (int i = count - 1; i >= 0; --i) {
        const QTextBlock line = doc->findBlockByNumber(m_lines.at(i));
        QTextCursor cursor(doc);
        cursor.setPosition(line.position());
        // length() counts the line's separator, so the line break goes too. The document's final
        // separator can't be selected, hence the cap: in "ab\ncd" the last line starts at 3 with
        // length 3, and 6 is cut to 5.
        cursor.setPosition(qMin(line.position() + line.length(), doc->characterCount() - 1), QTextCursor::KeepAnchor);
        doc->insertOnCursor(QString(), cursor);
    }
    doc->endChange();
}

void MKeyLines::write(MGroup& block, const char* key, const QString& value, bool isDefault,
                      const QString& appended)
{
    const MKeyLines lines(block, {key});
    // Tested first, so a default value never adds a line.
    if (isDefault)
        lines.remove(false);
    else if (lines.isEmpty())
        block.appendValue(appended);
    else
        lines.setLast(QStringLiteral("%1 = %2").arg(lines.lastKey(), value));
}

void MKeyLines::keepOne(MGroup& block, const char* key, const QString& appended)
{
    const MKeyLines lines(block, {key});
    if (lines.isEmpty())
        block.appendValue(appended);
    else
        lines.remove(true);
}
