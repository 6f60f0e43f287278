/*
 * Compiles the trigger lines of one controller section and later decides whether the controller
 * fires. parse counts the matching keys first, because the grouped map is allocated once at its
 * full size, then compiles the values into it; execute looks them up by group and index, and
 * destroy releases the scopes, the map and the line numbers. Lookup stops at the first missing
 * index, so groups and the lines inside them must be stored without gaps, counting from 0.
 */
#include "mtriggerlines.h"

#include "engine/platform/mtextfile.h"
#include "engine/states/expressioncompiler.h"
#include "engine/states/mexeccontextinfo.h"
#include "engine/states/mstatebindings.h"
#include "engine/support/mmemory.h"

#include <cstdio>
#include <new>

namespace Engine {

namespace {

int countValues(MTextFile* file, const char* key)
{
    int count = 0;
    for (const char* value = file->parameterValue(key); value; value = file->nextParameterValue(key))
        ++count;
    return count;
}

} // namespace

bool MTriggerLines::parse(MExecContextInfo* info, MTextFile* file)
{
    const int allCount = countValues(file, "triggerall");
    if (!file->parameterValue("trigger1")) {
        stateError("Need at least 1 trigger\n");
        return false;
    }
    // Groups end at the first number with no line: with trigger1, trigger2 and trigger4 present,
    // groups becomes 2 and the trigger4 line is neither counted nor compiled.
    int groups = 0;
    int total = allCount;
    char key[32];
    for (;;) {
        std::snprintf(key, sizeof key, "trigger%i", groups + 1);
        const int count = countValues(file, key);
        if (count == 0)
            break;
        total += count;
        ++groups;
    }
    lineCount = total;
    auto* map = static_cast<MGroupedMap<MInstructionScope>*>(MMemory::alloc(sizeof(MGroupedMap<MInstructionScope>)));
    if (!map)
        return false;
    new (map) MGroupedMap<MInstructionScope>(unsigned(total), 0);
    lines = map;
    sourceLines = static_cast<int*>(MMemory::allocArray(std::size_t(total) + 1, sizeof(int)));
    if (!sourceLines || !map->isValid())
        return false;
    file->resetSectionParameter();
    int stored = 0;
    // With two groups, g runs -1, 0, 1 and group becomes 0, 1, -1.
    for (int g = -1; g < groups; ++g) {
        // The numbered groups first, the triggerall lines last.
        const int group = g + 1 < groups ? g + 1 : -1;
        if (group == -1 && allCount == 0)
            break;
        if (group == -1)
            std::snprintf(key, sizeof key, "triggerall");
        else
            std::snprintf(key, sizeof key, "trigger%i", group + 1);
        int i = 0;
        for (const char* value = file->parameterValue(key); value; value = file->nextParameterValue(key), ++i) {
            MInstructionScope scope = MInstructionScope::ofInt(-1);
            if (!parseExpressionScope(info, value, scope, nullptr, ExpressionAny)) {
                if (group == -1)
                    stateError("Error parsing triggerall\n");
                else
                    stateError("Error parsing %s, %i\n", key, i + 1);
                // The scope has not reached the map yet, so destroy() would not find it.
                scope.destroy();
                return false;
            }
            // Runs in step with map->add: two trigger1 lines and one triggerall line fill entries
            // 0, 1 and 2.
            sourceLines[stored] = int(file->foundLineNo());
            map->add(group, i, scope);
            ++stored;
            if (info)
                ++info->triggerLineExpressions;
        }
    }
    return true;
}

bool MTriggerLines::lineHolds(const MInstructionScope& scope, const MInstructionScope::ExecContext& context,
                              const MLineInfo* line)
{
    return scope.executeAsBool(context, line);
}

bool MTriggerLines::execute(const MInstructionScope::ExecContext& context, const MLineInfo* line, bool noLines) const
{
    if (lineCount == 0 || !lines)
        return noLines;
    // The triggerall lines were stored last but are tested first, as one false line among them
    // settles the result.
    for (int i = 0;; ++i) {
        const int slot = lines->find(-1, i);
        if (slot < 0)
            break;
        if (!lineHolds(*lines->itemAt(slot), context, line))
            return false;
    }
    for (int g = 0;; ++g) {
        if (lines->find(g, 0) < 0)
            return false;
        bool holds = true;
        for (int i = 0; holds; ++i) {
            const int slot = lines->find(g, i);
            if (slot < 0)
                break;
            holds = lineHolds(*lines->itemAt(slot), context, line);
        }
        if (holds)
            return true;
    }
}

void MTriggerLines::destroy()
{
    if (lines) {
        // Bounded by the capacity as well, since parse sets lineCount before it knows whether the
        // map got its storage.
        for (int i = 0; i < lineCount && unsigned(i) < lines->capacity(); ++i)
            lines->itemAt(i)->destroy();
        lines->~MGroupedMap<MInstructionScope>();
        MMemory::free(lines);
    }
    MMemory::free(sourceLines);
}

} // namespace Engine
