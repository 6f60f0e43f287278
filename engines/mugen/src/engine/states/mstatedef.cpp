/*
 * Compiles the statedef sections of a state file into a map of MStateDef, each owning a map of its
 * controllers. parseStateDefs walks the statedef headers, and StateDefParser reads each one's keys
 * and then its [State] sections in file order, relying on the file's current section to move along
 * with it. Finished values are handed to the maps as plain copies, so only a failed one is
 * destroyed by its parser. Failures are reported from the inside out, and critical errors pass
 * through as exceptions after the half-built data is released.
 */
#include "mstatedef.h"

#include "engine/platform/mtextfile.h"
#include "engine/states/expressioncompiler.h"
#include "engine/states/mexeccontextinfo.h"
#include "engine/states/mlineinfo.h"
#include "engine/states/mstatebindings.h"
#include "engine/states/statecontroller.h"
#include "engine/states/triggertables.h"
#include "engine/support/mmemory.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <new>

namespace Engine {

namespace {

// Returns a copy allocated by MMemory, terminator included, or null when there is no memory. The
// caller owns it.
char* copyText(const char* text)
{
    const std::size_t length = std::strlen(text) + 1;
    char* copy = static_cast<char*>(MMemory::alloc(length));
    if (copy)
        std::memcpy(copy, text, length);
    return copy;
}

// The header text after its first comma, leading spaces skipped, up to "]".
void headerLabel(const char* header, char* label, std::size_t size)
{
    // For example, "[State 200, Walk]" gives "Walk". A header without a comma, or without a
    // closing bracket after it, leaves the label empty.
    label[0] = 0;
    const char* comma = std::strchr(header, ',');
    const char* close = std::strrchr(header, ']');
    if (!comma || !close || close < comma)
        return;
    ++comma;
    while (*comma == ' ' || *comma == '\t')
        ++comma;
    std::size_t length = std::size_t(close - comma);
    // A long label is cut to leave room for the terminator.
    if (length >= size)
        length = size - 1;
    std::memcpy(label, comma, length);
    label[length] = 0;
}

void reportOutOfMemory() { stateError("Out of memory\n"); }

// The label is always copied, but the file name only when ownsFileName is set. A statedef owns its
// copy and its controllers borrow that pointer, so whoever frees a line info must know which kind
// it is.
MLineInfo* makeLineInfo(char* fileName, const char* label, unsigned line, bool ownsFileName)
{
    auto* info = static_cast<MLineInfo*>(MMemory::allocArray(1, sizeof(MLineInfo)));
    char* labelCopy = copyText(label);
    char* fileCopy = ownsFileName ? copyText(fileName) : fileName;
    // Either everything was allocated or nothing is kept. A borrowed file name is left alone,
    // since its statedef still uses it.
    if (!info || !labelCopy || !fileCopy) {
        MMemory::free(info);
        MMemory::free(labelCopy);
        if (ownsFileName)
            MMemory::free(fileCopy);
        reportOutOfMemory();
        return nullptr;
    }
    info->fileName = fileCopy;
    info->label = labelCopy;
    info->line = line;
    return info;
}

// The code of the value's first letter among letters, or false.
bool letterCode(const char* value, const char* letters, const int* codes, int& code)
{
    // The empty value is ruled out first, because strchr would match the terminator and give an
    // index past the end of codes. Only the first letter counts, in either case: "crouch" finds C
    // at index 1 of "SCALU" and yields code 2.
    const char* found = *value ? std::strchr(letters, std::toupper(static_cast<unsigned char>(*value))) : nullptr;
    if (!found)
        return false;
    code = codes[found - letters];
    return true;
}

// A missing key is not an error and leaves the field at its default. The message must hold one %s
// for the rejected value.
bool readLetterKey(MTextFile* file, const char* key, const char* letters, const int* codes, int& field,
                   const char* message)
{
    const char* value = file->parameterValue(key);
    if (!value)
        return true;
    if (letterCode(value, letters, codes, field))
        return true;
    stateError(message, value);
    return false;
}

bool readIntKey(MExecContextInfo* info, MTextFile* file, const char* key, MInstructionScope& field)
{
    const char* value = file->parameterValue(key);
    if (!value)
        return true;
    // The expression goes into a local scope, so a failed parse leaves the field as it was. On
    // success the field's old value is released and the plain assignment hands over the new one.
    MInstructionScope scope = MInstructionScope::ofInt(-1);
    if (!parseExpressionScope(info, value, scope, nullptr, ExpressionInt))
        return false;
    field.destroy();
    field = scope;
    return true;
}

// One or two float values; text after them fails characters of 1.0 and later.
bool readVelSet(MExecContextInfo* info, const char* text, MStateDef& def)
{
    // The parser sets end to where the first expression stopped, which is how a comma and a second
    // value are found. With "2, -3" x becomes 2 and y becomes -3; with "2" alone y stays unset.
    const char* end = nullptr;
    MInstructionScope x = MInstructionScope::ofInt(-1);
    if (!parseExpressionScope(info, text, x, &end, ExpressionFloat))
        return false;
    def.velSetX.destroy();
    def.velSetX = x;
    while (*end == ' ' || *end == '\t')
        ++end;
    if (*end == ',') {
        MInstructionScope y = MInstructionScope::ofInt(-1);
        if (!parseExpressionScope(info, end + 1, y, &end, ExpressionFloat))
            return false;
        def.velSetY.destroy();
        def.velSetY = y;
        while (*end == ' ' || *end == '\t')
            ++end;
    }
    if (!*end || !info || info->version < Version10)
        return true;
    // Characters below Version10, or a missing info, accept trailing text, so the failure is
    // marked as decided by the version.
    stateVersionFault();
    return false;
}

bool readStateDefKeys(MExecContextInfo* info, MTextFile* file, MStateDef& def)
{
    // Each table runs parallel to the letters passed below, so both must change together. U gives
    // -1, the Unchanged value.
    static const int types[] = {1, 2, 3, 4, -1};
    static const int moveTypes[] = {1, 2, 0, -1};
    static const int physics[] = {1, 2, 3, 0, -1};
    if (!readLetterKey(file, "type", "SCALU", types, def.type, "Invalid state type: %s\n")
        || !readLetterKey(file, "movetype", "AHIU", moveTypes, def.moveType, "Invalid state movetype: %s\n")
        || !readLetterKey(file, "physics", "SCANU", physics, def.physics, "Invalid state physics: %s\n"))
        return false;
    struct IntKey
    {
        const char* key;
        MInstructionScope MStateDef::*field;
    };
    static const IntKey intKeys[] = {{"juggle", &MStateDef::juggle},
                                     {"facep2", &MStateDef::faceP2},
                                     {"hitdefpersist", &MStateDef::hitDefPersist},
                                     {"hitcountpersist", &MStateDef::hitCountPersist},
                                     {"movehitpersist", &MStateDef::moveHitPersist},
                                     {"ctrl", &MStateDef::ctrl},
                                     {"anim", &MStateDef::anim},
                                     {"poweradd", &MStateDef::powerAdd}};
    for (const IntKey& key : intKeys) {
        if (!readIntKey(info, file, key.key, def.*key.field))
            return false;
    }
    if (file->parameterValue("sprpriority")) {
        if (!readIntKey(info, file, "sprpriority", def.sprPriority))
            return false;
        // The default priority is 0, so this flag is what tells a written 0 from a missing key.
        def.sprPriorityGiven = true;
    }
    const char* velset = file->parameterValue("velset");
    return !velset || readVelSet(info, velset, def);
}

class StateDefParser
{
public:
    StateDefParser(MExecContextInfo* info, MTextFile* file, const char* fileName)
        : m_info(info), m_file(file), m_fileName(fileName)
    {
    }
    // False when the statedef fails; the map keeps what came before.
    bool parse(MStateDefMap* map, const char* header);

private:
    bool parseBody(MStateDef& def, const char* header, int number);
    bool parseController(MStateDef& def, int index);

    MExecContextInfo* m_info;
    MTextFile* m_file;
    const char* m_fileName;
};

// Compiles the next [State] section into a local controller and adds it to the statedef only when
// it is complete. Index counts from 1.
bool StateDefParser::parseController(MStateDef& def, int index)
{
    const char* header = m_file->nextSection();
    if (!header) {
        stateError("Can't access [State] controller %i\n", index);
        return false;
    }
    MState state;
    state.clear();
    // Controllers carry line information only when their statedef does, because they borrow its
    // file name.
    if (def.lineInfo) {
        char label[256];
        headerLabel(header, label, sizeof label);
        state.lineInfo = makeLineInfo(def.lineInfo->fileName, label, m_file->foundLineNo(), false);
    }
    bool ok;
    try {
        ok = state.triggers.parse(m_info, m_file);
        if (ok) {
            state.persistent = m_file->parameterValueAsInt("persistent", 1);
            state.ignoreHitPause = m_file->parameterValueAsInt("ignorehitpause", 0) != 0;
            ok = parseStateController(m_info, m_file, state);
        }
    } catch (const char*) {
        // A critical error ends the load; the half-built controller goes first.
        state.destroy();
        // The controller is not in the map yet, so parse(), which destroys the statedef on the way
        // out, could not reach it.
        throw;
    }
    if (!ok) {
        stateError("Error parsing %s\n", header);
        stateFaultIn(header);
        state.destroy();
        return false;
    }
    // Controllers are keyed from 0, so the first [State] gets (0, 0) and the third (0, 2). The map
    // now owns what the copy points to, so the local is not destroyed.
    def.states->add(0, index - 1, state);
    return true;
}

// Leaves def partly built on failure; parse() destroys it.
bool StateDefParser::parseBody(MStateDef& def, const char* header, int number)
{
    char label[256];
    headerLabel(header, label, sizeof label);
    if (g_stateBindings.lineInformation)
        def.lineInfo = makeLineInfo(const_cast<char*>(m_fileName), label, m_file->foundLineNo(), true);
    const unsigned count = m_file->sectionCount("state ", true);
    if (count == 0) {
        stateError("Need at least one state controller\n");
        return false;
    }
    auto* states = static_cast<MGroupedMap<MState>*>(MMemory::alloc(sizeof(MGroupedMap<MState>)));
    if (!states)
        return false;
    // The map is built in MMemory storage with placement new, which is why MStateDef::destroy
    // calls the destructor by hand before freeing the block.
    def.states = new (states) MGroupedMap<MState>(count, 0);
    if (!def.states->isValid())
        return false;
    // Statedefs with negative numbers have their header keys ignored and keep the defaults.
    if (number >= 0 && !readStateDefKeys(m_info, m_file, def))
        return false;
    for (unsigned i = 1; i <= count; ++i) {
        if (!parseController(def, int(i)))
            return false;
    }
    return true;
}

bool StateDefParser::parse(MStateDefMap* map, const char* header)
{
    // Skips the bracket and the word, so "[Statedef 200]" yields 200.
    const int number = std::atoi(header + 1 + std::strlen("statedef "));
    // A number already in the map counts as success and its body is not compiled. The caller's
    // search for the next statedef header then passes over its controllers.
    if (map->find(number, 0) >= 0)
        return true;
    MStateDef def;
    def.clear();
    bool ok;
    try {
        ok = parseBody(def, header, number);
    } catch (const char*) {
        def.destroy();
        throw;
    }
    if (!ok) {
        stateError("Error in %s\n", header);
        // If a controller failed, its header is already recorded and this call changes nothing.
        stateFaultIn(header);
        def.destroy();
        return false;
    }
    map->add(number, 0, def);
    return true;
}

} // namespace

// Sets the defaults without releasing anything, so it must not be called on a statedef that still
// owns data.
void MStateDef::clear()
{
    states = nullptr;
    type = 0;
    moveType = 0;
    physics = 0;
    juggle.setInt(-1);
    faceP2.setInt(0);
    hitDefPersist.setInt(0);
    hitCountPersist.setInt(0);
    moveHitPersist.setInt(0);
    sprPriorityGiven = false;
    sprPriority.setInt(0);
    // An unset float keeps a missing velset apart from a written 0.
    velSetX.setUnsetFloat();
    velSetY.setUnsetFloat();
    ctrl.setInt(-1);
    anim.setInt(-1);
    powerAdd.setInt(0);
    lineInfo = nullptr;
}

void MStateDef::destroy()
{
    if (lineInfo) {
        // The controllers' line infos share this file name. It is freed only here, and their own
        // destroy() does not read it.
        MMemory::free(lineInfo->fileName);
        MMemory::free(lineInfo->label);
        MMemory::free(lineInfo);
        lineInfo = nullptr;
    }
    if (states) {
        // The loop covers the whole capacity because the map can have unused slots, for instance
        // when a later controller failed to parse.
        for (unsigned i = 0; i < states->capacity(); ++i) {
            if (states->slotAt(int(i))->used)
                states->itemAt(int(i))->destroy();
        }
        states->~MGroupedMap<MState>();
        MMemory::free(states);
        states = nullptr;
    }
    for (MInstructionScope* scope : {&juggle, &faceP2, &hitDefPersist, &hitCountPersist, &moveHitPersist, &sprPriority,
                                     &velSetX, &velSetY, &ctrl, &anim, &powerAdd})
        scope->destroy();
}

bool parseStateDefs(MExecContextInfo* info, MStateDefMap* map, MTextFile* file, const char* fileName)
{
    const unsigned count = file->sectionCount("statedef ", false);
    // Room is made for every statedef in the file before parsing. With 10 entries, a capacity of
    // 12 and 5 new sections, the map grows to 15; repeated numbers merely leave slots unused.
    if (map->count() + count > map->capacity() && !map->resize(map->count() + count))
        return true;
    // Starts the walk before the first section, wherever the file was positioned.
    file->setCurrentSection(-1);
    StateDefParser parser(info, file, fileName);
    while (const char* header = file->nextSection("statedef ")) {
        if (!parser.parse(map, header))
            return false;
    }
    return true;
}

} // namespace Engine
