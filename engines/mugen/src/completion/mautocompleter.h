#pragma once

#include <QString>
#include <QTextCursor>

class MCodeDocument;
class MCodeFile;
class MCompletionCache;
class MGroup;
class QCompleter;
struct MParamInfo;

// One completion request of an engine document: reads the cursor's line, decides what the
// word at the cursor is, records the mode and the replaced columns in the document and
// fills the completer from the shared list cache. The line is read as a plain string;
// lists are rebuilt only when the context changes.
class MAutoCompleter
{
public:
    // `cursor` is the editor's cursor after the key `key` was applied.
    MAutoCompleter(MCodeDocument& document, QTextCursor& cursor, int key);

    // True when a list applies; `prefix` then holds the text the completer filters with.
    // May insert automatic quotes through the cursor and leaves it where the editor's
    // cursor goes.
    bool run(QCompleter* completer, QString& prefix);

private:
    enum Context { NoContext, HeaderContext, EqualsContext, ParenContext, CommaContext, QuoteContext };
    enum Outcome { Continue, Abort };

    // The line's key and, for a value of a string, file, version or keyword parameter,
    // its value range; true in that case.
    bool readValueLine();
    // What precedes the word at the cursor; Abort inside a comment.
    Outcome readContext();
    Outcome applyContext();
    Outcome applyComma();
    void applyWordContext();
    void applyExpression();
    // The automatic quotes; Abort when the request ends with them.
    Outcome insertQuotes();
    // Brings the cache up to date and hands the list to the completer.
    bool answer(QCompleter* completer, QString& prefix);
    bool rebuild(MCompletionCache& cache);
    QStringList displayList(const MCompletionCache& cache) const;
    QString fileFolder() const;

    MGroup* group();
    const MParamInfo* lineParam();
    bool isExpressionLine();
    quint32 redirection(int comma) const;
    int skipSpaces(int column) const;
    int wordEnd(int column) const;
    int typedLength() const { return m_column - m_begin; }
    bool inValuePart() const { return m_firstEquals >= 0 && m_firstEquals < m_begin; }

    MCodeDocument& m_document;
    const MCodeFile& m_descriptor;
    QTextCursor& m_cursor;
    int m_key;
    // The document's completion state.
    int& m_mode;
    int& m_begin;
    int& m_end;
    int m_previous;
    int m_column;
    QString m_line;
    quint32 m_version;
    int m_fileType;
    int m_firstEquals;
    quint32 m_lineKey = 0xFFFFFFFF;
    const MParamInfo* m_param = nullptr;
    MGroup* m_group = nullptr;
    bool m_groupSearched = false;
    Context m_context = NoContext;
    int m_contextColumn = -1;
    bool m_spaceSkipped = false;
    quint32 m_word = 0xFFFFFFFF;
    quint32 m_redirection = 0;
};
