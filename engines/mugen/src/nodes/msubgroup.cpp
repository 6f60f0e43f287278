/*
 * Places a newly built block in the tree by what stands directly above it: first under a
 * definition, or right after a sibling, as long as both are of the same class.
 */
#include "msubgroup.h"

#include "nodes/mgroupdef.h"
#include "parser/mdescriptorids.h"

MSubGroup::MSubGroup(const QTextBlock& block, KV::CodeNode* preceding, quint32 key, quint32 headerForm,
                     int number, const QString& name)
    : MGroup(block, preceding, key, nullptr, headerForm, number, name)
{
    KV::CodeNode* above = KV::CodeNode::previous(Group, 0);
    if (auto* definition = dynamic_cast<MGroupDef*>(above)) {
        if (MDescriptorIds::classOf(definition->key()) == MDescriptorIds::classOf(key))
            definition->insertChild(this, 0);
    } else if (auto* sibling = dynamic_cast<MSubGroup*>(above)) {
        auto* definition = dynamic_cast<MGroupDef*>(sibling->parent());
        // The place is one past the sibling: with it at index 2, this block goes in at 3.
        if (definition && MDescriptorIds::classOf(sibling->key()) == MDescriptorIds::classOf(key))
            definition->insertChild(this, unsigned(definition->childIndex(sibling) + 1));
    }
}
