/*
 * Reads the list only through `groupAt`, one position at a time, so a step costs about as many
 * calls as the runs it crosses are long.
 */
#include "groupsteps.h"

unsigned previousGroupPosition(unsigned position, const std::function<int(unsigned)>& groupAt)
{
    if (position < 2)
        return 0;
    const int group = groupAt(position);
    int i = int(position) - 1;
    while (i >= 0 && groupAt(unsigned(i)) == group)
        --i;
    if (i < 0)
        return 0;
    // With groups 5 5 7 7 and position 3, `i` is 1 here and ends at 0.
    const int previous = groupAt(unsigned(i));
    while (i > 0 && groupAt(unsigned(i - 1)) == previous)
        --i;
    return unsigned(i);
}

unsigned nextGroupPosition(unsigned position, unsigned count, const std::function<int(unsigned)>& groupAt)
{
    const int group = groupAt(position);
    for (unsigned i = position + 1; i < count; ++i)
        if (groupAt(i) != group)
            return i;
    return 0;
}
