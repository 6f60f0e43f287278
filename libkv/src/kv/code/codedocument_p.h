#pragma once

// Private parts of code documents, shared by their line data, layout and outline root.

#include "kv/code/codeblockdata.h"
#include "kv/code/codeparsersyntax.h"
#include "kv/code/linebreaks.h"
#include "kv/code/lineformats.h"
#include "kv/code/rootchildcounts.h"
#include "kv/project/messages.h"

#include <QFuture>
#include <QMap>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QVector>

#include <cstddef>

namespace KV {

class Archive;
class CodeDocument;
class CodeDocumentLayout;
class CodeNodeFile;
class CodeParser;
class JobStats;

class CodeBlockDataPrivate
{
public:
    CodeBlockDataPrivate* nextWithMessages = nullptr;
    CodeDocumentPrivate* owner;
    CodeNode* node = nullptr;
    bool folded = false;
    bool parsed = false;
    int foldingIndent = 0;
    // The width the document layout counts for the line (counted in that generation).
    qreal layoutWidth = 0;
    quint32 layoutGeneration = 0;
    // The highlighting the line's layout takes when it is next laid out, by the numbers of
    // the document's formats.
    LineFormats::Runs pendingRuns;
    bool formatsPending = false;
    // The line's layout holds highlighting (a layout is made only when it is asked for).
    bool formatsInLayout = false;
    QTextBlock block;
    QList<CodeMark*> marks;
    QList<CodeLink*> links;
    QVector<CodeBlockData::SyntaxMessage> messages;
    QVector<CodeBlockData::Parenthesis> parentheses;
};

// A line's data and its private part in one allocation: a long text's lines make and free
// half as many.
class CodeLineData final : public CodeBlockData
{
public:
    CodeLineData(CodeDocumentPrivate* owner, const QTextBlock& block);
    ~CodeLineData() override;
    CodeLineData(const CodeLineData&) = delete;
    CodeLineData& operator=(const CodeLineData&) = delete;
    // From a pool the lines of every document share: see codeblockdata.cpp.
    static void* operator new(std::size_t size);
    static void operator delete(void* data);

private:
    CodeBlockDataPrivate m_line;
};

class CodeDocumentPrivate : public Messages, public CodeParserSyntax
{
    Q_OBJECT
public:
    explicit CodeDocumentPrivate(CodeDocument* document);
    ~CodeDocumentPrivate() override;

    ProjectFile* file() const override;
    int count(Message::Type type) const override;
    Message at(unsigned index, Message::Type type) const override;

    void ok(TokenType type, unsigned start, unsigned end) override;
    void error(TokenType type, const QString& message, unsigned start, unsigned end) override;
    void warning(TokenType type, const QString& message, unsigned start, unsigned end) override;
    void deprecated(TokenType type, const QString& message, unsigned start, unsigned end) override;
    void parenthesis(bool opening, QChar character, unsigned column) override;
    void link(CodeLink* link) override;

    // One formatting pass over the lines a change touched.
    void reformatBlocks(int from, int charsRemoved, int charsAdded);
    void reformatBlock(const QTextBlock& block, bool highlight);
    // Notes the lines of the block of `header` up to `last` as read for a state it no
    // longer has.
    void noteStaleLines(CodeNode* header, const QTextBlock& last);
    // Notes the header line when the header's report on its block is out of date.
    void noteOutdatedHeader(CodeNode* header);
    // The noted headers still out of date become lines to read again.
    void takeOutdatedHeaders();
    // Reads those lines again.
    void rereadStaleLines(bool highlight);
    // The line step: parse, user state, messages, folding indent.
    void highlightBlock(const QString& text, bool highlight);
    void applyFormatChanges();
    void setFormat(int start, int count, const QTextCharFormat& format);
    // The token's format underlined in the colour of a message kind (error, warning,
    // deprecation).
    const QTextCharFormat& underlined(TokenType type, int kind);
    int previousBlockState() const;
    int currentBlockState() const;
    void setCurrentBlockState(int state);
    // The node after which a node of `block` belongs; `found` gets the node of the nearest
    // earlier line that has one.
    CodeNode* previousCodeNode(const QTextBlock& block, CodeNode** found) const;
    // Parses one line into `data`; the new node, or `preceding` when the line has none.
    CodeNode* reparseBlock(const QString& text, const QTextBlock& block, CodeBlockDataPrivate* data,
                           CodeNode* preceding, CodeParserSyntax* syntax);
    // Parses the lines [first, end) again without reports.
    void reparseSilently(const QTextBlock& first, const QTextBlock& end);
    void rehighlight(QTextCursor& cursor, QTextCursor::MoveOperation operation);
    // Takes the line's messages out of the model.
    void clearMessages(CodeBlockDataPrivate* data);
    void insertMessages(CodeBlockDataPrivate* data);
    // Where the walk to `data`'s place in the chain starts: the cursor when it lies before
    // `data`, else the head. `line` is the first line to look at, `before` the line before
    // it and `row` the messages above it.
    void startChainWalk(const CodeBlockDataPrivate* data, CodeBlockDataPrivate*& line,
                        CodeBlockDataPrivate*& before, int& row) const;
    void foldingIndent(CodeBlockDataPrivate* data, CodeNode* node, CodeNode* found, CodeNode* preceding);

    // Chain surgery around a line's parse: out before, back in when the parser keeps the
    // node; a replaced node is released with `standIn` (the node now in its place) as its
    // previous link, so a header hands its entries to the block above as on deletion.
    static void takeOutOfChain(CodeNode* node);
    static void linkBack(CodeNode* node);
    static void dropReplaced(CodeNode* node, CodeNode* standIn);
    // Handles the parser's result for a line that held `old`.
    CodeNode* parseLine(CodeBlockDataPrivate* data, const QString& text, CodeNode* preceding,
                        CodeParserSyntax* syntax);

    void beginNotify();
    void endNotify();
    // Waits for the write of a pending save and runs its completion if it has not run yet,
    // so that saves land in their files in order and a load reads what was saved.
    void waitForSave();
    void resetRevisions();
    // The text of `written` reached the file; later edits stay unsaved.
    void resetModification(int written);
    // Destroys the line data of a line (also when Qt deletes the line).
    void destroyBlockData(CodeBlockDataPrivate* data);

    static QTextCharFormat m_syntaxFmts[CodeParserSyntax::TokenTypeCount];

    CodeDocument* document;
    CodeParser* parser = nullptr;
    CodeBlockDataPrivate* currentData = nullptr;
    QTextCursor cursor;
    qint16 changeDepth = 0;
    qint16 notifyDepth = 0;
    QMap<uint, CodeNodeFile*> nodeFiles;
    // The rows node files are given for new top-level nodes.
    RootChildCounts rootCounts;
    QFuture<void> pendingSave;
    // The save whose completion has not run yet.
    struct PendingSave
    {
        Archive* archive = nullptr;
        QIODevice* device = nullptr;
        QString fileName;
        uint flags = 0;
        JobStats* stats = nullptr;
        bool written = false;
    } pending;
    QString nameBeforeSave;
    bool saving = false;
    // The revision of the text the running save writes.
    int savingRevision = 0;
    bool lastSaveSucceeded = true;
    bool byteOrderMark = false;
    LineBreaks lineBreaks;
    unsigned messageCounters[3] = {0, 0, 0};
    QVector<CodeBlockData::SyntaxMessage> newMessages;
    CodeBlockDataPrivate* firstWithMessages = nullptr;
    // A line of that chain and the row of its first message. The lines of a pass come in
    // order, so the next change of the chain starts there instead of at its head.
    CodeBlockDataPrivate* chainCursor = nullptr;
    int chainCursorRow = 0;
    LineFormats formatChanges;
    QTextCharFormat underlinedFormats[3][CodeParserSyntax::TokenTypeCount];
    // The token formats they were made from.
    QTextCharFormat underlinedFrom[3][CodeParserSyntax::TokenTypeCount];
    QTextBlock currentBlock;
    bool rehighlightGuard = false;
    bool reformatting = false;
    // The document's "parseCode" option as read in the current pass, -1 before it is read.
    int passParseCode = -1;
    // The layout of the current pass, and whether it only keeps the formats of the lines:
    // asked once a pass, since asking costs a signal lookup and no editor comes or goes
    // while a pass runs.
    CodeDocumentLayout* passLines = nullptr;
    bool passKeepsFormats = false;
    bool reparsePending = false;
    bool rehighlightPending = false;
    // Passes the parser asked for that run inside the current one.
    int chainedPasses = 0;
    bool outlineEnabled = false;
    int resetDepth = 0;
    int outlineRows = 0;
    bool destroying = false;
    int savedRevision = 0;

    // The text a load sets, read line by line in step with the first pass over it: a line
    // copied from it costs less than one the document puts together.
    void setText(const QString& text);
    QString lineText(const QTextBlock& block);
    QString stopSetting(const QTextBlock& block);
    const QString* settingText = nullptr;
    int settingOffset = 0;
    QTextBlock settingBlock;
    QString settingLine;

    // Carried from one line to the next within a pass, so that finding the preceding node
    // does not walk back over every earlier line.
    QTextBlock passNextBlock;
    CodeNode* passPreceding = nullptr;
    CodeNode* passFound = nullptr;
    // The block header or animation the line before belongs to, or null.
    CodeNode* passSection = nullptr;
    // Lines (first and last block number) read for a block state that has changed since;
    // read again at the end of the pass.
    QVector<QPair<int, int>> staleLines;
    // Header lines whose report on their block went out of date during the pass.
    QVector<int> outdatedHeaders;
    // The header of the last of them, by its node and the node's serial: the lines after it
    // in its block note it again and need not ask it.
    const CodeNode* lastOutdatedHeader = nullptr;
    quint64 lastOutdatedSerial = 0;

signals:
    void saveFinished(Archive* archive, QIODevice* device, const QString& fileName, uint flags,
                      JobStats* stats, bool written);

public slots:
    void reformatBlocksSlot(int from, int charsRemoved, int charsAdded);
    void callDocSaveFinished(Archive* archive, QIODevice* device, const QString& fileName, uint flags,
                             JobStats* stats, bool written);
};

} // namespace KV
