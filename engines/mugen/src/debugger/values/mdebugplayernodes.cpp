/*
 * Lays out a player's part of the tree: a list makes one MDebugPlayer per reported slot, and that
 * slot is passed down to the nodes that c_playerRows builds beneath it. Plain rows read fields at
 * the slot, while rows with a maker function create arrays, lists or nested row nodes. Targets and
 * commands get their rows when the engine reports items, but the hit overrides are a fixed set
 * built on first population. The player list takes its row titles from the values of the player's
 * own rows, so those titles depend on the order of the table.
 */
#include "mdebugplayernodes.h"

#include "debugger/mdebugnamedvalue.h"
#include "debugger/mdebugvalue.h"
#include "debugger/mdebugvaluearray.h"
#include "debugger/memulfields.h"
#include "debugger/values/mdebugdisplaytypes.h"
#include "debugger/values/mdebugeffectnodes.h"

using F = MEmulFields;
using Row = MDebugRowNode;

namespace {

// The four variable arrays: element n is variable n.
template <unsigned Count, MDebugChild::Type Kind>
MDebugChild* variables(MDebugParent* parent, const MDebugIndexes& at, const MDebugRow& row)
{
    // The row's field selects the array and the template arguments its length and element type.
    // The "var" row, for example, gives field 49 with 60 integers, where variable 7 is read at
    // sub-index 7.
    return new MDebugValueArray(parent, std::make_unique<MDebugValueArray::PopData>(
                                            at.item(unsigned(row.field)), Kind, Count, MDebugValueArray::SubIndex1Step),
                                MDebugChild::ArrayType);
}

// Makes a child node of the row's owner from the owner's slot.
template <typename Node>
MDebugChild* slotNode(MDebugParent* parent, const MDebugIndexes& at, const MDebugRow&)
{
    // Fits node classes whose constructor takes just a parent and a slot; nodes that need a
    // category or further arguments have their own lambda in the table.
    return new Node(parent, at.index);
}

// The order here is the order of the rows shown, not that of the fields: 14 and 15 come after the
// "hit.override" node. Fields 44 to 47 are absent because the "move" node shows them.
const MDebugRow c_playerRows[] = {
    {0, Row::plain},
    {1, Row::plain},
    {2, Row::plain},
    {3, Row::player},
    {4, Row::player},
    {5, Row::plain},
    {6, Row::plain},
    {7, Row::plain},
    {8, Row::plain},
    {9, Row::plain},
    {10, Row::plain},
    {11, Row::plain},
    {12, Row::plain},
    {13, Row::plain},
    {16, Row::plain},
    {17, Row::plain},
    {18, Row::plain},
    {19, Row::plain},
    {20, Row::plain},
    {21, Row::plain},
    {22, Row::player},
    {23, Row::plain},
    {24, Row::plain},
    {25, Row::shown<MDebugStateType>},
    {26, Row::shown<MDebugMoveType>},
    {27, Row::shown<MDebugStateType>},
    {28, Row::plain},
    {29, Row::plain},
    {30, Row::plain},
    {48, Row::plain},
    {-1, [](MDebugParent* p, const MDebugIndexes& at, const MDebugRow&) -> MDebugChild* {
         return new MDebugBind(p, F::PlayerBind, at.index);
     }, "binding"},
    {31, Row::plain},
    {32, Row::plain},
    {33, Row::plain},
    {-1, slotNode<MDebugPlayerAssert>, "assert.special"},
    {-1, [](MDebugParent* p, const MDebugIndexes& at, const MDebugRow&) -> MDebugChild* {
         // A player has a single animation state, so the sub-index is fixed at 0.
         return new MDebugAnimInfo(p, F::PlayerAnimation, at.index, 0);
     }, "animation"},
    {-1, slotNode<MDebugCommandList>, "cmd.buffer.time"},
    {-1, slotNode<MDebugTargetList>, "targets"},
    {-1, slotNode<MDebugProjectileList>, "projectiles"},
    {-1, slotNode<MDebugMove>, "move"},
    {-1, slotNode<MDebugHitOverrideList>, "hit.override"},
    {14, Row::plain},
    {15, Row::plain},
    {34, Row::plain},
    {35, Row::plain},
    {36, Row::plain},
    {37, Row::plain},
    {38, Row::plain},
    {39, Row::plain},
    {40, Row::plain},
    {41, Row::plain},
    {42, Row::plain},
    {43, Row::plain},
    {49, variables<60, MDebugChild::IntegerType>, "var"},
    {50, variables<40, MDebugChild::FloatType>, "fvar"},
    {51, variables<5, MDebugChild::IntegerType>, "sys.var"},
    {52, variables<5, MDebugChild::FloatType>, "sys.fvar"},
    {-1, [](MDebugParent* p, const MDebugIndexes& at, const MDebugRow&) -> MDebugChild* {
         return new MDebugPalFX(p, MDebugIndexes(F::PlayerPalFX, at.index));
     }, "palFX"},
    {-1, [](MDebugParent* p, const MDebugIndexes& at, const MDebugRow&) -> MDebugChild* {
         return new MDebugPalRemapList(p, MDebugIndexes(F::PlayerRemap, at.index));
     }, "pal.remap"},
    {-1, [](MDebugParent* p, const MDebugIndexes& at, const MDebugRow&) -> MDebugChild* {
         return new MDebugAfterImageSlot(p, true, at.index, 0);
     }, "after.image"},
};

// These fields belong to the player's own category and continue its numbering; the last entry of
// each row sets the type to unsigned.
const MDebugRow c_moveRows[] = {
    {44, Row::plain, nullptr, MDebugChild::UIntegerType},
    {45, Row::plain, nullptr, MDebugChild::UIntegerType},
    {46, Row::plain, nullptr, MDebugChild::UIntegerType},
    {47, Row::plain, nullptr, MDebugChild::UIntegerType},
};

const MDebugRow c_assertRows[] = {
    {0, Row::plain}, {1, Row::plain}, {2, Row::plain}, {3, Row::plain}, {4, Row::plain},
    {5, Row::plain}, {6, Row::plain}, {7, Row::plain}, {8, Row::plain},
};

// Used for every MDebugBind, whichever category its creator passes, so a change here affects all
// of them.
const MDebugRow c_bindRows[] = {
    {0, Row::player}, {1, Row::plain}, {2, Row::plain}, {3, Row::plain}, {4, Row::plain},
};

const MDebugRow c_hitOverrideRows[] = {
    {0, Row::plain}, {1, Row::plain}, {2, Row::plain}, {3, Row::plain}, {4, Row::plain},
};

const MDebugRow c_animationRows[] = {
    {0, Row::plain}, {1, Row::plain}, {2, Row::plain}, {3, Row::plain},
    {4, Row::plain}, {5, Row::plain}, {6, Row::plain},
};

const MDebugRow c_rectRows[] = {
    {0, Row::plain}, {1, Row::plain}, {2, Row::plain}, {3, Row::plain},
};

const MDebugRow c_targetRows[] = {
    {0, Row::player}, {1, Row::plain}, {2, Row::plain}, {3, Row::plain}, {4, Row::plain}, {5, Row::plain},
};

// Positions in c_playerRows, not field numbers; the two agree only because the table starts with
// fields 0 to 13 in order. A row inserted before either one would make itemName() read the wrong
// value.
constexpr int c_helperIdRow = 1;
constexpr int c_nameRow = 5;

} // namespace

MDebugPlayerList::MDebugPlayerList(MDebugParent* parent)
    : MDebugListNode(ArrayType, parent, Players, 0, 0)
{
}

QString MDebugPlayerList::displayName() const
{
    return QCoreApplication::translate("QObject", "Players");
}

// With helper id 0, row 0 becomes "P1: <name>"; with helper id 33 the same row becomes "Helper 33:
// <name>". The P number comes from the position in the list, not from the engine slot.
QString MDebugPlayerList::itemName(int row) const
{
    const MDebugParent* player = row >= 0 && row < items().size() ? items().at(row)->asParent() : nullptr;
    // A row out of range, or a player whose rows are not built yet, has an empty name. More than
    // five rows also guarantees that the helper id row exists.
    if (!player || player->items().size() <= c_nameRow)
        return QString();
    const QString name = player->items().at(c_nameRow)->asValue()->value().toString();
    const int helperId = player->items().at(c_helperIdRow)->asValue()->value().toInt();
    // The name is substituted last, so a percent sign followed by a digit inside it is not taken
    // for a placeholder.
    if (helperId != 0)
        return tr("Helper %1: %2").arg(helperId).arg(name);
    return tr("P%1: %2").arg(row + 1).arg(name);
}

MDebugChild* MDebugPlayerList::makeRow(unsigned slot)
{
    return new MDebugPlayer(this, slot);
}

MDebugPlayer::MDebugPlayer(MDebugParent* parent, unsigned slot)
    : MDebugRowNode(PlayerType, parent, c_playerRows, MDebugIndexes(F::Player, slot))
{
}

// Reads the same category and slot as the player node itself; only the row table differs.
MDebugMove::MDebugMove(MDebugParent* parent, unsigned slot)
    : MDebugRowNode(OtherArrayType, parent, c_moveRows, MDebugIndexes(F::Player, slot))
{
}

MDebugPlayerAssert::MDebugPlayerAssert(MDebugParent* parent, unsigned slot)
    : MDebugRowNode(ArrayType, parent, c_assertRows, MDebugIndexes(F::PlayerAssert, slot))
{
}

MDebugBind::MDebugBind(MDebugParent* parent, unsigned category, unsigned index)
    : MDebugRowNode(BindType, parent, c_bindRows, MDebugIndexes(category, index))
{
}

MDebugHitOverrideList::MDebugHitOverrideList(MDebugParent* parent, unsigned slot)
    : MDebugArray(ArrayType, parent, std::make_unique<MDebugIndexes>(F::HitOverride, slot))
    , m_slot(slot)
{
}

// The eight children are made once, on the first call that brings data. A call with null data
// creates nothing and just passes the range on, and later calls find the list filled and leave the
// nodes as they are.
void MDebugHitOverrideList::populate(const PopulateData* data, int first, int count)
{
    constexpr int overrideSlots = 8;
    if (data && items().isEmpty()) {
        // The announced range is inclusive, hence 0 to 7 for eight rows, and it is opened before
        // the first child is appended.
        beginInsert(this, 0, overrideSlots - 1);
        for (unsigned slot = 0; slot < unsigned(overrideSlots); ++slot)
            appendChild(new MDebugHitOverride(this, m_slot, slot));
        endInsert();
    }
    // The data only served to trigger the creation above, so the base receives null and the
    // caller's range.
    MDebugArray::populate(nullptr, first, count);
}

// The player's slot is the index and the override slot the sub-index, so override 2 of player 1 is
// read at (1, 2).
MDebugHitOverride::MDebugHitOverride(MDebugParent* parent, unsigned slot, unsigned overrideSlot)
    : MDebugRowNode(HitOverrideType, parent, c_hitOverrideRows, MDebugIndexes(F::HitOverride, slot, overrideSlot))
{
}

MDebugAnimInfo::MDebugAnimInfo(MDebugParent* parent, unsigned category, unsigned index, unsigned subIndex1)
    : MDebugRowNode(AnimationType, parent, c_animationRows, MDebugIndexes(category, index, subIndex1))
{
}

MDebugRect::MDebugRect(MDebugParent* parent, unsigned explod)
    : MDebugRowNode(RectType, parent, c_rectRows, MDebugIndexes(F::ExplodWindow, explod))
{
}

// The slot is handed to the base as the list's first index, and makeRow() gets it back through
// firstIndex() instead of a member.
MDebugTargetList::MDebugTargetList(MDebugParent* parent, unsigned slot)
    : MDebugListNode(ArrayType, parent, Targets, slot, 0)
{
}

MDebugChild* MDebugTargetList::makeRow(unsigned target)
{
    return new MDebugTarget(this, firstIndex(), target);
}

MDebugTarget::MDebugTarget(MDebugParent* parent, unsigned slot, unsigned target)
    : MDebugRowNode(TargetType, parent, c_targetRows, MDebugIndexes(F::Target, slot, target))
{
}

MDebugCommandList::MDebugCommandList(MDebugParent* parent, unsigned slot)
    : MDebugListNode(ArrayType, parent, Commands, slot, 0)
{
}

MDebugChild* MDebugCommandList::makeRow(unsigned command)
{
    // Both items share the same player and command indexes: field 1 supplies the value and field 0
    // the name of the row.
    const MDebugIndexes at(F::Command, firstIndex(), command);
    return new MDebugNamedValue(IntegerType, at.item(1), at.item(0), this);
}
