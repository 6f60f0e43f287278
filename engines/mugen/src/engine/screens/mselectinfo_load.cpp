// The select definition: the characters of the grid with their DEF data and portraits, the
// arcade match counts and the stage list.
#include "engine/screens/mselectinfo.h"

#include "engine/flow/mgamesystem.h"
#include "engine/gameplay/character/mcharacters.h"
#include "engine/platform/mfile.h"
#include "engine/platform/mtextfile.h"
#include "engine/screens/mmotif.h"
#include "engine/screens/mselectline.h"
#include "engine/screens/mselectportraits.h"
#include "engine/support/mlogger.h"
#include "engine/support/mstring.h"
#include "engine/support/version.h"

#include <QtGlobal>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace Engine {

namespace {

// The position in this list is the index into paletteKeymap: "a" fills entry 0 and "z2" entry 11.
constexpr const char* c_keymapKeys[12] = {"a", "b", "c", "x", "y", "z", "a2", "b2", "c2", "x2", "y2", "z2"};
constexpr int c_growStep = 8;

// Text too long for the buffer is cut, and the result always ends in a null character.
void copyText(char* out, std::size_t size, const QByteArray& text)
{
    std::snprintf(out, size, "%s", text.constData());
}

// Up to 30 numbers of a comma list over the values given.
void readCounts(const char* value, std::int32_t (&counts)[30])
{
    // "6, 1,2" sets the first three counts to 6, 1 and 2 and leaves the other 27 as they were. A
    // null value changes nothing.
    const char* p = value;
    for (int i = 0; i < 30 && p && *p; ++i) {
        // atoi stops at the comma by itself; an entry that does not begin with a number counts as
        // 0.
        counts[i] = std::atoi(p);
        while (*p && *p != ',')
            ++p;
        if (*p == ',')
            ++p;
        while (*p == ' ' || *p == '\t')
            ++p;
    }
}

// Room for one more entry past count (the project's character) and a ladder as long as
// the table; the new room starts empty.
bool growTable(MCharacters& characters)
{
    const int capacity = characters.capacity + c_growStep;
    std::unique_ptr<MCharacter[]> chars(new (std::nothrow) MCharacter[std::size_t(capacity) + 1]);
    std::unique_ptr<std::int32_t[]> order(new (std::nothrow) std::int32_t[std::size_t(capacity) + 1]);
    // Both arrays exist before anything is moved, so a failure leaves the old table whole.
    if (!chars || !order)
        return false;
    // The bound is inclusive because each table has capacity + 1 entries.
    for (int i = 0; i <= characters.capacity; ++i)
        chars[i] = std::move(characters.chars[i]);
    // The whole ladder is filled with -1 first, then the old entries are copied over its start, so
    // only the new room stays empty.
    std::fill(order.get(), order.get() + capacity + 1, -1);
    std::copy(characters.matchOrder.get(), characters.matchOrder.get() + characters.capacity + 1, order.get());
    characters.chars = std::move(chars);
    characters.matchOrder = std::move(order);
    characters.capacity = capacity;
    return true;
}

void readPaletteKeymap(MTextFile& def, MCharacter& entry)
{
    if (!def.selectSectionLocalized("Palette keymap")) {
        // Each key keeps its own palette, 1 to 12. availablePalettes is left alone here, so
        // readCharacterDef can fill it from the palette files.
        for (int i = 0; i < 12; ++i)
            entry.paletteKeymap[i] = i + 1;
        return;
    }
    for (int i = 0; i < 12; ++i) {
        // Numbers outside 1 to 12 are clamped and a missing key means 1. Value 5 sets bit 4 of
        // availablePalettes; several keys may share one palette. At least one bit is set after
        // this loop, so the later search for "pal" keys is skipped.
        const int value = qBound(1, def.parameterValueAsInt(c_keymapKeys[i], 1), 12);
        entry.paletteKeymap[i] = value;
        entry.availablePalettes |= 1u << (value - 1);
    }
    entry.freePalettes = entry.availablePalettes;
}

void readArcade(MTextFile& def, MCharacter& entry)
{
    if (!def.selectSectionLocalized("Arcade"))
        return;
    def.parameterValueAsString("intro.storyboard", entry.introStoryboard, sizeof entry.introStoryboard);
    def.parameterValueAsString("ending.storyboard", entry.endingStoryboard, sizeof entry.endingStoryboard);
}

} // namespace

bool MSelectInfo::load()
{
    QByteArray path;
    const QByteArray base = g_system->motifBase();
    // The text is a member because loadAssets walks it after this call, and may do so again for a
    // later screen.
    m_text.reset(new MTextFile());
    MFile file;
    if (!g_system->absoluteFileName(path, selectFile.constData(), nullptr, base.constData())
        || !file.open(path.constData(), "r") || !m_text->load(file, 0)) {
        // Without the text loadAssets returns false, so a failed load cannot leave a half read
        // definition in use.
        m_text.reset();
        MGameSystem::error("Couldn't find file for selection screen: %s\n", selectFile.constData());
        return false;
    }
    return true;
}

// The order of the steps matters. nextParameter walks the section selected last, so [Characters]
// is selected only after readMatchCounts is done with [Options]. The stage list comes last because
// it takes stages from the finished character table. New characters go in at characters.count,
// which is the caller's to set before the call.
bool MSelectInfo::loadAssets(MCharacters& characters, double localWidth)
{
    // A later screen's load takes the cells afresh: the earlier portraits go first.
    releasePortraits();
    stages.clear();
    if (!m_text || !readMatchCounts(characters))
        return false;
    if (!m_text->selectSectionLocalized("Characters")) {
        MGameSystem::error("%s", "Could not locate Characters group.\n");
        return false;
    }
    // Made once for all characters. The call also gives a portrait or face without a kind its
    // default sprite, which the loading of each character then relies on.
    m_portraitFilter = MSelectPortraits::spriteList(*this, g_system->motif ? &g_system->motif->versusScreen : nullptr);
    const bool read = readCharacters(characters, localWidth);
    m_portraitFilter.clear();
    if (read)
        readStages(characters);
    return read;
}

// Both lists are required. The arcade counts are already stored when a missing team list makes
// this fail.
bool MSelectInfo::readMatchCounts(MCharacters& characters)
{
    MTextFile& text = *m_text;
    if (!text.selectSectionLocalized("Options")) {
        MGameSystem::error("%s", "Could not locate Options group.\n");
        return false;
    }
    const char* arcade = text.parameterValue("arcade.maxmatches");
    if (!arcade) {
        MGameSystem::error("%s", "Missing [Options] arcade.maxmatches.\n");
        return false;
    }
    readCounts(arcade, characters.arcadeMaxMatches);
    const char* team = text.parameterValue("team.maxmatches");
    if (!team) {
        MGameSystem::error("%s", "Missing [Options] team.maxmatches.\n");
        return false;
    }
    readCounts(team, characters.teamMaxMatches);
    return true;
}

bool MSelectInfo::readCharacters(MCharacters& characters, double localWidth)
{
    int cellIndex = 0;
    // Each line takes one cell, even when it is empty, random or names an unreadable character, so
    // later characters keep their places. A grid of 2 rows and 5 columns reads at most ten lines;
    // further lines are ignored.
    while (cellIndex < cellCount()) {
        const char* line = m_text->nextParameter();
        if (!line)
            break;
        if (!readCharacter(characters, line, cellIndex++, localWidth))
            return false;
        // Growing after the line keeps count below capacity, so the next character has an entry to
        // write to. It also happens when readCharacter no longer holds its reference into the
        // table, which the move would leave dangling.
        if (characters.count >= characters.capacity && !growTable(characters)) {
            MGameSystem::outOfMemory();
            return false;
        }
    }
    return true;
}

bool MSelectInfo::readCharacter(MCharacters& characters, const char* line, int cellIndex, double localWidth)
{
    MSelectLine parsed;
    if (!parsed.parse(line))
        return false;
    MSelectCell& cell = cells[cellIndex];
    // The cells outlive a load, so a scale read for an earlier character has to be reset.
    cell.scale = MPointF{1.0f, 1.0f};
    if (parsed.kind != MSelectLine::Character) {
        cell.charIndex = parsed.kind == MSelectLine::RandomSelect ? -2 : -1;
        return true;
    }
    // The entry is filled in place past the current count and belongs to the table only once count
    // goes up below. A failure before that leaves the count unchanged.
    MCharacter& entry = characters.chars[characters.count];
    entry = MCharacter();
    copyText(entry.stage, sizeof entry.stage, parsed.stage);
    copyText(entry.music, sizeof entry.music, parsed.music);
    entry.bossIndex = parsed.bossIndex;
    entry.includeStage = parsed.includeStage;
    entry.orderIndex = parsed.orderIndex;
    char folder[MCharacter::PathSize] = {};
    char defFile[MCharacter::PathSize] = {};
    MCharacters::defFilePaths(parsed.name.constData(), folder, defFile);
    cell.folder = folder;
    cell.defFile = defFile;
    char path[MCharacter::PathSize];
    MFile file;
    MTextFile def;
    if (!MFile::absoluteFileName(path, sizeof path, defFile, folder) || !file.open(path, "r") || !def.load(file, 0)) {
        MLogger::log("\n  Error reading character file: %s\n", path);
        cell.charIndex = -1;
        // The entry is wiped for the next line to use, and true lets the walk go on.
        entry = MCharacter();
        return true;
    }
    bool vel = false;
    if (!readCharacterDef(def, entry, cell, localWidth, vel))
        return false;
    copyText(entry.defFile, sizeof entry.defFile, cell.defFile);
    copyText(entry.folder, sizeof entry.folder, cell.folder);
    entry.cellIndex = cellIndex;
    // The cell gets the old count as its index, so the first character of an empty table is 0. The
    // portraits load after this, so a failure there still leaves the character counted.
    cell.charIndex = characters.count++;
    return MSelectPortraits::load(def, *this, cell, m_portraitFilter, vel);
}

bool MSelectInfo::readCharacterDef(MTextFile& def, MCharacter& entry, MSelectCell& cell, double localWidth, bool& vel)
{
    // Without [Info] the character keeps palettes 1 to 4 and the 320 wide local space.
    int defaults[4] = {1, 2, 3, 4};
    int width = 320;
    int height = 240;
    if (def.selectSectionLocalized("Info")) {
        // "displayname" wins over "name". With neither key the cell's name is not touched, but a
        // key whose value cannot be read as a quoted string ends the walk.
        const char* key = def.parameterValue("displayname") ? "displayname" : "name";
        if (def.parameterValue(key)
            && !def.parameterValueAsQuotedString(key, cell.displayName, sizeof cell.displayName, true)) {
            MGameSystem::error("Error reading %s\n", cell.defFile.constData());
            return false;
        }
        def.parameterVariadicValue("pal.defaults", "%i,%i,%i,%i", &defaults[0], &defaults[1], &defaults[2],
                                   &defaults[3]);
        // A number outside 1 to 12 falls back to its own position: "0,13,5,2" becomes 1, 2, 5, 2.
        for (int i = 0; i < 4; ++i)
            defaults[i] = defaults[i] >= 1 && defaults[i] <= 12 ? defaults[i] : i + 1;
        def.parameterVariadicValue("localcoord", "%i,%i", &width, &height);
        // The flag goes through MSelectPortraits::load to the parsing of the animations.
        if (const char* version = def.parameterValue("mugenversion"))
            vel = parseVersion(version) > 0xDFFFFFFFu;
    }
    std::copy(defaults, defaults + 4, entry.palDefaults);
    // A game width of 640 and a local width of 320 give 2.0. A width of 0 or less gives 1.0 and
    // avoids the division.
    cell.localScale = width > 0 ? float(localWidth / width) : 1.0f;
    readPaletteKeymap(def, entry);
    readArcade(def, entry);
    // [Files] has to stay the selected section on return, because MSelectPortraits::load reads
    // "sprite", "anim", "cns" and the palette keys without selecting one.
    if (!def.selectSectionLocalized("Files")) {
        MGameSystem::error("Missing [Files] section in %s\n", cell.defFile.constData());
        return false;
    }
    if (!def.parameterValue("sprite")) {
        MGameSystem::error("Missing sprite parameter in %s\n", cell.defFile.constData());
        return false;
    }
    // Reached without a palette keymap. Only the presence of each key counts, not whether its file
    // opens: "pal1" and "pal3" alone give bits 0 and 2, the value 5.
    if (!entry.availablePalettes) {
        for (int n = 1; n <= 12; ++n) {
            char key[16];
            std::snprintf(key, sizeof key, "pal%i", n);
            if (def.parameterValue(key))
                entry.availablePalettes |= 1u << (n - 1);
        }
        entry.freePalettes = entry.availablePalettes;
    }
    return true;
}

void MSelectInfo::readStages(const MCharacters& characters)
{
    std::vector<QByteArray> extra;
    if (m_text->selectSectionLocalized("ExtraStages")) {
        while (const char* line = m_text->nextParameter())
            if (*line)
                extra.emplace_back(QByteArray(line).left(511));
    }
    stages.reserve(std::size_t(characters.count) + extra.size());
    // A stage whose information cannot be loaded is left out of the list.
    const auto add = [this](const QByteArray& fileName, int flags) {
        MSelectStage stage;
        stage.fileName = fileName;
        stage.includeFlags = flags;
        if (g_system->loadStageInfo(stage))
            stages.push_back(stage);
    };
    for (int i = 0; i < characters.count; ++i) {
        const MCharacter& entry = characters.chars[i];
        if (!entry.includeStage)
            continue;
        const QByteArray fileName(entry.stage);
        // Characters that share a stage add it once, with the flags of the first. The comparison
        // is exact, so names that differ in case count as different stages.
        const bool known = std::any_of(stages.begin(), stages.end(),
                                       [&fileName](const MSelectStage& s) { return s.fileName == fileName; });
        if (!known)
            add(fileName, entry.includeStage);
    }
    // Extra stages follow those of the characters, in the order of the definition and without the
    // check for duplicates.
    for (const QByteArray& fileName : extra)
        add(fileName, 0);
}

} // namespace Engine
