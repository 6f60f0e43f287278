/*
 * Turns the integers held by debug values into the names and letters users see and, for the
 * editable kinds, turns edits back into integers. Each value() reads the number through
 * MDebugValue and looks it up in a constant table or letter string; setValue() goes the other way
 * and leaves the write to MDebugValue::setValue. What a number without a name shows depends on the
 * type: the plain number, a fixed text or nothing.
 */
#include "mdebugdisplaytypes.h"

#include <iterator>

namespace {

struct Name
{
    int number;
    const char* text;
};

// Searches by the stored number and not by position, so tables may have gaps and stand in any
// order; null means the number has no name.
template <std::size_t N>
const char* nameOf(const Name (&names)[N], int number)
{
    for (const Name& name : names) {
        if (name.number == number)
            return name.text;
    }
    return nullptr;
}

// The number of a name, compared ignoring case; -1000 for none.
constexpr int noNumber = -1000;
// The result for "no name" lies far below the tables' lowest number, -2, so that a real negative
// number such as -1 for "Default" is not mistaken for a failure.
template <std::size_t N>
int numberOf(const Name (&names)[N], const QString& text)
{
    for (const Name& name : names) {
        if (text.compare(QLatin1String(name.text), Qt::CaseInsensitive) == 0)
            return name.number;
    }
    return noNumber;
}

// The name of the number, else the plain number.
template <std::size_t N>
QVariant shown(const Name (&names)[N], const QVariant& plain)
{
    // A value that is no number reads as 0 here and takes the name of 0 where the table has one.
    const char* text = nameOf(names, plain.toInt());
    return text ? QVariant(QString::fromLatin1(text)) : plain;
}

// The one character an edit reads as, 0 for none (codes above 255 count as none).
char editedCharacter(const QVariant& value)
{
    // Typed text is one character only when it is one character long.
    const QString text = value.toString();
    // Other types go through toChar, so the code that value() hands out, such as 83 for S, reads
    // back as its letter.
    const ushort code = value.type() == QVariant::String ? (text.size() == 1 ? text.at(0).unicode() : 0)
                                                         : value.toChar().unicode();
    return code > 255 ? '\0' : char(code);
}

// The character's number in letters ("NSCAL" from 0), else the plain value.
QVariant characterCode(const char* letters, int first, const QVariant& plain)
{
    // The first parameter is the number of the first letter. For "UIAH" from -1, the number 0
    // gives position 1 and so 73, the code of I. The result is an integer code, not a text.
    const int n = plain.toInt() - first;
    if (n >= 0 && n < int(qstrlen(letters)))
        return int(uchar(letters[n]));
    return plain;
}

// The reverse of characterCode: A in "UIAH" stands at 2, and 2 + -1 gives 1. The match is
// case-sensitive, and the character 0, meaning no usable edit, skips the search.
int characterNumber(const char* letters, int first, char c)
{
    for (int n = 0; c && letters[n]; ++n) {
        if (letters[n] == c)
            return n + first;
    }
    return noNumber;
}

// This table is read in both directions, so its texts are also the words an edit may use; changing
// one changes which edits are understood.
const Name transNames[] = {{-2, "Unknown"}, {-1, "Default"}, {0, "None"}, {1, "Add"}, {2, "Sub"}, {3, "AddAlpha"}};
const Name roundNames[] = {{0, "0 - Wait"}, {1, "1 - Intro"}, {2, "2 - Fight"}, {3, "3 - KO"}, {4, "4 - Win"}};
const Name explodNames[] = {{0, "Unknown"}, {1, "Animation"}, {2, "Sprite"}, {3, "Text"}};
const Name posNames[] = {{-2, "Unknown"}, {-1, "None"}, {0, "P1"}, {1, "Front"},
                         {2, "Back"},     {3, "Left"},  {4, "Right"}, {5, "P2"}};
const Name spaceNames[] = {{0, "Stage"}, {1, "Screen"}};
const Name bgNames[] = {{0, "Normal"}, {1, "Parallax"}, {2, "H"}, {3, "Anim"}, {10, "Dummy"}};
// Numbers between the entries, such as 7, have no name and show as plain numbers.
const Name bgCtrlNames[] = {{0, "Null"},    {1, "Visible"}, {2, "Enable"}, {3, "PosSet"},
                            {4, "VelSet"},  {5, "PosAdd"},  {6, "VelAdd"}, {8, "Anim"},
                            {11, "SinX"},   {12, "SinY"},   {20, "Dummy"}};

// Read through kindName() only, where a number in a gap, such as 8, becomes "Unknown" instead of a
// plain number.
const Name controllerNames[] = {
    {0, "Null"},           {1, "ChangeState"},      {2, "SelfState"},        {3, "Turn"},
    {4, "VarSet"},         {5, "VarAdd"},           {6, "VarRandom"},        {7, "VarRangeSet"},
    {10, "LifeSet"},       {11, "LifeAdd"},         {12, "PowerSet"},        {13, "PowerAdd"},
    {20, "CtrlSet"},       {21, "PosSet"},          {22, "PosAdd"},          {23, "PosFreeze"},
    {24, "VelSet"},        {25, "VelAdd"},          {26, "VelMul"},          {27, "Gravity"},
    {28, "Offset"},        {30, "HitBy"},           {31, "NotHitBy"},        {32, "ChangeAnim"},
    {33, "ChangeAnim2"},   {34, "PlaySnd"},         {35, "StopSnd"},         {36, "SndPan"},
    {37, "HitDef"},        {38, "ReversalDef"},     {39, "Projectile"},      {40, "Width"},
    {50, "ScreenBound"},   {51, "SprPriority"},     {60, "AngleDraw"},       {61, "AngleSet"},
    {62, "AngleAdd"},      {63, "AngleMul"},        {65, "Trans"},           {70, "TargetBind"},
    {71, "BindToTarget"},  {72, "TargetState"},     {73, "TargetPowerAdd"},  {74, "TargetLifeAdd"},
    {75, "TargetVelSet"},  {76, "TargetVelAdd"},    {77, "TargetFacing"},    {78, "TargetDrop"},
    {90, "AttackDist"},    {91, "PlayerPush"},      {100, "HitFallSet"},     {101, "HitVelSet"},
    {102, "HitFallDamage"}, {103, "HitFallVel"},    {104, "HitAdd"},         {105, "AttackMulSet"},
    {106, "DefenceMulSet"}, {110, "StateTypeSet"},  {120, "HitOverride"},    {130, "MoveHitReset"},
    {140, "VictoryQuote"}, {150, "AssertSpecial"},  {151, "Zoom"},           {200, "EnvShake"},
    {201, "FallEnvShake"}, {202, "EnvColor"},       {203, "GameMakeAnim"},   {210, "AfterImage"},
    {211, "AfterImageTime"}, {212, "Pause"},        {213, "SuperPause"},     {214, "MakeDust"},
    {215, "RemapPal"},     {216, "PalFX"},          {218, "BGPalFX"},        {219, "AllPalFX"},
    {220, "Explod"},       {221, "RemoveExplod"},   {222, "ExplodBindTime"}, {223, "ModifyExplod"},
    {300, "Helper"},       {301, "DestroySelf"},    {304, "ParentVarSet"},   {305, "ParentVarAdd"},
    {310, "DisplayToClipboard"}, {311, "AppendToClipboard"}, {312, "ClearClipboard"}, {320, "BindToParent"},
    {321, "BindToRoot"},   {551, "TagIn"},          {552, "TagOut"},
};

// A letter's position is the stored number, from 0 for S to 4 for L, so the order must not change.
const char stateLetters[] = "NSCAL";
// From -1: unknown, idle, attack, hit.
const char moveLetters[] = "UIAH";

} // namespace

QVariant MDebugStateType::value() const
{
    return characterCode(stateLetters, 0, MDebugValue::value());
}

bool MDebugStateType::setValue(const QVariant& value)
{
    const int number = characterNumber(stateLetters, 0, editedCharacter(value));
    // An edit that is not one of the letters is handed on as it came, which leaves a typed number
    // such as "2" to the base class.
    return MDebugValue::setValue(number == noNumber ? value : QVariant(number));
}

QVariant MDebugMoveType::value() const
{
    return characterCode(moveLetters, -1, MDebugValue::value());
}

bool MDebugMoveType::setValue(const QVariant& value)
{
    // The same start of -1 as in value() must be used here, or an edit would store the neighbour
    // of the letter shown.
    const int number = characterNumber(moveLetters, -1, editedCharacter(value));
    return MDebugValue::setValue(number == noNumber ? value : QVariant(number));
}

QVariant MDebugFlipMode::value() const
{
    // Only the two low bits are looked at: 3 shows "HV", while 4 shows "None".
    const int flip = number();
    QString text;
    if (flip & 1)
        text += QLatin1Char('H');
    if (flip & 2)
        text += QLatin1Char('V');
    return text.isEmpty() ? QStringLiteral("None") : text;
}

bool MDebugFlipMode::setValue(const QVariant& value)
{
    const QString text = value.toString();
    int flip = 0;
    // Builds the number from nothing, so an edit replaces both bits: "V" writes 2 and clears H.
    // Only capitals count, order and repeats do not matter, and a text with neither letter writes
    // 0 as "None" does.
    if (text.compare(QLatin1String("None"), Qt::CaseInsensitive) != 0) {
        for (const QChar c : text) {
            if (c == QLatin1Char('H'))
                flip |= 1;
            else if (c == QLatin1Char('V'))
                flip |= 2;
        }
    }
    return MDebugValue::setValue(flip);
}

QVariant MDebugTransType::value() const
{
    return shown(transNames, MDebugValue::value());
}

bool MDebugTransType::setValue(const QVariant& value)
{
    // Names match in any case, so "add" writes 1; other input is passed to the base class
    // unchanged.
    const int number = numberOf(transNames, value.toString());
    return MDebugValue::setValue(number == noNumber ? value : QVariant(number));
}

QVariant MDebugRoundState::value() const
{
    return shown(roundNames, MDebugValue::value());
}

bool MDebugRoundState::setValue(const QVariant& value)
{
    // Unsigned, so that negative states are refused with the large ones.
    return value.toUInt() <= 4 && value.toInt() >= 0 ? MDebugValue::setValue(value) : false;
}

QVariant MDebugStateCtrlType::value() const
{
    return kindName(number());
}

QString MDebugStateCtrlType::kindName(int kind)
{
    // Falls back to a fixed text, so callers get a name for every number.
    const char* text = nameOf(controllerNames, kind);
    return QString::fromLatin1(text ? text : "Unknown");
}

QVariant MDebugSMExecState::value() const
{
    // The texts are translated in this class's own context, which is why it carries Q_OBJECT.
    // Other stages give an invalid QVariant, not an empty text.
    switch (number()) {
    case 0: return tr("Starting");
    case 1: return tr("Idle");
    case 2: return tr("Running");
    case 3: return tr("Executing Triggers");
    case 4: return tr("Executing Controller");
    default: return QVariant();
    }
}

QVariant MDebugTriggerLine::value() const
{
    const int trigger = number();
    // Negative numbers mean no line: -1 shows "---", 0 shows "triggerall" and 2 shows "trigger2".
    if (trigger < 0)
        return QStringLiteral("---");
    return QStringLiteral("trigger%1").arg(trigger == 0 ? QStringLiteral("all") : QString::number(trigger));
}

QVariant MDebugExplodType::value() const
{
    return shown(explodNames, MDebugValue::value());
}

QVariant MDebugPosType::value() const
{
    // Negative numbers can have names here, so -1 shows "None"; 6 has none and shows as 6.
    return shown(posNames, MDebugValue::value());
}

QVariant MDebugSpaceType::value() const
{
    return shown(spaceNames, MDebugValue::value());
}

QVariant MDebugBGType::value() const
{
    // The numbers 4 to 9 have no name and show plain, while 10 shows "Dummy".
    return shown(bgNames, MDebugValue::value());
}

QVariant MDebugBGCtrlType::value() const
{
    return shown(bgCtrlNames, MDebugValue::value());
}
