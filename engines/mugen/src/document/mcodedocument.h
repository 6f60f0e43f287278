#pragma once

#include "mugenglobal.h"

#include "parser/mcodefile.h"

#include "kv/code/codedocument.h"

#include <QList>
#include <QPoint>
#include <QTextBlock>
#include <QTimer>
#include <QVariant>
#include <QVector>

#include <functional>
#include <memory>

class MGroup;
class MPendingChanges;
class MSingletonGroup;
class MValue;

// The code document of one engine definition file, parsed by the process-wide engine
// parser. On top of the core document it hands the main file's engine version to the
// project's other files, numbers pasted victory quotes, finds blocks by keyword, writes
// single parameters through typed setters (each an ordinary undoable text edit) and tells
// registered listeners about the parameters of single-instance blocks.
class MCodeDocument : public KV::CodeDocument
{
    Q_OBJECT
public:
    enum ChangeReason {
        ValueRemoved = 0,
        ValueAdded = 1,
        ValueChanged = 2,
    };

    // One listened value: the block's keyword id and the value's whole key word.
    struct ChangeItem
    {
        quint32 groupKey;
        quint32 valueKey;
    };

    // What the word at the cursor is completed as.
    enum CompletionMode {
        NoCompletion = 0,
        HeaderCompletion = 1,
        TypeCompletion = 2,
        CommandCompletion = 3,
        TriggerCompletion = 4,
        StringCompletion = 5,
        ConstCompletion = 6,
        RedirectCompletion = 7,
        ParamCompletion = 8,
        ValueCompletion = 9,
    };

    using ChangeCallback = std::function<void(ChangeReason, const MSingletonGroup*, const MValue*)>;

    // One registration; `owner` only identifies the registrant for unlistenToChanges.
    struct ChangeRecord
    {
        QVector<ChangeItem> items;
        ChangeCallback callback;
        const void* owner;
    };

    explicit MCodeDocument(MCodeFile::FileType kind);
    ~MCodeDocument() override;

    // The code document a project file shows: the file itself, or the document a node view
    // (such as a command list) lists; null for other files.
    static KV::CodeDocument* documentOf(KV::ProjectFile* file);

    // The blocks with the keyword id, the last in the document first.
    QList<MGroup*> groups(quint32 key) const;
    // The block of the language `lang` (the project's option "lang" without one), else the
    // first block without a language prefix; null when there is none.
    MGroup* group(quint32 key, const char* lang = nullptr) const;

    // Writes one parameter of one block: rewrites its line in force, adds a line to the
    // block or writes a new block. One undo step.
    void setValue(quint32 groupKey, quint32 valueKey, int type, const QVariant& value, bool enabled);
    // The same, except that a value equal to its default removes the line: absence means
    // the default.
    void changeIntValue(quint32 groupKey, quint32 valueKey, int value, int defaultValue);
    void changeRealValue(quint32 groupKey, quint32 valueKey, double value, double defaultValue);
    void changeStringValue(quint32 groupKey, quint32 valueKey, const QString& value,
                           const QString& defaultValue);
    void changeUStringValue(quint32 groupKey, quint32 valueKey, const QString& value,
                            const QString& defaultValue);
    void changePointValue(quint32 groupKey, quint32 valueKey, const QPoint& value,
                          const QPoint& defaultValue);
    // `value` has at least two elements, `defaultValue` at least as many.
    void changeVecValue(quint32 groupKey, quint32 valueKey, const QList<QVariant>& value,
                        const QList<QVariant>& defaultValue);

    // Registers a listener and reports at once, as added, every listened value present.
    void listenToChanges(const QVector<ChangeItem>& items, const ChangeCallback& callback,
                         const void* owner);
    void unlistenToChanges(const void* owner);
    // A single-instance block's announcement of one of its values. Listeners hear of it
    // once the changed lines are parsed, and only of the line in force of a key.
    void notifyChange(ChangeReason reason, const MSingletonGroup* group, const MValue* value);

    using KV::CodeDocument::fromFile;
    // "system.def" opens as a motif, "mugen.cfg" as a configuration; a kind still unknown
    // after the load becomes a character file.
    bool fromFile(KV::Archive& archive, const QString& path, unsigned flags, KV::JobStats* stats) override;
    void reformatCode(uint first, uint last, bool indentOnly) override;
    QIcon nodeIcon(const KV::CodeNode* node) const override;
    void insertChild(KV::CodeNode* node, uint index) override;
    void removeChild(KV::CodeNode* node) override;
    void deleteThis() override;

    // The engine parser that reads this document.
    const MCodeFile& engineParser() const;

    // Fills the completer with the names that fit the word at the cursor; the lists are
    // shared by every document and rebuilt only when the context changes.
    bool autoComplete(QTextCursor& cursor, QCompleter* completer, int key, QString& prefix) override;
    // Writes a chosen header, type, trigger or parameter name with what follows it; false
    // (nothing changed) for the other modes.
    bool insertCompletion(KV::CodeEditor* editor, QTextCursor cursor, const QString& text) override;
    void autoCompleteDone() override;
    // Adds after the cursor's block a " = " line for every required parameter of the block
    // or type `name` that the block lacks.
    void insertGroupParams(const QString& name, QTextCursor cursor);

private slots:
    void versionChanged();
    void checkVersion();
    void docChanged();
    void docChange(int position, int, int charsAdded);
    void insertVictory();

private:
    friend class MAutoCompleter;
    friend class MCompletionInserter;

    // A new block with one value line, placed by its keyword text.
    void insertBlock(quint32 groupKey, quint32 valueKey, const QString& valueText);
    // Where a new block whose keyword text is `word` goes.
    int blockPosition(const QString& word) const;
    // Deletes the line in force of the value, when there is one.
    void removeValue(quint32 groupKey, quint32 valueKey);
    bool isListened(quint32 groupKey, quint32 valueKey) const;
    // Hands the waiting announcements to the listeners, outside any parse.
    void deliverChanges();
    void dispatch(ChangeReason reason, const MSingletonGroup* group, const MValue* value);

    QVector<ChangeRecord> changeRecords;
    std::unique_ptr<MPendingChanges> pendingChanges;
    // Every block node in document order; the nodes belong to the node tree.
    QList<MGroup*> groupList;
    QTimer versionTimer;
    int lastVictoryIndex = 0;
    int pastedLineCount = 0;
    QTextBlock pastedBlock;

protected:
    // The last completion request: its mode and the columns of the text an entry replaces.
    int completionMode = NoCompletion;
    int completionStart = 0;
    int completionEnd = 0;
};
