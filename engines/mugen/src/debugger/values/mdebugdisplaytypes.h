#pragma once

#include "mugenglobal.h"

#include "debugger/mdebugvalue.h"

// Values whose numbers stand for names: each shows the name the engine's users know and some
// read an edited name back into the number. All hold a 32-bit integer.

// A value shown as one character (kind 1).
class MDebugCharValue : public MDebugValue
{
public:
    MDebugCharValue(MDebugData::Item key, MDebugParent* parent)
        : MDebugValue(CharType, key, parent)
    {
    }
};

// A value shown as a keyword (kind 9).
class MDebugKeywordValue : public MDebugValue
{
public:
    MDebugKeywordValue(MDebugData::Item key, MDebugParent* parent)
        : MDebugValue(KeywordType, key, parent)
    {
    }

protected:
    int number() const { return MDebugValue::value().toInt(); }
};

// A keyword value that refuses every edit.
class MDebugReadOnlyKeyword : public MDebugKeywordValue
{
public:
    using MDebugKeywordValue::MDebugKeywordValue;
    bool setValue(const QVariant&) override { return false; }
};

// N S C A L for standing, crouching, air, lying.
class MDebugStateType : public MDebugCharValue
{
public:
    using MDebugCharValue::MDebugCharValue;
    QVariant value() const override;
    bool setValue(const QVariant& value) override;
};

// I A H U for idle, attack, being hit, unknown.
class MDebugMoveType : public MDebugCharValue
{
public:
    using MDebugCharValue::MDebugCharValue;
    QVariant value() const override;
    bool setValue(const QVariant& value) override;
};

// H and V bits; every edit writes a bit set.
class MDebugFlipMode : public MDebugKeywordValue
{
public:
    using MDebugKeywordValue::MDebugKeywordValue;
    QVariant value() const override;
    bool setValue(const QVariant& value) override;
};

class MDebugTransType : public MDebugKeywordValue
{
public:
    using MDebugKeywordValue::MDebugKeywordValue;
    QVariant value() const override;
    bool setValue(const QVariant& value) override;
};

// Only the five round states are written.
class MDebugRoundState : public MDebugKeywordValue
{
public:
    using MDebugKeywordValue::MDebugKeywordValue;
    QVariant value() const override;
    bool setValue(const QVariant& value) override;
};

// The state controller kinds; unknown numbers show "Unknown".
class MDebugStateCtrlType : public MDebugReadOnlyKeyword
{
public:
    using MDebugReadOnlyKeyword::MDebugReadOnlyKeyword;
    QVariant value() const override;
    // The name of a controller kind, "Unknown" for other numbers.
    static QString kindName(int kind);
};

// The state machine's execution stage, translated; other numbers show nothing.
class MDebugSMExecState : public MDebugReadOnlyKeyword
{
    Q_OBJECT
public:
    using MDebugReadOnlyKeyword::MDebugReadOnlyKeyword;
    QVariant value() const override;
};

// "---", "triggerall" or "trigger<n>".
class MDebugTriggerLine : public MDebugReadOnlyKeyword
{
public:
    using MDebugReadOnlyKeyword::MDebugReadOnlyKeyword;
    QVariant value() const override;
};

class MDebugExplodType : public MDebugReadOnlyKeyword
{
public:
    using MDebugReadOnlyKeyword::MDebugReadOnlyKeyword;
    QVariant value() const override;
};

class MDebugPosType : public MDebugReadOnlyKeyword
{
public:
    using MDebugReadOnlyKeyword::MDebugReadOnlyKeyword;
    QVariant value() const override;
};

class MDebugSpaceType : public MDebugReadOnlyKeyword
{
public:
    using MDebugReadOnlyKeyword::MDebugReadOnlyKeyword;
    QVariant value() const override;
};

class MDebugBGType : public MDebugReadOnlyKeyword
{
public:
    using MDebugReadOnlyKeyword::MDebugReadOnlyKeyword;
    QVariant value() const override;
};

class MDebugBGCtrlType : public MDebugReadOnlyKeyword
{
public:
    using MDebugReadOnlyKeyword::MDebugReadOnlyKeyword;
    QVariant value() const override;
};
