/*
 * Loads one character by parsing its DEF into m_def and then filling one record, m_data, from the
 * files the DEF names. Text files go through openFile, which prefers a project document, into the
 * shared m_text; binary files reuse the same m_file. The order in load() matters: [Info] supplies
 * version and coordinate size, the constants supply the scale for the animations, and palettes are
 * added to sprites already loaded. Failure text travels through the globals g_stateFault and
 * g_lastError, which beginStep clears and the error reporters read.
 */
#include "engine/gameplay/character/mcharacterloader.h"

#include "engine/flow/mgamesystem.h"
#include "engine/gameplay/animation/manimations.h"
#include "engine/gameplay/character/mcharacters.h"
#include "engine/platform/filefromproject.h"
#include "engine/platform/mfile.h"
#include "engine/platform/mgraphicssystem.h"
#include "engine/platform/msounds.h"
#include "engine/platform/msoundsystem.h"
#include "engine/platform/msprites.h"
#include "engine/platform/mtextfile.h"
#include "engine/states/mstatebindings.h"
#include "engine/states/mstatedef.h"
#include "engine/support/criticalerror.h"
#include "engine/support/mlogger.h"
#include "engine/support/mmemory.h"
#include "engine/support/version.h"

#include "kv/code/codedocument.h"
#include "kv/code/textcodecs.h"
#include "kv/media/sprites.h"
#include "kv/project/project.h"

#include <QByteArray>

#include <cstdio>
#include <cstring>
#include <new>

namespace Engine {

namespace {

constexpr std::size_t PathSize = MCharacter::PathSize;
constexpr int TypeSprites = 1;
constexpr int TypeAnimations = 3;
constexpr int TypeScripts = 4;
constexpr int TypeCommands = 6;
constexpr int PaletteFiles = 12;
constexpr unsigned OwnVersion = 0xE0000100;
constexpr unsigned LastPreOneVersion = 0xFFFFFF;
constexpr unsigned LastNumberedVersion = 0xDFFFFFFF;

// What the readers said of the failure, on one line: "<section>: <first message> (<reason>)",
// each part only when there is one; empty when nothing was said.
void describeFault(char* out, std::size_t size)
{
    // With where "A", message "B" and last error "C" the result is "A: B (C)"; without a message
    // the last error takes its place, giving "A: C".
    const MStateFault& fault = g_stateFault;
    const char* message = fault.message[0] ? fault.message : g_lastError;
    const bool withReason = fault.message[0] && g_lastError[0];
    std::snprintf(out, size, "%s%s%s%s%s%s", fault.where, fault.where[0] && message[0] ? ": " : "", message,
                  withReason ? " (" : "", withReason ? g_lastError : "", withReason ? ")" : "");
    for (char* c = out; *c; ++c) {
        if (*c == '\n')
            *c = ' ';
    }
}

// The project's file of that type, looked up only.
KV::ProjectFile* projectFile(const KV::Project* project, const char* name, int type)
{
    return project ? fileFromProject(const_cast<KV::Project*>(project), name, type) : nullptr;
}

} // namespace

bool MCharacterLoader::openDocument(MFile& file, const KV::CodeDocument& document)
{
    const QByteArray data = KV::TextCodecs::stringToData(document.toPlainText(), document.codecId());
    auto* copy = static_cast<char*>(MMemory::alloc(std::size_t(data.size())));
    if (!copy)
        return false;
    // The copy is made before close(), so a failed allocation leaves the file as it was; data
    // itself is gone once this returns.
    std::memcpy(copy, data.constData(), std::size_t(data.size()));
    file.close();
    return file.open(copy, std::size_t(data.size()), true);
}

namespace {

double gameWidth()
{
    return g_system ? g_system->gameCoord.width : 320.0;
}

} // namespace

MCharacterLoader::MCharacterLoader(MFile& file, const char* folder, const char* defName, const KV::Project* project)
    : m_file(file)
    , m_folder(folder)
    , m_defName(defName)
    , m_project(project)
{
}

MCharacterLoader::~MCharacterLoader() = default;

bool MCharacterLoader::openFile(MFile& file, const char* name, const char* mode, const char* folder,
                                const KV::Project* project, int type)
{
    // A project file that is not a code document, or no match at all, falls through to the disk.
    // For a document the mode goes unused.
    if (auto* document = dynamic_cast<KV::CodeDocument*>(projectFile(project, name, type)))
        return openDocument(file, *document);
    char path[PathSize];
    if (!MFile::absoluteFileName(path, sizeof path, name, folder))
        return false;
    file.close();
    return file.open(path, mode);
}

MCharacterData* MCharacterLoader::load()
{
    // The DEF is parsed out of m_file first, because later steps reopen that same file object for
    // other files.
    m_def.reset(MTextFile::create());
    if (!m_def || !m_def->load(m_file, MTextFile::KeepNothing))
        return nullptr;
    m_data.reset(new (std::nothrow) MCharacterData);
    m_text.reset(MTextFile::create());
    if (!m_data || !m_text)
        return nullptr;
    // The chain stops at the first failure and fixes the order: readCommands selects [Files] for
    // the later lookups, and readStates may reuse the text that readConstants left in m_text.
    if (!readInfo() || !readCommands() || !readConstants() || !readStates())
        return fail();
    // A cancelled load hands over the record as far as it is filled, without setting loadFailed
    // here, so sounds, sprites or animations may still be null.
    if (cancelled())
        return m_data.release();
    if (!readSounds())
        return fail();
    if (cancelled())
        return m_data.release();
    if (!readSprites())
        return fail();
    if (cancelled())
        return m_data.release();
    if (!readAnimations() || !readPalettes())
        return fail();
    sharePalettes();
    if (cancelled())
        return m_data.release();
    readAIHints();
    if (MMemory::checkOutOfMemory())
        return fail();
    return m_data.release();
}

// Needs m_data to exist, because it is dereferenced off the render thread; load() therefore calls
// this only after the record was allocated.
MCharacterData* MCharacterLoader::fail()
{
    if (MGraphicsSystem::isRenderThread()) {
        m_data.reset();
        return nullptr;
    }
    m_data->loadFailed = true;
    return m_data.release();
}

bool MCharacterLoader::cancelled() const
{
    // isRunning() is asked first, so the mutex inside isCancelled() is taken only while the
    // pre-cache runs.
    const MCharacters* characters = g_system ? g_system->characters : nullptr;
    return characters && characters->preCache.isRunning() && characters->preCache.isCancelled();
}

bool MCharacterLoader::readInfo()
{
    MCharacterData& data = *m_data;
    MLogger::log("  Loading info...");
    if (!m_def->selectSectionLocalized("Info")) {
        MGameSystem::error("Can't access [Info]\n");
        return false;
    }
    if (!m_def->parameterValueAsQuotedString("name", data.name, sizeof data.name, true))
        return false;
    if (m_def->parameterValue("displayname")
        && !m_def->parameterValueAsQuotedString("displayname", data.displayName, sizeof data.displayName, true))
        return false;
    // The copy takes sizeof data.name bytes, so displayName must stay at least as large as name.
    if (!data.displayName[0])
        std::memcpy(data.displayName, data.name, sizeof data.name);
    if (m_def->parameterValue("author")
        && !m_def->parameterValueAsQuotedString("author", data.author, sizeof data.author, true))
        return false;
    int width = 320;
    int height = 240;
    m_def->parameterVariadicValue("localcoord", "%i,%i", &width, &height);
    // A zero or negative size becomes 1, because readAnimations divides by the width.
    width = std::max(width, 1);
    height = std::max(height, 1);
    data.coordinateWidth = width;
    data.coordinateHeight = height;
    // The centre counts from 0 and rounds down: 320x240 gives 159 and 119.
    data.localCenter[0] = (width - 1) / 2;
    data.localCenter[1] = (height - 1) / 2;
    data.versionDate = parseVersionDate(m_def->parameterValue("versiondate"));
    data.version = parseVersion(m_def->parameterValue("mugenversion"));
    if (data.version <= LastPreOneVersion)
        MLogger::log("Info: %s loading in pre-1.0 compatible mode\n", data.displayName);
    data.status = (data.status & ~3) | 1;
    data.kind = MExecContextInfo::KindCharacter;
    MLogger::log("OK\n");
    return true;
}

// Reads the section currently selected in m_def, so it gives [Files] values only after
// readCommands has selected that section.
const char* MCharacterLoader::filesValue(const char* key) const
{
    const char* value = m_def->parameterValue(key);
    return value && *value ? value : nullptr;
}

const char* MCharacterLoader::requiredFile(const char* key) const
{
    const char* value = filesValue(key);
    char path[PathSize];
    if (!value && MFile::absoluteFileName(path, sizeof path, m_defName, m_folder))
        MGameSystem::error("Missing %s parameter in %s\n", key, path);
    return value;
}

// Both texts are globals that outlive a step, so a reader that fails silently would otherwise be
// reported with an older step's message.
void MCharacterLoader::beginStep()
{
    clearStateFault();
    g_lastError[0] = 0;
}

bool MCharacterLoader::loadText(const char* name, int type)
{
    if (!openFile(m_file, name, "r", m_folder, m_project, type) || !m_text->load(m_file, MTextFile::KeepLineNumbers)) {
        MGameSystem::error("Can't read file %s\n", name);
        return false;
    }
    return true;
}

void MCharacterLoader::parseError(const char* name) const
{
    char where[PathSize + 16];
    if (g_system && g_system->debugLineNumbers)
        std::snprintf(where, sizeof where, "%s:%u", name, m_text->foundLineNo());
    else
        std::snprintf(where, sizeof where, "%s", name);
    char fault[2048];
    describeFault(fault, sizeof fault);
    MGameSystem::error(fault[0] ? "Error in %s: %s\n" : "Error in %s\n", where, fault);
}

void MCharacterLoader::stateError(const char* name) const
{
    parseError(name);
    const unsigned version = m_data->version;
    // The version lines appear only when the version was marked as the cause. 0xE0000200 counts as
    // newer and 0x1000100 as older; an equal version adds nothing.
    if (!g_stateFault.versionDecided)
        return;
    if (version > OwnVersion)
        MGameSystem::error("Character mugenversion is newer than this version of Velmora\n");
    else if (version != OwnVersion)
        MGameSystem::error("Character mugenversion is older than this version of Velmora\n");
}

bool MCharacterLoader::readCommands()
{
    if (!m_def->selectSectionLocalized("Files")) {
        MGameSystem::error("Can't access [Files]\n");
        return false;
    }
    const char* cmd = requiredFile("cmd");
    if (!cmd)
        return false;
    MLogger::log("  Loading cmd command set %s...", cmd);
    if (!loadText(cmd, TypeCommands))
        return false;
    beginStep();
    if (!m_data->commands.parse(m_text.get())) {
        parseError(cmd);
        return false;
    }
    MLogger::log("OK\n");
    return true;
}

bool MCharacterLoader::readConstants()
{
    const char* cns = requiredFile("cns");
    if (!cns)
        return false;
    MLogger::log("  Loading cns %s...", cns);
    if (!loadText(cns, TypeScripts))
        return false;
    beginStep();
    // Success leaves the cns text in m_text for readStates, which parses it again when st names
    // the same file.
    if (!m_data->parseConstants(m_text.get())) {
        parseError(cns);
        return false;
    }
    return true;
}

bool MCharacterLoader::parseStates(const char* name)
{
    beginStep();
    if (!m_data->parseStateDefs(m_text.get(), name)) {
        stateError(name);
        return false;
    }
    MLogger::log("OK\n");
    return true;
}

bool MCharacterLoader::readStates()
{
    const char* st = requiredFile("st");
    if (!st)
        return false;
    // With st and cns both "kfm.cns" the text is already loaded and is not read again.
    // filesValue("cns") cannot be null here, because readConstants has succeeded before.
    if (std::strcmp(st, filesValue("cns")) != 0 && !loadText(st, TypeScripts))
        return false;
    // Only the st file is counted, so a character whose statedefs all sit in st0 to st9 is
    // refused. The count is also the starting size of the map.
    const unsigned count = m_text->sectionCount("statedef ", false);
    if (count == 0) {
        MGameSystem::error("Need at least one statedef\n");
        return false;
    }
    // Later state files add their own statedefs.
    m_data->stateDefs.reset(new (std::nothrow) MGroupedMap<MStateDef>(count, count));
    if (!m_data->stateDefs || !m_data->stateDefs->isValid()) {
        m_data->stateDefs.reset();
        return false;
    }
    if (!parseStates(st))
        return false;
    // Gaps are allowed: st0 and st2 load without st1. The cmd entry states follow, and the common
    // states come last.
    for (int i = 0; i < 10; ++i) {
        char key[8];
        std::snprintf(key, sizeof key, "st%i", i);
        if (!readStateFile(key, "  Loading cns %s..."))
            return false;
    }
    return readStateFile("cmd", "  Loading cmd state entry %s...") && readCommonStates();
}

bool MCharacterLoader::readStateFile(const char* key, const char* logFormat)
{
    const char* name = filesValue(key);
    if (!name)
        return true;
    MLogger::log(logFormat, name);
    // The type must match the one readCommands uses for this file, or its open editor document
    // would be missed and the disk copy read.
    const int type = std::strcmp(key, "cmd") == 0 ? TypeCommands : TypeScripts;
    return loadText(name, type) && parseStates(name);
}

bool MCharacterLoader::readCommonStates()
{
    const char* name = filesValue("stcommon");
    if (!name)
        return true;
    MLogger::log("  Loading common states %s...", name);
    bool opened = openFile(m_file, name, "r", m_folder, m_project, TypeScripts);
    // The name is looked up through the game system only when the character's own lookup opens
    // nothing. A file that opens but does not load is not retried.
    if (!opened && g_system) {
        QByteArray path;
        opened = g_system->absoluteFileName(path, name, nullptr, nullptr) && m_file.open(path.constData(), "r");
    }
    if (!opened || !m_text->load(m_file, MTextFile::KeepLineNumbers)) {
        MGameSystem::error("Can't read file %s\n", name);
        return false;
    }
    return parseStates(name);
}

bool MCharacterLoader::resolve(const char* name, char* path, char* folder) const
{
    if (!MFile::absoluteFileName(path, PathSize, name, m_folder))
        return false;
    const char* slash = std::strrchr(path, '/');
    // The length includes the slash: "chars/kfm/kfm.sff" gives 10 and the folder "chars/kfm/". A
    // path without a slash gives 0 and an empty folder.
    const int length = slash ? int(slash - path) + 1 : 0;
    std::snprintf(folder, PathSize, "%.*s", length, path);
    return true;
}

bool MCharacterLoader::reopenBinary(const char* name, char* folder)
{
    char path[PathSize];
    if (!resolve(name, path, folder))
        return false;
    m_file.close();
    return m_file.open(path, "rb");
}

bool MCharacterLoader::readSounds()
{
    const char* name = filesValue("sound");
    // With sound switched off or no file named, sounds stays null and the load goes on. A named
    // file that cannot be read does fail it.
    if (!MSoundSystem::isSoundEnabled() || !name)
        return true;
    MLogger::log("  Loading snd %s...", name);
    char folder[PathSize];
    unsigned status = 0;
    if (reopenBinary(name, folder))
        m_data->sounds.reset(MSounds::fromFile(m_file, folder, status));
    if (!m_data->sounds) {
        MSounds::statusError(status, name);
        MGameSystem::error("Can't read file %s\n", name);
        return false;
    }
    MLogger::log("OK\n");
    return true;
}

bool MCharacterLoader::readSprites()
{
    const char* name = requiredFile("sprite");
    if (!name)
        return false;
    MLogger::log("  Loading sff %s...", name);
    if (auto* sprites = dynamic_cast<const KV::Sprites*>(projectFile(m_project, name, TypeSprites)))
        m_data->sprites.reset(MSprites::fromProject(sprites));
    char folder[PathSize];
    beginStep();
    if (!m_data->sprites && reopenBinary(name, folder))
        m_data->sprites.reset(MSprites::fromFile(&m_file, folder, &m_data->loadFailed, nullptr));
    if (!m_data->sprites) {
        MGameSystem::error(g_lastError[0] ? "Can't read file %s: %s\n" : "Can't read file %s\n", name, g_lastError);
        return false;
    }
    MLogger::log("OK\n");
    return true;
}

bool MCharacterLoader::readAnimations()
{
    const char* name = requiredFile("anim");
    if (!name)
        return false;
    MLogger::log("  Loading anim %s...", name);
    if (!loadText(name, TypeAnimations))
        return false;
    // The scale is xscale times game width over character width: 0.5 with a 640 wide game and a
    // 320 wide character gives 1.
    const float factor = float(gameWidth() / m_data->coordinateWidth);
    g_clsnScale = MPointF{m_data->constants.xscale * factor, m_data->constants.yscale * factor};
    beginStep();
    m_data->animations = MAnimations::parse(m_text.get(), m_data->version > LastNumberedVersion, nullptr);
    // The scale is a global, so it goes back to 1 before the result is checked; otherwise a failed
    // parse would leave it set for the next one.
    g_clsnScale = MPointF{1, 1};
    if (!m_data->animations) {
        parseError(name);
        return false;
    }
    MLogger::log("OK\n");
    return true;
}

bool MCharacterLoader::readPalettes()
{
    MLogger::log("  Loading pals...");
    MSprites& sprites = *m_data->sprites;
    for (int j = 1; j <= PaletteFiles; ++j) {
        // A palette 1,j that came with the sprites wins over the DEF's file. An unnamed one is
        // skipped, but a named one that cannot be read fails the load.
        if (sprites.m_palettes->find(1, j) >= 0)
            continue;
        char key[8];
        std::snprintf(key, sizeof key, "pal%i", j);
        const char* name = filesValue(key);
        if (!name)
            continue;
        char folder[PathSize];
        if (!reopenBinary(name, folder) || sprites.loadPalette(&m_file, 1, j) < 0) {
            MGameSystem::error("Can't read file %s\n", name);
            return false;
        }
    }
    MLogger::log("OK\n");
    return true;
}

void MCharacterLoader::sharePalettes()
{
    MSprites& sprites = *m_data->sprites;
    // Sprites of other versions are left alone. Palette 1,1 serves as the shared one, else 2,0;
    // without either the sprites keep their own.
    if (sprites.m_version != 0x1000100)
        return;
    int shared = sprites.m_palettes->find(1, 1);
    if (shared < 0)
        shared = sprites.m_palettes->find(2, 0);
    if (shared < 0)
        return;
    MGroupedMap<MSprite>& map = *sprites.m_sprites;
    const auto paletteOf = [&map](int group, int number) {
        const int index = map.find(group, number);
        return index < 0 ? -1 : map.itemAt(index)->m_palette;
    };
    // Both indexes are taken before the loop, because it may overwrite m_palette of these two
    // sprites as well.
    const std::int32_t portrait = paletteOf(0, 0);
    const std::int32_t big = paletteOf(9000, 0);
    for (MSprite* sprite = map.getFirst(); sprite; sprite = map.getNext()) {
        // Without the -1 test, a missing sprite 0,0 or 9000,0 would match the sprites without a
        // palette. If sprite 0,0 uses palette 3 and shared is 5, sprites on 3 move to 5.
        if (sprite->m_palette != -1 && (sprite->m_palette == portrait || sprite->m_palette == big))
            sprite->m_palette = shared;
    }
}

void MCharacterLoader::readAIHints()
{
    const char* name = filesValue("ai");
    if (!name)
        return;
    MLogger::log("  Loading learned AI %s...", name);
    char path[PathSize];
    char folder[PathSize];
    // Trouble here does not fail the character. A file that does not exist passes without the
    // warning; one that exists but does not load is logged and ignored.
    if (resolve(name, path, folder) && !m_data->aiHints.load(path) && MFile::exists(path))
        MLogger::log("Ignoring invalid AI file: %s\n", name);
    std::snprintf(m_data->aiFile, sizeof m_data->aiFile, "%s", name);
    MLogger::log("OK\n");
}

} // namespace Engine
