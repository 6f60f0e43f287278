/*
 * Works out what to offer at the text cursor from the line and the block header above it. run()
 * picks a mode and the range m_begin to m_end of the word being completed, puts in missing quotes,
 * and answers with a list. The mode comes from readValueLine() for plain values, otherwise from
 * readContext(), which looks at the sign before the word, and applyContext(). The list sits in a
 * shared cache and is built again only when it no longer fits the mode, document, block or folder.
 */
#include "completion/mautocompleter.h"

#include "completion/mcommaexpparser.h"
#include "completion/mcompletioncache.h"
#include "completion/mcompletionlists.h"
#include "document/mcodedocument.h"
#include "nodes/mgroup.h"
#include "parser/mcodefile.h"
#include "parser/mdescriptorids.h"
#include "parser/mgroupinfo.h"
#include "parser/mparaminfo.h"

#include "kv/archive/archive.h"
#include "kv/project/project.h"

#include <QFileInfo>
#include <QHash>
#include <QTextBlock>

namespace {

using namespace MDescriptorIds;

// The dot is part of a word, so `ab.cd` is one key, while an underscore, a minus or a blank ends
// it.
bool isIdentifier(QChar c)
{
    const ushort u = c.unicode();
    if (u < 128)
        return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '.';
    return c.isLetterOrNumber();
}

// The nearest block header above the cursor's line; its own line is not looked at.
MGroup* findGroup(MCodeDocument* document, const QTextCursor& cursor)
{
    for (QTextBlock line = cursor.block().previous(); line.isValid(); line = line.previous()) {
        KV::CodeNode* node = document->nodeInBlock(line);
        if (node && node->type() == KV::CodeNode::Group)
            return static_cast<MGroup*>(node);
    }
    return nullptr;
}

} // namespace

// m_previous keeps the mode of the last run, because run() resets m_mode before rebuild() compares
// the two. The line is read once here, so text inserted later has to be repeated in m_line.
MAutoCompleter::MAutoCompleter(MCodeDocument& document, QTextCursor& cursor, int key)
    : m_document(document), m_descriptor(document.engineParser()), m_cursor(cursor), m_key(key),
      m_mode(document.completionMode), m_begin(document.completionStart), m_end(document.completionEnd),
      m_previous(document.completionMode), m_column(cursor.positionInBlock()), m_line(cursor.block().text()),
      m_version(document.root().version()), m_fileType(int(document.root().fileType())),
      m_firstEquals(m_line.indexOf(QLatin1Char('=')))
{
}

bool MAutoCompleter::run(QCompleter* completer, QString& prefix)
{
    if (m_fileType == MCodeFile::NoFile)
        return false;
    m_mode = MCodeDocument::NoCompletion;
    // Must come before applyContext() even when it returns false: it sets m_lineKey, which tells a
    // line with a known key and `=` from one whose key is still being typed.
    const bool valueLine = m_fileType != MCodeFile::AnimationFile && readValueLine();
    if (!valueLine && (readContext() == Abort || applyContext() == Abort))
        return false;
    if (insertQuotes() == Abort)
        return false;
    return answer(completer, prefix);
}

int MAutoCompleter::skipSpaces(int column) const
{
    while (column < m_line.size() && m_line.at(column).isSpace())
        ++column;
    return column;
}

int MAutoCompleter::wordEnd(int column) const
{
    while (column < m_line.size() && isIdentifier(m_line.at(column)))
        ++column;
    return column;
}

MGroup* MAutoCompleter::group()
{
    // The flag also remembers a failed search, which would otherwise walk up to the start of the
    // document on each call.
    if (!m_groupSearched) {
        m_group = findGroup(&m_document, m_cursor);
        m_groupSearched = true;
    }
    return m_group;
}

// Null when the line's key is unknown, no block is found or the block has no such parameter. It
// fills m_param, which insertQuotes() reads directly.
const MParamInfo* MAutoCompleter::lineParam()
{
    if (!m_param && m_lineKey != InvalidKey && group() && group()->info())
        m_param = group()->info()->params.value(m_lineKey & KeyMask);
    return m_param;
}

// Accepts `key = value` lines whose parameter is a string, file, version or keyword, and takes the
// whole value as the word. In `key = ab ; c` the `=` is at 4, the value starts at 6 and the
// comment at 9; trimming gives the range 6 to 8.
bool MAutoCompleter::readValueLine()
{
    m_begin = skipSpaces(0);
    const int keyEnd = wordEnd(m_begin);
    const QString key = m_line.mid(m_begin, keyEnd - m_begin);
    int at = skipSpaces(keyEnd);
    // An index such as `(1)` between key and `=` is skipped; an unclosed one runs to the line's
    // end, so no `=` is found.
    if (at < m_line.size() && m_line.at(at) == QLatin1Char('(')) {
        const int close = m_line.indexOf(QLatin1Char(')'), at);
        at = skipSpaces(close < 0 ? m_line.size() : close + 1);
    }
    m_end = at;
    if (at >= m_line.size() || m_line.at(at) != QLatin1Char('='))
        return false;
    m_lineKey = m_descriptor.keyIntFromLowerCase(key.toLower());
    const MParamInfo* param = m_lineKey != InvalidKey ? lineParam() : nullptr;
    if (!param || !(param->type == ValueType::String || param->type == ValueType::File
                    || param->type == ValueType::Version || param->type == ValueType::Keyword))
        return false;
    m_mode = MCodeDocument::ValueCompletion;
    m_begin = skipSpaces(at + 1);
    const int comment = m_line.indexOf(QLatin1Char(';'), m_begin);
    m_end = comment < 0 ? m_line.size() : comment;
    while (m_end > m_begin && m_line.at(m_end - 1).isSpace())
        --m_end;
    return true;
}

// Steps back to the start of the word at the cursor, then over blanks to the sign before it, which
// sets the context. m_contextColumn is the place of that sign, but for a quote that of the `=`
// before it, so that applyWordContext() can read the word to its left.
MAutoCompleter::Outcome MAutoCompleter::readContext()
{
    m_begin = m_column;
    while (m_begin > 0 && isIdentifier(m_line.at(m_begin - 1)))
        --m_begin;
    int at = m_begin - 1;
    while (at >= 0 && m_line.at(at).isSpace()) {
        --at;
        m_spaceSkipped = true;
    }
    const QChar c = at >= 0 ? m_line.at(at) : QChar();
    if (c == QLatin1Char('[')) {
        m_context = HeaderContext;
        m_begin = at + 1;
    } else if (c == QLatin1Char('=') || c == QLatin1Char('(') || c == QLatin1Char(',')) {
        m_context = c == QLatin1Char('=') ? EqualsContext : c == QLatin1Char('(') ? ParenContext : CommaContext;
        m_contextColumn = at;
    } else if (c == QLatin1Char('"')) {
        int before = at - 1;
        while (before >= 0 && m_line.at(before).isSpace())
            --before;
        if (before >= 0 && m_line.at(before) == QLatin1Char('=')) {
            m_context = QuoteContext;
            m_contextColumn = before;
        }
    } else if (at >= 0 && isIdentifier(c)) {
        // A header may have two words: in `[ab cd` the word at the cursor starts at 4, the walk
        // back over `ab` meets `[` at 0, and m_begin becomes 1 to cover both.
        while (at >= 0 && isIdentifier(m_line.at(at)))
            --at;
        if (at >= 0 && m_line.at(at) == QLatin1Char('[')) {
            m_context = HeaderContext;
            m_begin = at + 1;
        }
    }
    if (m_begin > 0 && m_line.leftRef(m_begin).contains(QLatin1Char(';')))
        return Abort;
    return Continue;
}

MAutoCompleter::Outcome MAutoCompleter::applyContext()
{
    const bool lineKey = m_lineKey != InvalidKey;
    if (m_context == NoContext) {
        if (typedLength() < 2)
            return Continue;
        if (!lineKey) {
            // A parameter name is offered only from column 0 and only on a line without a known
            // key; behind the `=` of a known key the word may belong to an expression.
            if (m_begin == 0 && group() && group()->info())
                m_mode = MCodeDocument::ParamCompletion;
        } else if (inValuePart()) {
            applyExpression();
        }
        return Continue;
    }
    if (m_context != HeaderContext) {
        m_begin = skipSpaces(m_begin);
        const int quote = m_context == EqualsContext ? m_line.indexOf(QLatin1Char('"'), m_begin) : -1;
        if (quote >= 0) {
            m_begin = quote + 1;
            m_context = QuoteContext;
        }
    }
    m_end = wordEnd(qMax(m_begin, m_column));
    // The word goes on over one blank when the cursor stands right after the context.
    if (!m_spaceSkipped && m_end < m_line.size() && m_line.at(m_end).isSpace())
        m_end = wordEnd(m_end + 1);
    switch (m_context) {
    case HeaderContext:
        // A header is offered only if nothing but blanks stands before the `[`, which is at
        // m_begin - 1.
        if (!lineKey && m_line.leftRef(m_begin - 1).trimmed().isEmpty())
            m_mode = MCodeDocument::HeaderCompletion;
        return Continue;
    case CommaContext:
        return lineKey ? applyComma() : Continue;
    default:
        applyWordContext();
        return Continue;
    }
}

MAutoCompleter::Outcome MAutoCompleter::applyComma()
{
    int count = 0;
    const MCommaExpParser::CommaKind kind = MCommaExpParser::scan(m_descriptor, m_line, m_contextColumn + 1, &count);
    const MParamInfo* param = lineParam();
    switch (kind) {
    case MCommaExpParser::RedirectComma:
        m_mode = MCodeDocument::RedirectCompletion;
        m_redirection = redirection(m_contextColumn);
        return Continue;
    case MCommaExpParser::GroupComma:
    case MCommaExpParser::OperandComma:
    case MCommaExpParser::AttributeComma:
        return Abort;
    case MCommaExpParser::ListComma:
        // A keyword is expected at one place of the list only: at count 1 for ExpKeyword and 2 for
        // Exp2Keyword. Elsewhere the entry is completed as an expression once two characters are
        // typed.
        if (param && ((count == 1 && param->type == ValueType::ExpKeyword)
                      || (count == 2 && param->type == ValueType::Exp2Keyword))) {
            m_mode = MCodeDocument::ValueCompletion;
            return Continue;
        }
        break;
    default:
        break;
    }
    if (typedLength() >= 2 && inValuePart())
        applyExpression();
    return Continue;
}

// Gives the bit of the word before the comma, or 0 for an unlisted word. In `enemynear(1),` the
// comma is at 12 and the `)` at 11; going back past the `(` at 9 leaves the word 0 to 8, which
// gives 64.
quint32 MAutoCompleter::redirection(int comma) const
{
    int at = comma - 1;
    while (at >= 0 && m_line.at(at).isSpace())
        --at;
    if (at >= 0 && m_line.at(at) == QLatin1Char(')')) {
        at = m_line.lastIndexOf(QLatin1Char('('), at) - 1;
        while (at >= 0 && m_line.at(at).isSpace())
            --at;
    }
    const int end = at + 1;
    while (at >= 0 && isIdentifier(m_line.at(at)))
        --at;
    static const QHash<QString, quint32> bits = {
        {QStringLiteral("root"), 4},         {QStringLiteral("parent"), 8},    {QStringLiteral("partner"), 16},
        {QStringLiteral("enemy"), 32},       {QStringLiteral("enemynear"), 64}, {QStringLiteral("playerid"), 128},
        {QStringLiteral("target"), 256},     {QStringLiteral("helper"), 512},
    };
    return bits.value(m_line.mid(at + 1, end - at - 1).toLower(), 0);
}

// Chooses the mode by the word left of the sign at m_contextColumn. Without a known word or a
// block above, the mode stays NoCompletion.
void MAutoCompleter::applyWordContext()
{
    int at = m_contextColumn - 1;
    while (at >= 0 && m_line.at(at).isSpace())
        --at;
    const int end = at + 1;
    while (at >= 0 && isIdentifier(m_line.at(at)))
        --at;
    const int wordStart = at + 1;
    const quint32 id = m_descriptor.keyIntFromLowerCase(m_line.mid(wordStart, end - wordStart).toLower());
    if (id == InvalidKey || !group())
        return;
    m_word = id & KeyMask;
    const MTrigger* trigger = m_descriptor.trigger(m_word);
    switch (m_context) {
    case EqualsContext:
        // A string comparison counts only behind the line's first `=`: in `ab = cd = ` that is at
        // 3 and `cd` starts at 5, so `cd` is compared, whereas `ab` is the key being set.
        if (m_word == Key::Command)
            m_mode = MCodeDocument::CommandCompletion;
        else if (m_word == Key::Type)
            m_mode = (group()->key() & ClassMask) ? MCodeDocument::TypeCompletion : MCodeDocument::NoCompletion;
        else if (m_firstEquals < wordStart && trigger && trigger->form == MTrigger::OpStr)
            m_mode = MCodeDocument::StringCompletion;
        else if (inValuePart() && typedLength() >= 2)
            applyExpression();
        break;
    case ParenContext:
        if (trigger && trigger->minver <= m_version
            && (trigger->form == MTrigger::Const || trigger->form == MTrigger::ConstExp)
            && !m_descriptor.constants(m_word).isEmpty())
            m_mode = MCodeDocument::ConstCompletion;
        break;
    default:
        if (m_word == Key::Command)
            m_mode = MCodeDocument::CommandCompletion;
        break;
    }
    // The other modes make sense only inside an expression; the type list is exempt because `type
    // =` sets a plain parameter.
    if (m_mode != MCodeDocument::TypeCompletion && !isExpressionLine())
        m_mode = MCodeDocument::NoCompletion;
}

// Judges by the text before the first `=`: a trigger key is enough by itself, while another key
// must be a parameter of the block with an expression type.
bool MAutoCompleter::isExpressionLine()
{
    if (m_firstEquals < 0)
        return false;
    const quint32 key = m_descriptor.keyIntFromLowerCase(m_line.left(m_firstEquals).trimmed().toLower());
    if (key == InvalidKey)
        return false;
    if (isTriggerKey(key & KeyMask))
        return true;
    const MParamInfo* param = group() && group()->info() ? group()->info()->params.value(key & KeyMask) : nullptr;
    return param && isExpressionType(param->type);
}

void MAutoCompleter::applyExpression()
{
    const MParamInfo* param = lineParam();
    if ((m_lineKey != InvalidKey && isTriggerKey(m_lineKey & KeyMask)) || (param && isExpressionType(param->type))) {
        m_mode = MCodeDocument::TriggerCompletion;
        // With the cursor between `ab` and `cd` of `abcd`, the end goes behind `cd`, so answer()
        // compares the whole word while the prefix is only `ab`.
        m_end = wordEnd(m_column);
    }
}

MAutoCompleter::Outcome MAutoCompleter::insertQuotes()
{
    // Quotes go in only where the word is still empty. The deleting keys are left out, or quotes
    // just removed would come back at once.
    if (m_key == Qt::Key_Backspace || m_key == Qt::Key_Delete || m_end != m_begin || m_begin <= 0
        || m_line.at(m_begin - 1) == QLatin1Char('"'))
        return Continue;
    const bool command = m_mode == MCodeDocument::CommandCompletion && m_context != QuoteContext;
    const bool string = (m_mode == MCodeDocument::ValueCompletion && m_param && m_param->type == ValueType::String)
                        || m_mode == MCodeDocument::StringCompletion;
    if (!command && !string)
        return Continue;
    const QString quotes = m_line.at(m_begin - 1) == QLatin1Char('=') ? QStringLiteral(" \"\"") : QStringLiteral("\"\"");
    m_cursor.setPosition(m_cursor.block().position() + m_begin);
    m_cursor.insertText(quotes);
    m_cursor.movePosition(QTextCursor::Left);
    // A free string has no list to offer, so the run ends with the cursor between the quotes.
    if (!command) {
        m_mode = MCodeDocument::NoCompletion;
        return Abort;
    }
    // After `command =` m_begin is 9 and a blank and two quotes go in; the shift of 2 moves it to
    // 11, between the quotes, where the cursor now stands.
    const int shift = quotes.size() - 1;
    m_line.insert(m_begin, quotes);
    m_column += shift;
    m_begin += shift;
    m_end += shift;
    return Continue;
}

// Starts from the project's folder, else the document's, and adds the folders typed up to the
// cursor: `ab\cd/ef` adds `ab/cd/`, and a name without a slash adds nothing. Empty when neither a
// project nor a file name is there.
QString MAutoCompleter::fileFolder() const
{
    const KV::Project* project = m_document.project();
    const QString base = project ? project->absolutePath()
                                 : m_document.fileName().isEmpty() ? QString()
                                                                   : QFileInfo(m_document.fileName()).absolutePath();
    if (base.isEmpty())
        return QString();
    QString typed = m_line.mid(m_begin, m_column - m_begin);
    typed.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString folder = typed.left(typed.lastIndexOf(QLatin1Char('/')) + 1);
    if (folder.isEmpty())
        return base;
    // The folders of a file name resolve in the case the disk holds them; the name itself
    // is only a stand-in for the part still being typed.
    const QString resolved = KV::fixFileCase(base + QLatin1Char('/'), *m_document.archive(), folder + QLatin1Char('_'));
    return QFileInfo(resolved).absolutePath();
}

bool MAutoCompleter::rebuild(MCompletionCache& cache)
{
    // The mode only serves the automatic quotes.
    if (m_mode == MCodeDocument::StringCompletion) {
        m_mode = MCodeDocument::NoCompletion;
        return false;
    }
    bool stale = !cache.fits(m_mode, m_previous, &m_document, m_version, m_fileType);
    const bool typeList = m_mode == MCodeDocument::TypeCompletion;
    // fits() is not given the block or the folder, so the type list and the file list check theirs
    // here and note it in the cache for the next run.
    if (typeList && group()->info() != cache.groupInfo) {
        cache.groupInfo = group()->info();
        stale = true;
    }
    const bool fileList = m_mode == MCodeDocument::ValueCompletion && lineParam() && lineParam()->type == ValueType::File;
    const QString folder = fileList ? fileFolder() : QString();
    if (fileList && folder != cache.lastPath) {
        cache.lastPath = folder;
        stale = true;
    }
    if (!stale)
        return false;
    cache.clear();
    MCompletionLists lists(m_descriptor, cache, m_version, m_fileType);
    switch (m_mode) {
    case MCodeDocument::HeaderCompletion:
        lists.headers();
        break;
    case MCodeDocument::TypeCompletion:
        lists.types(*group());
        break;
    case MCodeDocument::CommandCompletion:
        if (!lists.commands(m_document))
            m_mode = MCodeDocument::NoCompletion;
        break;
    case MCodeDocument::TriggerCompletion:
        lists.triggers();
        break;
    case MCodeDocument::ConstCompletion:
        lists.constants(m_word);
        break;
    case MCodeDocument::RedirectCompletion:
        lists.redirected(m_redirection);
        break;
    case MCodeDocument::ParamCompletion:
        lists.params(*group());
        break;
    case MCodeDocument::ValueCompletion:
        if (lineParam())
            lists.values(*lineParam(), folder);
        break;
    default:
        break;
    }
    return true;
}

bool MAutoCompleter::answer(QCompleter* completer, QString& prefix)
{
    MCompletionCache& cache = MCompletionCache::shared();
    if (m_mode == MCodeDocument::NoCompletion) {
        cache.store(&m_document, m_version, m_fileType);
        return false;
    }
    prefix = m_line.mid(m_begin, m_column - m_begin);
    const bool rebuilt = rebuild(cache);
    // Compares the word up to its end, not just to the cursor, so that an entry already complete
    // is not offered again. Ids decide if the cache holds any, otherwise the texts regardless of
    // case.
    const QString typed = m_line.mid(m_begin, qMax(0, m_end - m_begin)).toLower();
    if (!cache.values.isEmpty()) {
        const quint32 id = m_descriptor.keyIntFromLowerCase(typed);
        if (id != InvalidKey && cache.values.contains(id & KeyMask))
            m_mode = MCodeDocument::NoCompletion;
    } else if (cache.list.contains(typed, Qt::CaseInsensitive)) {
        m_mode = MCodeDocument::NoCompletion;
    }
    cache.store(&m_document, m_version, m_fileType);
    if (m_mode == MCodeDocument::NoCompletion)
        return false;
    if (rebuilt)
        cache.publish(displayList(cache), completer);
    return true;
}

QStringList MAutoCompleter::displayList(const MCompletionCache& cache) const
{
    QStringList display;
    for (quint32 id : cache.values) {
        QString text = m_descriptor.keywordFromKeyInt(id);
        if (text.isEmpty())
            continue;
        if (m_mode == MCodeDocument::ParamCompletion)
            text[0] = text.at(0).toLower();
        if (!m_group || !text.endsWith(QLatin1Char('*'))) {
            display.append(text);
            continue;
        }
        // A numbered parameter is offered by its first numbers the block does not use yet.
        text.chop(1);
        // With 1 and 2 already used in the block, 3 to 12 are offered. A name the parser gives no
        // key for is offered as well, since it cannot be looked up in the block.
        for (int n = 1; n <= 12; ++n) {
            const QString numbered = text + QString::number(n);
            const quint32 key = m_descriptor.keyIntFromLowerCase(numbered.toLower());
            if (key == InvalidKey || !m_group->valueFromKeyInt(key))
                display.append(numbered);
        }
    }
    for (const QString& text : cache.list) {
        if (!text.isEmpty())
            display.append(text);
    }
    return display;
}
