#pragma once

#include "mugenglobal.h"

#include "debugdata/mdebuglistobserver.h"
#include "debugger/mdebugarray.h"
#include "debugger/values/mdebuglistnode.h"
#include "debugger/values/mdebugrownode.h"

// The effect family of the value tree: explods, projectiles, after-images, palette effects and
// remaps, and the screen shake.

// The live explods, named "<row> (<explod id>)".
class MDebugExplodList : public MDebugListNode
{
public:
    explicit MDebugExplodList(MDebugParent* parent);
    QString displayName() const override;
    QString itemName(int row) const override;

protected:
    MDebugChild* makeRow(unsigned explod) override;
};

class MDebugExplod : public MDebugRowNode
{
public:
    MDebugExplod(MDebugParent* parent, unsigned explod);
};

// A player's projectiles.
class MDebugProjectileList : public MDebugListNode
{
public:
    MDebugProjectileList(MDebugParent* parent, unsigned slot);

protected:
    MDebugChild* makeRow(unsigned projectile) override;
};

class MDebugProjectile : public MDebugRowNode
{
public:
    MDebugProjectile(MDebugParent* parent, unsigned slot, unsigned projectile);
};

// A palette effect: of an object (place 0), of the backgrounds (1) or of the fight (2).
class MDebugPalFX : public MDebugRowNode
{
public:
    enum Place { Object = 0, Backgrounds = 1, Fight = 2 };
    MDebugPalFX(MDebugParent* parent, const MDebugIndexes& at, Place place = Object);
    QString displayName() const override;
    Place place() const { return m_place; }

private:
    Place m_place;
};

// The eight remap entries of a player (category 6), an explod (15) or a projectile (37).
class MDebugPalRemapList : public MDebugArray
{
public:
    MDebugPalRemapList(MDebugParent* parent, const MDebugIndexes& at);
    void populate(const PopulateData* data, int first, int count) override;

private:
    MDebugIndexes m_at;
};

class MDebugPalRemap : public MDebugRowNode
{
public:
    MDebugPalRemap(MDebugParent* parent, const MDebugIndexes& at);
};

// The after-image of a player or a projectile: its rows exist exactly while the engine
// reports the after-image.
class MDebugAfterImageSlot : public MDebugParent, public MDebugListObserver
{
public:
    MDebugAfterImageSlot(MDebugParent* parent, bool ofPlayer, unsigned slot, unsigned projectile);

    QString itemName(int row) const override;
    // The first population attaches the slot to its engine after-image.
    void populate(const PopulateData* data, int first, int count) override;
    void itemAdded(int position, int first, int count) override;
    void itemRemoved(int position, int count) override;

private:
    bool m_ofPlayer;
    MDebugIndexes m_at;
};

// The frames of an after-image's ring, in the engine's order.
class MDebugAfterImageItemList : public MDebugListNode
{
public:
    MDebugAfterImageItemList(MDebugParent* parent, bool ofPlayer, unsigned slot, unsigned projectile);

protected:
    MDebugChild* makeRow(unsigned ringSlot) override;

private:
    bool m_ofPlayer;
};

class MDebugAfterImageItem : public MDebugRowNode
{
public:
    MDebugAfterImageItem(MDebugParent* parent, const MDebugIndexes& at);
};

class MDebugEnvshake : public MDebugRowNode
{
public:
    explicit MDebugEnvshake(MDebugParent* parent);
    QString displayName() const override;
};
