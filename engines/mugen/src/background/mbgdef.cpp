/*
 * Forwards row notices only while m_valueMode is off; the flag must not change between a begin and
 * its end.
 */
#include "mbgdef.h"

void MBGDef::beginInsert(const KV::ParentCode* parent, int row)
{
    if (!m_valueMode)
        MBG::beginInsert(parent, row);
}

void MBGDef::endInsert()
{
    if (!m_valueMode)
        MBG::endInsert();
}

void MBGDef::beginRemove(const KV::ParentCode* parent, int row)
{
    if (!m_valueMode)
        MBG::beginRemove(parent, row);
}

void MBGDef::endRemove()
{
    if (!m_valueMode)
        MBG::endRemove();
}
