#include "mcodereformatter.h"

#include "kv/code/codedocument.h"
#include "kv/code/codenode.h"

#include <QTextBlock>
#include <QTextCursor>

#include <cmath>

namespace {

const int TabWidth = 4;

// The tab stop after column `column`.
int nextTabStop(int column)
{
    return (column | (TabWidth - 1)) + 1;
}

// Tabs needed to get from character `from` to column `to`; none when `from` is past it.
int tabsBetween(int from, int to)
{
    return int(std::ceil(double(to - from) / TabWidth));
}

// The visual width of the first `length` characters of `text`.
int visualWidth(const QString& text, int length)
{
    int column = 0;
    for (int i = 0; i < length; ++i)
        column = text.at(i) == QLatin1Char('\t') ? nextTabStop(column) : column + 1;
    return column;
}

// Where the code of a line ends: before its first ";" (or its end) and the whitespace in
// front of it. That whitespace is where the tabs of an aligned comment go, so it must not
// count as code, or each run would push the comments further.
int codeEnd(const QString& text, int comment)
{
    int end = comment < 0 ? text.size() : comment;
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    return end;
}

int codeWidth(const QString& text)
{
    return visualWidth(text, codeEnd(text, text.indexOf(QLatin1Char(';'))));
}

bool isHeader(const QStringRef& trimmed)
{
    return trimmed.startsWith(QLatin1Char('['));
}

// The line without the whitespace around it, without a copy.
QStringRef trimmedRef(const QString& line)
{
    return QStringRef(&line).trimmed();
}

// The "=" that ends the key: the first one after position 0 that comes before any comment;
// -1 when there is none.
int keyEquals(const QString& s)
{
    const int equals = s.indexOf(QLatin1Char('='), 1);
    if (equals < 0)
        return -1;
    const int comment = s.indexOf(QLatin1Char(';'));
    return comment >= 0 && comment < equals ? -1 : equals;
}

// Removes the whitespace right in front of the first ";".
void tightenComment(QString& s)
{
    const int comment = s.indexOf(QLatin1Char(';'));
    if (comment < 0)
        return;
    int start = comment;
    while (start > 0 && s.at(start - 1).isSpace())
        --start;
    s.remove(start, comment - start);
}

// Spaces the operators of the value that starts at `from`. The line is copied once into
// the result, so a long line costs its length, not its length squared.
class OperatorSpacing
{
public:
    OperatorSpacing(const QString& source, int from) : m_source(source), m_out(source.left(from)), m_i(from)
    {
        m_out.reserve(source.size() + source.size() / 2);
    }

    QString run()
    {
        while (m_i < m_source.size()) {
            if (!step())
                break;
        }
        return m_out;
    }

private:
    // False when the rest of the line is a comment, copied as it stands.
    bool step()
    {
        const QChar c = m_source.at(m_i);
        if (c == QLatin1Char('"')) {
            if (m_out.isEmpty() || m_out.back() != QLatin1Char('\\'))
                m_inString = !m_inString;
            take();
            return true;
        }
        if (m_inString || c.unicode() > 0xff) {
            take();
            return true;
        }
        switch (c.toLatin1()) {
        case ' ':
            if (next().isSpace() || next() == QLatin1Char(','))
                ++m_i;
            else
                take();
            break;
        case '!':
        case '~':
            take();
            if (current().isSpace())
                ++m_i;
            break;
        case '-':
            if (next().isDigit())
                take();
            else
                spacedOperator(false);
            break;
        case '%':
        case '+':
        case '/':
            spacedOperator(false);
            break;
        case '&':
        case '*':
        case '^':
        case '|':
            spacedOperator(next() == c);
            break;
        case '<':
        case '>':
            spacedOperator(next() == QLatin1Char('='));
            break;
        case '=':
            equalsOperator();
            break;
        case ',':
            take();
            spaceAfter();
            break;
        case ';':
            m_out += m_source.midRef(m_i);
            return false;
        default:
            take();
            break;
        }
        return true;
    }

    QChar current() const { return m_i < m_source.size() ? m_source.at(m_i) : QChar(); }
    QChar next() const { return m_i + 1 < m_source.size() ? m_source.at(m_i + 1) : QChar(); }

    void take() { m_out += m_source.at(m_i++); }

    void spaceBefore()
    {
        if (!m_out.isEmpty() && !m_out.back().isSpace())
            m_out += QLatin1Char(' ');
    }

    // A space inserted in front of a comma would be taken out again at once.
    void spaceAfter()
    {
        const QChar c = current();
        if (!c.isNull() && !c.isSpace() && c != QLatin1Char(','))
            m_out += QLatin1Char(' ');
    }

    void spacedOperator(bool pair)
    {
        spaceBefore();
        take();
        if (pair)
            take();
        spaceAfter();
    }

    // ":=" and "!=" are spaced as one operator.
    void equalsOperator()
    {
        const int size = m_out.size();
        const bool compound = size > 0 && (m_out.back() == QLatin1Char(':') || m_out.back() == QLatin1Char('!'));
        if (!compound)
            spaceBefore();
        else if (size > 1 && !m_out.at(size - 2).isSpace())
            m_out.insert(size - 1, QLatin1Char(' '));
        take();
        spaceAfter();
    }

    const QString& m_source;
    QString m_out;
    int m_i;
    bool m_inString = false;
};

} // namespace

MCodeReformatter::MCodeReformatter(KV::CodeDocument& document) : m_document(document)
{
}

int MCodeReformatter::groupIndex(const QString& header)
{
    const int close = header.indexOf(QLatin1Char(']'));
    const QString name = header.mid(1, close < 0 ? -1 : close - 1).toLower();
    return name == QLatin1String("data") || name == QLatin1String("size") || name == QLatin1String("velocity")
                   || name == QLatin1String("movement")
               ? 1
               : 0;
}

void MCodeReformatter::reformat(uint first, uint last, bool indentOnly)
{
    const uint lineCount = uint(m_document.blockCount());
    last = qMin(last, lineCount - 1);
    if (first > last)
        return;
    m_indentOnly = indentOnly;
    m_first = int(first);
    m_class = -1;
    m_stateBlock = false;
    m_columns[0] = m_columns[1] = KeyColumn();

    m_original.clear();
    for (QTextBlock block = m_document.findBlockByNumber(m_first); block.isValid() && block.blockNumber() <= int(last);
         block = block.next())
        m_original << block.text();
    m_lines = m_original;

    QTextBlock block = m_document.findBlockByNumber(m_first);
    for (int i = 0; i < m_lines.size(); ++i, block = block.next())
        m_lines[i] = formatLine(block, m_lines.at(i));
    alignComments();
    writeChanges();
}

QString MCodeReformatter::formatLine(const QTextBlock& block, const QString& text)
{
    QString s = text.trimmed();
    if (s.startsWith(QLatin1Char('['))) {
        m_class = groupIndex(s);
        m_stateBlock = s.startsWith(QLatin1String("[state"), Qt::CaseInsensitive);
    }
    const KV::CodeNode* node = m_document.nodeInBlock(block);
    const KV::CodeNode::Type type = node ? node->type() : KV::CodeNode::Root;
    if (type == KV::CodeNode::HitBox)
        return QLatin1Char('\t') + s;
    if (m_class < 0 || (type != KV::CodeNode::Value && !s.contains(QLatin1Char('='))))
        return s;
    formatKeyLine(s);
    return s;
}

void MCodeReformatter::formatKeyLine(QString& s)
{
    const int column = keyColumn(m_class);
    int equals = keyEquals(s);
    int keyEnd = 0;
    if (equals >= 0) {
        keyEnd = equals;
        while (keyEnd > 0 && s.at(keyEnd - 1).isSpace())
            --keyEnd;
        s.remove(keyEnd, equals - keyEnd);
        equals = keyEnd;
    }
    const int tabs = tabsBetween(keyEnd, column);
    if (tabs > 0) {
        s.insert(keyEnd, QString(tabs, QLatin1Char('\t')));
        if (equals >= 0)
            equals += tabs;
    }
    tightenComment(s);
    // Without a key "=" there is no value to space: the line may be a comment.
    if (m_indentOnly || equals < 0)
        return;
    const int value = equals + 1;
    if (value < s.size() && !s.at(value).isSpace())
        s.insert(value, QLatin1Char(' '));
    if (m_stateBlock)
        s = OperatorSpacing(s, value + 1).run();
}

int MCodeReformatter::keyColumn(int alignClass)
{
    KeyColumn& key = m_columns[alignClass];
    // Trimming and aligning never add or remove a "=", so a class whose blocks hold no
    // key line keeps having none: one scan of the document per class is enough.
    if (!key.measured) {
        key.measured = true;
        const int widest = widestKey(alignClass);
        key.column = widest < 0 ? 0 : (widest + TabWidth - 1) & ~(TabWidth - 1);
    }
    return key.column;
}

int MCodeReformatter::widestKey(int alignClass) const
{
    int widest = -1;
    int lineClass = -1;
    int line = 0;
    for (QTextBlock block = m_document.begin(); block.isValid(); block = block.next(), ++line) {
        const QString text = lineText(line, block);
        const QStringRef t = trimmedRef(text);
        if (isHeader(t)) {
            lineClass = groupIndex(t.toString());
            continue;
        }
        const int equals = t.indexOf(QLatin1Char('='));
        if (lineClass != alignClass || equals < 0)
            continue;
        const int space = t.indexOf(QLatin1Char(' '));
        widest = qMax(widest, space >= 0 ? qMin(space, equals) : equals);
    }
    return widest;
}

void MCodeReformatter::alignComments()
{
    int blockWidth = -1;
    for (int i = 0; i < m_lines.size(); ++i) {
        QString& t = m_lines[i];
        const QStringRef trimmed = trimmedRef(t);
        if (isHeader(trimmed))
            blockWidth = blockCodeWidth(m_first + i);
        const int comment = t.indexOf(QLatin1Char(';'));
        if (comment < 0 || trimmed.startsWith(QLatin1Char(';')))
            continue;
        const int target = blockWidth < 0 ? 0 : nextTabStop(blockWidth);
        const int end = codeEnd(t, comment);
        const int tabs = tabsBetween(visualWidth(t, end), target);
        // One tab stop past the target, so that comments stand clear of the widest code.
        if (tabs > 0)
            t.replace(end, comment - end, QString(tabs + 1, QLatin1Char('\t')));
    }
}

int MCodeReformatter::blockCodeWidth(int header) const
{
    int widest = -1;
    int line = header + 1;
    for (QTextBlock block = m_document.findBlockByNumber(line); block.isValid(); block = block.next(), ++line) {
        const QString t = lineText(line, block);
        if (isHeader(trimmedRef(t)))
            break;
        widest = qMax(widest, codeWidth(t));
    }
    return widest;
}

QString MCodeReformatter::lineText(int line, const QTextBlock& block) const
{
    const int index = line - m_first;
    return index >= 0 && index < m_lines.size() ? m_lines.at(index) : block.text();
}

void MCodeReformatter::writeChanges()
{
    bool changing = false;
    QTextBlock block = m_document.findBlockByNumber(m_first);
    for (int i = 0; i < m_lines.size(); ++i, block = block.next()) {
        if (m_lines.at(i) == m_original.at(i))
            continue;
        if (!changing) {
            changing = true;
            m_document.beginChange();
        }
        QTextCursor cursor = m_document.cursor();
        cursor.setPosition(block.position());
        cursor.setPosition(block.position() + block.length() - 1, QTextCursor::KeepAnchor);
        cursor.insertText(m_lines.at(i));
    }
    if (changing)
        m_document.endChange();
}
