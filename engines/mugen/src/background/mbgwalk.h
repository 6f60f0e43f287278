#pragma once

#include "kv/code/codenode.h"

#include <QList>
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
                if (Def* definition = above->definition())
                    definition->insertItem(item, rowOf(definition->items(), above) + 1);
                return;
            }
        }
    }

    // The row of `item` in a definition's list, -1 when it is not there. The last row is
    // looked at first: a definition gives its blocks up last first, a file read or torn down
    // line by line meets them at one of the two ends.
    static int rowOf(const QList<Item*>& items, const Item* item)
    {
        const int last = items.size() - 1;
        if (last >= 0 && items.at(last) == item)
            return last;
        return items.indexOf(const_cast<Item*>(item));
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
