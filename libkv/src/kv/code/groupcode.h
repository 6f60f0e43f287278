#pragma once

#include "kv/code/namedcode.h"
#include "kv/code/parentcode.h"

#include <QList>

namespace KV {

class ValueCode;

// A block header line; lists the value lines of its block (not owned). A new header adopts
// the values below it, a dying one hands them to the block above.
class KV_EXPORT GroupCode : public ParentCode, public NamedCode
{
public:
    GroupCode(const QTextBlock& block, CodeNode* preceding, unsigned int subType);
    ~GroupCode() override;

    unsigned int subType() const { return m_subType; }
    const QList<ValueCode*>& values() const { return m_values; }
    // The value lines; a group whose children are other nodes (a definition block's
    // sub-blocks) still counts its values here.
    unsigned valueCount() const { return unsigned(m_values.size()); }
    ValueCode* valueAt(unsigned int row) const;
    // First value in row order whose name() equals `name`; null when none.
    ValueCode* valueByName(const QString& name) const;
    QVariant value(const QString& name) const;
    // Removes the value's line from the text.
    void removeValue(unsigned int row);

    // Until the next top-level header (or animation); the line count at the end of text.
    int lastLine() const override;
    unsigned childCount() const override;
    int childIndex(CodeNode* node) const override;
    CodeNode* childAt(unsigned int row) const override;
    // `row` is clamped to the list.
    void insertChild(CodeNode* node, unsigned int row) override;
    void removeChild(CodeNode* node) override;

    // Write a new value line into the block; the node of the line after the edit, or null.
    virtual ValueCode* insertValue(unsigned int row, const QString& key, const QString& value, bool flag) = 0;
    virtual ValueCode* addValue(const QString& key, const QString& value, bool flag) = 0;

    // Whether what the header reported about its block's lines no longer holds for them;
    // the document then reads the header line again at the end of its pass.
    virtual bool headerOutdated() const { return false; }

protected:
    // For a header re-typed by the parser.
    void setSubTypeValue(unsigned int subType);

private:
    QList<ValueCode*> m_values;
    unsigned int m_subType;
};

} // namespace KV
