/*
 * Folds one table of learned state data into another. Inputs are joined by key, timings and boxes
 * are copied or averaged by the helpers, and properties that disagree turn into -1.
 */
#include "engine/gameplay/character/maitable.h"

#include <algorithm>

namespace Engine {

namespace {

// Any admits all three forms, while a kind of 2 admits only form 2.
bool kindTakes(int kind, int form)
{
    return kind == MAITable::Any || kind == form;
}

// A form with a duration merges into one that has one, and replaces one that has none.
void takeForm(MAIMove& mine, const MAIMove& theirs)
{
    if (!theirs.hasDuration())
        return;
    if (mine.hasDuration())
        mine.update(theirs);
    else
        mine = theirs;
}

// An empty reach is never averaged, because its first word is a marker and not a mean.
void takeReach(MAICLSN& mine, const MAICLSN& theirs)
{
    if (theirs.isEmpty())
        return;
    if (mine.isEmpty())
        mine = theirs;
    else
        mine.update(theirs);
}

// Non-zero properties that disagree become -1; a 0 stays 0.
void mergeProperty(std::int32_t& mine, std::int32_t theirs)
{
    if (mine != 0 && theirs != 0 && mine != theirs)
        mine = -1;
}

} // namespace

void MAITable::update(const MAITable* other, int kind)
{
    // Counts come from files: keep them inside the table.
    inputCount = std::min(std::max(inputCount, 0), InputCapacity);
    const int theirCount = std::min(std::max(other->inputCount, 0), InputCapacity);
    // New keys are appended until the 32 slots are full and the rest are dropped. A key already
    // held keeps its own values.
    for (int i = 0; i < theirCount && inputCount < InputCapacity; ++i) {
        const MAIInput& input = other->inputs[i];
        if (std::none_of(inputs, inputs + inputCount, [&](const MAIInput& mine) { return mine.key == input.key; }))
            inputs[inputCount++] = input;
    }
    stateInfo[0] = other->stateInfo[0];
    stateInfo[1] = -1;
    startup.update(other->startup);
    for (int form = 0; form < 3; ++form) {
        if (kindTakes(kind, form)) {
            takeForm(forms[form], other->forms[form]);
            takeForm(toControl[form], other->toControl[form]);
        }
        takeForm(toEnd[form], other->toEnd[form]);
    }
    takeReach(attackReach, other->attackReach);
    takeReach(clsnReach, other->clsnReach);
    // Unlike the attr fields below, a 0 also counts as disagreement here: 0 against 3 gives -1.
    if (hitFlags != other->hitFlags)
        hitFlags = -1;
    if (guardFlags != other->guardFlags)
        guardFlags = -1;
    mergeProperty(attr, other->attr);
    mergeProperty(attr2, other->attr2);
    damage.update(other->damage);
}

} // namespace Engine
