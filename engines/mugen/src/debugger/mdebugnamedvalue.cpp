/*
 * Gives a value a watched string as its name: displayName reads a second record through
 * shownValue, and detachOwner covers both records.
 */
#include "mdebugnamedvalue.h"

MDebugNamedValue::MDebugNamedValue(MDebugChild::Type type, MDebugData::Item key, MDebugData::Item nameKey,
                                   MDebugParent* parent)
    : MDebugValue(type, key, parent)
    , m_name(nameKey)
{
}

void MDebugNamedValue::detachOwner()
{
    MDebugValue::detachOwner();
    m_name.detachOwner();
}

QString MDebugNamedValue::displayName() const
{
    return MDebugValue::shownValue(m_name).toString();
}
