#pragma once

#include <QtGlobal>

// The numbers of the syntax descriptor, each named after the descriptor's word for it. A
// keyword id holds the word's number in bits 0-16 and its class in bits 17-20; the key of a
// parameter line adds an index in bits 21-29 and how the line writes the index in bits 30
// and 31. A block's id is its class and number; a parameter's key is its number alone.
namespace MDescriptorIds {

constexpr quint32 NumberMask = 0x1FFFF;
constexpr quint32 ClassMask = 0x1E0000;
constexpr quint32 KeyMask = NumberMask | ClassMask;
constexpr quint32 IndexShift = 21;
constexpr quint32 MaxIndex = 511;
// The index stands for the "*" of a pattern word ("pal3" for "pal*").
constexpr quint32 PatternBit = 0x40000000;
// The index follows the word in parentheses.
constexpr quint32 ParenBit = 0x80000000;
// No keyword.
constexpr quint32 InvalidKey = 0xFFFFFFFF;

constexpr quint32 numberOf(quint32 id)
{
    return id & NumberMask;
}

constexpr quint32 classOf(quint32 id)
{
    return id & ClassMask;
}

// Whether a parameter key carries an index or its flags.
constexpr bool isIndexed(quint32 key)
{
    return (key & ~KeyMask) != 0;
}

namespace Class {
constexpr quint32 State = 0x20000;
constexpr quint32 BG = 0x40000;
constexpr quint32 BGCtrl = 0x80000;
constexpr quint32 Font = 0x100000;
} // namespace Class

namespace Block {
constexpr quint32 Info = 1;
constexpr quint32 Begin = 2;
constexpr quint32 Size = 5;
constexpr quint32 Quotes = 8;
constexpr quint32 Files = 10;
constexpr quint32 Arcade = 11;
constexpr quint32 Command = 12;
constexpr quint32 Defaults = 14;
constexpr quint32 StageInfo = 17;
constexpr quint32 Camera = 18;
constexpr quint32 PlayerInfo = 19;
constexpr quint32 Bound = 20;
constexpr quint32 Scaling = 21;
constexpr quint32 Shadow = 22;
constexpr quint32 Reflection = 23;
constexpr quint32 Music = 24;
constexpr quint32 InfoboxText = 26;
constexpr quint32 SceneDef = 27;
constexpr quint32 Scene = 28;
constexpr quint32 Characters = 29;
constexpr quint32 ExtraStages = 30;
constexpr quint32 FightFx = 31;
constexpr quint32 PowerBar = 33;
constexpr quint32 FntV2 = 34;
constexpr quint32 TitleInfo = 35;
// The class words: a typed block's id is its class and its type's number.
constexpr quint32 State = Class::State;
constexpr quint32 BG = Class::BG;
constexpr quint32 BGCtrl = Class::BGCtrl;
constexpr quint32 StateDef = 0x20003;
constexpr quint32 BGDef = 0x40010;
constexpr quint32 BGCtrlDef = 0x8000F;
constexpr quint32 FontDef = Class::Font;
// The state controllers from AngleAdd to Width are numbered without a gap.
constexpr quint32 FirstStateController = 0x20033;
constexpr quint32 LastStateController = 0x20083;
} // namespace Block

// Parameter keys.
namespace Key {
constexpr quint32 Velocity = 6;
constexpr quint32 Command = 12;
constexpr quint32 Type = 43;
constexpr quint32 Anim = 44;
constexpr quint32 IgnoreHitPause = 53;
constexpr quint32 Persistent = 54;
constexpr quint32 Time = 55;
constexpr quint32 CtrlId = 56;
constexpr quint32 TriggerN = 57;
constexpr quint32 TriggerAll = 58;
constexpr quint32 Name = 59;
constexpr quint32 DisplayName = 60;
constexpr quint32 Author = 61;
constexpr quint32 VersionDate = 62;
constexpr quint32 MugenVersion = 63;
constexpr quint32 PalDefaults = 64;
constexpr quint32 LocalCoord = 65;
constexpr quint32 Hires = 66;
constexpr quint32 Cmd = 67;
constexpr quint32 Cns = 68;
constexpr quint32 St = 69;
constexpr quint32 StN = 70;
constexpr quint32 StCommon = 71;
constexpr quint32 Sprite = 72;
constexpr quint32 Sound = 73;
constexpr quint32 Ai = 74;
constexpr quint32 PalN = 75;
constexpr quint32 Spr = 76;
constexpr quint32 Snd = 77;
constexpr quint32 LogoStoryboard = 78;
constexpr quint32 IntroStoryboard = 79;
constexpr quint32 EndingStoryboard = 80;
constexpr quint32 Select = 81;
constexpr quint32 Fight = 82;
constexpr quint32 FontN = 83;
constexpr quint32 FontNHeight = 84;
constexpr quint32 Sff = 85;
constexpr quint32 CommonSnd = 86;
constexpr quint32 FightFxSff = 87;
constexpr quint32 FightFxAir = 88;
constexpr quint32 XScale = 101;
constexpr quint32 YScale = 102;
constexpr quint32 DebugBG = 103;
constexpr quint32 Id = 104;
constexpr quint32 PositionLink = 105;
constexpr quint32 LayerNo = 106;
constexpr quint32 Window = 107;
constexpr quint32 MaskWindow = 108;
constexpr quint32 WindowDelta = 109;
constexpr quint32 ScaleStart = 110;
constexpr quint32 SprPriority = 110;
constexpr quint32 ScaleDelta = 111;
constexpr quint32 ZoomDelta = 112;
constexpr quint32 Delta = 113;
constexpr quint32 Mask = 114;
constexpr quint32 Tile = 115;
constexpr quint32 TileSpacing = 116;
constexpr quint32 Alpha = 117;
constexpr quint32 Start = 118;
constexpr quint32 SpriteNo = 119;
constexpr quint32 ActionNo = 120;
constexpr quint32 YScaleStart = 121;
constexpr quint32 YScaleDelta = 122;
constexpr quint32 Trans = 123;
constexpr quint32 ParalWidth = 124;
constexpr quint32 SinX = 125;
constexpr quint32 SinY = 126;
constexpr quint32 LoopTime = 127;
constexpr quint32 Value = 128;
constexpr quint32 X = 129;
constexpr quint32 Y = 130;
constexpr quint32 Width = 131;
constexpr quint32 BoundLeft = 137;
constexpr quint32 BoundRight = 138;
constexpr quint32 BoundHigh = 139;
constexpr quint32 BoundLow = 140;
constexpr quint32 StartX = 141;
constexpr quint32 StartY = 142;
constexpr quint32 VerticalFollow = 143;
constexpr quint32 Tension = 144;
constexpr quint32 FloorTension = 145;
constexpr quint32 TensionHigh = 146;
constexpr quint32 TensionLow = 147;
constexpr quint32 OverdrawHigh = 148;
constexpr quint32 OverdrawLow = 149;
constexpr quint32 OverdrawLeft = 150;
constexpr quint32 OverdrawRight = 151;
constexpr quint32 CutHigh = 152;
constexpr quint32 CutLow = 153;
constexpr quint32 ZoomOut = 154;
constexpr quint32 ZoomIn = 155;
constexpr quint32 StartZoom = 156;
constexpr quint32 RightBound = 157;
constexpr quint32 LeftBound = 158;
constexpr quint32 ScreenLeft = 159;
constexpr quint32 ScreenRight = 160;
constexpr quint32 ZOffset = 161;
constexpr quint32 ZOffsetLink = 162;
constexpr quint32 P1Facing = 163;
constexpr quint32 P1StartX = 164;
constexpr quint32 P1StartY = 165;
constexpr quint32 P1StartZ = 166;
constexpr quint32 P2Facing = 167;
constexpr quint32 P2StartX = 168;
constexpr quint32 P2StartY = 169;
constexpr quint32 P2StartZ = 170;
constexpr quint32 P3Facing = 171;
constexpr quint32 P3StartX = 172;
constexpr quint32 P3StartY = 173;
constexpr quint32 P3StartZ = 174;
constexpr quint32 P4Facing = 175;
constexpr quint32 P4StartX = 176;
constexpr quint32 P4StartY = 177;
constexpr quint32 P4StartZ = 178;
constexpr quint32 AutoTurn = 179;
constexpr quint32 ResetBG = 180;
constexpr quint32 TopZ = 181;
constexpr quint32 BotZ = 182;
constexpr quint32 TopScale = 183;
constexpr quint32 BotScale = 184;
constexpr quint32 BGMusic = 185;
constexpr quint32 BGMLoop = 186;
constexpr quint32 BGMVolume = 187;
constexpr quint32 BGMLoopStart = 188;
constexpr quint32 BGMLoopEnd = 189;
constexpr quint32 Intensity = 190;
constexpr quint32 FadeRange = 191;
constexpr quint32 Color = 192;
constexpr quint32 XShear = 193;
constexpr quint32 StartScene = 194;
} // namespace Key

// Words of values: redirections of triggers, state types, transparencies, the lines of
// animations.
namespace Word {
constexpr quint32 Clsn1 = 44;
constexpr quint32 Clsn2 = 45;
constexpr quint32 Clsn2Default = 47;
constexpr quint32 LoopStart = 48;
constexpr quint32 Interpolate = 49;
constexpr quint32 Blend = 50;
constexpr quint32 Scale = 51;
constexpr quint32 Angle = 52;
constexpr quint32 Helper = 79;
constexpr quint32 Root = 89;
constexpr quint32 Parent = 90;
constexpr quint32 Partner = 91;
constexpr quint32 Enemy = 92;
constexpr quint32 EnemyNear = 93;
constexpr quint32 PlayerId = 94;
constexpr quint32 Offset = 94;
constexpr quint32 Target = 95;
// The state types, A, C, L, S and U in a row.
constexpr quint32 A = 96;
constexpr quint32 U = 100;
constexpr quint32 Default = 131;
constexpr quint32 None = 132;
constexpr quint32 Add = 133;
constexpr quint32 Add1 = 134;
constexpr quint32 AddAlpha = 135;
constexpr quint32 Sub = 136;
} // namespace Word

// The types of background elements.
namespace Element {
enum Type : quint32 {
    Anim = 44,
    Normal = 45,
    Parallax = 46,
    Dummy = 47,
};
} // namespace Element

// The types of background controllers.
namespace Controller {
enum Type : quint32 {
    Null = 43,
    Anim = 44,
    VelSet = 45,
    VelAdd = 46,
    PosSet = 47,
    PosAdd = 48,
    Visible = 49,
    Enable = 50,
    SinX = 51,
    SinY = 52,
};
} // namespace Controller

// The value types of parameters; Version, LocalCoord and CharEntry are the parser's own.
namespace ValueType {
constexpr quint16 String = 3;
constexpr quint16 Bool = 4;
constexpr quint16 File = 5;
constexpr quint16 Date = 6;
constexpr quint16 Keyword = 7;
constexpr quint16 KeywordVec = 8;
constexpr quint16 Float = 9;
constexpr quint16 Float2 = 10;
constexpr quint16 Float3 = 11;
constexpr quint16 Float4 = 12;
constexpr quint16 FloatVec = 13;
constexpr quint16 Int = 14;
constexpr quint16 Int2 = 15;
constexpr quint16 Int3 = 16;
constexpr quint16 Int4 = 17;
constexpr quint16 IntVec = 18;
constexpr quint16 Version = 20;
constexpr quint16 LocalCoord = 21;
constexpr quint16 ExpB = 22;
constexpr quint16 Exp2B = 23;
constexpr quint16 Exp3B = 24;
constexpr quint16 Exp4B = 25;
constexpr quint16 ExpVecB = 26;
constexpr quint16 ExpI = 27;
constexpr quint16 Exp2I = 28;
constexpr quint16 Exp3I = 29;
constexpr quint16 Exp4I = 30;
constexpr quint16 ExpVecI = 31;
constexpr quint16 Exp = 32;
constexpr quint16 Exp2 = 33;
constexpr quint16 Exp3 = 34;
constexpr quint16 Exp4 = 35;
constexpr quint16 ExpVec = 36;
// An integer and three floats.
constexpr quint16 IFloat3 = 37;
constexpr quint16 HitAttr = 38;
constexpr quint16 HitFlags = 39;
constexpr quint16 GuardFlags = 40;
constexpr quint16 KeySeq = 41;
constexpr quint16 ExpKeyword = 42;
constexpr quint16 Exp2Keyword = 43;
constexpr quint16 UString = 44;
constexpr quint16 CharEntry = 45;
} // namespace ValueType

// Whether the engine evaluates a value of the type as expressions.
constexpr bool isExpressionType(quint32 type)
{
    return (type >= ValueType::ExpB && type <= ValueType::ExpVec) || type == ValueType::ExpKeyword
           || type == ValueType::Exp2Keyword;
}

// Expressions of a fixed count (one to four), each of which may take a prefix letter.
constexpr bool isFixedExpressionType(quint32 type)
{
    return isExpressionType(type) && type != ValueType::ExpVecB && type != ValueType::ExpVecI
           && type != ValueType::ExpVec && type != ValueType::ExpKeyword && type != ValueType::Exp2Keyword;
}

// Lists of any length, which may be bounded by a largest count.
constexpr bool isVectorType(quint32 type)
{
    return type == ValueType::FloatVec || type == ValueType::IntVec || type == ValueType::ExpVecB
           || type == ValueType::ExpVecI || type == ValueType::ExpVec;
}

// Types whose value ends in one keyword of a list.
constexpr bool isKeywordType(quint32 type)
{
    return type == ValueType::Keyword || type == ValueType::ExpKeyword || type == ValueType::Exp2Keyword;
}

// The keys of a state controller's trigger lines.
constexpr bool isTriggerKey(quint32 number)
{
    return number == Key::TriggerN || number == Key::TriggerAll;
}

// Blocks whose "type" line says what they are (state controllers, backgrounds and their
// controllers); a state definition has no type.
constexpr bool isTypedBlock(quint32 id)
{
    return classOf(id) != 0 && id != Block::StateDef;
}

} // namespace MDescriptorIds
