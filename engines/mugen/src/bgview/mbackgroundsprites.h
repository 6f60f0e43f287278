#pragma once

#include "graphics/mgraphicsrenderer.h"

#include "kv/graphics/spriteprovider.h"

#include <vector>

class MBackgroundDef;

// The renderer's records of a background definition: one per element in list order, taken
// from the elements' draw records after a played tick. The records keep their painter
// caches from tick to tick.
class MBackgroundSprites : public KV::SpriteProvider
{
public:
    // Not owned; null shows nothing.
    void setDefinition(MBackgroundDef* definition);
    MBackgroundDef* definition() const { return m_definition; }

    // Takes every element's draw record as it stands.
    void update();
    // Once the renderer has placed the records: the definition's parallax step over their
    // screen fields, and its results back into the records. `zoom` is the renderer's.
    void updateParallax(QPointF zoom, double screenPixels, double originX);

    unsigned count() const override;
    Info& get(unsigned int index) override;
    const Info& get(unsigned int index) const override;

private:
    MBackgroundDef* m_definition = nullptr;
    std::vector<MGraphicsRenderer::SpriteInfo> m_infos;
};
