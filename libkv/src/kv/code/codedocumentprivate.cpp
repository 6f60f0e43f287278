#include "codedocument_p.h"

#include "codedocument.h"
#include "kv/code/codedocumentlayout.h"
#include "kv/code/codelink.h"
#include "kv/code/codemark.h"
#include "kv/code/codeparser.h"
#include "kv/code/groupcode.h"

#include <QScopedValueRollback>
#include <QTextLayout>

#include <algorithm>

namespace KV {
namespace {

// Message type of each syntax-message kind, and the kinds each message type selects.
const Message::Type s_typeSynMsg[] = {Message::Error, Message::Warning, Message::Warning, Message::Information};
const unsigned s_msgTypes[] = {0x01, 0x06, 0x08, 0xFF};

const int s_animationState = 0x40000000;
const int s_maxChainedPasses = 8;
// A header the parser knows no block for (key 0): its lines read differently from those
// of the block above it, so the state must differ too.
const int s_unknownBlockState = 0x40000001;

int groupState(const CodeNode* node)
{
    const unsigned key = static_cast<const GroupCode*>(node)->subType();
    return key != 0 ? int(key) : s_unknownBlockState;
}

QTextCharFormat initialFormat(const QColor& color, bool bold, bool italic)
{
    QTextCharFormat format;
    QFont font(QStringLiteral("Courier"), 10);
    font.setFixedPitch(true);
    font.setStyleHint(QFont::Monospace);
    format.setFont(font);
    format.setForeground(color);
    format.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    format.setFontItalic(italic);
    return format;
}

bool isSection(const CodeNode* node)
{
    return node && (node->type() == CodeNode::Group || node->type() == CodeNode::Animation);
}

bool isGroup(const CodeNode* node)
{
    return node && node->type() == CodeNode::Group;
}

bool lineExists(const CodeNode* node)
{
    return node->type() == CodeNode::Root || node->block().isValid();
}

// Whether the node's line was deleted: its block is gone but still names the document.
bool lineDeleted(const CodeNode* node)
{
    return !node->block().isValid() && node->block().document();
}

// The block header or animation whose section holds `node`; null before the first one.
CodeNode* sectionOf(CodeNode* node)
{
    for (; node && node->type() != CodeNode::Root; node = node->previous()) {
        if (isSection(node))
            return node;
    }
    return nullptr;
}

} // namespace

QTextCharFormat CodeDocumentPrivate::m_syntaxFmts[CodeParserSyntax::TokenTypeCount] = {
    initialFormat(Qt::black, false, true),
    initialFormat(Qt::gray, false, true),
    initialFormat(Qt::red, false, false),
    initialFormat(Qt::blue, false, false),
    initialFormat(Qt::black, true, false),
    initialFormat(QColor(0, 128, 0), true, false),
    initialFormat(QColor(255, 128, 0), true, false),
    initialFormat(QColor(0, 128, 128), true, false),
    initialFormat(QColor(128, 0, 255), false, false),
    initialFormat(QColor(255, 0, 255), false, false),
};

CodeDocumentPrivate::CodeDocumentPrivate(CodeDocument* owner)
    : document(owner), cursor(owner), savedRevision(owner->revision())
{
}

CodeDocumentPrivate::~CodeDocumentPrivate() = default;

ProjectFile* CodeDocumentPrivate::file() const
{
    return document;
}

// ---- notification depth ----

void CodeDocumentPrivate::beginNotify()
{
    ++notifyDepth;
}

void CodeDocumentPrivate::endNotify()
{
    if (--notifyDepth == 0)
        notifyUpdate();
}

// ---- the sink ----

void CodeDocumentPrivate::setFormat(int start, int count, const QTextCharFormat& format)
{
    formatChanges.set(start, count, format);
}

void CodeDocumentPrivate::ok(TokenType type, unsigned start, unsigned end)
{
    if (type >= unsigned(TokenTypeCount))
        return;
    formatChanges.setToken(int(start), int(end) - int(start), type, m_syntaxFmts[type]);
    if (type != Comment && currentData)
        currentData->parsed = true;
}

const QTextCharFormat& CodeDocumentPrivate::underlined(TokenType type, int kind)
{
    static const QColor colors[] = {Qt::red, QColor(255, 127, 0), QColor(255, 255, 0)};
    const int t = type < unsigned(TokenTypeCount) ? int(type) : 0;
    const QTextCharFormat& token = m_syntaxFmts[t];
    // Made again only when the token's format changed, so that messages share their format.
    QTextCharFormat& made = underlinedFormats[kind][t];
    QTextCharFormat& from = underlinedFrom[kind][t];
    if (made.hasProperty(QTextFormat::TextUnderlineColor) && from == token)
        return made;
    from = token;
    made = token;
    made.setUnderlineColor(colors[kind]);
    made.setUnderlineStyle(QTextCharFormat::SpellCheckUnderline);
    return made;
}

void CodeDocumentPrivate::error(TokenType type, const QString& message, unsigned start, unsigned end)
{
    setFormat(int(start), int(end) - int(start), underlined(type, 0));
    newMessages.append({0, start, end, message});
    ++messageCounters[0];
    if (currentData)
        currentData->parsed = true;
}

void CodeDocumentPrivate::warning(TokenType type, const QString& message, unsigned start, unsigned end)
{
    setFormat(int(start), int(end) - int(start), underlined(type, 1));
    newMessages.append({1, start, end, message});
    ++messageCounters[1];
    if (currentData)
        currentData->parsed = true;
}

void CodeDocumentPrivate::deprecated(TokenType type, const QString& message, unsigned start, unsigned end)
{
    setFormat(int(start), int(end) - int(start), underlined(type, 2));
    newMessages.append({2, start, end, message});
    ++messageCounters[1];
    if (currentData)
        currentData->parsed = true;
}

void CodeDocumentPrivate::parenthesis(bool opening, QChar character, unsigned column)
{
    if (currentData)
        currentData->parentheses.append({!opening, character, column});
}

void CodeDocumentPrivate::link(CodeLink* link)
{
    if (currentData)
        currentData->links.append(link);
    else
        link->release();
}

// ---- message model ----

int CodeDocumentPrivate::count(Message::Type type) const
{
    if (type == Message::All)
        return int(messageCounters[0] + messageCounters[1] + messageCounters[2]);
    return type >= 0 && type < 3 ? int(messageCounters[type]) : 0;
}

Message CodeDocumentPrivate::at(unsigned index, Message::Type type) const
{
    const unsigned mask = s_msgTypes[type >= 0 && type <= 3 ? type : 3];
    unsigned n = 0;
    for (const CodeBlockDataPrivate* line = firstWithMessages; line; line = line->nextWithMessages) {
        for (const CodeBlockData::SyntaxMessage& m : line->messages) {
            if (!(mask & (1u << m.kind)))
                continue;
            if (n++ == index)
                return Message{s_typeSynMsg[m.kind], unsigned(line->block.blockNumber()), m.start, m.text};
        }
    }
    return Message();
}

void CodeDocumentPrivate::startChainWalk(const CodeBlockDataPrivate* data, CodeBlockDataPrivate*& line,
                                         CodeBlockDataPrivate*& before, int& row) const
{
    if (chainCursor && chainCursor != data && chainCursor->block.blockNumber() < data->block.blockNumber()) {
        before = chainCursor;
        row = chainCursorRow + chainCursor->messages.size();
        line = chainCursor->nextWithMessages;
    } else {
        before = nullptr;
        row = 0;
        line = firstWithMessages;
    }
}

void CodeDocumentPrivate::clearMessages(CodeBlockDataPrivate* data)
{
    if (data->messages.isEmpty())
        return;
    CodeBlockDataPrivate* line;
    CodeBlockDataPrivate* before;
    int row;
    startChainWalk(data, line, before, row);
    for (; line && line != data; line = line->nextWithMessages) {
        row += line->messages.size();
        before = line;
    }
    const int removed = data->messages.size();
    beginRemoveRows(QModelIndex(), row, row + removed - 1);
    for (const CodeBlockData::SyntaxMessage& m : qAsConst(data->messages))
        --messageCounters[s_typeSynMsg[m.kind]];
    if (before)
        before->nextWithMessages = data->nextWithMessages;
    else if (firstWithMessages == data)
        firstWithMessages = data->nextWithMessages;
    data->nextWithMessages = nullptr;
    data->messages.clear();
    if (chainCursor == data) {
        chainCursor = before;
        chainCursorRow = before ? row - before->messages.size() : 0;
    } else if (chainCursor && chainCursor->block.blockNumber() > data->block.blockNumber()) {
        chainCursorRow -= removed;
    }
    endRemoveRows();
}

void CodeDocumentPrivate::insertMessages(CodeBlockDataPrivate* data)
{
    const int k = newMessages.size();
    const int number = data->block.blockNumber();
    CodeBlockDataPrivate* line;
    CodeBlockDataPrivate* before;
    int row;
    startChainWalk(data, line, before, row);
    for (; line && line->block.blockNumber() < number; line = line->nextWithMessages) {
        row += line->messages.size();
        before = line;
    }
    // The line before, so that the next reading of this line, which clears its messages
    // first, finds the link to mend without a walk from the start.
    chainCursor = before;
    chainCursorRow = before ? row - before->messages.size() : 0;
    beginInsertRows(QModelIndex(), row, row + k - 1);
    data->messages = newMessages;
    newMessages.clear();
    if (before) {
        data->nextWithMessages = before->nextWithMessages;
        before->nextWithMessages = data;
    } else {
        data->nextWithMessages = firstWithMessages;
        firstWithMessages = data;
    }
    endInsertRows();
}

// ---- chain surgery ----

void CodeDocumentPrivate::takeOutOfChain(CodeNode* node)
{
    if (node->m_previous)
        node->m_previous->m_next = node->m_next;
    if (node->m_next)
        node->m_next->m_previous = node->m_previous;
}

void CodeDocumentPrivate::linkBack(CodeNode* node)
{
    if (node->m_previous)
        node->m_previous->m_next = node;
    if (node->m_next)
        node->m_next->m_previous = node;
}

void CodeDocumentPrivate::dropReplaced(CodeNode* node, CodeNode* standIn)
{
    node->m_previous = standIn;
    node->m_next = nullptr;
    node->release();
}

CodeNode* CodeDocumentPrivate::parseLine(CodeBlockDataPrivate* data, const QString& text,
                                         CodeNode* preceding, CodeParserSyntax* syntax)
{
    CodeNode* old = data->node;
    if (preceding == old)
        preceding = &document->root();
    if (old)
        takeOutOfChain(old);
    // The line keeps no node while the parser runs, so that nothing reaches a stale one.
    data->node = nullptr;
    CodeNode* result = parser->parseLine(text, data->block, old, preceding, document->root(), syntax);
    if (old) {
        if (result == old)
            linkBack(old);
        else
            dropReplaced(old, result ? result : preceding);
    }
    data->node = result;
    return result;
}

CodeNode* CodeDocumentPrivate::reparseBlock(const QString& text, const QTextBlock&, CodeBlockDataPrivate* data,
                                            CodeNode* preceding, CodeParserSyntax* syntax)
{
    CodeNode* node = parseLine(data, text, preceding, syntax);
    return node ? node : preceding;
}

CodeNode* CodeDocumentPrivate::previousCodeNode(const QTextBlock& block, CodeNode** found) const
{
    CodeNode* node = nullptr;
    if (passNextBlock.isValid() && block == passNextBlock) {
        node = passFound;
    } else {
        for (QTextBlock b = block.previous(); b.isValid(); b = b.previous()) {
            const CodeBlockData* data = CodeBlockData::testBlockData(b);
            if (data && data->d->node) {
                node = data->d->node;
                break;
            }
        }
    }
    if (found)
        *found = node;
    CodeNode* at = node ? node : &document->root();
    // Nodes of deleted lines that still hang in the chain come first. A node that never
    // had a line (a list node that stands for the nodes after it) stays after the line.
    while (at->next() && lineDeleted(at->next()))
        at = at->next();
    return at;
}

// ---- the formatting pass ----

void CodeDocumentPrivate::reformatBlocksSlot(int from, int charsRemoved, int charsAdded)
{
    if (rehighlightGuard || reformatting)
        return;
    // A load's clearing has a pass of its own, before the text it sets is in.
    if (settingText && charsAdded == 0) {
        const QScopedValueRollback<const QString*> clearing(settingText, nullptr);
        reformatBlocks(from, charsRemoved, charsAdded);
        return;
    }
    reformatBlocks(from, charsRemoved, charsAdded);
}

void CodeDocumentPrivate::reformatBlocks(int from, int charsRemoved, int charsAdded)
{
    QTextBlock block = document->findBlock(from);
    if (!block.isValid())
        return;
    beginNotify();
    const bool wasReformatting = reformatting;
    reformatting = true;
    passParseCode = -1;
    passLines = qobject_cast<CodeDocumentLayout*>(document->documentLayout());
    passKeepsFormats = passLines && !passLines->isViewed();
    const bool highlight = document->hasSyntaxHighlight();

    QTextBlock last = document->findBlock(from + charsAdded + (charsRemoved > 0 ? 1 : 0));
    if (!last.isValid())
        last = document->lastBlock();

    passNextBlock = QTextBlock();
    // The lines up to `last`, then those whose state the line before changed. A pass
    // changes no text, so the lines stay where they are.
    bool changed = true;
    bool stateChanged = false;
    while (block.isValid() && (changed || stateChanged)) {
        const int before = block.userState();
        reformatBlock(block, highlight);
        if (reparsePending || rehighlightPending)
            break;
        stateChanged = block.userState() != before;
        if (block == last)
            changed = false;
        block = block.next();
    }
    // Once per pass, so that a block retyped line after line is not read again each time.
    if (!reparsePending && !rehighlightPending)
        rereadStaleLines(highlight);
    staleLines.clear();
    outdatedHeaders.clear();
    passNextBlock = QTextBlock();
    passPreceding = passFound = passSection = nullptr;
    passLines = nullptr;
    passKeepsFormats = false;

    formatChanges.clear();
    reformatting = wasReformatting;
    passParseCode = -1;
    // A pass the parser asks for runs inside this one; a parser whose passes kept asking
    // for another must not exhaust the stack.
    const bool chained = (reparsePending || rehighlightPending) && chainedPasses < s_maxChainedPasses;
    const bool reparse = reparsePending;
    reparsePending = rehighlightPending = false;
    if (chained) {
        ++chainedPasses;
        if (reparse)
            document->reparse();
        else
            document->rehighlight();
        --chainedPasses;
    } else {
        document->codeUpdated();
    }
    endNotify();
}

void CodeDocumentPrivate::rereadStaleLines(bool highlight)
{
    // A line read again could retype a block once more; a bound keeps that finite.
    for (int round = 0; round < 16; ++round) {
        takeOutdatedHeaders();
        if (staleLines.isEmpty())
            break;
        QVector<QPair<int, int>> ranges;
        ranges.swap(staleLines);
        std::sort(ranges.begin(), ranges.end());
        int next = 0;
        for (const QPair<int, int>& range : qAsConst(ranges)) {
            passNextBlock = QTextBlock();
            QTextBlock b = document->findBlockByNumber(qMax(range.first, next));
            for (; b.isValid() && b.blockNumber() <= range.second; b = b.next()) {
                reformatBlock(b, highlight);
                if (reparsePending || rehighlightPending)
                    return;
            }
            next = qMax(next, range.second + 1);
        }
    }
}

void CodeDocumentPrivate::noteStaleLines(CodeNode* header, const QTextBlock& last)
{
    // A header reads the same whatever its type; only its state follows.
    QTextBlock line = header->block();
    line.setUserState(groupState(header));
    const int first = line.blockNumber() + 1;
    if (last.isValid() && first <= last.blockNumber())
        staleLines.append({first, last.blockNumber()});
}

void CodeDocumentPrivate::noteOutdatedHeader(CodeNode* header)
{
    // Already the last noted: whether it is still out of date is asked once, at the end.
    if (!outdatedHeaders.isEmpty() && header == lastOutdatedHeader && header->serial() == lastOutdatedSerial)
        return;
    if (!isGroup(header) || !header->block().isValid() || !static_cast<GroupCode*>(header)->headerOutdated())
        return;
    const int line = header->block().blockNumber();
    if (outdatedHeaders.isEmpty() || outdatedHeaders.last() != line)
        outdatedHeaders.append(line);
    lastOutdatedHeader = header;
    lastOutdatedSerial = header->serial();
}

void CodeDocumentPrivate::takeOutdatedHeaders()
{
    // A block whose later lines brought it back to what its header reported needs no read.
    for (int line : qAsConst(outdatedHeaders)) {
        const CodeBlockData* data = CodeBlockData::testBlockData(document->findBlockByNumber(line));
        CodeNode* node = data ? data->d->node : nullptr;
        if (isGroup(node) && static_cast<GroupCode*>(node)->headerOutdated())
            staleLines.append({line, line});
    }
    outdatedHeaders.clear();
    if (!parser)
        return;
    for (const CodeNode* node : parser->outdatedNodes(document->root())) {
        if (node->block().isValid())
            staleLines.append({node->block().blockNumber(), node->block().blockNumber()});
    }
}

void CodeDocumentPrivate::reformatBlock(const QTextBlock& block, bool highlight)
{
    currentBlock = block;
    formatChanges.reset(block.length() - 1);
    highlightBlock(lineText(block), highlight);
    applyFormatChanges();
    currentBlock = QTextBlock();
}

void CodeDocumentPrivate::setText(const QString& text)
{
    const QScopedValueRollback<const QString*> guard(settingText, &text);
    settingOffset = 0;
    settingBlock = QTextBlock();
    // Qt moves every cursor of the document along each line it inserts: the document's own
    // sits the load out, and goes where a load leaves every cursor, at the end.
    cursor = QTextCursor();
    document->setPlainText(text);
    cursor = QTextCursor(document);
    cursor.movePosition(QTextCursor::End);
    settingBlock = QTextBlock();
    settingLine = QString();
}

namespace {

// Where the line that starts at `from` ends, as a cursor's insertion splits text into lines.
int lineEnd(const QString& text, int from, int* next)
{
    const int length = text.size();
    for (int i = from; i < length; ++i) {
        const QChar c = text.at(i);
        // Every separator lies at or below '\r' or at or above U+2029: most characters are
        // passed over at once.
        if (c.unicode() > '\r' && c.unicode() < QChar::ParagraphSeparator)
            continue;
        // The last two mark the start and end of a frame.
        if (c == QLatin1Char('\n') || c == QChar::ParagraphSeparator || c == QChar(0xfdd0) || c == QChar(0xfdd1)) {
            *next = i + 1;
            return i;
        }
        if (c == QLatin1Char('\r')) {
            *next = i + 1 < length && text.at(i + 1) == QLatin1Char('\n') ? i + 2 : i + 1;
            return i;
        }
    }
    *next = length + 1;
    return length;
}

} // namespace

QString CodeDocumentPrivate::lineText(const QTextBlock& block)
{
    if (!settingText)
        return block.text();
    const bool started = settingBlock.isValid() || settingOffset > 0;
    if (started ? block != settingBlock : block != document->firstBlock())
        return stopSetting(block);
    int next = 0;
    const int end = lineEnd(*settingText, settingOffset, &next);
    if (end - settingOffset != block.length() - 1)
        return stopSetting(block);
    // The same buffer for every line, unless a reader kept the last one.
    settingLine.setUnicode(settingText->constData() + settingOffset, end - settingOffset);
    settingOffset = next;
    settingBlock = block.next();
    return settingLine;
}

QString CodeDocumentPrivate::stopSetting(const QTextBlock& block)
{
    // Out of step with the document's lines: the rest is read from the document.
    settingText = nullptr;
    return block.text();
}

int CodeDocumentPrivate::previousBlockState() const
{
    const QTextBlock previous = currentBlock.previous();
    return previous.isValid() ? previous.userState() : -1;
}

int CodeDocumentPrivate::currentBlockState() const
{
    return currentBlock.userState();
}

void CodeDocumentPrivate::setCurrentBlockState(int state)
{
    currentBlock.setUserState(state);
}

void CodeDocumentPrivate::highlightBlock(const QString& text, bool highlight)
{
    if (!parser)
        return;
    CodeBlockDataPrivate* data = CodeBlockData::blockData(currentBlock, this)->d;
    currentData = data;
    clearMessages(data);
    data->parentheses.clear();
    for (CodeLink* link : qAsConst(data->links))
        link->release();
    data->links.clear();
    data->parsed = false;
    setCurrentBlockState(0);
    newMessages.clear();

    CodeNode* found = nullptr;
    CodeNode* preceding = previousCodeNode(currentBlock, &found);
    // The blocks this line can retype: the one the line before lies in, and the one that
    // held the line's old node; with their states as the line is read.
    CodeNode* above = isSection(found) ? found
                                       : (currentBlock == passNextBlock ? passSection : sectionOf(found));
    const bool readBefore = data->node;
    CodeNode* holder = data->node ? data->node->parent() : nullptr;
    if (holder == above || !holder || holder->type() != CodeNode::Group || !holder->block().isValid())
        holder = nullptr;
    const int aboveState = isGroup(above) ? groupState(above) : 0;
    const int holderState = holder ? groupState(holder) : 0;
    CodeNode* node = parseLine(data, text, preceding, highlight ? this : nullptr);

    // A line takes the state of the section it lies in as that stands after the line: a
    // type line changes its block's type for the lines below, so that they are read again,
    // and the lines of an animation never take the state of a block above it.
    CodeNode* at = node ? node : found;
    CodeNode* section = nullptr;
    if (isSection(at))
        section = at;
    else if (at)
        section = currentBlock == passNextBlock ? passSection : sectionOf(at);
    int state = 0;
    if (section)
        state = section->type() == CodeNode::Animation ? s_animationState : groupState(section);
    setCurrentBlockState(state != 0 ? state : previousBlockState());
    const QTextBlock previous = currentBlock.previous();
    if (isGroup(above) && (groupState(above) != aboveState || groupState(above) != previous.userState()))
        noteStaleLines(above, isSection(node) || !readBefore ? previous : currentBlock);
    if (holder && groupState(holder) != holderState)
        noteStaleLines(holder, previous);
    if (highlight) {
        noteOutdatedHeader(above);
        noteOutdatedHeader(holder);
    }

    if (!newMessages.isEmpty())
        insertMessages(data);
    foldingIndent(data, node, found, preceding);

    passNextBlock = currentBlock.next();
    passFound = node ? node : found;
    passSection = section;
    currentData = nullptr;
}

void CodeDocumentPrivate::foldingIndent(CodeBlockDataPrivate* data, CodeNode* node, CodeNode* found,
                                        CodeNode* preceding)
{
    CodeNode* n = node ? node : (found ? preceding->next() : nullptr);
    const CodeBlockData* reference = nullptr;
    int indent = 0;
    if (n && found) {
        reference = CodeBlockData::testBlockData(found->block());
    } else if (found) {
        reference = CodeBlockData::testBlockData(currentBlock.previous());
    }
    if (reference) {
        indent = reference->d->foldingIndent;
        if (isSection(reference->d->node))
            ++indent;
    }
    if (isSection(n)) {
        CodeNode* t = n->previous();
        while (t && !(isSection(t) && lineExists(t)))
            t = t->previous();
        const CodeNode* u = n->parent();
        while (u && !lineExists(u))
            u = u->parent();
        if (!u)
            u = &document->root();
        if (t && t != u) {
            --indent;
            const CodeNode* a = t->parent();
            while (a && !lineExists(a))
                a = a->parent();
            for (; a && a != u; a = a->parent())
                --indent;
        }
    }
    data->foldingIndent = indent;
    if (!n)
        return;
    for (QTextBlock b = currentBlock.previous(); b.isValid(); b = b.previous()) {
        CodeBlockData* before = CodeBlockData::testBlockData(b);
        if (!before)
            continue;
        if (before->d->node)
            break;
        before->d->foldingIndent = indent;
    }
}

void CodeDocumentPrivate::applyFormatChanges()
{
    CodeDocumentLayout* lines = passLines;
    // Nothing is being composed in a document no editor shows, and its lines need no layout.
    if (passKeepsFormats) {
        lines->keepFormats(currentBlock, formatChanges);
        return;
    }
    QVector<QTextLayout::FormatRange> ranges = formatChanges.ranges();
    QTextLayout* layout = currentBlock.layout();
    const QVector<QTextLayout::FormatRange> old = lines ? lines->formats(currentBlock) : layout->formats();
    const int preeditStart = layout->preeditAreaPosition();
    const int preeditLength = layout->preeditAreaText().length();
    if (preeditLength != 0) {
        // The ranges of the text being composed stay; the line's own ones go around it.
        QVector<QTextLayout::FormatRange> composed;
        for (const QTextLayout::FormatRange& r : old) {
            if (r.start >= preeditStart && r.start + r.length <= preeditStart + preeditLength)
                composed << r;
        }
        for (QTextLayout::FormatRange r : qAsConst(ranges)) {
            if (r.start >= preeditStart)
                r.start += preeditLength;
            else if (r.start + r.length >= preeditStart)
                r.length += preeditLength;
            composed << r;
        }
        ranges = composed;
    }
    if (ranges == old)
        return;
    if (lines) {
        lines->showFormats(currentBlock, ranges);
        return;
    }
    layout->setFormats(ranges);
    document->markContentsDirty(currentBlock.position(), currentBlock.length());
}

void CodeDocumentPrivate::rehighlight(QTextCursor& cursor, QTextCursor::MoveOperation operation)
{
    const bool wasGuarded = rehighlightGuard;
    rehighlightGuard = true;
    cursor.beginEditBlock();
    const int from = cursor.position();
    cursor.movePosition(operation);
    reformatBlocks(from, 0, cursor.position() - from);
    cursor.endEditBlock();
    rehighlightGuard = wasGuarded;
}

void CodeDocumentPrivate::reparseSilently(const QTextBlock& first, const QTextBlock& end)
{
    if (!first.isValid())
        return;
    CodeNode* preceding = previousCodeNode(first, nullptr);
    for (QTextBlock b = first; b.isValid() && b != end; b = b.next()) {
        CodeBlockDataPrivate* data = CodeBlockData::blockData(b, this)->d;
        preceding = reparseBlock(b.text(), b, data, preceding, nullptr);
    }
}

// ---- line data ----

void CodeDocumentPrivate::destroyBlockData(CodeBlockDataPrivate* data)
{
    if (!destroying) {
        if (auto* layout = qobject_cast<CodeDocumentLayout*>(document->documentLayout()))
            layout->forget(data);
        for (CodeMark* mark : qAsConst(data->marks))
            mark->removedFromEditor();
    }
    data->marks.clear();
    for (CodeLink* link : qAsConst(data->links))
        link->release();
    data->links.clear();
    // The line may be leaving the document, so its number says nothing about its place.
    chainCursor = nullptr;
    clearMessages(data);
    if (currentData == data)
        currentData = nullptr;
    if (passFound == data->node)
        passNextBlock = QTextBlock();
    if (CodeNode* node = data->node) {
        data->node = nullptr;
        node->release();
    }
}

// ---- revisions and saves ----

void CodeDocumentPrivate::waitForSave()
{
    pendingSave.waitForFinished();
    if (saving && pending.device) {
        const PendingSave p = pending;
        pending = PendingSave();
        document->saveFinished(p.archive, p.device, p.fileName, p.flags, p.stats, p.written);
    }
}

void CodeDocumentPrivate::callDocSaveFinished(Archive* archive, QIODevice* device, const QString& fileName,
                                              uint flags, JobStats* stats, bool written)
{
    // A wait may have completed this save already.
    if (!saving || pending.device != device)
        return;
    pending = PendingSave();
    document->saveFinished(archive, device, fileName, flags, stats, written);
}

void CodeDocumentPrivate::resetRevisions()
{
    savedRevision = document->revision();
    for (QTextBlock b = document->begin(); b.isValid(); b = b.next())
        b.setRevision(savedRevision);
}

void CodeDocumentPrivate::resetModification(int written)
{
    const int previous = savedRevision;
    savedRevision = written;
    if (previous != savedRevision) {
        for (QTextBlock b = document->begin(); b.isValid(); b = b.next()) {
            const int r = b.revision();
            if (r > written)
                continue;
            b.setRevision(r < 0 || r != previous ? ~savedRevision : savedRevision);
        }
    }
    if (document->revision() == written)
        document->setModified(false);
}

} // namespace KV
