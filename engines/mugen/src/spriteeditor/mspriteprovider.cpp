/*
 * Presents the editor's current sprite as a list of at most one entry; get() returns the same
 * referenced record whatever the index.
 */
#include "mspriteprovider.h"

#include "kv/spriteeditor/spriteeditor.h"

MSpriteProvider::MSpriteProvider(const KV::SpriteEditor& editor, MGraphicsRenderer::SpriteInfo& info)
    : m_editor(editor), m_info(info)
{
}

unsigned MSpriteProvider::count() const
{
    return m_editor.currentSprite() ? 1 : 0;
}

KV::SpriteProvider::Info& MSpriteProvider::get(unsigned)
{
    return m_info;
}

const KV::SpriteProvider::Info& MSpriteProvider::get(unsigned) const
{
    return m_info;
}
