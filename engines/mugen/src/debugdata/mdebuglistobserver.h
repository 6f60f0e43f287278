#pragma once

#include "mugenglobal.h"

#include <cstdint>

class MDebugList;

// The debugger's side of one engine list.
class MDebugListObserver
{
public:
    enum ListType {
        Players = 0,
        Projectiles = 1,
        Targets = 2,
        Commands = 3,
        PlayerAfterImage = 4,
        ProjectileAfterImage = 5,
        PlayerAfterImageFrames = 6,
        ProjectileAfterImageFrames = 7,
        Explods = 8,
        BackgroundElements = 9,
        BackgroundControllers = 10,
        TriggerLines = 11,
    };

    // Key: kind in bits 0-7, first index in bits 8-19, second in bits 20-31.
    MDebugListObserver(ListType kind, unsigned first, unsigned second);
    // Leaves its list.
    virtual ~MDebugListObserver();
    MDebugListObserver(const MDebugListObserver&) = delete;
    MDebugListObserver& operator=(const MDebugListObserver&) = delete;

    virtual void itemRemoved(int position, int count) = 0;
    // count rows inserted at position, standing for the engine items first onwards.
    virtual void itemAdded(int position, int first, int count) = 0;

    void registerThis();

    std::uint32_t m_key;
    MDebugList* m_list = nullptr;
};
