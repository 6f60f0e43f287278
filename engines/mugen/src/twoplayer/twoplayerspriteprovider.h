#pragma once

#include "mugenglobal.h"

#include "graphics/mgraphicsrenderer.h"

#include "kv/graphics/spriteprovider.h"

#include <QSize>

class MAnimation;
class MFrame;

namespace KV {
class Animations;
class Project;
class Sprite;
} // namespace KV

// The two sprites of the state editor's two-character tools: item 0 is player 1 at the main
// cross, item 1 player 2 at the secondary cross. Refers to the open projects' animations
// and sprites without owning them; they must outlive the provider.
class TwoPlayerSpriteProvider : public KV::SpriteProvider
{
public:
    struct Item
    {
        // Binds the project (not null) and its scale, local size and animation file; the
        // view ratio becomes the view width over the local width. The current animation,
        // frame and sprite stay.
        void setProject(KV::Project* project, QSize viewSize);

        MGraphicsRenderer::SpriteInfo info;
        KV::Project* project = nullptr;
        KV::Animations* animations = nullptr;
        MAnimation* animation = nullptr;
        MFrame* frame = nullptr;
        KV::Sprite* sprite = nullptr;
        QSize localSize{-1, -1};
        double scaleX = 0;
        double scaleY = 0;
        float ratio = 0;
    };

    TwoPlayerSpriteProvider();

    unsigned count() const override;
    Info& get(unsigned int index) override;
    const Info& get(unsigned int index) const override;

    // Entry `index` of the player's animation file, or none; the record waits for setFrame.
    void setAnimation(unsigned int player, unsigned int index);
    // Frame `frameIndex` of the player's animation with its sprite looked up in the sprite
    // file of item `spriteSource`'s project; the flips toggle the frame's own.
    void setFrame(unsigned int player, int frameIndex, bool flipH, bool flipV, unsigned int spriteSource);

    Item items[2];

private:
    KV::Sprite* findSprite(const MFrame& frame, unsigned int spriteSource) const;
    static void place(Item& item, unsigned int player, bool flipH, bool flipV);
};
