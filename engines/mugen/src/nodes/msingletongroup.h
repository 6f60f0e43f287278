#pragma once

#include "document/mcodedocument.h"
#include "nodes/mgroup.h"

// A block that occurs once in its file (information, files, camera and the like). It sits
// under the document's root, and the document hears of every parameter line added to it,
// removed from it or changed in it.
class MSingletonGroup : public MGroup
{
public:
    MSingletonGroup(const QTextBlock& block, KV::CodeNode* preceding, quint32 key,
                    const char* langPrefix);
    // Its lines leave it with it: they are announced as removed, then the core hands them
    // to the block above.
    ~MSingletonGroup() override;

    void insertChild(KV::CodeNode* node, unsigned int index) override;
    void removeChild(KV::CodeNode* node) override;
    void childChanged(KV::CodeNode* node) override;
    // A line taken in while it was being built, now with its fields.
    void valueAdded(MValue* value) override;

    // Tells the document about one of the block's values, once the block has a parent.
    // A value being built is announced once its fields are set, through valueAdded().
    void notify(MCodeDocument::ChangeReason reason, const MValue* value) const;
};
