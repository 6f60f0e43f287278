#pragma once

#include <QString>
#include <QStringList>

class QTextBlock;

namespace KV {
class CodeDocument;
}

// Re-indents (or also re-spaces) a range of lines of an engine definition document. Lines
// are trimmed, contact boxes get one tab, the "=" of key lines goes to a tab column shared
// by every block of the same alignment class in the document, and the trailing comments of
// each block whose header lies in the range line up. Formatting also puts a space after the
// key's "=" and, in state blocks, spaces the operators of the value. Only whitespace
// changes; the lines that change are written in one undo step, and a call that changes
// nothing leaves the undo stack alone.
class MCodeReformatter
{
public:
    explicit MCodeReformatter(KV::CodeDocument& document);

    // Lines `first` to `last` (from 0, both included; clipped to the document).
    void reformat(uint first, uint last, bool indentOnly);

    // The alignment class of a block header: 1 for the constants blocks "Data", "Size",
    // "Velocity" and "Movement" (any letter case), 0 for every other block.
    static int groupIndex(const QString& header);

private:
    struct KeyColumn
    {
        bool measured = false;
        int column = 0;
    };

    QString formatLine(const QTextBlock& block, const QString& text);
    void formatKeyLine(QString& s);
    int keyColumn(int alignClass);
    int widestKey(int alignClass) const;
    void alignComments();
    int blockCodeWidth(int header) const;
    void writeChanges();
    // The text of line `line` as this call has left it so far.
    QString lineText(int line, const QTextBlock& block) const;

    KV::CodeDocument& m_document;
    bool m_indentOnly = false;
    int m_first = 0;
    // The new texts of the range's lines, and their texts before the call.
    QStringList m_lines;
    QStringList m_original;
    int m_class = -1;
    bool m_stateBlock = false;
    KeyColumn m_columns[2];
};
