#pragma once

#include "background/mbg.h"

// The base of the background and background-controller definitions. While valueMode is
// set (around the insertion and removal of the definition's own parameter lines), its
// row notices are not passed on, so those lines make no rows in the outline.
class MBGDef : public MBG
{
public:
    using MBG::MBG;

    void beginInsert(const KV::ParentCode* parent, int row) override;
    void endInsert() override;
    void beginRemove(const KV::ParentCode* parent, int row) override;
    void endRemove() override;

protected:
    bool m_valueMode = false;
};
