/*
 * Loads characters on demand and keeps them cached in the character table. loadCharacter by index
 * adds a user to an entry that is already loaded or fills an empty one, and releaseCachedChar
 * takes a user away but leaves the data for later reuse. Idle data goes when a load needs its
 * place, or when releaseChar or releaseChars ends it. loadedCount has to match the number of
 * entries holding data, so it changes wherever data is set or reset. The index equal to count is
 * the project's own character, read from its open document instead of from disk.
 */
#include "engine/flow/mgamesystem.h"

#include "engine/gameplay/character/mcharacterloader.h"
#include "engine/gameplay/character/mcharacters.h"
#include "engine/platform/mfile.h"
#include "engine/support/mlogger.h"

#include "kv/code/codedocument.h"
#include "kv/project/project.h"

#include <QByteArray>
#include <QFileInfo>

#include <new>

namespace Engine {

namespace {

constexpr std::size_t PathSize = MCharacter::PathSize;

// Stamps given so far to entries whose last use ended.
std::int32_t s_reducedCacheCount = 0;

void logLoaded(const char* defName, const MCharacterData* data)
{
    if (data) {
        MLogger::log("  %i expressions (%i on trigger lines)\n", data->compiledExpressions,
                     data->triggerLineExpressions);
        MLogger::log("Character %s %s\n", defName, "loaded OK");
    } else {
        MLogger::log("Character %s %s\n", defName, "failed to load");
    }
}

// The project's main file as its document holds it, unsaved edits included.
bool openMainFile(MFile& file, const KV::Project& project)
{
    // The cast also gives null when there is no main file, so both that and a file of another kind
    // end as false.
    const auto* document = dynamic_cast<const KV::CodeDocument*>(project.mainFile());
    return document && MCharacterLoader::openDocument(file, *document);
}

// Learned hints are saved only where the game folder takes files and there is something
// to save; a failed save is reported, never taken for success.
void saveAIHints(const MCharacter& character, bool gameDirWritable)
{
    // Needs the data still in place, so callers save before they reset it.
    const MCharacterData& data = *character.data;
    if (!gameDirWritable || !data.aiFile[0] || !data.aiHints.hasTables())
        return;
    char path[PathSize];
    if (!MFile::absoluteFileName(path, sizeof path, data.aiFile, character.folder) || !data.aiHints.save(path))
        MGameSystem::error("Cannot save AI info for %s", character.defFile);
}

MCharacterData* loadProjectCharacter(const KV::Project* project, const MCharacter& entry)
{
    const QByteArray fileName = project && project->mainFile() ? project->mainFile()->fileName().toLocal8Bit()
                                                              : QByteArray();
    MFile file;
    if (!project || !openMainFile(file, *project)) {
        MLogger::log("Can't open %s\n", fileName.constData());
        return nullptr;
    }
    MLogger::log("Loading character %s...\n", fileName.constData());
    const QByteArray defName = QFileInfo(QString::fromLocal8Bit(fileName)).fileName().toLocal8Bit();
    MCharacterData* data = MCharacterLoader(file, entry.folder, defName.constData(), project).load();
    // A record marked loadFailed gets no result line here; loadCharacter by index releases it.
    if (!data || !data->loadFailed)
        logLoaded(entry.defFile, data);
    return data;
}

// Frees the idle entry released longest ago; false when none is idle.
bool purgeCachedChar(MCharacters& characters, bool gameDirWritable)
{
    MCharacter* oldest = nullptr;
    // The loop ends before count, so the project's own entry is not a candidate for purging.
    for (int i = 0; i < characters.count; ++i) {
        MCharacter& entry = characters.chars[i];
        // The smallest stamp is the earliest release: of idle entries stamped 4, 2 and 7, the one
        // with 2 goes. Entries with users are passed over because pointers to their data are still
        // out.
        if (entry.data && entry.cacheCount == 0 && (!oldest || entry.releaseStamp < oldest->releaseStamp))
            oldest = &entry;
    }
    if (!oldest)
        return false;
    // Logged and saved before the reset, since the name and the hints live in the data being
    // freed.
    MLogger::log("Player %s purged from cache: %i\n", oldest->data->name, oldest->releaseStamp);
    saveAIHints(*oldest, gameDirWritable);
    oldest->data.reset();
    --characters.loadedCount;
    return true;
}

} // namespace

bool MGameSystem::initCharacters()
{
    // The unique_ptr frees a half-built table on any failure; characters is set only once every
    // step has worked.
    auto table = std::unique_ptr<MCharacters>(new (std::nothrow) MCharacters);
    if (!table || !table->init() || !table->preCache.initialize(false)) {
        outOfMemory();
        return false;
    }
    characters = table.release();
    return true;
}

void MGameSystem::releaseCharacterTable()
{
    // Has to run before the delete, as it walks the table and saves the hints of loaded
    // characters.
    releaseChars();
    delete characters;
    characters = nullptr;
}

// The record returned is not in the cache yet, so the caller takes it over. It may also be one
// marked loadFailed, which needs release().
MCharacterData* MGameSystem::loadCharacter(const char* folder, const char* defName)
{
    char path[PathSize];
    MFile file;
    if (!MFile::absoluteFileName(path, sizeof path, defName, folder) || !file.open(path, "r")) {
        MLogger::log("Can't open %s\n", defName);
        logLoaded(defName, nullptr);
        return nullptr;
    }
    MLogger::log("Loading character %s...\n", path);
    MCharacterData* data = MCharacterLoader(file, folder, defName, nullptr).load();
    if (!data || !data->loadFailed)
        logLoaded(defName, data);
    return data;
}

MCharacterData* MGameSystem::loadCharacter(int index)
{
    MCharacter* entry = characters ? characters->entry(index) : nullptr;
    if (!entry)
        return nullptr;
    if (entry->data) {
        ++entry->cacheCount;
        MLogger::log("Player %s cache count increased: %i\n", entry->data->name, entry->cacheCount);
        return entry->data.get();
    }
    // The limit is soft. With 4 loaded, a limit of 4 and no idle entry, it rises to 5 instead of
    // refusing the load. The purge comes before the load, so a load that then fails does not bring
    // the purged character back.
    if (characters->loadedCount >= charCacheLimit && !purgeCachedChar(*characters, gameDirWritable))
        ++charCacheLimit;
    MCharacterData* data = index == characters->count ? loadProjectCharacter(project, *entry)
                                                      : loadCharacter(entry->folder, entry->defFile);
    if (!data) {
        char path[PathSize];
        MFile::absoluteFileName(path, sizeof path, entry->defFile, entry->folder);
        error("Error loading %s\n", path);
        return nullptr;
    }
    if (data->loadFailed) {
        // Only a load off the render thread leaves a failed record; this is the release
        // it asks for.
        data->release();
        return nullptr;
    }
    data->charIndex = index;
    // The caller is the first user, and each successful load is to be matched by one
    // releaseCachedChar.
    entry->cacheCount = 1;
    entry->data.reset(data);
    ++characters->loadedCount;
    return data;
}

void MGameSystem::releaseCachedChar(int index, int bonus)
{
    MCharacter* entry = characters ? characters->entry(index) : nullptr;
    // A release of an entry without users is ignored, which keeps the count from going negative.
    if (!entry || entry->cacheCount == 0)
        return;
    --entry->cacheCount;
    MLogger::log("Player %s cache count reduced: %i\n", entry->data ? entry->data->name : "", entry->cacheCount);
    // Stamped only when the last user leaves. The bonus delays purging: with 3 stamps given so
    // far, a bonus of 10 yields 13, so idle entries with stamps up to 12 go first.
    if (entry->cacheCount == 0)
        entry->releaseStamp = bonus + s_reducedCacheCount++;
}

// Frees the data whatever its user count, so pointers obtained from loadCharacter are invalid
// afterwards.
void MGameSystem::releaseChar(MCharacter* character)
{
    if (!character->data)
        return;
    saveAIHints(*character, gameDirWritable);
    character->data.reset();
    character->cacheCount = 0;
    --characters->loadedCount;
}

void MGameSystem::releaseChars()
{
    if (!characters || !characters->chars)
        return;
    // The project's own character sits one past the list and is freed with it.
    for (int i = 0; i <= characters->count && i <= MCharacters::Capacity; ++i)
        releaseChar(&characters->chars[i]);
}

} // namespace Engine
