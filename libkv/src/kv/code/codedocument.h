#pragma once

#include "kv/code/codedocumentroot.h"
#include "kv/code/codenode.h"
#include "kv/code/codeparsersyntax.h"
#include "kv/archive/filewatchobject.h"
#include "kv/project/projectfile.h"

#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

#include <memory>

class QCompleter;
class QIcon;

namespace KV {

class CodeDocumentPrivate;
class CodeEditor;
class CodeMark;
class CodeNodeFile;
class CodeParser;

// The text of one definition file and everything derived from it: the chain and tree of
// code nodes bound to its lines, per-line data, syntax messages, highlighting, the stored
// encoding and its own undo stack. The text is the single source of truth: every change,
// also one asked for through a node, is a text edit, and the changed lines are parsed again
// line by line. Edits between beginChange() and endChange() form one undo step.
class KV_EXPORT CodeDocument : public QTextDocument, public ProjectFile, public FileWatchObject
{
    Q_OBJECT
public:
    explicit CodeDocument(short fileType);
    ~CodeDocument() override;

    QString fileName() const override;
    virtual void setVersion(uint version);
    // Empties the document (no file, UTF-8, not modified).
    void reset() override;
    // Reads the document's own file again in its stored encoding.
    void reload() override;
    // Reads and parses a file, detecting its encoding. False when it cannot be read.
    bool fromFile(Archive& archive, const QString& fileName, unsigned flags, JobStats* stats) override;
    // The same with a codec index (negative: detect).
    bool fromFile(Archive& archive, const QString& fileName, int codec, unsigned flags, JobStats* stats);
    // Text that belongs to no file.
    virtual void fromString(const QString& text);
    // Writes the text in the stored encoding with the line breaks it was read with (CRLF
    // for new text), asynchronously with flag 2. False when the file cannot be written; an
    // asynchronous write that fails later keeps the document modified and sets
    // lastSaveSucceeded() to false.
    bool toFile(Archive& archive, const QString& fileName, unsigned flags, JobStats* stats) override;
    // The bytes a save writes for `text` (lines separated by "\n") instead of the
    // document's own lines: its most frequent line break, its codec, byte-order mark and
    // tab compression.
    QByteArray textToData(const QString& text) const;
    unsigned capabilities() const override;
    bool canSave() const override;
    bool isModified() const override;
    bool isEmpty() const override;
    void beginChange() override;
    void endChange() override;
    void undo() override;
    void redo() override;
    QList<SearchResult> search(const RegExp& pattern, unsigned flags) const override;
    void replace(const QList<SearchResult>& results, const QString& text) override;
    virtual bool autoComplete(QTextCursor& cursor, QCompleter* completer, int key, QString& prefix);
    virtual bool insertCompletion(CodeEditor* editor, QTextCursor cursor, const QString& completion);
    virtual void autoCompleteDone();
    virtual void reformatCode(uint from, uint to, bool selection) = 0;
    QAbstractItemModel* model() override;
    virtual QIcon nodeIcon(const CodeNode* node) const;
    void release() override;
    // Called after every completed formatting pass.
    virtual void codeUpdated();
    virtual void insertChild(CodeNode* child, uint index);
    virtual void removeChild(CodeNode* child);
    virtual void childChanged(CodeNode* child);
    Messages* fileMessages() const override;

    // Completion routine of a save (closing the device, binding the file, resetting the
    // modification); `written` tells whether all bytes were written.
    void saveFinished(Archive* archive, QIODevice* device, const QString& fileName, uint flags,
                      JobStats* stats, bool written);
    // Whether the last completed save reached its file.
    bool lastSaveSucceeded() const;
    void waitForSave() override;

    QTextCursor cursor() const;
    void setCursor(const QTextCursor& cursor);
    int codecId() const;
    // Waits for a pending save; an index outside the codec list is ignored.
    void setCodecId(int index);
    QString codecName() const;
    void setCodec(const char* name);
    QString title() const;
    void setTitle(const QString& title);
    void setFileName(const QString& fileName);
    bool hasSyntaxHighlight() const;
    void setSyntaxHighlight(bool on);
    bool isCodeBeingChanged() const;
    CodeNode* nodeInBlock(const QTextBlock& block) const;
    // The line-comment prefix of the document's engine (";" when there is none to ask).
    QString lineCommentPrefix() const;
    // The saved revision: lines whose revision differs were changed since the last save.
    int savedRevision() const;

    void setParser(CodeParser* parser);
    CodeParser* parser() const;
    // Rebuilds every node.
    void reparse();
    static void setSyntaxFormat(CodeParserSyntax::TokenType type, const QTextCharFormat& format);

    // Inserts through `cursor` (replacing its selection); inside a change the inserted
    // lines are parsed at once.
    void insertOnCursor(const QString& text, QTextCursor cursor);
    void insert(const QString& text);
    void insertAfter(const CodeNode* node, const QString& text, bool ownLine);
    void insertBefore(const CodeNode* node, const QString& text, bool ownLine);

    // Line numbers from 1.
    bool addMark(CodeMark* mark, int line);
    QList<CodeMark*> marksAt(int line) const;
    void removeMark(CodeMark* mark);
    void updateMark(CodeMark* mark);
    bool hasMark(CodeMark* mark) const;

    void registerNodeFile(CodeNodeFile* file, CodeNode::Type type, uint index);
    CodeNodeFile* nodeFile(CodeNode::Type type, uint index) const;
    // The node of a model index of the outline.
    CodeNode* nodeFromIndex(const QModelIndex& index) const;
    int lineNo(const QModelIndex& index) const;
    // The node that starts on the line (from 0), or the innermost section holding it.
    QModelIndex indexInLine(unsigned int line) const;
    CodeDocumentRoot& root();
    const CodeDocumentRoot& root() const;

public slots:
    void rehighlight();

private:
    friend class CodeDocumentPrivate;
    friend class CodeDocumentRoot;
    friend class CodeNodeFile;

    // Clears the document without waiting or telling the watcher.
    void clearText();
    void unregisterNodeFile(CodeNodeFile* file);

    CodeDocumentRoot m_root;
    std::unique_ptr<CodeDocumentPrivate> d;
};

} // namespace KV
