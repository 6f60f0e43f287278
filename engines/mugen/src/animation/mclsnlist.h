#pragma once

#include "mugenglobal.h"

#include "kv/code/contactboxescode.h"
#include "kv/code/parentcode.h"

class MCLSNBox;

namespace KV {
class CodeDocument;
}

// A "Clsn2: n" header of an animation and the box lines right below it. Types: 1 Clsn1,
// 2 Clsn2, 5 Clsn1Default, 6 Clsn2Default. Its boxes are the box lines that follow it, up
// to the next header or frame, as a fresh read of the text gives them.
class MCLSNList : public KV::ParentCode, public KV::ContactBoxesCode
{
public:
    static const Type ListType = Type(64);

    MCLSNList(const QTextBlock& block, KV::CodeNode* preceding, KV::ContactBoxCode::BoxType type);
    // Boxes left below join the list directly above; that list's numbers follow.
    ~MCLSNList() override;

    // 1 for Clsn1, 2 for Clsn2.
    unsigned kind() const { return (boxType() & 2) ? 2 : 1; }
    bool isDefault() const { return boxType() & 4; }
    // "Clsn2Default: 3".
    static QString headerText(unsigned kind, bool isDefault, unsigned count);
    // Inserts `text` as a line of its own in front of line `line` (from 0).
    static void insertAtLine(KV::CodeDocument& document, int line, const QString& text);

    // The frame the list applies to; null when none takes it.
    KV::FrameCode* parent() const override;
    unsigned count() const override;
    KV::ContactBoxCode* at(unsigned int row) const override;
    // Writes a box line after the last one and the new count; one undo step.
    KV::ContactBoxCode* add(const QRect& rect) override;
    void removeAt(unsigned int row) override;
    // Removes the header and its box lines in one edit.
    void clear() override;

    // Rewrites the header with the number of boxes; a list without boxes loses its header.
    void updateCount();
    // Makes the list a default list or a list of its frame alone.
    void setDefault(bool on);

    // The line of the last box, or the own line.
    int lastLine() const override;
    unsigned childCount() const override;
    int childIndex(KV::CodeNode* node) const override;
    KV::CodeNode* childAt(unsigned int row) const override;

private:
    // The first box line after the header; null when none.
    MCLSNBox* firstBox() const;
    // The header above, with only box lines between; null when none.
    MCLSNList* listAbove() const;
    // Writes every box line with its place in the list, and the count; one undo step with
    // the edit before it.
    void renumber();
};
