#pragma once

#include "kv/core/progressivedeleter.h"

// Gives a sprite, palette or sound another counted data block; undo gives the old one back.
// Blocks names the kinds:
//   using Command = ...;  the archive's command base (with the data block m_data)
//   using Holder = ...;   the item whose block m_data is changed
//   using Block = ...;    the counted block
//   using Content = ...;  the archive's data block
//   static void changed(Holder*, Content*);  the archive's change notification
template <typename Blocks>
class SetDataCommand : public Blocks::Command
{
public:
    using Holder = typename Blocks::Holder;
    using Block = typename Blocks::Block;

    // Takes over one count of newBlock; counts the holder's current block.
    SetDataCommand(Holder* holder, Block* newBlock, typename Blocks::Content* content)
        : Blocks::Command(content), m_holder(holder), m_new(newBlock), m_old(holder->m_data)
    {
        if (m_old)
            m_old->addRef();
    }
    // Both counts go back through the deferred deleter, before the archive's data block.
    ~SetDataCommand() override
    {
        if (m_old)
            KV::ProgressiveDeleter::enqueue(static_cast<KV::Object*>(m_old), this->m_data);
        KV::ProgressiveDeleter::enqueue(static_cast<KV::Object*>(m_new), this->m_data);
    }
    void undo() override { take(m_old); }
    void redo() override { take(m_new); }

private:
    void take(Block* block)
    {
        if (block)
            block->addRef();
        if (m_holder->m_data)
            m_holder->m_data->release();
        m_holder->m_data = block;
        Blocks::changed(m_holder, this->m_data);
    }

    Holder* m_holder;
    Block* m_new;
    Block* m_old;
};
