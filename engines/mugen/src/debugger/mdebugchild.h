#pragma once

#include "mugenglobal.h"

#include <QString>

class MDebugMirror;
class MDebugParent;
class MDebugProxyParent;
class MDebugValue;

// A node of the debug value tree.
class MDebugChild
{
public:
    // 1 to 10 are values, 11 to 31 parents, 0 the root.
    enum Type {
        Root = 0,
        CharType = 1,
        UCharType = 2,
        ByteType = 3,
        IntegerType = 4,
        UIntegerType = 5,
        FloatType = 6,
        DoubleType = 7,
        BooleanType = 8,
        KeywordType = 9,
        StringType = 10,
        ArrayType = 11,
        PlayerType = 12,
        OtherArrayType = 13,
        BindType = 14,
        HitOverrideType = 15,
        PaletteFXType = 16,
        PaletteRemapType = 17,
        RectType = 18,
        ExplodType = 19,
        EnvShakeType = 20,
        AnimationType = 21,
        AfterImageItemType = 22,
        AfterImageSlotType = 23,
        PauseType = 24,
        MatchInfoType = 25,
        StageType = 26,
        BackgroundsType = 27,
        BackgroundType = 28,
        BGControllerType = 29,
        TargetType = 30,
        ProjectileType = 31,
    };

    MDebugChild(Type type, MDebugParent* parent)
        : m_parent(parent)
        , m_type(type)
    {
    }
    virtual ~MDebugChild() = default;
    MDebugChild(const MDebugChild&) = delete;
    MDebugChild& operator=(const MDebugChild&) = delete;

    // The parent's name of this node's row.
    virtual QString displayName() const;
    virtual void updateView() = 0;
    virtual MDebugParent* asParent() { return nullptr; }
    virtual MDebugValue* asValue() { return nullptr; }
    virtual MDebugMirror* asMirror() { return nullptr; }
    virtual MDebugProxyParent* asProxy() { return nullptr; }
    const MDebugProxyParent* asProxy() const { return const_cast<MDebugChild*>(this)->asProxy(); }
    const MDebugParent* asParent() const { return const_cast<MDebugChild*>(this)->asParent(); }

    void notifyChange();
    // The row of this node in its parent's items; -1 without parent. Constant time while the
    // rows before it stay.
    int row() const;

    MDebugParent* parent() const { return m_parent; }
    void setParent(MDebugParent* parent) { m_parent = parent; }
    Type type() const { return m_type; }

private:
    MDebugParent* m_parent;
    Type m_type;
    // Where row() found this node last; checked before it is trusted.
    mutable int m_rowHint = 0;
};

// The lower-case dotted name of a node, built from its rows' names (players[0].life); empty
// for the root.
QString debugName(const MDebugChild* node);
