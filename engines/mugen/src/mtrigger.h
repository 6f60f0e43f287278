#pragma once

#include "mversionedinfo.h"

#include <QVector>

// Where a trigger may be used: bit n stands for context n.
enum MExpContext : quint32 {
    StateContext = 1,
    BGCtrlContext = 2,
    RootContext = 4,
    ParentContext = 8,
    PartnerContext = 16,
    EnemyContext = 32,
    EnemyNearContext = 64,
    PlayerContext = 128,
    TargetContext = 256,
    HelperContext = 512,
    BGContext = 1024,
    DefaultContext = 1021,
};

// One trigger of the expression language.
struct MTrigger : MVersionedInfo
{
    // The argument form.
    enum Type : quint32 {
        None = 0,
        NilExp = 1,
        ExpOpt = 2,
        Exp = 3,
        Exp2 = 4,
        Exp3 = 5,
        OpInt = 6,
        OpInt2 = 7,
        Op2Int2 = 8,
        OpStr = 9,
        ValueEq = 10,
        Keyword = 11,
        Const = 12,
        ConstExp = 13,
        HitAttr = 14,
    };

    Type form = None;
    quint32 contexts = 0;
    QVector<uint> list;
};
