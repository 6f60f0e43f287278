#pragma once

#include "kv/code/codenode.h"

#include <QString>

// The walks along the document's line order that keep a definition's list of blocks
// (elements, controllers) equal to what a fresh read of the text gives: a block joins the
// definition above it when their words match, a definition takes the blocks below it up
// to the next definition, and a definition that goes hands them to the one above.
// `Def` offers takes(), items(), insertItem() and removeItem(); `Item` offers
// headerWord() and definition().
template <class Def, class Item>
class MBGWalk
{
public:
    static Def* asDefinition(KV::CodeNode* node)
    {
        return node->type() == KV::CodeNode::Group ? dynamic_cast<Def*>(node) : nullptr;
    }

    static Item* asItem(KV::CodeNode* node)
    {
        return node->type() == KV::CodeNode::Group ? dynamic_cast<Item*>(node) : nullptr;
    }

    // Appends the blocks `definition` takes from the nodes after `from` to the next
    // definition; other groups on the way do not end the walk.
    static void adopt(Def* definition, const KV::CodeNode* from)
    {
        for (KV::CodeNode* n = from->next(); n && !asDefinition(n); n = n->next()) {
            Item* item = asItem(n);
            if (!item)
                continue;
            detach(item);
            if (definition->takes(item->headerWord()))
                definition->insertItem(item, definition->items().size());
        }
    }

    // Empties the definition's list; the definition above now reaches down to the next
    // one. A header replaced by the parser is out of the chain already: its stand-in leads
    // to what followed it.
    static void handOver(Def* definition)
    {
        while (!definition->items().isEmpty())
            definition->removeItem(definition->items().last());
        KV::CodeNode* from = definition->next() ? static_cast<KV::CodeNode*>(definition) : definition->previous();
        for (KV::CodeNode* n = definition->previous(); n && from; n = n->previous()) {
            if (Def* above = asDefinition(n)) {
                adopt(above, from);
                return;
            }
        }
    }

    // Places a new or renamed block: after the block with its word above it, or first in
    // the nearest definition above when that takes it.
    static void attach(Item* item)
    {
        for (KV::CodeNode* n = item->previous(); n; n = n->previous()) {
            if (Def* definition = asDefinition(n)) {
                if (definition->takes(item->headerWord()))
                    definition->insertItem(item, 0);
                return;
            }
            Item* above = asItem(n);
            if (above && above->headerWord().compare(item->headerWord(), Qt::CaseInsensitive) == 0) {
                if (Def* definition = above->definition()) {
                    const auto& items = definition->items();
                    definition->insertItem(item, items.endsWith(above) ? items.size() : items.indexOf(above) + 1);
                }
                return;
            }
        }
    }

    static void detach(Item* item)
    {
        if (Def* definition = item->definition())
            definition->removeItem(item);
    }

    // The definition's list again after its word changed.
    static void readopt(Def* definition)
    {
        while (!definition->items().isEmpty())
            definition->removeItem(definition->items().last());
        adopt(definition, definition);
    }
};
