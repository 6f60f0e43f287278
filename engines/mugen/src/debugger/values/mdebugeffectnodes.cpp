/*
 * Builds the value tree's nodes for explods, projectiles, palette effects and remaps, after-images
 * and the EnvShake record. Nodes of fixed shape hand a row table and a set of indexes to
 * MDebugRowNode; the table's factories make plain values, named values or nested nodes. Lists make
 * one node per entry in makeRow. Indexes are handed down from node to node, so that each leaf
 * names its own engine record. The after-image slot instead observes the game and makes or drops
 * all its rows together.
 */
#include "mdebugeffectnodes.h"

#include "debugdata/mdebugdatamodel.h"
#include "debugger/mdebugvalue.h"
#include "debugger/memulfields.h"
#include "debugger/values/mdebugdisplaytypes.h"
#include "debugger/values/mdebugplayernodes.h"

#include <QCoreApplication>

using F = MEmulFields;
using Row = MDebugRowNode;

namespace {

QString trObject(const char* text)
{
    return QCoreApplication::translate("QObject", text);
}

// A row factory for node classes built from a category and one index, which is enough for what
// belongs to an explod.
template <typename Node, unsigned Category>
MDebugChild* explodNode(MDebugParent* parent, const MDebugIndexes& at, const MDebugRow&)
{
    return new Node(parent, Category, at.index);
}

// The first number is the field id in the category; -1 marks a nested node, which brings its own
// name. Order matters: c_explodIdRow counts positions in this table, and after "bind" positions
// and field ids differ, field 20 standing at position 21.
const MDebugRow c_explodRows[] = {
    {0, Row::shown<MDebugExplodType>},
    {1, Row::player},
    {2, Row::plain},
    {3, Row::plain},
    {4, Row::plain},
    {5, Row::shown<MDebugPosType>},
    {6, Row::plain},
    {7, Row::plain},
    {8, Row::shown<MDebugSpaceType>},
    {9, Row::plain},
    {10, Row::plain},
    {11, Row::plain},
    {12, Row::plain},
    {13, Row::plain},
    {14, Row::plain},
    {15, Row::plain},
    {16, Row::plain},
    {17, Row::plain},
    {18, Row::plain},
    // The engine's double, through the value type the category table gives it.
    {19, Row::plain},
    {-1, explodNode<MDebugBind, F::ExplodBind>, "bind"},
    {20, Row::plain},
    {21, Row::shown<MDebugFlipMode>},
    {22, Row::plain},
    {23, Row::plain},
    {-1, [](MDebugParent* p, const MDebugIndexes& at, const MDebugRow&) -> MDebugChild* {
         // The last index is 0 because an explod is named by one index, where a projectile needs
         // two.
         return new MDebugAnimInfo(p, F::ExplodAnimation, at.index, 0);
     }, "animation"},
    {24, Row::shown<MDebugTransType>},
    {25, Row::plain},
    {26, Row::plain},
    {-1, [](MDebugParent* p, const MDebugIndexes& at, const MDebugRow&) -> MDebugChild* {
         return new MDebugRect(p, at.index);
     }, "window"},
    {-1, [](MDebugParent* p, const MDebugIndexes& at, const MDebugRow&) -> MDebugChild* {
         return new MDebugPalFX(p, MDebugIndexes(F::ExplodPalFX, at.index));
     }, "palFX"},
    {-1, [](MDebugParent* p, const MDebugIndexes& at, const MDebugRow&) -> MDebugChild* {
         return new MDebugPalRemapList(p, MDebugIndexes(F::ExplodRemap, at.index));
     }, "palette.remap"},
};

const MDebugRow c_projectileRows[] = {
    {0, Row::plain},  {1, Row::plain},  {2, Row::plain},  {3, Row::plain},  {4, Row::plain},  {5, Row::plain},
    {6, Row::plain},  {7, Row::plain},  {8, Row::plain},  {9, Row::plain},  {10, Row::plain}, {11, Row::plain},
    {12, Row::plain}, {13, Row::plain}, {14, Row::plain}, {15, Row::plain}, {16, Row::plain},
    {-1, [](MDebugParent* p, const MDebugIndexes& at, const MDebugRow&) -> MDebugChild* {
         // The nested nodes need both indexes, the slot and the projectile within it; with the
         // slot alone every projectile of a slot would show the same record.
         return new MDebugAnimInfo(p, F::ProjectileAnimation, at.index, at.subIndex1);
     }, "animation"},
    {-1, [](MDebugParent* p, const MDebugIndexes& at, const MDebugRow&) -> MDebugChild* {
         return new MDebugPalFX(p, MDebugIndexes(F::ProjectilePalFX, at.index, at.subIndex1));
     }, "palFX"},
    {-1, [](MDebugParent* p, const MDebugIndexes& at, const MDebugRow&) -> MDebugChild* {
         return new MDebugPalRemapList(p, MDebugIndexes(F::ProjectileRemap, at.index, at.subIndex1));
     }, "pal.remap"},
    {-1, [](MDebugParent* p, const MDebugIndexes& at, const MDebugRow&) -> MDebugChild* {
         // The false selects the projectile's after-image instead of a player's.
         return new MDebugAfterImageSlot(p, false, at.index, at.subIndex1);
     }, "after.image"},
};

const MDebugRow c_palFXRows[] = {
    {0, Row::plain}, {1, Row::plain}, {2, Row::plain}, {3, Row::plain},
    {4, Row::plain}, {5, Row::plain}, {6, Row::plain}, {7, Row::plain},
};

const MDebugRow c_remapRows[] = {
    {0, Row::plain}, {1, Row::plain}, {2, Row::plain}, {3, Row::plain},
};

const MDebugRow c_frameRows[] = {
    {0, Row::plain},
    {1, Row::plain},
    {2, Row::plain},
    {-1, [](MDebugParent* p, const MDebugIndexes& at, const MDebugRow&) -> MDebugChild* {
         // Player and projectile frames share this table, so the frame's own category decides
         // where its palette effect lives. All three indexes go along, the last one being the
         // frame's ring slot.
         const unsigned category = at.category == F::PlayerAfterImageFrame ? F::PlayerAfterImageFramePalFX
                                                                           : F::ProjectileAfterImageFramePalFX;
         return new MDebugPalFX(p, MDebugIndexes(category, at.index, at.subIndex1, at.subIndex2));
     }, "palFX"},
};

const MDebugRow c_envShakeRows[] = {
    {0, Row::plain}, {1, Row::plain}, {2, Row::plain}, {3, Row::plain}, {4, Row::plain}, {5, Row::plain},
};

// The after-image's values follow its frame list (row 0); its "trans" is field 22.
constexpr int c_afterImageFields = 25;
// This is a field id, not a row: with the frame list at row 0, field 22 stands at row 23.
constexpr int c_afterImageTransField = 22;
// A position in c_explodRows, not a field id, though both are 2 here. Rows added above it must
// move it too.
constexpr int c_explodIdRow = 2;
constexpr int c_remapEntries = 8;

} // namespace

MDebugExplodList::MDebugExplodList(MDebugParent* parent)
    : MDebugListNode(ArrayType, parent, Explods, 0, 0)
{
}

QString MDebugExplodList::displayName() const
{
    return trObject("Explods");
}

QString MDebugExplodList::itemName(int row) const
{
    // The explod may exist before its own rows do, so both the list and the explod are checked for
    // length; the name is empty until the id row is there.
    const MDebugParent* explod = row >= 0 && row < items().size() ? items().at(row)->asParent() : nullptr;
    if (!explod || explod->items().size() <= c_explodIdRow)
        return QString();
    // Shows the row and the explod's current id: row 3 with id 1000 reads "3 (1000)".
    return QStringLiteral("%1 (%2)").arg(row).arg(explod->items().at(c_explodIdRow)->asValue()->value().toInt());
}

MDebugChild* MDebugExplodList::makeRow(unsigned explod)
{
    return new MDebugExplod(this, explod);
}

MDebugExplod::MDebugExplod(MDebugParent* parent, unsigned explod)
    : MDebugRowNode(ExplodType, parent, c_explodRows, MDebugIndexes(F::Explod, explod))
{
}

MDebugProjectileList::MDebugProjectileList(MDebugParent* parent, unsigned slot)
    : MDebugListNode(ArrayType, parent, Projectiles, slot, 0)
{
}

MDebugChild* MDebugProjectileList::makeRow(unsigned projectile)
{
    // The list's first index is the slot given to its constructor; together with the row it names
    // one projectile.
    return new MDebugProjectile(this, firstIndex(), projectile);
}

MDebugProjectile::MDebugProjectile(MDebugParent* parent, unsigned slot, unsigned projectile)
    : MDebugRowNode(ProjectileType, parent, c_projectileRows, MDebugIndexes(F::Projectile, slot, projectile))
{
}

MDebugPalFX::MDebugPalFX(MDebugParent* parent, const MDebugIndexes& at, Place place)
    : MDebugRowNode(PaletteFXType, parent, c_palFXRows, at)
    , m_place(place)
{
}

QString MDebugPalFX::displayName() const
{
    // The place chooses the heading only; which record is shown follows from the indexes.
    switch (m_place) {
    case Object: return trObject("palFX");
    case Backgrounds: return trObject("BG PalFX");
    default: return trObject("Fight PalFX");
    }
}

MDebugPalRemapList::MDebugPalRemapList(MDebugParent* parent, const MDebugIndexes& at)
    : MDebugArray(ArrayType, parent, std::make_unique<MDebugIndexes>(at))
    , m_at(at)
{
}

void MDebugPalRemapList::populate(const PopulateData* data, int first, int count)
{
    // The entries are made once, on the first call with data; the data serves only as the signal
    // and is not passed to the base. Their number is fixed and does not come from the game.
    if (data && items().isEmpty()) {
        beginInsert(this, 0, c_remapEntries - 1);
        // The entry goes into the third index, since the first two may already name a slot and its
        // projectile.
        for (unsigned entry = 0; entry < unsigned(c_remapEntries); ++entry)
            appendChild(new MDebugPalRemap(this, MDebugIndexes(m_at.category, m_at.index, m_at.subIndex1, entry)));
        endInsert();
    }
    MDebugArray::populate(nullptr, first, count);
}

MDebugPalRemap::MDebugPalRemap(MDebugParent* parent, const MDebugIndexes& at)
    : MDebugRowNode(PaletteRemapType, parent, c_remapRows, at)
{
}

MDebugAfterImageSlot::MDebugAfterImageSlot(MDebugParent* parent, bool ofPlayer, unsigned slot, unsigned projectile)
    : MDebugParent(AfterImageSlotType, parent)
    , MDebugListObserver(ofPlayer ? PlayerAfterImage : ProjectileAfterImage, slot, projectile)
    , m_ofPlayer(ofPlayer)
    , m_at(ofPlayer ? F::PlayerAfterImage : F::ProjectileAfterImage, slot, projectile)
{
}

QString MDebugAfterImageSlot::itemName(int row) const
{
    // Row 0 is the frame list, so row n names field n - 1, up to row 25 for field 24; other rows
    // get an empty name.
    if (row == 0)
        return QStringLiteral("items");
    const MEmulField* field = row > 0 && row <= c_afterImageFields ? F::row(m_at.category, unsigned(row - 1)) : nullptr;
    return field ? QString::fromLatin1(field->name) : QString();
}

void MDebugAfterImageSlot::populate(const PopulateData* data, int first, int count)
{
    // A call without data registers this node as an observer, and the rows follow only when
    // itemAdded() comes. With no current model nothing is registered.
    if (data)
        MDebugParent::populate(data, first, count);
    else if (MDebugDataModel::m_currModel)
        MDebugDataModel::m_currModel->doRegisterListObserver(this);
}

void MDebugAfterImageSlot::itemAdded(int, int, int)
{
    // The slot has either all its rows or none, so a further announcement while they exist changes
    // nothing. The arguments are not used.
    if (!items().isEmpty())
        return;
    // The bounds are inclusive: 0 to 25 announces 26 rows, the frame list and 25 fields, and the
    // appends below must add exactly that many.
    beginInsert(this, 0, c_afterImageFields);
    appendChild(new MDebugAfterImageItemList(this, m_ofPlayer, m_at.index, m_at.subIndex1));
    for (unsigned field = 0; field < unsigned(c_afterImageFields); ++field) {
        const MDebugData::Item item = m_at.item(field);
        if (field == unsigned(c_afterImageTransField))
            appendChild(new MDebugTransType(item, this));
        else
            appendChild(new MDebugValue(MDebugRowNode::kindOf(item), item, this));
    }
    endInsert();
    // Calls the base directly to populate the new children; this class's own populate() without
    // data would register the observer again.
    MDebugParent::populate(nullptr, 0, -1);
}

void MDebugAfterImageSlot::itemRemoved(int, int)
{
    const int rows = items().size();
    if (rows == 0)
        return;
    // The range is announced while the rows still exist, with the count taken before destroy().
    beginRemove(this, 0, rows - 1);
    destroy();
    endRemove();
}

MDebugAfterImageItemList::MDebugAfterImageItemList(MDebugParent* parent, bool ofPlayer, unsigned slot,
                                                   unsigned projectile)
    : MDebugListNode(ArrayType, parent, ofPlayer ? PlayerAfterImageFrames : ProjectileAfterImageFrames, slot,
                     projectile)
    , m_ofPlayer(ofPlayer)
{
}

MDebugChild* MDebugAfterImageItemList::makeRow(unsigned ringSlot)
{
    // The category chosen here is also what c_frameRows reads to find the frame's palette effect.
    const unsigned category = m_ofPlayer ? F::PlayerAfterImageFrame : F::ProjectileAfterImageFrame;
    return new MDebugAfterImageItem(this, MDebugIndexes(category, firstIndex(), secondIndex(), ringSlot));
}

MDebugAfterImageItem::MDebugAfterImageItem(MDebugParent* parent, const MDebugIndexes& at)
    : MDebugRowNode(AfterImageItemType, parent, c_frameRows, at)
{
}

MDebugEnvshake::MDebugEnvshake(MDebugParent* parent)
    : MDebugRowNode(EnvShakeType, parent, c_envShakeRows, MDebugIndexes(F::EnvShake))
{
}

QString MDebugEnvshake::displayName() const
{
    return trObject("Envshake");
}
