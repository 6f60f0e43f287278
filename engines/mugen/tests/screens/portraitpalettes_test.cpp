// The portraits' sprite sets keep only the palettes their sprites use.
#include "engine/platform/mpalette.h"
#include "engine/platform/msprite.h"
#include "engine/platform/msprites.h"
#include "engine/screens/mselectportraits.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

struct Released
{
    void operator()(Engine::MSprites* sprites) const { sprites->release(); }
};

// Colour arrays of four entries, each palette's first red its own number.
Engine::MPalette palette(unsigned char red)
{
    Engine::MHiColor colors[4];
    colors[0].r = red;
    return Engine::MPalette(colors, 4, Engine::MPalette::KeepColors | Engine::MPalette::CopyColors);
}

Engine::MSprite spriteOn(int palette)
{
    Engine::MSprite sprite;
    sprite.m_palette = palette;
    return sprite;
}

TEST(PortraitPalettes, UnusedPalettesGoAndTheSpritesFollowTheirs)
{
    std::unique_ptr<Engine::MSprites, Released> sprites(Engine::MSprites::create(4, 4, 4));
    ASSERT_TRUE(sprites);
    auto& palettes = *sprites->m_palettes;
    const int main = palettes.add(0, 0, palette(10));
    const int first = palettes.add(1, 1, palette(11));
    const int own = palettes.add(9000, 0, palette(12));
    // A palette that refers to the main one's colours without owning them.
    Engine::MPalette shared = *palettes.itemAt(main);
    shared.m_owned = 0;
    const int link = palettes.add(2, 0, shared);
    sprites->m_sprites->add(9000, 0, spriteOn(own));
    sprites->m_sprites->add(9000, 1, spriteOn(link));
    sprites->m_sprites->add(9000, 2, spriteOn(first));
    sprites->m_sprites->add(9000, 3, spriteOn(-1));

    Engine::MSelectPortraits::compactPalettes(*sprites);

    auto& kept = *sprites->m_palettes;
    EXPECT_EQ(kept.count(), 3u);
    EXPECT_LT(kept.find(0, 0), 0);
    const struct
    {
        int number;
        int group;
        int index;
        unsigned char red;
    } cases[] = {{0, 9000, 0, 12}, {1, 2, 0, 10}, {2, 1, 1, 11}};
    for (const auto& c : cases) {
        const int at = sprites->m_sprites->find(9000, c.number);
        ASSERT_GE(at, 0);
        const int p = sprites->m_sprites->itemAt(at)->m_palette;
        ASSERT_EQ(p, kept.find(c.group, c.index)) << c.number;
        // The dropped main palette's colours live on in the palette that shared them.
        const Engine::MPalette& used = *kept.itemAt(p);
        ASSERT_NE(used.colors(), nullptr);
        EXPECT_EQ(used.colors()[0].r, c.red) << c.number;
        EXPECT_TRUE(used.m_owned) << c.number;
    }
    EXPECT_EQ(sprites->m_sprites->itemAt(sprites->m_sprites->find(9000, 3))->m_palette, -1);
}

} // namespace
