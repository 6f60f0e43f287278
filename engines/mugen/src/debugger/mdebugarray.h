#pragma once

#include "mugenglobal.h"

#include "debugger/mdebugparent.h"

// A list whose rows are named by their number.
class MDebugArray : public MDebugParent
{
public:
    using MDebugParent::MDebugParent;

    QString itemName(int row) const override { return QString::number(row); }
};
