#pragma once

#include "mugenglobal.h"

class MDebugListObserver;

namespace Engine {

class MBGDef;

// The debugger's link to the background definition it shows: its element and controller
// observers follow the definition the link is given. The owner unlinks a definition (or
// links another) before destroying it.
class MDebugBGDef
{
public:
    // Moves both observers from the old definition's lists to the new one's.
    MDebugBGDef& operator=(MBGDef* definition);
    void setBGObserver(MDebugListObserver* observer);
    void setBGCtrlObserver(MDebugListObserver* observer);

    MBGDef* def = nullptr;
    MDebugListObserver* bgObserver = nullptr;
    MDebugListObserver* bgCtrlObserver = nullptr;
};

} // namespace Engine
