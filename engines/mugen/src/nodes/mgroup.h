#pragma once

#include "mugenglobal.h"

#include "nodes/mnamedgroup.h"

#include "kv/code/groupcode.h"

#include <QVector>

#include <functional>
#include <initializer_list>

struct MGroupInfo;
class MValue;

// A block header of a definition file and the block's parameter lines. The setters
// rewrite the text; the fields follow when the parser reads the header again.
class MGroup : public KV::GroupCode, public MNamedGroup
{
public:
    // Bit 0: the header carries a name; bit 1: a number.
    enum HeaderForm : quint32 {
        KeywordOnly = 0,
        NameForm = 1,
        NumberForm = 2,
        NumberAndNameForm = 3,
    };

    // `key` is the block's keyword id with its class bits (and the type of a typed block);
    // `langPrefix` points to the language code (at most two characters, may be empty).
    MGroup(const QTextBlock& block, KV::CodeNode* preceding, quint32 key, const char* langPrefix,
           quint32 headerForm, int number = -1, const QString& name = QString());
    ~MGroup() override;

    quint32 key() const { return subType(); }
    // The key the header gives, before any type line.
    quint32 headerKey() const { return m_headerKey; }
    quint32 headerForm() const { return m_headerForm; }
    int number() const { return m_number; }
    // The name part of the header (not the naming comment).
    const QString& headerName() const { return m_name; }
    // The language code in front of the block word; empty when none.
    QString langPrefix() const;

    // The first line of the naming comments above the header.
    int firstLine() const override;

    // The last value of the block whose whole key word equals one of the keys; null when
    // none.
    MValue* valueFromKeyInt(quint32 key) const;
    MValue* valueFromKeyInt(quint32 key1, quint32 key2) const;
    MValue* valueFromKeyInt(quint32 key1, quint32 key2, quint32 key3) const;
    // Deletes the lines of every value with the key (all but the one in force with
    // `keepLast`); one undo step.
    void removeValue(quint32 key, bool keepLast);
    void removeValues(std::initializer_list<quint32> keys);

    // Write "key = value" (";key = value" when disabled) above the value at `index`, or
    // after the block's last value; the value node at that place afterwards, or null.
    KV::ValueCode* insertValue(unsigned int index, const QString& key, const QString& value,
                               bool enabled) override;
    KV::ValueCode* addValue(const QString& key, const QString& value, bool enabled) override;
    KV::ValueCode* insertValue(unsigned int index, quint32 key, const QString& value, bool enabled);
    KV::ValueCode* addValue(quint32 key, const QString& value, bool enabled);

    // "DisplayName", "Name" and the parameters of the cached parameter set.
    QStringList propertyNames() const override;
    QVariant property(const QString& name) const override;
    // Rewrites the line in force of a parameter the block has; adds none.
    void setProperty(const QString& name, const QVariant& value) override;

    QString name() const override;
    QString displayName() const override;
    // Rewrites the header (the naming comment of a header without number and name).
    void setName(const QString& name) override;
    // Rewrites the number of a header that has one.
    void setNumber(int number);

    // The parser's re-typing of the block.
    void setSubType(quint32 key, const MGroupInfo* info);
    // A typed block takes the type of the last type line that comes to it, and loses the
    // type of one that leaves, as a fresh read of its lines would type it.
    void insertChild(KV::CodeNode* node, unsigned int row) override;
    void removeChild(KV::CodeNode* node) override;
    // A value line joined the block before its own fields were set; called once they are.
    virtual void valueAdded(MValue* value);
    // Types the block by its last type line, or gives it back the key of its header when it
    // has none; the parser calls it for type lines it makes or changes itself.
    void retype();
    // The block's parameter set: the descriptor's record for the document's file kind,
    // else a built-in set; null when there is none.
    const MGroupInfo* info() const;

    // The parser's refresh of the header: a list (name, number), a name, or a number.
    void valueChanged(const QVariant& value) override;

    // The ids of the required parameters of a state controller or command that the block
    // has no enabled line for, in id order.
    QVector<quint32> missingRequired() const;
    // What the header last reported missing, so that the document can tell when the block's
    // lines have changed that.
    void setReportedMissing(const QVector<quint32>& ids) { m_reportedMissing = ids; }
    bool headerOutdated() const override;

protected:
    // The header line of a block word in a form; empty for the form without number and
    // name.
    static QString headerText(const QString& word, quint32 form, int number, const QString& name);

private:
    MValue* findLast(std::initializer_list<quint32> keys) const;
    // Deletes the lines of the values whose key matches (but the last one with
    // `keepLast`) as one undo step.
    void removeLines(const std::function<bool(quint32)>& matches, bool keepLast);
    // The word a rewritten header starts with; it never changes the kind of block.
    QString headerKeyword() const;
    void writeHeader(int number, const QString& name);
    // The cached set as info() answers it, without looking anything up.
    const MGroupInfo* answer(const MGroupInfo* set) const;
    const MGroupInfo* lookUpInfo() const;
    // Whether `node` is a type line of this block and the block is of a typed kind.
    bool isTypeLine(const KV::CodeNode* node) const;
    // Calls `missing` with each id missingRequired() gives, in order, while it returns
    // true; false once it returned false.
    template <class Missing>
    bool forEachMissing(Missing missing) const;

    quint32 m_headerKey;
    quint32 m_headerForm;
    int m_number;
    QString m_name;
    char m_langPrefix[4];
    mutable const MGroupInfo* m_info = nullptr;
    QVector<quint32> m_reportedMissing;
};
