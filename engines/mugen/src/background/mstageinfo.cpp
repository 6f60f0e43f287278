/*
 * Passes a change on to the one callback, if set.
 */
#include "mstageinfo.h"

MStageInfo::~MStageInfo() = default;

void MStageInfo::notifyChanged()
{
    if (changedCallback)
        changedCallback(changedCallbackData);
}
