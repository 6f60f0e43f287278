/*
 * Holds the sprites and palettes of one set in two grouped maps and releases them together. A
 * sprite names its palette by slot number, set by linkToPalette, and remappedPalette may exchange
 * that slot for another when a remap table is active. The decompression buffer and the remap table
 * are shared by all sets; initializeSprites must run before sprites kept compressed can be drawn.
 */
#include "msprites.h"

#include "engine/platform/mfile.h"
#include "engine/platform/mpaletteremaptable.h"
#include "engine/platform/spritedecoders.h"
#include "engine/support/mlogger.h"
#include "engine/support/mmemory.h"

#include <new>

namespace Engine {

// With bit 0 set, as it is at the start, cleanUp frees the set's file data.
std::uint32_t g_spriteFlags = 1;
// Null means that each palette is used as it is.
const MPaletteRemapTable* MSprites::s_remapTable = nullptr;

namespace {

// The decompression buffer of sprites kept compressed, which decode into it for each draw.
std::uint8_t* s_decompressionBuffer = nullptr;
// Stays 0 while there is no buffer, so that every request for space is refused.
std::size_t s_decompressionBytes = 0;

} // namespace

MSprites* MSprites::create(unsigned spriteCapacity, unsigned paletteCapacity, unsigned growStep)
{
    auto* set = new (std::nothrow) MSprites;
    if (!set)
        return nullptr;
    set->m_sprites.reset(new (std::nothrow) MGroupedMap<MSprite>(spriteCapacity, growStep));
    set->m_palettes.reset(new (std::nothrow) MGroupedMap<MPalette>(paletteCapacity, growStep));
    if (!set->m_sprites || !set->m_sprites->isValid() || !set->m_palettes || !set->m_palettes->isValid()) {
        // The destructor tests each map for null, so a half-made set can be released the same way.
        set->release();
        return nullptr;
    }
    return set;
}

bool MSprites::hasPalette(int group, int number) const
{
    return m_palettes && m_palettes->find(group, number) >= 0;
}

void MSprites::release()
{
    // The set must have been made with new, as create does, and must not be touched afterwards.
    delete this;
}

MSprites::~MSprites()
{
    if (m_palettes) {
        // Walks the whole capacity and skips unused slots. MSprite has no destructor, so dropping
        // the map alone would leave the sprites' data allocated.
        for (unsigned i = 0; i < m_palettes->capacity(); ++i) {
            if (m_palettes->slotAt(int(i))->used)
                m_palettes->itemAt(int(i))->destroy();
        }
    }
    if (m_sprites) {
        for (unsigned i = 0; i < m_sprites->capacity(); ++i) {
            if (m_sprites->slotAt(int(i))->used)
                m_sprites->itemAt(int(i))->destroy();
        }
    }
    MMemory::free(m_fileData);
}

MSprites* MSprites::fromImage(MFile* file, unsigned colors)
{
    MSprites* set = create(1, 1, 1);
    if (!set)
        return nullptr;
    MImage image;
    if (!loadImage(file, image, false, false)) {
        set->release();
        return nullptr;
    }
    // Folds the indices into the wanted range: with 16 colors, index 35 becomes 3. A count of 0 or
    // above 255 leaves the pixels alone.
    if (image.depth == 8 && colors >= 1 && colors <= 255) {
        for (std::uint32_t i = 0; i < image.length; ++i)
            image.pixels[i] = std::uint8_t(image.pixels[i] % colors);
    }
    const MSize size{int(image.width), int(image.height)};
    // The sprite has charge of the pixels from here on, and frees them itself if it fails.
    // Paletted images are padded with index 0 under forcePot; deeper ones are stretched.
    MSprite sprite(image.pixels, image.length, MSprite::Raw, size, image.depth, MPoint{0, 0},
                   MRect{0, 0, size.width, size.height}, MSprite::TakeData | (image.depth <= 8 ? 1u << 8 : 0u));
    MPalette palette(image.palette, 256, MPalette::TakeColors | (colors < 256 ? MPalette::KeepColors : 0u));
    // Neither object is in the set yet, so releasing the set would not free them. A palette is
    // required even for an image without indexed pixels.
    if (!sprite.hasData() || !palette.m_data) {
        sprite.destroy();
        palette.destroy();
        set->release();
        return nullptr;
    }
    set->m_sprites->add(0, 0, sprite);
    set->m_palettes->add(0, 0, palette);
    return set;
}

int MSprites::loadPalette(MFile* file, int group, int number)
{
    MHiColor colours[256];
    for (MHiColor& c : colours)
        c = MHiColor{0, 0, 0, 255};
    std::uint8_t rgb[3];
    // The file lists its colours from the last to the first: the first three bytes are colour 255.
    // A short file leaves the remaining lower indices black.
    for (int i = 255; i >= 0 && file->read(rgb, 3, 1) == 1; --i)
        colours[i] = MHiColor{rgb[0], rgb[1], rgb[2], 255};
    // Index 0 is the transparent colour, whatever the file gives for it.
    colours[0].a = 0;
    const MPalette palette(colours, 256, MPalette::CopyColors);
    if (!palette.m_data)
        return -1;
    const int slot = m_palettes->add(group, number, palette);
    if (slot < 0) {
        // The set refused the palette, so its colours are still this method's to release.
        MPalette(palette).destroy();
        return -1;
    }
    return slot;
}

void MSprites::cleanUp()
{
    // No sprite may still point into the file data when this runs.
    if (g_spriteFlags & 1) {
        MMemory::free(m_fileData);
        m_fileData = nullptr;
    }
    m_sprites->resize(m_sprites->count());
    m_palettes->resize(m_palettes->count());
}

bool MSprites::validate() const
{
    // Looks at the first count() slots without testing whether they are used, so it expects the
    // items to stand there without gaps. A sprite with no palette, or with a slot number outside
    // the set, still passes.
    for (unsigned i = 0; i < m_sprites->count(); ++i) {
        const MSprite* sprite = m_sprites->itemAt(int(i));
        if (!sprite->m_data)
            return false;
        if (sprite->m_depth <= 8 && sprite->m_palette >= 0 && unsigned(sprite->m_palette) < m_palettes->count()
            && !m_palettes->itemAt(sprite->m_palette)->m_data)
            return false;
    }
    return true;
}

const MPalette* MSprites::remappedPalette(int index) const
{
    if (index < 0 || unsigned(index) >= m_palettes->capacity())
        return nullptr;
    const MGroupedMapRAW::Slot* own = m_palettes->slotAt(index);
    const MPaletteRemapTable* table = s_remapTable;
    if (table && own->used) {
        for (int i = 0; i < table->m_entryCount; ++i) {
            const MDebugPaletteRemapInfo& e = table->m_entries[i];
            if (e.sourceGroup != own->group || e.sourceNumber != own->number || e.destinationGroup < 0
                || e.destinationNumber < 0)
                continue;
            // The first matching entry whose target is in this set wins; one with a missing target
            // is passed over. The result is not mapped again: with 1,1 to 1,2 and 1,2 to 1,3,
            // palette 1,1 yields 1,2.
            const int slot = m_palettes->find(e.destinationGroup, e.destinationNumber);
            if (slot >= 0)
                return m_palettes->itemAt(slot);
        }
    }
    return m_palettes->itemAt(index);
}

bool MSprites::linkToPalette(MSprite* sprite, int group, int number)
{
    const int slot = m_palettes->find(group, number);
    if (slot < 0)
        return false;
    // An 8-bit sprite needs 256 colours, as its pixels may use any index. On refusal it keeps the
    // palette it had.
    if (sprite->m_depth <= 8 && m_palettes->itemAt(slot)->m_colorCount < (1u << sprite->m_depth))
        return false;
    sprite->m_palette = slot;
    return true;
}

bool MSprites::initializeSprites(unsigned bytes)
{
    // Drops an earlier buffer first, so a repeated call replaces it.
    releaseSprites();
    // Rounds up to whole kilobytes: 1025 becomes 2048. Widening before the addition keeps a count
    // near the 32-bit limit from wrapping where size_t is wider.
    const std::size_t size = (std::size_t(bytes) + 1023) / 1024 * 1024;
    s_decompressionBuffer = static_cast<std::uint8_t*>(MMemory::alloc(size));
    s_decompressionBytes = s_decompressionBuffer ? size : 0;
    return s_decompressionBuffer && initEvents();
}

void MSprites::releaseSprites()
{
    releaseEvents();
    MMemory::free(s_decompressionBuffer);
    s_decompressionBuffer = nullptr;
    s_decompressionBytes = 0;
}

std::uint8_t* MSprites::decompressionBuffer(std::uint32_t bytes)
{
    // Each successful call returns the same block, so a new decode overwrites the last one.
    return bytes <= s_decompressionBytes ? s_decompressionBuffer : nullptr;
}

void MSprites::logEstimate(const char* name) const
{
    std::uint64_t system = 0;
    std::uint64_t texture = 0;
    for (unsigned i = 0; i < m_palettes->count(); ++i) {
        const MPalette* p = m_palettes->itemAt(int(i));
        if (p->m_isBitmap) {
            system += 24;
            texture += 1024;
        } else {
            system += std::uint64_t(p->m_colorCount) * 4 + 16;
        }
    }
    for (unsigned i = 0; i < m_sprites->count(); ++i) {
        const MSprite* s = m_sprites->itemAt(int(i));
        // A link adds only its fixed share, since the data it points to is counted with the owner.
        if (!s->ownsData()) {
            system += 64;
        } else if (s->dataType() == MSprite::Bitmap) {
            system += 72;
            // Rows are rounded up to 4 bytes: a 10x10 sprite of 8 bits counts 12 x 10 = 120.
            texture += std::uint64_t(s->m_height) * ((std::uint64_t(s->m_width) * s->m_depth / 8 + 3) / 4 * 4);
        } else {
            system += 64 + std::uint64_t(s->m_dataLength);
        }
    }
    MLogger::log(7, "SFF %s estimated mem use: %uk sys %uk tex\n", name, unsigned((system + 560) / 1024),
                 unsigned(texture / 1024));
}

} // namespace Engine
