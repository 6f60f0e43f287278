// The sprite-set loaders: SFF 1.01, SFF 2.00 and 2.01, single images and the project's model.
#include "msprites.h"

#include "engine/flow/mgamesystem.h"
#include "engine/platform/mfile.h"
#include "engine/platform/mgraphicssystem.h"
#include "engine/platform/spritedecoders.h"
#include "engine/support/criticalerror.h"
#include "engine/support/mlogger.h"
#include "engine/platform/mtextfile.h"
#include "engine/support/mmemory.h"
#include "engine/support/mstring.h"
#include "media/msprites.h"

#include "kv/core/rgba.h"
#include "kv/media/palette.h"
#include "kv/media/palettes.h"
#include "kv/media/sprite.h"
#include "kv/media/sprites.h"
#include "kv/media/subitem.h"

#include <QImage>
#include <QString>
#include <QVariant>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace Engine {

namespace {

// The bytes fromFile has read before it calls an SFF loader; loadSFFv1 also refuses a subfile that
// starts below this offset.
constexpr std::size_t HeaderBytes = 512;
constexpr std::size_t V1SubHeaderBytes = 32;
constexpr std::size_t V2SpriteNodeBytes = 28;
constexpr std::size_t V2PaletteNodeBytes = 16;
// 256 colours of three bytes each: 256 * 3 = 768.
constexpr std::size_t PaletteBytes = 768;
// Versions as u32() reads them, low byte first: the file bytes 00 01 00 01 give 0x01000100.
constexpr std::uint32_t V101 = 0x01000100;
constexpr std::uint32_t V200 = 0x02000000;
constexpr std::uint32_t V201 = 0x02000100;

// Little-endian, whatever the host's byte order or the pointer's alignment.
std::uint32_t u32(const std::uint8_t* p)
{
    // Each byte is widened before its shift: p[3] << 24 on a plain int would overflow from 128 up.
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

// Little-endian and unsigned. Callers cast signed fields to int16_t, so the bytes FF FF become
// 65535 and then -1.
std::uint16_t u16(const std::uint8_t* p)
{
    return std::uint16_t(p[0] | p[1] << 8);
}

// True when `length` bytes at `offset` lie inside `size`. The test subtracts instead of adding, so
// huge values cannot wrap: offset 100, length 50, size 120 compares 50 with 20 and fails.
bool fits(std::uint64_t offset, std::uint64_t length, std::uint64_t size)
{
    return offset <= size && length <= size - offset;
}

// `count` is in pairs, not ints. A null filter comes with a count of 0 and would match nothing
// here, so callers test for null first, where it means "load all".
bool wanted(const int* filter, int count, int group, int number)
{
    for (int i = 0; i < count; ++i) {
        if (filter[2 * i] == group && filter[2 * i + 1] == number)
            return true;
    }
    return false;
}

// Reads `length` bytes at `offset` into a new block; null on failure.
std::uint8_t* readBlock(MFile* file, std::uint64_t offset, std::uint64_t length)
{
    // At least one byte is asked for, so that an empty block still gives a pointer and null can
    // mean failure alone. The block becomes the caller's, to be ended with MMemory::free or handed
    // to an owner.
    auto* block = static_cast<std::uint8_t*>(MMemory::alloc(std::size_t(std::max<std::uint64_t>(length, 1))));
    if (!block)
        return nullptr;
    if (!file->seek(qint64(offset), MFile::SeekStart) || file->read(block, 1, std::size_t(length)) != length) {
        MMemory::free(block);
        return nullptr;
    }
    return block;
}

// 256 colours from RGB triples (entry 0 transparent).
void rgbPalette(const std::uint8_t* rgb, MHiColor (&colours)[256])
{
    // Reads 768 bytes from `rgb`; the callers check that length first.
    for (int i = 0; i < 256; ++i)
        colours[i] = MHiColor{rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2], 255};
    colours[0].a = 0;
}

// The used fields of a version 1 subfile's 32 header bytes. The order must match the braced list
// in loadSFFv1, which fills it by position.
struct SubHeader
{
    // Absolute file offset of the next subfile; it also limits how far this one's data reaches.
    std::uint32_t next;
    // Zero marks a link: the pixels are those of the sprite in slot `link`.
    std::uint32_t length;
    std::int16_t x;
    std::int16_t y;
    std::int16_t group;
    std::int16_t number;
    std::uint16_t link;
    // Non-zero: the sprite is drawn with the palette last registered before it.
    std::uint8_t samePalette;
};

// One decoded sprite node of a version 2 file, filled by position in loadSFFv2, so the field order
// matters there.
struct V2Sprite
{
    std::int16_t group, number;
    std::uint16_t width, height;
    std::int16_t x, y;
    // Index of the node whose image is shared; read when `length` is 0.
    std::uint16_t link;
    std::uint8_t format, depth;
    // `offset` counts from the start of the literal or the translated block, not from the start of
    // the file.
    std::uint32_t offset, length;
    // `palette` is a palette node's index. Bit 0 of `flags` selects the translated block.
    std::uint16_t palette, flags;
};

// Numbers without a case here, such as 1 or 5 to 9, give Invalid. loadSFFv2 passes that on to the
// MSprite constructor and relies on its hasData() check afterwards.
MSprite::DataType kindOfFormat(unsigned format)
{
    switch (format) {
    case 0: return MSprite::Raw;
    case 2: return MSprite::RLE8;
    case 3: return MSprite::RLE5;
    case 4: return MSprite::LZ5;
    case 10: return MSprite::PNG8;
    case 11: return MSprite::PNG24;
    case 12: return MSprite::PNG32;
    default: return MSprite::Invalid;
    }
}

} // namespace

// Chooses the loader by content: the signature separates an SFF from a text list, then the version
// word separates the two SFF layouts. The caller owns the returned set and ends it with release.
MSprites* MSprites::fromFile(MFile* file, const char* baseFolder, bool*, const int* filter)
{
    if (!file)
        return nullptr;
    // Counts pairs up to the closing group: {0, 0, 9000, 0, -1} gives 2. A group of -1 can
    // therefore not be asked for.
    int filterCount = 0;
    while (filter && filter[2 * filterCount] != -1)
        ++filterCount;
    std::uint8_t start[HeaderBytes] = {};
    const qint64 at = file->position();
    // Twelve bytes are compared: the eleven letters and the zero after them. The version takes the
    // other four of the sixteen.
    if (file->read(start, 1, 16) != 16 || std::memcmp(start, "ElecbyteSpr", 12) != 0) {
        // The list parser must see the text from its first byte, so the sixteen bytes just read
        // are given back. A file shorter than that also lands here.
        file->seek(at, MFile::SeekStart);
        return loadTextList(file, baseFolder);
    }
    // The reasons go to the last-error text, where the loaders' reports find them.
    if (file->read(start + 16, 1, HeaderBytes - 16) != HeaderBytes - 16) {
        std::snprintf(g_lastError, sizeof g_lastError, "%s", "the file ends inside its SFF header");
        return nullptr;
    }
    const std::uint32_t version = u32(start + 12);
    MSprites* set = nullptr;
    if (version == V101) {
        set = loadSFFv1(file, start, filter, filterCount);
    } else if (version == V200 || version == V201) {
        set = loadSFFv2(file, start, filter, filterCount);
    } else {
        MLogger::log(7, "SFF version not supported: %08X\n", version);
        std::snprintf(g_lastError, sizeof g_lastError, "SFF version %08X is not supported", version);
        return nullptr;
    }
    if (!set) {
        // Text already in g_lastError is kept; this general sentence goes in only when there is
        // none.
        if (!g_lastError[0])
            std::snprintf(g_lastError, sizeof g_lastError, "the SFF %s data is damaged or cut short",
                          version == V101 ? "1.01" : "2");
        return nullptr;
    }
    // Text lists have returned above, so they keep version 0 and skip cleanUp. It has to wait for
    // the whole load, as the loaders still read from m_fileData while they build sprites.
    set->m_version = version;
    set->cleanUp();
    return set;
}

MSprites* MSprites::fromFile(const char* name, bool* loadError)
{
    // The deleter releases the file on every way out; the set does not depend on this handle
    // staying open.
    std::unique_ptr<MFile, void (*)(MFile*)> file(MFile::create(), [](MFile* f) { f->release(); });
    if (!file || !file->open(name, "rb"))
        return nullptr;
    MSprites* set = nullptr;
    const int type = MFile::typeFromFileName(name);
    if (type == 1 || type == 12) {
        set = fromImage(file.get(), 0);
    } else if (type == 2) {
        set = fromFile(file.get(), nullptr, loadError, nullptr);
    } else {
        // Keeps the folder with its last slash, of either kind: "data/fonts/a.def" gives
        // "data/fonts/". A bare name gives an empty folder.
        std::string folder(name);
        const std::size_t slash = folder.find_last_of("/\\");
        folder.resize(slash == std::string::npos ? 0 : slash + 1);
        // The signature is still tested in there, so an SFF under an unexpected extension loads as
        // one.
        set = fromFile(file.get(), folder.c_str(), loadError, nullptr);
    }
    if (set)
        set->logEstimate(name);
    return set;
}

namespace {

// Matches the whole bracketed word without regard to case: "[SPRITE]" is a "sprite" section,
// "[sprite 1]" is not. strncmp_ci is true on a match, the reverse of strncmp. The closing bracket
// is read only after the n letters matched, so the index stays inside the string.
bool isSection(const char* header, const char* name)
{
    const std::size_t n = std::strlen(name);
    return header && header[0] == '[' && strncmp_ci(header + 1, name, int(n)) && header[1 + n] == ']';
}

using FilePtr = std::unique_ptr<MFile, void (*)(MFile*)>;

// Gives an open file or an empty pointer, so callers need a single test for a bad path, a missing
// file and a failed open.
FilePtr openIn(const char* base, const char* name)
{
    char path[1024];
    FilePtr file(MFile::create(), [](MFile* f) { f->release(); });
    // snprintf returns the length it needed, so a name of 1024 characters or more counts as
    // unresolved instead of being opened cut short.
    const bool resolved = base ? MFile::absoluteFileName(path, sizeof path, name, base)
                               : std::snprintf(path, sizeof path, "%s", name) < int(sizeof path);
    if (!file || !resolved || !file->open(path, "rb"))
        return FilePtr(nullptr, [](MFile*) {});
    return file;
}

// The "id" and "file" every section needs; false after reporting the fault. `name` holds
// 256 bytes.
bool readEntry(MTextFile& text, const char* kind, int number, int& group, int& index, char* name)
{
    // Both numbers must be there; the sign is tested next, since -1 serves as "none" for ids and
    // slots in this loader.
    if (text.parameterVariadicValue("id", "%i,%i", &group, &index) != 2) {
        MGameSystem::error("%s %i missing id parameter\n", kind, number);
        return false;
    }
    if (group < 0 || index < 0) {
        MGameSystem::error("Invalid id for %s %i\n", kind, number);
        return false;
    }
    if (!text.parameterValueAsString("file", name, 256) || !name[0]) {
        MGameSystem::error("%s %i missing file parameter\n", kind, number);
        return false;
    }
    return true;
}

// What a later section naming the same image shares.
struct ListedImage
{
    // The name as the list spells it. The comparison is exact, so the same file under another
    // spelling is decoded again.
    std::string file;
    // Slot of the sprite that owns the pixels.
    int slot;
    // Size of the whole image, not of that section's rect; later sections divide by it for their
    // texture coordinates.
    MSize size;
};

} // namespace

// Sorts the sections first, then loads all palettes before any sprite, because sprites look their
// palette up by key wherever its section stands in the list. Files named more than once are loaded
// once and shared, with one owner each.
MSprites* MSprites::loadTextList(MFile* file, const char* baseFolder)
{
    std::unique_ptr<MTextFile, void (*)(MTextFile*)> text(MTextFile::create(), [](MTextFile* t) { t->release(); });
    if (!text || !text->load(*file, MTextFile::KeepNothing))
        return nullptr;
    std::vector<int> paletteSections;
    std::vector<int> spriteSections;
    for (unsigned i = 0; i < text->sectionCount(); ++i) {
        // nextSection steps on before it returns a header, so the position is set one back; for
        // the first section that is -1.
        text->setCurrentSection(int(i) - 1);
        const char* header = text->nextSection();
        if (isSection(header, "palette"))
            paletteSections.push_back(int(i));
        else if (isSection(header, "sprite"))
            spriteSections.push_back(int(i));
    }
    if (spriteSections.empty()) {
        MGameSystem::error("Need at least 1 sprite\n");
        return nullptr;
    }
    // One sprite slot per section. Palettes can outgrow their count, as a sprite may bring its own
    // colours further down.
    MSprites* set = create(unsigned(spriteSections.size()), unsigned(paletteSections.size()), 1);
    if (!set)
        return nullptr;
    // Releasing the set frees what is already in it. Whatever is not yet in a map or owned by a
    // sprite has to be freed by hand before this is called.
    auto fail = [set] {
        set->release();
        return nullptr;
    };
    char name[256];
    // Names of the palette files loaded so far, with the slot that owns their colours.
    std::vector<std::pair<std::string, int>> paletteFiles;
    for (std::size_t k = 0; k < paletteSections.size(); ++k) {
        const int number = int(k) + 1;
        text->setCurrentSection(paletteSections[k]);
        int group = 0;
        int index = 0;
        if (!readEntry(*text, "Palette", number, group, index, name))
            return fail();
        int slot = -1;
        for (const auto& earlier : paletteFiles) {
            if (earlier.first == name) {
                // The copy points at the same colours under a second key. With m_owned cleared,
                // the first palette alone frees them.
                MPalette shared = *set->m_palettes->itemAt(earlier.second);
                shared.m_owned = 0;
                slot = set->m_palettes->add(group, index, shared);
                if (slot < 0)
                    return fail();
                break;
            }
        }
        if (slot < 0) {
            FilePtr act = openIn(baseFolder, name);
            if (!act || (slot = set->loadPalette(act.get(), group, index)) < 0)
                return fail();
            // Recorded for loaded files only, so a later share is copied from the owner and not
            // from another share.
            paletteFiles.emplace_back(name, slot);
        }
    }
    std::vector<ListedImage> images;
    for (std::size_t k = 0; k < spriteSections.size(); ++k) {
        const int number = int(k) + 1;
        text->setCurrentSection(spriteSections[k]);
        int group = 0;
        int index = 0;
        if (!readEntry(*text, "Sprite", number, group, index, name))
            return fail();
        // A key that gets no slot skips its section without ending the load; nothing more of that
        // section is checked.
        const int slot = set->m_sprites->insert(group, index);
        if (slot < 0)
            continue;
        MPoint axis;
        if (text->parameterVariadicValue("axis", "%i,%i", &axis.x, &axis.y) != 2) {
            MGameSystem::error("Sprite %i missing axis parameter\n", number);
            return fail();
        }
        // x, y, width and height. Unless all four are given, the sprite covers the whole image.
        int rect[4] = {0, 0, -1, -1};
        const bool hasRect = text->parameterVariadicValue("rect", "%i,%i,%i,%i", &rect[0], &rect[1], &rect[2],
                                                          &rect[3]) == 4;
        int paletteId[2] = {-1, -1};
        const bool namesPalette = text->parameterVariadicValue("palette", "%i,%i", &paletteId[0], &paletteId[1]) == 2;
        if (namesPalette && (paletteId[0] < 0 || paletteId[1] < 0)) {
            MGameSystem::error("Invalid palette for Sprite %i\n", number);
            return fail();
        }
        // -1 covers two cases that part below. A palette named but absent is made from the image's
        // own colours under that key; for an indexed sprite, no palette named at all is an error.
        const int namedPalette = namesPalette ? set->m_palettes->find(paletteId[0], paletteId[1]) : -1;
        MSprite& sprite = *set->m_sprites->itemAt(slot);
        // Colours this pass must free or hand to a palette; every way out below has to settle
        // them.
        MHiColor* ownColours = nullptr;
        const ListedImage* shared = nullptr;
        // `shared` points into `images`. That holds because the vector grows only in the other
        // branch, where `shared` is null.
        for (const ListedImage& earlier : images) {
            if (earlier.file == name)
                shared = &earlier;
        }
        if (shared) {
            const MSprite& source = *set->m_sprites->itemAt(shared->slot);
            // Copies the description but not the pixels. OwnsData is cleared so that the block is
            // freed once, by the section that decoded it; axis, size and texture coordinates are
            // then this section's own.
            sprite = source;
            sprite.m_storage = std::uint16_t(source.m_storage & ~MSprite::OwnsData);
            sprite.m_axis = axis;
            sprite.m_width = hasRect ? rect[2] : shared->size.width;
            sprite.m_height = hasRect ? rect[3] : shared->size.height;
            sprite.m_texCoords[0] = sprite.m_texCoords[1] = 0;
            sprite.m_texCoords[2] = sprite.m_texCoords[3] = 1;
            if (hasRect) {
                // The rect becomes fractions of the whole image: 50,25,100,50 in a 200 by 100
                // image gives 0.25, 0.25, 0.75, 0.75.
                const float w = float(shared->size.width);
                const float h = float(shared->size.height);
                sprite.m_texCoords[0] = float(rect[0]) / w;
                sprite.m_texCoords[1] = float(rect[1]) / h;
                sprite.m_texCoords[2] = float(rect[0] + rect[2]) / w;
                sprite.m_texCoords[3] = float(rect[1] + rect[3]) / h;
            }
            // The first section's colours may be gone or stand under another key, so the file is
            // opened again for its palette. True-colour sprites and those with a known palette
            // skip this.
            if (sprite.m_depth <= 8 && namedPalette < 0) {
                FilePtr image = openIn(baseFolder, name);
                MImage colours;
                if (!image || !loadImage(image.get(), colours, false, true))
                    return fail();
                ownColours = colours.palette;
            }
        } else {
            FilePtr image = openIn(baseFolder, name);
            MImage decoded;
            if (!image || !loadImage(image.get(), decoded, namedPalette >= 0, false))
                return fail();
            // Indexed images default to "extend" (1), deeper ones to "stretch" (0); an npot line
            // overrides either.
            unsigned fill = decoded.depth <= 8 ? 1 : 0;
            char npot[256] = {};
            if (text->parameterValueAsString("npot", npot, sizeof npot) && npot[0]) {
                if (strcmp_ci(npot, "extend")) {
                    fill = 1;
                } else if (strcmp_ci(npot, "stretch")) {
                    fill = 0;
                } else {
                    MGameSystem::error("Invalid NPOT mode '%s' for Sprite %i\n", npot, number);
                    // No sprite owns the decoded blocks yet, so releasing the set would not reach
                    // them.
                    MMemory::free(decoded.pixels);
                    MMemory::free(decoded.palette);
                    return fail();
                }
            }
            const MSize size{int(decoded.width), int(decoded.height)};
            // MRect takes edges while the list gives sizes: 10,20,30,40 becomes 10,20,40,60.
            const MRect area = hasRect ? MRect{rect[0], rect[1], rect[0] + rect[2], rect[1] + rect[3]}
                                       : MRect{0, 0, size.width, size.height};
            // From here the sprite owns the pixels. The fill mode travels in bit 8, the same bit
            // the SFF loaders set for indexed sprites.
            sprite = MSprite(decoded.pixels, decoded.length, MSprite::Raw, size, decoded.depth, axis, area,
                             MSprite::TakeData | fill << 8);
            ownColours = decoded.palette;
            if (!sprite.hasData()) {
                MMemory::free(ownColours);
                return fail();
            }
            // Recorded only after the data check, so a later section cannot share an image that
            // failed.
            images.push_back(ListedImage{name, slot, size});
        }
        // More than 8 bits means the pixels carry their colours, so no palette is linked and a
        // missing one is no error.
        if (sprite.m_depth > 8) {
            MMemory::free(ownColours);
            continue;
        }
        // A palette of the set wins over the colours stored in the image.
        if (namedPalette >= 0) {
            MMemory::free(ownColours);
            sprite.m_palette = namedPalette;
            continue;
        }
        // The pixels are indexed and no key was given under which their colours could be
        // registered.
        if (!namesPalette) {
            MMemory::free(ownColours);
            MGameSystem::error("Invalid palette for Sprite %i\n", number);
            return fail();
        }
        // The palette takes the colour block over. If it gets no slot, destroy() is what frees the
        // block, since the set does not know it yet.
        MPalette palette(ownColours, 256, MPalette::TakeColors);
        const int paletteSlot = ownColours ? set->m_palettes->add(paletteId[0], paletteId[1], palette) : -1;
        if (paletteSlot < 0) {
            palette.destroy();
            MGameSystem::error("Sprite %i missing palette\n", number);
            return fail();
        }
        if (!palette.m_data)
            return fail();
        sprite.m_palette = paletteSlot;
    }
    return set;
}

// Follows the chain of subfiles from the first offset in the header. Each is an image, a link to
// an earlier slot, or unwanted under the filter; even an unwanted one may register its palette,
// because later subfiles can refer back to it.
MSprites* MSprites::loadSFFv1(MFile* file, const std::uint8_t* start, const int* filter, int filterCount)
{
    MLogger::log(7, "SFF version %08X\n", u32(start + 12));
    const std::uint64_t fileSize = std::uint64_t(std::max<qint64>(file->size(), 0));
    const std::uint32_t images = u32(start + 20);
    // Every subfile needs its header in the file.
    if (std::uint64_t(images) * V1SubHeaderBytes > fileSize)
        return nullptr;
    // The number of palettes is not known beforehand, so room for one is made and the map grows.
    MSprites* set = create(images, 1, 1);
    if (!set)
        return nullptr;
    // Slot of the palette that a subfile marked samePalette uses; -1 until one is registered.
    int lastPalette = -1;
    // Number the next ordinary palette gets within group 2.
    int nextPalette = 0;
    // Wanted subfiles still to come. At 0 the rest of the file is not read; if one is missing, the
    // chain is followed to its end.
    int remaining = filterCount;
    std::uint64_t offset = u32(start + 24);
    auto fail = [set] {
        set->release();
        return nullptr;
    };
    std::vector<std::uint8_t> data;
    for (std::uint32_t i = 0; i < images; ++i) {
        std::uint8_t h[V1SubHeaderBytes];
        // A broken chain before the promised count fails the whole load. A chain that loops back
        // still ends, as the loop runs at most `images` times.
        if (offset < HeaderBytes || !fits(offset, V1SubHeaderBytes, fileSize) || !file->seek(qint64(offset), MFile::SeekStart)
            || file->read(h, 1, sizeof h) != sizeof h)
            return fail();
        const SubHeader sub{u32(h), u32(h + 4), std::int16_t(u16(h + 8)), std::int16_t(u16(h + 10)),
                            std::int16_t(u16(h + 12)), std::int16_t(u16(h + 14)), u16(h + 16), h[18]};
        // A subfile ends at the next one's offset, whatever its length says.
        const std::uint64_t dataStart = offset + V1SubHeaderBytes;
        // Cut to the end of the file first, then to the next header. With data at 544, a stated
        // length of 1000 and the next subfile at 1344, 800 bytes are read. A `next` at or before
        // the data, such as 0, sets no limit.
        std::uint64_t length = std::min<std::uint64_t>(sub.length, fileSize - std::min(fileSize, dataStart));
        if (sub.next > dataStart)
            length = std::min<std::uint64_t>(length, sub.next - dataStart);
        const bool isWanted = !filter || wanted(filter, filterCount, sub.group, sub.number);
        // In a filtered load, (0, 0) and (9000, 0) register their palette under their own id
        // instead of a running number in group 2.
        const bool portrait = filter && (sub.group == 0 || sub.group == 9000) && sub.number == 0;
        // Read for unwanted subfiles too, as their palette sits in the last 768 bytes.
        data.resize(std::size_t(length));
        if (length && file->read(data.data(), 1, data.size()) != data.size())
            return fail();
        // Adds a copy of the colours and returns its slot or -1. The running number moves on only
        // after a success, so group 2 has no gaps; a palette the map refused is destroyed here.
        const auto addPalette = [&](const MHiColor (&colours)[256]) {
            MPalette palette(const_cast<MHiColor*>(colours), 256, MPalette::CopyColors);
            if (!palette.m_data)
                return -1;
            const int slot = set->m_palettes->add(portrait ? sub.group : 2, portrait ? sub.number : nextPalette, palette);
            if (slot < 0)
                palette.destroy();
            else if (!portrait)
                ++nextPalette;
            return slot;
        };
        MHiColor colours[256];
        if (!isWanted) {
            // Skipping this would leave a later wanted sprite with samePalette on the wrong
            // colours. The first subfile has nothing before it to share, so its flag is ignored.
            if ((i == 0 || !sub.samePalette || portrait) && length >= PaletteBytes) {
                rgbPalette(data.data() + length - PaletteBytes, colours);
                const int slot = addPalette(colours);
                if (slot < 0)
                    return fail();
                lastPalette = slot;
            }
        } else if (sub.length == 0) {
            // A link to an empty or impossible slot is dropped and the load goes on.
            if (sub.link < set->m_sprites->capacity() && set->m_sprites->slotAt(sub.link)->used) {
                // Shares the target's pixels without owning them. The axis is the link's own; the
                // target's palette stays unless samePalette asks for the latest one.
                MSprite link = *set->m_sprites->itemAt(sub.link);
                link.m_storage &= std::uint16_t(~MSprite::OwnsData);
                link.m_axis = MPoint{sub.x, sub.y};
                if (sub.samePalette)
                    link.m_palette = lastPalette;
                if (set->m_sprites->add(sub.group, sub.number, link) < 0)
                    return fail();
            }
        } else {
            // Reads straight from `data`, which must stay unchanged until the image is decoded.
            MFile pcx;
            pcx.open(data.data(), data.size(), false);
            MImage image;
            // The first subfile cannot share a palette, so its flag is not passed on.
            if (!loadPCX(&pcx, image, i > 0 && sub.samePalette, false))
                return fail();
            bool hasPalette = image.palette != nullptr;
            if (image.palette) {
                // The 256 entries are copied out so that the loader's block can go at once;
                // addPalette makes its own copy.
                std::memcpy(colours, image.palette, sizeof colours);
                MMemory::free(image.palette);
            } else if (portrait && length >= PaletteBytes) {
                // These two ids need a palette under their own key even when the decoder returned
                // none, so it is taken from the end of the data.
                rgbPalette(data.data() + length - PaletteBytes, colours);
                hasPalette = true;
            }
            // Stands when the image brought no colours: the shared palette, or -1 for none.
            int spritePalette = sub.samePalette ? lastPalette : -1;
            if (hasPalette) {
                const int slot = addPalette(colours);
                if (slot < 0) {
                    // The pixels have no owner until the sprite is built below.
                    MMemory::free(image.pixels);
                    return fail();
                }
                // Later subfiles marked samePalette now follow this one.
                lastPalette = spritePalette = slot;
            }
            const MSize size{int(image.width), int(image.height)};
            MSprite sprite(image.pixels, image.length, MSprite::Raw, size, image.depth, MPoint{sub.x, sub.y},
                           MRect{0, 0, size.width, size.height},
                           MSprite::TakeData | (image.depth <= 8 ? 1u << 8 : 0u));
            sprite.m_palette = spritePalette;
            if (!sprite.hasData())
                return fail();
            if (set->m_sprites->add(sub.group, sub.number, sprite) < 0) {
                // The sprite owns its pixels but is not in the map, so fail() would miss it.
                sprite.destroy();
                return fail();
            }
        }
        if (isWanted && filter && --remaining == 0)
            break;
        // Checked at the top of the next pass, so the last subfile may hold anything here.
        offset = sub.next;
    }
    return set;
}

// Checks all blocks against the file size, decodes the node tables, marks what the filter needs,
// then loads palettes and after them sprites. Palette i is expected in slot i, since nodes refer
// to each other by index; the same holds for sprites when there is no filter.
MSprites* MSprites::loadSFFv2(MFile* file, const std::uint8_t* start, const int* filter, int filterCount)
{
    const std::uint32_t version = u32(start + 12);
    const std::uint32_t compatible = u32(start + 24);
    MLogger::log(7, "SFF version %08X (compatver %08X)\n", version, compatible);
    if (compatible > V201) {
        MLogger::log(7, "SFF version not supported: %08X (compatver %08X)\n", version, compatible);
        return nullptr;
    }
    const std::uint64_t fileSize = std::uint64_t(std::max<qint64>(file->size(), 0));
    const std::uint32_t spriteOffset = u32(start + 36), spriteCount = u32(start + 40);
    const std::uint32_t paletteOffset = u32(start + 44), paletteCount = u32(start + 48);
    const std::uint32_t literalOffset = u32(start + 52), literalLength = u32(start + 56);
    const std::uint32_t translatedOffset = u32(start + 60), translatedLength = u32(start + 64);
    // Checked once here in 64 bits, because count times node size can pass 32 bits: 200,000,000 *
    // 28 is 5,600,000,000. Later code then checks only offsets inside the blocks.
    if (!fits(spriteOffset, std::uint64_t(spriteCount) * V2SpriteNodeBytes, fileSize)
        || !fits(paletteOffset, std::uint64_t(paletteCount) * V2PaletteNodeBytes, fileSize)
        || !fits(literalOffset, literalLength, fileSize) || !fits(translatedOffset, translatedLength, fileSize))
        return nullptr;
    std::unique_ptr<std::uint8_t, void (*)(void*)> paletteNodes(
        readBlock(file, paletteOffset, std::uint64_t(paletteCount) * V2PaletteNodeBytes), MMemory::free);
    std::unique_ptr<std::uint8_t, void (*)(void*)> spriteNodes(
        readBlock(file, spriteOffset, std::uint64_t(spriteCount) * V2SpriteNodeBytes), MMemory::free);
    if (!paletteNodes || !spriteNodes)
        return nullptr;
    std::vector<V2Sprite> nodes(spriteCount);
    for (std::uint32_t i = 0; i < spriteCount; ++i) {
        const std::uint8_t* n = spriteNodes.get() + std::size_t(i) * V2SpriteNodeBytes;
        nodes[i] = V2Sprite{std::int16_t(u16(n)), std::int16_t(u16(n + 2)), u16(n + 4), u16(n + 6),
                            std::int16_t(u16(n + 8)), std::int16_t(u16(n + 10)), u16(n + 12), n[14], n[15],
                            u32(n + 16), u32(n + 20), u16(n + 24), u16(n + 26)};
    }
    // Counts the nodes the filter names, not the link targets selected along with them.
    int remaining = 0;
    // Without a filter every node is selected from the start.
    std::vector<bool> selected(spriteCount, !filter);
    if (filter) {
        for (std::uint32_t i = 0; i < spriteCount; ++i) {
            if (!wanted(filter, filterCount, nodes[i].group, nodes[i].number))
                continue;
            selected[i] = true;
            ++remaining;
            // A link is loaded through its final target, which is loaded first.
            std::uint32_t target = i;
            // Marks each node on the way to one with data: if 5 links to 3 and 3 to 1, all three
            // are loaded. The step limit ends a circle of links. No set exists yet, so a plain
            // return is enough.
            for (std::uint32_t steps = 0; nodes[target].length == 0 && steps < spriteCount; ++steps) {
                target = nodes[target].link;
                if (target >= spriteCount)
                    return nullptr;
                selected[target] = true;
            }
        }
    }
    // The palettes grow by one: a character's DEF may add act palettes the archive lacks.
    MSprites* set = create(spriteCount, paletteCount, 1);
    if (!set)
        return nullptr;
    auto fail = [set] {
        set->release();
        return nullptr;
    };
    // The ldata bytes: the whole block, or for a filtered load room for the palettes' and
    // the selected sprites' own bytes, read piece by piece as their nodes load (unless the
    // pieces overlap to more than the block).
    std::uint64_t room = 0;
    for (std::uint32_t i = 0; filter && i < paletteCount; ++i) {
        const std::uint8_t* n = paletteNodes.get() + std::size_t(i) * V2PaletteNodeBytes;
        // A range outside the block adds nothing: literal() refuses it when the node is loaded.
        room += fits(u32(n + 8), u32(n + 12), literalLength) ? u32(n + 12) : 0;
    }
    for (std::uint32_t i = 0; filter && i < spriteCount; ++i) {
        const V2Sprite& n = nodes[i];
        // Translated sprites get blocks of their own and links have no data, so neither needs room
        // here.
        room += selected[i] && !(n.flags & 1) && fits(n.offset, n.length, literalLength) ? n.length : 0;
    }
    const bool pieces = filter && room < literalLength;
    // The set owns this block either way, so fail() frees it too.
    set->m_fileData = pieces ? static_cast<std::uint8_t*>(MMemory::alloc(std::size_t(std::max<std::uint64_t>(room, 1))))
                             : readBlock(file, literalOffset, literalLength);
    if (!set->m_fileData)
        return fail();
    // Bytes of the block already filled when loading by pieces; the next piece goes right behind
    // them.
    std::uint64_t used = 0;
    // Gives a pointer into m_fileData, or null for a bad range or a failed read. The block is
    // allocated at full size and not moved, so earlier pointers stay good. They belong to the set:
    // a sprite built on one must not get TakeData.
    const auto literal = [&](std::uint32_t offset, std::uint32_t length) -> std::uint8_t* {
        if (!fits(offset, length, literalLength))
            return nullptr;
        if (!pieces)
            return set->m_fileData + offset;
        std::uint8_t* piece = set->m_fileData + used;
        if (!fits(used, length, room) || !file->seek(qint64(literalOffset) + offset, MFile::SeekStart)
            || file->read(piece, 1, length) != length)
            return nullptr;
        used += length;
        return piece;
    };

    for (std::uint32_t i = 0; i < paletteCount; ++i) {
        const std::uint8_t* n = paletteNodes.get() + std::size_t(i) * V2PaletteNodeBytes;
        const std::int16_t group = std::int16_t(u16(n)), number = std::int16_t(u16(n + 2));
        const std::uint16_t count = u16(n + 4), link = u16(n + 6);
        const std::uint32_t offset = u32(n + 8), length = u32(n + 12);
        MPalette palette;
        if (length != 0) {
            const std::uint8_t* stored = literal(offset, length);
            if (!stored)
                return fail();
            // No more colours than the node stores, nor than a palette holds.
            const unsigned colours = std::min<unsigned>({count, 256u, length / 4});
            // Zero-filled, so entries the file does not give are transparent black. A count of 300
            // with 800 stored bytes yields min(300, 256, 200) = 200 colours.
            MHiColor table[256] = {};
            std::memcpy(table, stored, colours * sizeof(MHiColor));
            // For 2.00 the stored fourth byte is not used as alpha: entries from 1 up are made
            // opaque. Entry 0 keeps its byte, and 2.01 keeps them all.
            if (version == V200)
                for (unsigned c = 1; c < colours; ++c)
                    table[c].a = 255;
            palette = MPalette(table, colours, 0);
            if (!palette.m_data)
                return fail();
            palette.m_colorCount = colours;
        } else {
            // Only an earlier palette can be shared; a link to itself or forward would name a slot
            // not filled yet.
            if (link >= i)
                return fail();
            palette = *set->m_palettes->itemAt(link);
            // The colours stay with the palette they were copied from.
            palette.m_owned = 0;
        }
        if (set->m_palettes->add(group, number, palette) < 0) {
            palette.destroy();
            return fail();
        }
    }

    for (std::uint32_t i = 0; i < spriteCount; ++i) {
        if (!selected[i])
            continue;
        const V2Sprite& node = nodes[i];
        // An index past the table means no palette and is not an error.
        const int palette = node.palette < paletteCount ? node.palette : -1;
        MSprite sprite;
        if (node.length != 0) {
            const bool translated = node.flags & 1;
            const MSprite::DataType kind = kindOfFormat(node.format);
            std::uint8_t* data = nullptr;
            // Bit 8, set for indexed sprites as in the other file loaders.
            unsigned flags = node.depth <= 8 ? 0x100u : 0u;
            if (translated) {
                if (!fits(node.offset, node.length, translatedLength))
                    return fail();
                // Translated data is read into a separate block that the sprite takes over and
                // decodes at once.
                data = readBlock(file, std::uint64_t(translatedOffset) + node.offset, node.length);
                flags |= MSprite::TakeData | MSprite::DecodeNow;
            } else {
                // Literal data stays in the set's block and, without bit 0 of g_spriteFlags, is
                // not decoded during the load.
                data = literal(node.offset, node.length);
                if (g_spriteFlags & 1)
                    flags |= MSprite::DecodeNow;
            }
            if (!data)
                return fail();
            // For an image whose rows take 100 bytes, a length of 104 skips the first 4, while 100
            // is used as it stands.
            std::uint32_t length = node.length;
            std::uint32_t pixels = 0;
            const MSize size{node.width, node.height};
            // Raw rows come without the size in front, unless the length says it is there.
            if (kind == MSprite::Raw && spriteBytes(size, node.depth, pixels) && length == pixels + 4u) {
                data += 4;
                length -= 4;
            }
            sprite = MSprite(data, length, kind, size, node.depth, MPoint{node.x, node.y},
                             MRect{0, 0, size.width, size.height}, flags);
            if (!sprite.hasData())
                return fail();
        } else {
            // Unfiltered, node i sits in slot i and the link is the slot. A filtered load leaves
            // nodes out, so slots no longer match indexes; the chain is followed to the node with
            // data and its slot found by key.
            const int target = filter ? -1 : int(node.link);
            int slot = target;
            if (filter) {
                std::uint32_t t = i;
                // The indexes need no check here: the selection pass has already walked these
                // links and refused any out of range.
                for (std::uint32_t steps = 0; nodes[t].length == 0 && steps < spriteCount; ++steps)
                    t = nodes[t].link;
                slot = set->m_sprites->find(nodes[t].group, nodes[t].number);
            }
            // The target must be loaded already. Unlike in loadSFFv1, a link that leads nowhere
            // fails the load.
            if (slot < 0 || unsigned(slot) >= set->m_sprites->capacity() || !set->m_sprites->slotAt(slot)->used)
                return fail();
            // Shares the target's pixels without owning them; the palette set below is the link's
            // own.
            sprite = *set->m_sprites->itemAt(slot);
            sprite.m_storage &= std::uint16_t(~MSprite::OwnsData);
            sprite.m_axis = MPoint{node.x, node.y};
        }
        sprite.m_palette = palette;
        if (set->m_sprites->add(node.group, node.number, sprite) < 0) {
            sprite.destroy();
            return fail();
        }
        // Targets loaded just for a link do not count, so the loop ends once the last node the
        // filter names is in.
        if (filter && wanted(filter, filterCount, node.group, node.number) && --remaining == 0)
            break;
    }
    return set;
}

// Copies palettes first, then sprites, each under the id in its SubItem property. The caller owns
// the result.
MSprites* MSprites::fromProject(const KV::Sprites* sprites)
{
    if (!sprites)
        return nullptr;
    // The cast picks the base class's count(). It includes empty sprites, so it is an upper bound
    // for the slots needed.
    const unsigned count = static_cast<const KV::SearchableProjectFile*>(sprites)->count();
    const KV::Palettes* palettes = sprites->palettes();
    MSprites* set = create(count, 1, 1);
    if (!set)
        return nullptr;
    auto fail = [set] {
        set->release();
        return nullptr;
    };
    const QString subItem = QStringLiteral("SubItem");
    // Copies of the editor's colours and pixels in this mode's bitmaps: the editor's own
    // textures go with its next edit.
    for (unsigned i = 0; palettes && i < palettes->count(); ++i) {
        const KV::Palette* source = palettes->at(i);
        KV::RGBA table[256];
        // Fails instead of skipping: a gap would shift later slots, and sprites below use the
        // palette's project index as its slot.
        if (!source || !source->colors(table))
            return fail();
        MHiColor colours[256];
        for (int c = 0; c < 256; ++c)
            colours[c] = MHiColor{table[c].red, table[c].green, table[c].blue, table[c].alpha};
        MPalette palette(colours, 256, MPalette::CopyColors);
        const KV::SubItem id = source->property(subItem).value<KV::SubItem>();
        if (!palette.m_data)
            return fail();
        if (set->m_palettes->add(id.group, id.number, palette) < 0) {
            palette.destroy();
            return fail();
        }
    }
    for (unsigned i = 0; i < count; ++i) {
        const KV::Sprite* source = sprites->at(i);
        // Empty sprites are left out, so a sprite's slot can differ from its index in the project.
        if (!source || source->isEmpty())
            continue;
        const QImage image = source->image();
        const std::uint64_t bytes = pngDecodedSize(image);
        auto* pixels = static_cast<std::uint8_t*>(MMemory::alloc(std::size_t(std::max<std::uint64_t>(bytes, 1))));
        // The sprite keeps its length in 32 bits, so a larger image is refused.
        if (image.isNull() || bytes > 0xFFFFFFFFu || !pixels) {
            MMemory::free(pixels);
            return fail();
        }
        // The buffer was sized by pngDecodedSize for this same image; the two must agree.
        convertPNG(image, pixels);
        const MSize size{image.width(), image.height()};
        const QPoint axis = source->offset();
        MSprite sprite(pixels, std::uint32_t(bytes), MSprite::Raw, size, pngDepth(image), MPoint{axis.x(), axis.y()},
                       MRect{0, 0, size.width, size.height}, MSprite::TakeData);
        const KV::Palette* palette = source->palette();
        // Right only because the loop above added the palettes in project order without leaving
        // one out.
        sprite.m_palette = palette ? int(palette->index()) : -1;
        const KV::SubItem id = source->property(subItem).value<KV::SubItem>();
        if (!sprite.hasData())
            return fail();
        if (set->m_sprites->add(id.group, id.number, sprite) < 0) {
            sprite.destroy();
            return fail();
        }
    }
    // The leading :: names the editor's global class, not this one. Any other kind of sprite model
    // leaves the version at 0.
    if (const auto* archive = dynamic_cast<const ::MSprites*>(sprites))
        set->m_version = archive->version();
    return set;
}

} // namespace Engine
