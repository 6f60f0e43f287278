#pragma once

#include "mugenglobal.h"

#include "engine/platform/mpalette.h"
#include "engine/platform/msprite.h"
#include "engine/support/mgroupedmap.h"

#include <cstdint>
#include <memory>

namespace KV {
class Sprites;
} // namespace KV

namespace Engine {

class MFile;
class MPaletteRemapTable;

// Bit 0: compressed sprite data is decoded when loaded, and the file's data block goes once
// the load ends.
extern std::uint32_t g_spriteFlags;

// A sprite set: the sprites and palettes of one character, stage, screen or font, keyed by
// (group, number). Sprites name their palette by its slot. Made by the loaders (or create),
// ended by release.
class MSprites
{
public:
    static MSprites* create(unsigned spriteCapacity, unsigned paletteCapacity, unsigned growStep);
    // Destroys every palette and sprite, both maps and the file data, then the set.
    void release();

    // An SFF file (1.01, 2.00, 2.01) or a text sprite list from the file's position;
    // `baseFolder` resolves the list's names (null: as given); `filter` (may be null) is
    // (group, number) pairs ended by a group of -1. Null on failure.
    static MSprites* fromFile(MFile* file, const char* baseFolder, bool* loadError, const int* filter);
    // The file by its type: a PCX or PNG image, an SFF, or else a text list beside it; logs
    // the memory estimate.
    static MSprites* fromFile(const char* name, bool* loadError);
    // One sprite (0, 0) and its colour table as palette (0, 0); `colors` from 1 to 255 reduces
    // the pixels modulo it and keeps the palette as colours.
    static MSprites* fromImage(MFile* file, unsigned colors);
    // The editor's sprite model of the open project, copied: edits there never reach it.
    static MSprites* fromProject(const KV::Sprites* sprites);

    // An ACT palette (first triple last) under the key; its slot or -1.
    int loadPalette(MFile* file, int group, int number);
    void cleanUp();
    bool validate() const;
    // The palette to draw a sprite whose palette slot is `index`, under s_remapTable.
    const MPalette* remappedPalette(int index) const;
    bool hasPalette(int group, int number) const;
    // False without the palette, or when an indexed sprite would need more colours.
    bool linkToPalette(MSprite* sprite, int group, int number);

    // The decompression buffer of `bytes` rounded up to whole KiB.
    static bool initializeSprites(unsigned bytes);
    static void releaseSprites();
    // The decompression buffer when it holds `bytes`, else null; what is decoded into it
    // lasts until the next use.
    static std::uint8_t* decompressionBuffer(std::uint32_t bytes);
    static bool initEvents() { return true; }
    static void releaseEvents() {}
    static int processEvent() { return 0; }
    static void waitForBitmaps() {}

    // The remap table in force while drawing; null for none.
    static const MPaletteRemapTable* s_remapTable;

    std::unique_ptr<MGroupedMap<MSprite>> m_sprites;
    std::uint8_t* m_fileData = nullptr;
    std::unique_ptr<MGroupedMap<MPalette>> m_palettes;
    std::uint32_t m_version = 0;

private:
    MSprites() = default;
    ~MSprites();
    MSprites(const MSprites&) = delete;
    MSprites& operator=(const MSprites&) = delete;

    static MSprites* loadSFFv1(MFile* file, const std::uint8_t* start, const int* filter, int filterCount);
    static MSprites* loadSFFv2(MFile* file, const std::uint8_t* start, const int* filter, int filterCount);
    static MSprites* loadTextList(MFile* file, const char* baseFolder);
    void logEstimate(const char* name) const;
};

} // namespace Engine
