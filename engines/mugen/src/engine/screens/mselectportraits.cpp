/*
 * Loads the portrait sprites and animations of one character's cell, keeping only the images that
 * the select and versus screens draw. spriteList builds the list of wanted sprites once for all
 * characters, as group and index pairs ended by (-1, -1). load runs for each character: it adds
 * the sprites of any portrait animations to a copy of that list, reads the archive through this
 * filter and then tidies the palettes. Its text has to be at [Files] already, and spriteList has
 * to run first because it settles the kinds that load tests.
 */
#include "engine/screens/mselectportraits.h"

#include "engine/flow/mgamesystem.h"
#include "engine/gameplay/animation/manimations.h"
#include "engine/platform/mfile.h"
#include "engine/platform/msprite.h"
#include "engine/platform/msprites.h"
#include "engine/platform/mtextfile.h"
#include "engine/screens/mscreenrecords.h"
#include "engine/screens/mselectinfo.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <new>

namespace Engine {

namespace {

constexpr std::uint32_t c_lastVersion1 = 0x1000100;

// The list is read in pairs; the bound keeps a lone last number from being read as half a pair.
bool hasPoint(const std::vector<int>& list, int group, int index)
{
    for (std::size_t i = 0; i + 1 < list.size(); i += 2)
        if (list[i] == group && list[i + 1] == index)
            return true;
    return false;
}

// A face or versus portrait: its sprite, (9000, 1) only once; a face without a kind
// becomes that sprite.
void addFace(std::vector<int>& list, const MMenuItem& item)
{
    // An animation adds nothing here, because its sprites are known only once its frames are
    // loaded; frameSprites adds them for the select screen.
    if (item.kind == MMenuItem::Animation)
        return;
    const bool sprite = item.kind == MMenuItem::Sprite;
    const int group = sprite ? item.spriteGroup : 9000;
    const int index = sprite ? item.spriteIndex : 1;
    // Only (9000, 1) is checked for repeats; another sprite named twice is listed twice.
    if (group == 9000 && index == 1 && hasPoint(list, 9000, 1))
        return;
    list.push_back(group);
    list.push_back(index);
}

// The grid portrait's and the faces' action numbers, ended by -1.
std::vector<int> portraitActions(const MSelectInfo& info)
{
    std::vector<int> actions;
    for (const MMenuItem* item : {&info.portrait, &info.sides[0].face, &info.sides[1].face})
        if (item->kind == MMenuItem::Animation)
            actions.push_back(item->action);
    actions.push_back(-1);
    return actions;
}

// The cell's [Size] scales from the character's constants; silent when absent.
void readScale(MTextFile& def, MSelectCell& cell)
{
    char name[512] = {};
    char path[512];
    // Each early return leaves the cell at the scale of 1 that readCharacter gave it.
    if (!def.parameterValueAsString("cns", name, sizeof name) || !name[0]
        || !MFile::absoluteFileName(path, sizeof path, name, cell.folder.constData()))
        return;
    MFile file;
    MTextFile constants;
    if (!file.open(path, "r") || !constants.load(file, 0) || !constants.selectSectionLocalized("Size"))
        return;
    cell.scale.x = constants.parameterValueAsFloat("xscale", 1.0f);
    cell.scale.y = constants.parameterValueAsFloat("yscale", 1.0f);
}

// The listed sprites and those of the loaded actions' frames.
std::vector<int> frameSprites(const std::vector<int>& list, MAnimations* animations)
{
    // Drops the closing (-1, -1) so that more pairs can follow; it is put back at the end. The
    // list must hold at least that pair, which spriteList always adds.
    std::vector<int> filter(list.begin(), list.end() - 2);
    if (animations) {
        for (MAnimation* action = animations->getFirst(); action; action = animations->getNext()) {
            for (int e = 0; e < action->elementCount; ++e) {
                const MAnimElement* element = action->element(e);
                // A frame with a negative group or image names no sprite and is skipped. The check
                // against the filter lists a sprite used by many frames once.
                if (element && element->group >= 0 && element->image >= 0
                    && !hasPoint(filter, element->group, element->image)) {
                    filter.push_back(element->group);
                    filter.push_back(element->image);
                }
            }
        }
    }
    filter.push_back(-1);
    filter.push_back(-1);
    return filter;
}

// A version 1 archive draws what shared the main palette with the character's first
// palette file; the small portrait keeps its own colours.
void applyFirstPalette(MTextFile& def, MSprites& sprites, const char* folder)
{
    // Palette 0 is used when none of the twelve files can be loaded.
    int p = 0;
    for (int n = 1; n <= 12; ++n) {
        char key[16];
        std::snprintf(key, sizeof key, "pal%i", n);
        char name[512] = {};
        char path[512];
        // A missing key or a file that does not open only moves on to the next number, so "pal2"
        // serves when "pal1" cannot be used.
        if (!def.parameterValueAsString(key, name, sizeof name) || !name[0]
            || !MFile::absoluteFileName(path, sizeof path, name, folder))
            continue;
        MFile file;
        if (!file.open(path, "rb"))
            continue;
        const int slot = sprites.loadPalette(&file, 1, 1);
        if (slot >= 0) {
            p = slot;
            break;
        }
    }
    const int main = sprites.m_palettes->find(0, 0);
    const int portrait = sprites.m_palettes->find(9000, 0);
    const int own = sprites.m_sprites->find(9000, 0);
    for (int i = 0; i < int(sprites.m_sprites->capacity()); ++i) {
        MSprite* sprite = sprites.m_sprites->itemAt(i);
        // The sprite (9000, 0) itself is passed over, while others that share its palette are
        // redirected below.
        if (!sprite || i == own || !sprites.m_sprites->slotAt(i)->used)
            continue;
        if (sprite->m_palette == main || (portrait >= 0 && sprite->m_palette == portrait))
            sprite->m_palette = p;
    }
}

} // namespace

std::vector<int> MSelectPortraits::spriteList(MSelectInfo& info, const MVersusScreen* versus)
{
    std::vector<int> list;
    // The default is written into the layout, not just the list, so that load and the screen see
    // the same kind.
    if (!info.portrait.hasKind()) {
        info.portrait.kind = MMenuItem::Sprite;
        info.portrait.spriteGroup = 9000;
        info.portrait.spriteIndex = 0;
    }
    // With the default portrait and faces and no versus screen the list ends up as 9000, 0, 9000,
    // 1, -1, -1: the second face finds (9000, 1) already there.
    if (info.portrait.kind == MMenuItem::Sprite) {
        list.push_back(info.portrait.spriteGroup);
        list.push_back(info.portrait.spriteIndex);
    }
    for (MSelectInfo::Side& side : info.sides) {
        if (!side.face.hasKind()) {
            side.face.kind = MMenuItem::Sprite;
            side.face.spriteGroup = 9000;
            side.face.spriteIndex = 1;
        }
        addFace(list, side.face);
    }
    if (versus) {
        for (const MVersusScreen::Side& side : versus->sides) {
            // A versus portrait of any other kind asks for (9000, 1), which an item without a kind
            // stands for in addFace.
            if (side.portrait.kind == MMenuItem::Sprite)
                addFace(list, side.portrait);
            else if (!hasPoint(list, 9000, 1))
                addFace(list, MMenuItem());
        }
    }
    list.push_back(-1);
    list.push_back(-1);
    return list;
}

bool MSelectPortraits::load(MTextFile& def, const MSelectInfo& info, MSelectCell& cell, const std::vector<int>& list,
                            bool vel)
{
    // A copy, because the list is shared by all characters and the frames added below belong to
    // this one.
    std::vector<int> filter = list;
    const bool animated = info.portrait.kind == MMenuItem::Animation || info.sides[0].face.kind == MMenuItem::Animation
                          || info.sides[1].face.kind == MMenuItem::Animation;
    if (animated) {
        readScale(def, cell);
        char anim[512] = {};
        // A missing "anim" key fails the load, whereas an animation file that gives nothing is
        // only reported and the sprites are still read.
        if (!def.parameterValueAsString("anim", anim, sizeof anim) || !anim[0]) {
            MGameSystem::error("Missing anim parameter in %s\n", cell.defFile.constData());
            return false;
        }
        char path[512];
        const std::vector<int> actions = portraitActions(info);
        // The cell takes over the animations here; MSelectInfo::releasePortraits gives them back.
        if (MFile::absoluteFileName(path, sizeof path, anim, cell.folder.constData()))
            cell.animations = MAnimations::parse(path, vel, actions.data()).release();
        if (!cell.animations)
            MGameSystem::error("Missing portrait animations in %s\n", cell.defFile.constData());
        filter = frameSprites(list, cell.animations);
    }
    char sprite[512] = {};
    char path[512];
    // From here on a missing or unopened sprite file is no failure: the cell just keeps no sprites
    // and the walk goes on.
    if (!def.parameterValueAsString("sprite", sprite, sizeof sprite)
        || !MFile::absoluteFileName(path, sizeof path, sprite, cell.folder.constData()))
        return true;
    MFile file;
    if (!file.open(path, "rb"))
        return true;
    QByteArray folder;
    // The archive's folder is passed on only for file types other than 2.
    if (MFile::typeFromFileName(path) != 2)
        MGameSystem::splitFileName(path, &folder, nullptr);
    cell.sprites = MSprites::fromFile(&file, folder.isEmpty() ? nullptr : folder.constData(), nullptr, filter.data());
    // The first palette has to be applied before compacting, since moving sprites to it can leave
    // their old palettes unused, and those are then dropped.
    if (cell.sprites && cell.sprites->m_version <= c_lastVersion1)
        applyFirstPalette(def, *cell.sprites, cell.folder.constData());
    if (cell.sprites)
        compactPalettes(*cell.sprites);
    return true;
}

// Keeps the palettes that loaded sprites use and frees the others. Used ones are copied to a
// smaller map, unused ones are destroyed, and the sprites' indexes are then rewritten to match.
void MSelectPortraits::compactPalettes(MSprites& sprites)
{
    MGroupedMap<MPalette>& old = *sprites.m_palettes;
    const int capacity = int(old.capacity());
    // -2 unused, -1 used and not yet moved, else the new index.
    std::vector<int> moved(std::size_t(capacity), -2);
    int used = 0;
    // A palette shared by several sprites is counted once, because its mark changes from -2 at the
    // first one.
    for (int i = 0; i < int(sprites.m_sprites->capacity()); ++i) {
        const MSprite* sprite = sprites.m_sprites->slotAt(i)->used ? sprites.m_sprites->itemAt(i) : nullptr;
        const int p = sprite ? sprite->m_palette : -1;
        if (p >= 0 && p < capacity && old.slotAt(p)->used && moved[std::size_t(p)] == -2) {
            moved[std::size_t(p)] = -1;
            ++used;
        }
    }
    std::unique_ptr<MGroupedMap<MPalette>> fresh(new (std::nothrow) MGroupedMap<MPalette>(unsigned(std::max(used, 1)), 16));
    // When the new map cannot be made the old one stays in use with its indexes, and only the
    // unused palettes are destroyed.
    const bool replaced = fresh && fresh->isValid();
    for (int i = 0; i < capacity; ++i) {
        const MGroupedMapRAW::Slot* slot = old.slotAt(i);
        if (slot->used && moved[std::size_t(i)] == -1 && replaced) {
            moved[std::size_t(i)] = fresh->add(slot->group, slot->number, *old.itemAt(i));
            // The copy points to the same data, so the old entry gives up ownership; otherwise
            // both would count as its owner.
            old.itemAt(i)->m_owned = 0;
        }
    }
    MGroupedMap<MPalette>& kept = replaced ? *fresh : old;
    for (int i = 0; i < capacity; ++i) {
        if (!old.slotAt(i)->used || moved[std::size_t(i)] != -2)
            continue;
        MPalette& dropped = *old.itemAt(i);
        for (int k = 0; k < int(kept.capacity()); ++k) {
            MPalette* other = kept.slotAt(k)->used ? kept.itemAt(k) : nullptr;
            // A palette about to go may own data that a kept one still points to. The first such
            // palette becomes the owner, and clearing the flag keeps a second from becoming one
            // too. This has to come before destroy.
            if (other && other != &dropped && other->m_data == dropped.m_data && dropped.m_owned) {
                other->m_owned = dropped.m_owned;
                dropped.m_owned = 0;
            }
        }
        dropped.destroy();
    }
    if (!replaced)
        return;
    for (int i = 0; i < int(sprites.m_sprites->capacity()); ++i) {
        MSprite* sprite = sprites.m_sprites->slotAt(i)->used ? sprites.m_sprites->itemAt(i) : nullptr;
        // If old palette 3 was added as 1, sprites with 3 now hold 1. The lower limit turns the
        // mark -2 into -1, so no sprite keeps a mark as its index.
        if (sprite && sprite->m_palette >= 0 && sprite->m_palette < capacity)
            sprite->m_palette = std::max(moved[std::size_t(sprite->m_palette)], -1);
    }
    // Done last, because the loops above still read the old map through a reference and this
    // assignment frees it.
    sprites.m_palettes = std::move(fresh);
}

} // namespace Engine
