#pragma once

#include "mugenglobal.h"

#include <QString>
#include <QVector>

#include <initializer_list>

class MGroup;

// The lines of a block whose key word is one of some keys, found in the text without
// regard to case. The parser makes nodes only of the lines the block's type reads, so a
// setter that looked for nodes alone would add a line beside one the type does not read.
class MKeyLines
{
public:
    MKeyLines(const MGroup& block, std::initializer_list<const char*> keys);

    bool isEmpty() const { return m_lines.isEmpty(); }
    // The key word of the last line as its author wrote it ("ctrlID").
    const QString& lastKey() const { return m_lastKey; }
    // Rewrites the last line, the one in force, as `line`.
    void setLast(const QString& line) const;
    // Deletes the lines (all but the last with `keepLast`); one undo step.
    void remove(bool keepLast) const;

    // The setters' rule: the last line of `key` becomes "key = value", its key spelled as
    // it was; a default value
    // deletes every line of the key, so that no earlier one takes over; a block without a
    // line gets `appended`.
    static void write(MGroup& block, const char* key, const QString& value, bool isDefault,
                      const QString& appended);
    // Keeps the last line of `key` alone, or appends `appended` when there is none.
    static void keepOne(MGroup& block, const char* key, const QString& appended);

private:
    const MGroup& m_block;
    // Line numbers, in line order.
    QVector<int> m_lines;
    QString m_lastKey;
};
