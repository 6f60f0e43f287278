#pragma once

#include "mugenglobal.h"

#include "parser/mdescriptorids.h"

#include "kv/code/valuecode.h"

#include <initializer_list>

struct MParamInfo;

// A parameter line of a definition file: key, " = " and value. Its fields follow the text:
// the setters rewrite the line and the parser refreshes the node from the new text.
class MValue final : public KV::ValueCode
{
public:
    // Bits 30-31 of a key word: how the index (bits 21-29) is written.
    enum IndexType : quint32 {
        NoIndex = 0,
        PatternIndex = 1, // in place of the "*" of the word (pal3 for "pal*")
        ParenIndex = 2,   // in parentheses after the word
    };

    // No key; an integer and a float that the text does not give.
    static const quint32 InvalidKeyInt;
    static const int InvalidInt;
    static const float InvalidFloat;

    // `paramInfo` is the descriptor's record of the parameter (not owned, never null);
    // `enabled` is false for a line commented out with ";".
    MValue(const QTextBlock& block, KV::CodeNode* preceding, quint32 kind, const QVariant& value,
           quint32 key, const MParamInfo* paramInfo, bool enabled);
    ~MValue() override;

    quint32 key() const { return m_key; }
    const MParamInfo* paramInfo() const { return m_paramInfo; }
    bool isEnabled() const { return m_enabled; }

    // The nearest following (earlier) value of the same block whose whole key word equals
    // one of the keys; null when none.
    MValue* next(quint32 key) const;
    MValue* next(quint32 key1, quint32 key2) const;
    MValue* next(quint32 key1, quint32 key2, quint32 key3) const;
    MValue* previous(quint32 key) const;
    MValue* previous(quint32 key1, quint32 key2) const;
    MValue* previous(quint32 key1, quint32 key2, quint32 key3) const;

    IndexType indexType() const { return IndexType(m_key >> 30); }
    quint32 index() const { return (m_key >> MDescriptorIds::IndexShift) & MDescriptorIds::MaxIndex; }
    // Rewrites the line under the name with this index (0 to 511) in this form.
    void setIndex(quint32 index, IndexType type);

    // The parameter's name as written, lower case.
    QString name() const override;
    // Rewrites the line under the name (lower-cased) with the current value.
    void setName(const QString& name) override;
    // Rewrites the line with the current name and `value`.
    void setValue(const QVariant& value) override;
    // Rewrites the line as name and value; a string value is written as it is, others as
    // their text. Line breaks become spaces; a quoted string holds no double quote.
    void modify(const QString& name, const QVariant& value);
    // Comments the line out or in when that differs from the line.
    void setEnabled(bool enabled);

    // The current value as definition-file text.
    QString asString() const override;
    // The text as a quoted value on one line: line breaks become spaces and double quotes,
    // which the engine cannot escape, single quotes.
    static QString quoted(const QString& text);
    static QString asString(const MValue* node, quint32 kind, const QVariant& value,
                            const QChar& separator);
    // The registry's id of a word as given (the caller lower-cases).
    static quint32 strToKey(const QString& word);
    // The registered spelling of a key word, its index written in.
    static QString keyToStr(quint32 key);
    QString keywordToString(unsigned int keyword) const override;

    // The rule that keeps blocks free of default lines: a value equal to the default
    // deletes the node's line (false); a different value rewrites it (false); without a
    // node, true: the caller adds the line.
    static bool setValue(KV::ValueCode* node, QVariant value, QVariant defaultValue);

    // The parser's refresh: [key word, record pointer, value, enabled (optional)].
    void valueChanged(const QVariant& value) override;

private:
    MValue* find(std::initializer_list<quint32> keys, bool forwards) const;

    quint32 m_key;
    const MParamInfo* m_paramInfo;
    bool m_enabled;
};
