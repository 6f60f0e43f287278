/*
 * Describes the game-wide nodes as static row tables, which each constructor hands to
 * MDebugRowNode with the indexes its fields are read at. A row with a field number shows that
 * field, while a row with field -1 has a function that builds a child node. The two background
 * lists hang below MDebugBGs and keep a pointer back to it: when the engine reports elements or
 * controllers, they add their rows and then have the parent bind its own values again.
 */
#include "mdebugmatchnodes.h"

#include "debugdata/mdebugdatamodel.h"
#include "debugger/mdebugvalue.h"
#include "debugger/mdebugvaluearray.h"
#include "debugger/memulfields.h"
#include "debugger/values/mdebugdisplaytypes.h"

#include <QCoreApplication>

using F = MEmulFields;
using Row = MDebugRowNode;

namespace {

// The node classes here declare no translation context of their own, so their names are looked up
// under "QObject".
QString trObject(const char* text)
{
    return QCoreApplication::translate("QObject", text);
}

const MDebugRow c_assertRows[] = {
    {0, Row::plain}, {1, Row::plain}, {2, Row::plain}, {3, Row::plain}, {4, Row::plain},  {5, Row::plain},
    {6, Row::plain}, {7, Row::plain}, {8, Row::plain}, {9, Row::plain}, {10, Row::plain},
};

const MDebugRow c_pauseRows[] = {
    {0, Row::plain}, {1, Row::plain}, {2, Row::plain}, {3, Row::plain},
};

const MDebugRow c_matchRows[] = {
    {0, Row::plain}, {1, Row::shown<MDebugRoundState>}, {2, Row::plain},
    {3, Row::plain}, {4, Row::plain},                   {5, Row::plain},
};

const MDebugRow c_stageRows[] = {
    {0, Row::plain}, {1, Row::plain}, {2, Row::plain}, {3, Row::plain},
};

// The four plain rows must stay first, because followDefinition() finds them by position. The
// casts below rely on this table being used by MDebugBGs alone.
const MDebugRow c_bgsRows[] = {
    {0, Row::plain},
    {1, Row::plain},
    {2, Row::plain},
    {3, Row::plain},
    {-1, [](MDebugParent* p, const MDebugIndexes&, const MDebugRow&) -> MDebugChild* {
         return new MDebugBGList(static_cast<MDebugBGs*>(p));
     }, "items"},
    {-1, [](MDebugParent* p, const MDebugIndexes&, const MDebugRow&) -> MDebugChild* {
         return new MDebugBGCtrlList(static_cast<MDebugBGs*>(p));
     }, "controllers"},
};

// The definition's own values: its clock and clear colour.
constexpr int c_bgsValueRows = 4;

const MDebugRow c_bgRows[] = {
    {0, Row::shown<MDebugBGType>}, {1, Row::plain}, {2, Row::plain}, {3, Row::plain}, {4, Row::plain},
    {5, Row::plain},               {6, Row::plain}, {7, Row::plain}, {8, Row::plain}, {9, Row::plain},
};

// The controller's ten target ids: element n has sub-index 1 n.
MDebugChild* controllerIds(MDebugParent* parent, const MDebugIndexes& at, const MDebugRow&)
{
    constexpr unsigned ids = 10;
    // For controller 3 the array starts at index 3, sub-index 0, and its ten elements run to
    // sub-index 9.
    const MDebugData::Item first = F::item(F::BackgroundControllerIds, 0, at.index);
    return new MDebugValueArray(parent,
                                std::make_unique<MDebugValueArray::PopData>(first, MDebugChild::IntegerType, ids,
                                                                            MDebugValueArray::SubIndex1Step),
                                MDebugChild::ArrayType);
}

// The "ids" row takes position 1, so fields 1 to 4 sit at rows 2 to 5: a row position is not a
// field number here.
const MDebugRow c_bgCtrlRows[] = {
    {0, Row::shown<MDebugBGCtrlType>}, {-1, controllerIds, "ids"}, {1, Row::plain},
    {2, Row::plain},                   {3, Row::plain},            {4, Row::plain},
};

// The name fields follow the last field of each table (0 to 9, and 0 to 4). They are watched for
// displayName() and have no row.
constexpr unsigned c_bgNameField = 10;
constexpr unsigned c_bgCtrlNameField = 5;

} // namespace

MDebugAssert::MDebugAssert(MDebugParent* parent)
    : MDebugRowNode(ArrayType, parent, c_assertRows, MDebugIndexes(F::GlobalAssert))
{
}

QString MDebugAssert::displayName() const
{
    return trObject("Assert Special");
}

// Any kind other than 0 reads index 1, which matches the choice made in displayName().
MDebugPause::MDebugPause(MDebugParent* parent, int kind)
    : MDebugRowNode(PauseType, parent, c_pauseRows, MDebugIndexes(F::Pause, kind == 0 ? 0 : 1))
    , m_kind(kind)
{
}

QString MDebugPause::displayName() const
{
    return m_kind == 0 ? trObject("Pause") : trObject("Super Pause");
}

MDebugMatchInfo::MDebugMatchInfo(MDebugParent* parent)
    : MDebugRowNode(MatchInfoType, parent, c_matchRows, MDebugIndexes(F::Match))
{
}

QString MDebugMatchInfo::displayName() const
{
    return trObject("Match");
}

MDebugStage::MDebugStage(MDebugParent* parent)
    : MDebugRowNode(StageType, parent, c_stageRows, MDebugIndexes(F::Stage))
{
}

QString MDebugStage::displayName() const
{
    return trObject("Stage");
}

MDebugBGs::MDebugBGs(MDebugParent* parent)
    : MDebugRowNode(BackgroundsType, parent, c_bgsRows, MDebugIndexes(F::Backgrounds))
{
}

QString MDebugBGs::displayName() const
{
    return trObject("Backgrounds");
}

// Rebinds rows 0 to 3 only and leaves the two lists after them alone. The check against
// items().size() lets this run before the rows exist, when it does nothing.
void MDebugBGs::followDefinition()
{
    for (int row = 0; row < c_bgsValueRows && row < items().size(); ++row) {
        if (MDebugValue* value = items().at(row)->asValue()) {
            // The value leaves its present owner before it is registered again, so the order of
            // these two calls matters.
            value->detachOwner();
            MDebugDataModel::registerData(value);
        }
    }
}

MDebugBGItemList::MDebugBGItemList(MDebugBGs* parent, ListType kind)
    : MDebugListNode(ArrayType, parent, kind, 0, 0)
    , m_backgrounds(parent)
{
}

// The parent follows even when count is 0 or less: the base call then returns without adding rows,
// but the rebinding still takes place.
void MDebugBGItemList::itemAdded(int position, int first, int count)
{
    MDebugListNode::itemAdded(position, first, count);
    m_backgrounds->followDefinition();
}

MDebugBGList::MDebugBGList(MDebugBGs* parent)
    : MDebugBGItemList(parent, BackgroundElements)
{
}

MDebugChild* MDebugBGList::makeRow(unsigned element)
{
    return new MDebugBG(this, element);
}

MDebugBGCtrlList::MDebugBGCtrlList(MDebugBGs* parent)
    : MDebugBGItemList(parent, BackgroundControllers)
{
}

MDebugChild* MDebugBGCtrlList::makeRow(unsigned controller)
{
    return new MDebugBGCtrl(this, controller);
}

MDebugNamedNode::~MDebugNamedNode() = default;

QString MDebugNamedNode::displayName() const
{
    // A null text pointer gives an empty name. Latin-1 maps each byte to one character, so no byte
    // sequence fails to decode.
    return QString::fromLatin1(m_name.m_value.text ? m_name.m_value.text : "");
}

MDebugBG::MDebugBG(MDebugParent* parent, unsigned index)
    : MDebugNamedNode(BackgroundType, parent, c_bgRows, MDebugIndexes(F::BackgroundElement, index), c_bgNameField)
{
}

MDebugBGCtrl::MDebugBGCtrl(MDebugParent* parent, unsigned index)
    : MDebugNamedNode(BGControllerType, parent, c_bgCtrlRows, MDebugIndexes(F::BackgroundController, index),
                      c_bgCtrlNameField)
{
}
