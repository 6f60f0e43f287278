/*
 * Rewrites one line of a document while touching as few characters as possible. The new line is
 * first composed as a string, either token by token into the old spacing or as plain text with the
 * old trailing comment appended. It is then compared with the old line from both ends, and only
 * the differing middle goes through the document's insertOnCursor().
 */
#include "linerewrite.h"

#include "kv/code/codedocument.h"
#include "kv/core/names.h"

#include <QTextBlock>
#include <QTextCursor>

namespace KV {
namespace {

bool isWhite(QChar c)
{
    return c.isSpace();
}

int skipWhite(const QString& s, int i)
{
    while (i < s.size() && isWhite(s.at(i)))
        ++i;
    return i;
}

int skipToken(const QString& s, int i)
{
    while (i < s.size() && !isWhite(s.at(i)))
        ++i;
    return i;
}

// Merges `text` into the layout of `old`: old spacing stays, each old token gives way to
// the new token in its place, a comment that starts a token survives.
QString mergeFormatted(const QString& old, const QString& text, const QString& comment)
{
    QString out;
    // A comment prefix at the very start is skipped, so the tokens of a commented-out line are
    // merged like others and the result carries the prefix only if the new text does.
    int i = old.startsWith(comment) ? comment.size() : 0;
    int j = 0;
    while (i < old.size()) {
        if (isWhite(old.at(i))) {
            const int end = skipWhite(old, i);
            out += old.midRef(i, end - i);
            i = end;
            j = skipWhite(text, j);
        } else if (old.at(i) == comment.at(0)) {
            // New tokens still left must go before the comment, or they would become part of it:
            // "a ;x" with "b c" gives "b c;x".
            out += text.midRef(j);
            out += old.midRef(i);
            return out;
        } else {
            i = skipToken(old, i);
            j = skipWhite(text, j);
            const int end = skipToken(text, j);
            out += text.midRef(j, end - j);
            j = end;
        }
    }
    out += text.midRef(j);
    return out;
}

// `text` followed by the spacing and comment that end `old`.
QString withOldComment(const QString& old, const QString& text, const QString& comment)
{
    QString out = text;
    const int from = old.startsWith(comment) ? comment.size() : 0;
    int p = old.indexOf(comment, from);
    if (p > 0) {
        // Backs up over the spacing so that it stays with the comment: "a = 1  ;x" with "a = 2"
        // gives "a = 2  ;x".
        while (p > 0 && isWhite(old.at(p - 1)))
            --p;
        out += old.midRef(p);
    }
    return out;
}

} // namespace

void rewriteLine(CodeDocument& document, const QTextBlock& line, const QString& text)
{
    const QString old = line.text();
    const QString comment = document.lineCommentPrefix();
    const bool keep = document.option(QLatin1String(KV::Names::preserveCodeFormatting)).toBool();

    QString out;
    if (keep && !comment.isEmpty())
        out = mergeFormatted(old, text, comment);
    // Also reached when the merge produced nothing.
    if (out.isEmpty())
        out = comment.isEmpty() ? text : withOldComment(old, text, comment);

    int pre = 0;
    while (pre < old.size() && pre < out.size() && old.at(pre) == out.at(pre))
        ++pre;
    // The suffix may not reach into the prefix: for "aa" becoming "aaa" the prefix is 2, and an
    // unbounded suffix of 2 would make the replaced length negative. For "a = 10" becoming "a =
    // 20", prefix 4 and suffix 1 leave just "1" to replace.
    int suf = 0;
    while (suf < old.size() - pre && suf < out.size() - pre
           && old.at(old.size() - 1 - suf) == out.at(out.size() - 1 - suf))
        ++suf;

    QTextCursor cursor = document.cursor();
    cursor.setPosition(line.position() + pre);
    const int replaced = old.size() - pre - suf;
    if (replaced > 0)
        cursor.setPosition(line.position() + pre + replaced, QTextCursor::KeepAnchor);
    document.insertOnCursor(out.mid(pre, out.size() - suf - pre), cursor);
}

} // namespace KV
