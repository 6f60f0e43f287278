#pragma once

#include "mugenglobal.h"

#include "graphics/mgraphicsrenderer.h"

#include "kv/graphics/spriteprovider.h"

namespace KV {
class SpriteEditor;
} // namespace KV

// The sprite view's one sprite: the editor's draw record while it has a current sprite.
class MSpriteProvider : public KV::SpriteProvider
{
public:
    // Both outlive the provider.
    MSpriteProvider(const KV::SpriteEditor& editor, MGraphicsRenderer::SpriteInfo& info);

    unsigned count() const override;
    Info& get(unsigned index) override;
    const Info& get(unsigned index) const override;

private:
    const KV::SpriteEditor& m_editor;
    MGraphicsRenderer::SpriteInfo& m_info;
};
