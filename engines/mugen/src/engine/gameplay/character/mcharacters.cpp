/*
 * Holds the table of characters and the match order, hands out their palettes, and turns a
 * character reference into a folder and a DEF name. The palette methods reach a character through
 * entry(), which checks the index, and track reservations as bits in freePalettes. init() must
 * succeed first, since entry() gives null without the table. The path code works on text alone and
 * needs no table.
 */
#include "engine/gameplay/character/mcharacters.h"

#include "engine/platform/mfile.h"
#include "engine/support/mlogger.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <new>

namespace Engine {

namespace {

constexpr int ZipType = 9;
constexpr std::size_t PathSize = MCharacter::PathSize;

// Starts with a separator or has a drive colon.
bool isRooted(const char* path)
{
    return path[0] == '/' || path[0] == '\\' || (path[0] && path[1] == ':');
}

// The folder under "chars/" for an archive reference's prefix.
void archiveFolder(const char* prefix, char* folder)
{
    if (!*prefix)
        std::snprintf(folder, PathSize, "chars/");
    else if (isRooted(prefix))
        std::snprintf(folder, PathSize, "%s", prefix);
    else
        std::snprintf(folder, PathSize, "chars/%s", prefix);
}

// The length test asks for at least one character before the extension, so ".def" alone does not
// count.
bool endsWithDef(const char* name)
{
    const std::size_t length = std::strlen(name);
    return length >= 5 && strcasecmp(name + length - 4, ".def") == 0;
}

// "kfm" gives "chars/kfm/" and "kfm.def"; "kfm/alt.def" gives "chars/kfm/" and "alt.def"; a rooted
// reference keeps its own folder.
void plainPaths(const char* reference, char* folder, char* file)
{
    const char* slash = std::strrchr(reference, '/');
    const char* backslash = std::strrchr(reference, '\\');
    const char* split = slash > backslash ? slash : backslash;
    const char* name = split ? split + 1 : reference;
    const int folderLength = split ? int(name - reference) : 0;
    if (folderLength == 0)
        std::snprintf(folder, PathSize, "chars/%s/", name);
    else if (isRooted(reference))
        std::snprintf(folder, PathSize, "%.*s", folderLength, reference);
    else
        std::snprintf(folder, PathSize, "chars/%.*s", folderLength, reference);
    std::snprintf(file, PathSize, endsWithDef(name) ? "%s" : "%s.def", name);
}

} // namespace

bool MCharacters::init()
{
    capacity = Capacity;
    count = 0;
    loadedCount = 0;
    matchOrderPos = 0;
    // One more entry than the select list can fill: the project's own character sits at
    // index count.
    chars.reset(new (std::nothrow) MCharacter[Capacity + 1]);
    matchOrder.reset(new (std::nothrow) std::int32_t[Capacity + 1]);
    if (!chars || !matchOrder) {
        chars.reset();
        matchOrder.reset();
        return false;
    }
    for (int i = 0; i <= Capacity; ++i)
        matchOrder[i] = -1;
    return true;
}

MCharacter* MCharacters::entry(int index) const
{
    // index == count is allowed on purpose, for the extra entry that init() allocates.
    if (!chars || index < 0 || index > count || index > Capacity)
        return nullptr;
    return &chars[index];
}

int MCharacters::reservePalette(int index, int pal)
{
    MCharacter* character = entry(index);
    if (!character)
        return 0;
    MLogger::log("MChar %s (%i) request pal %i %X (%X) ->", character->defFile, index, pal,
                 character->availablePalettes, character->freePalettes);
    const auto isFree = [character](int p) { return p >= 0 && p < PaletteCount && (character->freePalettes >> p & 1); };
    // A taken palette is swapped for its partner six places away, 2 for 8 or 8 for 2, and then for
    // the lowest free one. With none free the result is 0, the same as for an unknown index.
    if (!isFree(pal))
        pal = pal < 6 ? pal + 6 : pal - 6;
    if (!isFree(pal)) {
        pal = 0;
        for (int p = 0; p < PaletteCount; ++p) {
            if (isFree(p)) {
                pal = p;
                break;
            }
        }
    }
    character->freePalettes &= ~(1u << pal);
    MLogger::log(" reserved %i (%X)\n", pal, character->freePalettes);
    return pal;
}

void MCharacters::unreservePalette(int index, int pal)
{
    MCharacter* character = entry(index);
    if (!character || pal < 0 || pal >= PaletteCount)
        return;
    MLogger::log("MChar %s (%i) unreserve pal %i %X %X -> ", character->defFile, index, pal,
                 character->availablePalettes, character->freePalettes);
    // The mask returns only palettes the character has: with availablePalettes 0x3F, giving back
    // palette 8 changes nothing.
    character->freePalettes |= character->availablePalettes & (1u << pal);
    MLogger::log("%X\n", character->freePalettes);
}

void MCharacters::defFilePaths(const char* ref, char* folder, char* file)
{
    folder[0] = 0;
    char prefix[PathSize] = {};
    const char* colon = std::strrchr(ref, ':');
    if (colon) {
        std::snprintf(prefix, sizeof prefix, "%.*s", int(colon - ref), ref);
        std::snprintf(file, PathSize, "%s", colon + 1);
    } else {
        std::snprintf(file, PathSize, "%s", ref);
    }
    // "pack.zip:alt.def" gives the folder "chars/pack.zip" and the file "alt.def".
    if (prefix[0] && MFile::typeFromFileName(prefix) == ZipType) {
        archiveFolder(prefix, folder);
        return;
    }
    if (MFile::typeFromFileName(file) == ZipType) {
        // kfm.zip holds kfm.def.
        std::snprintf(prefix, sizeof prefix, "%s", file);
        // The archive name was saved in prefix first, because the extension is now overwritten in
        // place; the terminator stays where it was.
        const std::size_t length = std::strlen(file);
        std::memcpy(file + length - 3, "def", 3);
        archiveFolder(prefix, folder);
        return;
    }
    // plainPaths writes file while it still reads the reference, so it needs a separate copy.
    char reference[PathSize];
    std::snprintf(reference, sizeof reference, "%s", file);
    plainPaths(reference, folder, file);
}

} // namespace Engine
