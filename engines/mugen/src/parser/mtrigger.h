#pragma once

#include "parser/mversionedinfo.h"

#include <QVector>

// Where an expression stands: a trigger is valid in context n when bit n of its contexts
// is set. The redirection contexts serve completion.
enum MExpContext : quint32 {
    StateContext = 0,
    BGCtrlContext = 1,
    RootContext = 2,
    ParentContext = 3,
    PartnerContext = 4,
    EnemyContext = 5,
    EnemyNearContext = 6,
    PlayerContext = 7,
    TargetContext = 8,
    HelperContext = 9,
    BGContext = 10,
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
        // "(" expression ")" and a word of the list: BgDist(id) X.
        ExpWord = 15,
    };

    Type form = None;
    quint32 contexts = 0;
    QVector<uint> list;
};
