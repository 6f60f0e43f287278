/*
 * Keeps the keyword registry and fills the descriptor's tables from its XML file. Words become ids
 * through keywordInt(), which registers unknown ones, or through the read-only lookups, which also
 * resolve numbered words by their pattern; intToKeyword() goes the other way. readDescriptor()
 * walks the XML and hands each file, consts and trigger element to a reader, and file elements
 * lead on to blocks and their parameters. The built-in words have to be registered before that,
 * and a block that another one builds on has to be read before it, since parameters are inherited
 * at the end of each block.
 */
#include "mcodefile_p.h"

#include "parser/mdescriptorids.h"
#include "parser/mgroupinfo.h"
#include "parser/mparaminfo.h"
#include "parser/mtrigger.h"

#include "kv/core/interface.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QXmlStreamReader>

namespace {

using namespace MDescriptorIds;

// The default for `deprecated`: it lies above every code decodeVersion() builds itself, as the
// largest of those is 0x04FFFFFF.
const quint32 NoVersion = 0x05000000;

// An id joins class bits with a number that is unique only within its class: 0x2002C and 0x10002C
// are different words. A word of two classes carries both bits, so "Null" is 0xA002B, which is
// 0x80000, 0x20000 and 0x2B together.
struct BuiltinKeyword
{
    uint id;
    const char* word;
};

// Registered in this order: of several words on one id the last gives the spelling.
const BuiltinKeyword builtinKeywords[] = {
    {0x1, "Info"},
    {0x2, "Begin"},
    {0x4, "Data"},
    {0x5, "Size"},
    {0x6, "Velocity"},
    {0x7, "Movement"},
    {0x8, "Quotes"},
    {0x9, "Palette Keymap"},
    {0xA, "Files"},
    {0xB, "Arcade"},
    {0xC, "Command"},
    {0xD, "Remap"},
    {0xE, "Defaults"},
    {0x11, "StageInfo"},
    {0x12, "Camera"},
    {0x13, "PlayerInfo"},
    {0x14, "Bound"},
    {0x15, "Scaling"},
    {0x16, "Shadow"},
    {0x17, "Reflection"},
    {0x18, "Music"},
    {0x19, "Infobox"},
    {0x1A, "Infobox Text"},
    {0x1B, "SceneDef"},
    {0x1C, "Scene"},
    {0x1D, "Characters"},
    {0x1E, "ExtraStages"},
    {0x1F, "FightFx"},
    {0x20, "LifeBar"},
    {0x21, "PowerBar"},
    {0x22, "FNT V2"},
    {0x23, "Title Info"},
    {0x24, "Select Info"},
    {0x25, "Option Info"},
    {0x26, "VS Screen"},
    {0x27, "Victory Screen"},
    {0x28, "Continue Screen"},
    {0x29, "Win Screen"},
    {0x2A, "Survival Results Screen"},
    {0x2B, "type"},
    {0x2C, "Clsn1"},
    {0x2D, "Clsn2"},
    {0x2E, "Clsn1Default"},
    {0x2F, "Clsn2Default"},
    {0x30, "LoopStart"},
    {0x31, "Interpolate"},
    {0x32, "Blend"},
    {0x33, "Scale"},
    {0x34, "Angle"},
    {0x35, "ignorehitpause"},
    {0x36, "persistent"},
    {0x37, "time"},
    {0x38, "ctrlid"},
    {0x39, "trigger*"},
    {0x3A, "triggerall"},
    {0x3B, "name"},
    {0x3C, "displayname"},
    {0x3D, "author"},
    {0x3E, "versiondate"},
    {0x3F, "mugenversion"},
    {0x40, "pal.defaults"},
    {0x41, "localcoord"},
    {0x42, "hires"},
    {0x43, "cmd"},
    {0x44, "cns"},
    {0x45, "st"},
    {0x46, "st*"},
    {0x47, "stcommon"},
    {0x48, "sprite"},
    {0x49, "sound"},
    {0x4A, "ai"},
    {0x4B, "pal*"},
    {0x4C, "spr"},
    {0x4D, "snd"},
    {0x4E, "logo.storyboard"},
    {0x4F, "intro.storyboard"},
    {0x50, "ending.storyboard"},
    {0x51, "select"},
    {0x52, "fight"},
    {0x53, "font*"},
    {0x54, "font*.height"},
    {0x55, "sff"},
    {0x56, "common.snd"},
    {0x57, "fightfx.sff"},
    {0x58, "fightfx.air"},
    {0x59, "Root"},
    {0x5A, "Parent"},
    {0x5B, "Partner"},
    {0x5C, "Enemy"},
    {0x5D, "EnemyNear"},
    {0x5E, "PlayerId"},
    {0x5F, "Target"},
    {0x60, "A"},
    {0x61, "C"},
    {0x62, "L"},
    {0x63, "S"},
    {0x64, "U"},
    {0x65, "xscale"},
    {0x66, "yscale"},
    {0x67, "debugbg"},
    {0x68, "id"},
    {0x69, "positionlink"},
    {0x6A, "layerno"},
    {0x6B, "window"},
    {0x6C, "maskwindow"},
    {0x6D, "windowdelta"},
    {0x6E, "scalestart"},
    {0x6F, "scaledelta"},
    {0x70, "zoomdelta"},
    {0x71, "delta"},
    {0x72, "mask"},
    {0x73, "tile"},
    {0x74, "tilespacing"},
    {0x75, "alpha"},
    {0x76, "start"},
    {0x77, "spriteno"},
    {0x78, "actionno"},
    {0x79, "yscalestart"},
    {0x7A, "yscaledelta"},
    {0x7C, "paralwidth"},
    {0x7D, "sin.x"},
    {0x7E, "sin.y"},
    {0x7F, "looptime"},
    {0x80, "value"},
    {0x81, "x"},
    {0x82, "y"},
    {0x83, "Default"},
    {0x84, "None"},
    {0x85, "Add"},
    {0x86, "Add1"},
    {0x87, "AddAlpha"},
    {0x88, "Sub"},
    {0x89, "boundleft"},
    {0x8A, "boundright"},
    {0x8B, "boundhigh"},
    {0x8C, "boundlow"},
    {0x8D, "startx"},
    {0x8E, "starty"},
    {0x8F, "verticalfollow"},
    {0x90, "tension"},
    {0x91, "floortension"},
    {0x92, "tensionhigh"},
    {0x93, "tensionlow"},
    {0x94, "overdrawhigh"},
    {0x95, "overdrawlow"},
    {0x96, "overdrawleft"},
    {0x97, "overdrawright"},
    {0x98, "cuthigh"},
    {0x99, "cutlow"},
    {0x9A, "zoomout"},
    {0x9B, "zoomin"},
    {0x9C, "startzoom"},
    {0x9D, "rightbound"},
    {0x9E, "leftbound"},
    {0x9F, "screenleft"},
    {0xA0, "screenright"},
    {0xA1, "zoffset"},
    {0xA2, "zoffsetlink"},
    {0xA3, "p1facing"},
    {0xA4, "p1startx"},
    {0xA5, "p1starty"},
    {0xA6, "p1startz"},
    {0xA7, "p2facing"},
    {0xA8, "p2startx"},
    {0xA9, "p2starty"},
    {0xAA, "p2startz"},
    {0xAB, "p3facing"},
    {0xAC, "p3startx"},
    {0xAD, "p3starty"},
    {0xAE, "p3startz"},
    {0xAF, "p4facing"},
    {0xB0, "p4startx"},
    {0xB1, "p4starty"},
    {0xB2, "p4startz"},
    {0xB3, "autoturn"},
    {0xB4, "resetBG"},
    {0xB5, "topz"},
    {0xB6, "botz"},
    {0xB7, "topscale"},
    {0xB8, "botscale"},
    {0xB9, "bgmusic"},
    {0xBA, "bgmloop"},
    {0xBB, "bgmvolume"},
    {0xBC, "bgmloopstart"},
    {0xBD, "bgmloopend"},
    {0xBE, "intensity"},
    {0xBF, "fade.range"},
    {0xC0, "color"},
    {0xC1, "xshear"},
    {0xC2, "startscene"},
    {0x20000, "State"},
    {0x20003, "StateDef"},
    {0x2002C, "AllPalFX"},
    {0x20031, "AfterImage"},
    {0x20032, "AfterImageTime"},
    {0x20033, "AngleAdd"},
    {0x20034, "AngleDraw"},
    {0x20035, "AngleMul"},
    {0x20036, "AngleSet"},
    {0x20037, "AppendToClipboard"},
    {0x20038, "AssertSpecial"},
    {0x20039, "AttackDist"},
    {0x2003A, "AttackMulSet"},
    {0x2003B, "BGPalFX"},
    {0x2003C, "BindtoParent"},
    {0x2003D, "BindToRoot"},
    {0x2003E, "BindToTarget"},
    {0x2003F, "ChangeAnim"},
    {0x20040, "ChangeAnim2"},
    {0x20041, "ChangeState"},
    {0x20042, "ClearClipboard"},
    {0x20043, "CtrlSet"},
    {0x20044, "DefenceMulSet"},
    {0x20045, "DestroySelf"},
    {0x20046, "DisplayToClipboard"},
    {0x20047, "EnvColor"},
    {0x20048, "EnvShake"},
    {0x20049, "Explod"},
    {0x2004A, "ExplodBindTime"},
    {0x2004B, "ForceFeedback"},
    {0x2004C, "FallEnvShake"},
    {0x2004D, "GameMakeAnim"},
    {0x2004E, "Gravity"},
    {0x2004F, "Helper"},
    {0x20050, "HitAdd"},
    {0x20051, "HitBy"},
    {0x20052, "HitDef"},
    {0x20053, "HitFallDamage"},
    {0x20054, "HitFallSet"},
    {0x20055, "HitFallVel"},
    {0x20056, "HitOverride"},
    {0x20057, "HitVelSet"},
    {0x20058, "LifeAdd"},
    {0x20059, "LifeSet"},
    {0x2005A, "MakeDust"},
    {0x2005B, "ModifyExplod"},
    {0x2005C, "MoveHitReset"},
    {0x2005D, "NotHitBy"},
    {0x2005E, "Offset"},
    {0x2005F, "PalFX"},
    {0x20060, "ParentVarAdd"},
    {0x20061, "ParentVarSet"},
    {0x20062, "Pause"},
    {0x20063, "PlayerPush"},
    {0x20064, "PlaySnd"},
    {0x20065, "PosFreeze"},
    {0x20066, "PowerAdd"},
    {0x20067, "PowerSet"},
    {0x20068, "Projectile"},
    {0x20069, "RemapPal"},
    {0x2006A, "RemoveExplod"},
    {0x2006B, "ReversalDef"},
    {0x2006C, "ScreenBound"},
    {0x2006D, "SelfState"},
    {0x2006E, "SprPriority"},
    {0x2006F, "StateTypeSet"},
    {0x20070, "SndPan"},
    {0x20071, "StopSnd"},
    {0x20072, "SuperPause"},
    {0x20073, "TargetBind"},
    {0x20074, "TargetDrop"},
    {0x20075, "TargetFacing"},
    {0x20076, "TargetLifeAdd"},
    {0x20077, "TargetPowerAdd"},
    {0x20078, "TargetState"},
    {0x20079, "TargetVelAdd"},
    {0x2007A, "TargetVelSet"},
    {0x2007B, "Trans"},
    {0x2007C, "Turn"},
    {0x2007D, "VarAdd"},
    {0x2007E, "VarRandom"},
    {0x2007F, "VarRangeSet"},
    {0x20080, "VarSet"},
    {0x20081, "VelMul"},
    {0x20082, "VictoryQuote"},
    {0x20083, "Width"},
    {0xA002B, "Null"},
    {0xA002D, "VelSet"},
    {0xA002E, "VelAdd"},
    {0xA002F, "PosSet"},
    {0xA0030, "PosAdd"},
    {0x40000, "TitleBG"},
    {0x40000, "SelectBG"},
    {0x40000, "VersusBG"},
    {0x40000, "VictoryBG"},
    {0x40000, "OptionBG"},
    {0x40000, "BG"},
    {0x40010, "BGDef"},
    {0x40010, "TitleBGDef"},
    {0x40010, "SelectBGDef"},
    {0x40010, "VersusBGDef"},
    {0x40010, "VictoryBGDef"},
    {0x40010, "OptionBGDef"},
    {0x4002D, "Normal"},
    {0x4002E, "Parallax"},
    {0x4002F, "Dummy"},
    {0xC002C, "Anim"},
    {0x80000, "TitleBGCtrl"},
    {0x80000, "SelectBGCtrl"},
    {0x80000, "VersusBGCtrl"},
    {0x80000, "VictoryBGCtrl"},
    {0x80000, "OptionBGCtrl"},
    {0x80000, "BGCtrl"},
    {0x8000F, "TitleBGCtrlDef"},
    {0x8000F, "SelectBGCtrlDef"},
    {0x8000F, "VersusBGCtrlDef"},
    {0x8000F, "VictoryBGCtrlDef"},
    {0x8000F, "OptionBGCtrlDef"},
    {0x8000F, "BGCtrlDef"},
    {0x80031, "Visible"},
    {0x80032, "Enable"},
    {0x80033, "SinX"},
    {0x80034, "SinY"},
    {0x100000, "Def"},
    {0x10002C, "TrueType"},
    {0x10002D, "Bitmap"},
};

// One row of the tables that turn descriptor words into codes. No row may use the value 0, which
// wordValue() returns for a word it does not find.
struct NamedValue
{
    const char* word;
    uint value;
};

// Two spellings may share a code: "exp" and "expf" both give 32.
const NamedValue valueTypes[] = {
    {"string", 3}, {"bool", 4}, {"file", 5}, {"date", 6}, {"keyword", 7}, {"keywordvec", 8},
    {"float", 9}, {"float2", 10}, {"float3", 11}, {"float4", 12}, {"floatvec", 13},
    {"int", 14}, {"int2", 15}, {"int3", 16}, {"int4", 17}, {"intvec", 18}, {"expb", 22},
    {"exp2b", 23}, {"exp3b", 24}, {"exp4b", 25}, {"expvecb", 26}, {"expi", 27},
    {"exp2i", 28}, {"exp3i", 29}, {"exp4i", 30}, {"expveci", 31}, {"exp", 32}, {"expf", 32},
    {"exp2", 33}, {"exp2f", 33}, {"exp3", 34}, {"exp3f", 34}, {"exp4", 35}, {"exp4f", 35},
    {"expvec", 36}, {"expvecf", 36}, {"ifloat3", 37}, {"hitattr", 38}, {"hitflags", 39},
    {"guardflags", 40}, {"keyseq", 41}, {"expkeyword", 42}, {"exp2keyword", 43},
    {"ustring", 44},
};

const NamedValue triggerForms[] = {
    {"nilexp", 1}, {"expopt", 2}, {"exp", 3}, {"exp2", 4}, {"exp3", 5}, {"opint", 6},
    {"opint2", 7}, {"op2int2", 8}, {"opstr", 9}, {"valueeq", 10}, {"keyword", 11},
    {"const", 12}, {"constexp", 13}, {"hitattr", 14}, {"expword", 15},
};

// These are bits, so that a trigger can combine them. "default" is 1021, the sum of all the others
// except "bgctrl" (2) and "bg" (1024).
const NamedValue contexts[] = {
    {"state", 1}, {"bgctrl", 2}, {"root", 4}, {"parent", 8}, {"partner", 16},
    {"enemy", 32}, {"enemynear", 64}, {"player", 128}, {"target", 256}, {"helper", 512},
    {"bg", 1024}, {"default", 1021},
};

// The position is the FileType value, so the order must follow that enum. Position 8,
// AnimationFile, has no word, and decodeFile() has to step over the null.
const char* const fileKinds[] = {
    "char", "stage", "storyboard", "motif", "font", "select", "fight", "config", nullptr,
    "command", "state",
};

// Compares with case, so callers lower the word first where the descriptor may write it in any
// case. A missing attribute gives an empty word and so 0.
template <size_t N>
uint wordValue(const NamedValue (&table)[N], const QStringRef& word)
{
    for (const NamedValue& entry : table)
        if (word == QLatin1String(entry.word))
            return entry.value;
    return 0;
}

// A missing attribute reads as false, as do "0" and "false" in any case; any other text is true.
bool readBool(const QStringRef& text)
{
    return !(text.isEmpty() || text == QLatin1String("0")
             || text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0);
}

// Reads on to the end of the element whose start was just read, handing every start
// element inside to `onStart`, which reads (or not) the element it is given.
template <class F>
void readElement(QXmlStreamReader& xml, F onStart)
{
    // Counts the open elements, starting with the one whose start was just read. When `onStart`
    // returns true it must have read its element up to the end tag, so the depth stays; on false
    // the end tag is still to come and is counted here. Returning true too early would end the
    // loop at the wrong tag. On broken XML atEnd() becomes true and the loop stops;
    // readDescriptor() reports the error.
    int depth = 1;
    while (!xml.atEnd()) {
        QXmlStreamReader::TokenType type = xml.readNext();
        if (type == QXmlStreamReader::StartElement) {
            if (!onStart())
                ++depth;
        } else if (type == QXmlStreamReader::EndElement && --depth == 0) {
            return;
        }
    }
}

} // namespace

MCodeFilePrivate::MCodeFilePrivate(MCodeFile* owner)
    : owner(owner)
{
}

MCodeFilePrivate::~MCodeFilePrivate()
{
    // A record can sit in several groups through inheritance. Each group gives back one reference,
    // and the record goes with the last: a count of 2 drops to 1 at the first group and to 0 at
    // the second.
    for (QMap<uint, MGroupInfo*>& map : groups) {
        for (MGroupInfo* group : qAsConst(map)) {
            for (MParamInfo* param : qAsConst(group->params))
                if (--param->refCount == 0)
                    delete param;
            delete group;
        }
    }
    qDeleteAll(triggers);
}

// Overwrites without a check: a word already known moves to the new id, and the id takes this
// spelling. Earlier words of the same id can still be looked up.
QString MCodeFilePrivate::registerKeyword(const QString& word, uint id)
{
    keywordIds.insert(word.toLower(), id);
    keywordNames.insert(id, word);
    return word;
}

void MCodeFilePrivate::registerBuiltinKeywords()
{
    for (const BuiltinKeyword& entry : builtinKeywords)
        registerKeyword(QString::fromLatin1(entry.word), entry.id);
}

// Finds or creates. `stateClass` matters only for a new word: a known one keeps its id and class
// whatever the caller asks for, and its first spelling stays.
uint MCodeFilePrivate::keywordInt(const QString& word, bool stateClass)
{
    if (word.isEmpty())
        return InvalidKeyInt;
    const QString key = word.toLower();
    auto it = keywordIds.constFind(key);
    if (it != keywordIds.constEnd())
        return it.value();
    // The counters start right behind the built-in words: 132 is 0x84, after "Width" at 0x20083,
    // and 195 is 0xC3, after "startscene" at 0xC2. A built-in word added at the end of either
    // range needs its counter moved up, or the first new word would share its id.
    const uint id = stateClass ? (Class::State | nextStateKeyword++) : nextKeyword++;
    keywordIds.insert(key, id);
    keywordNames.insert(id, word);
    return id;
}

const QString& MCodeFilePrivate::lowered(QStringView word)
{
    // Resizing keeps the buffer when it is large enough, so words of usual length reuse it.
    lowerWord.resize(int(word.size()));
    QChar* out = lowerWord.data();
    for (qsizetype i = 0; i < word.size(); ++i) {
        const ushort c = word[i].unicode();
        // The whole word is lowered again from the source, so what was already written does not
        // matter. The loop has to end here, because the assignment leaves `out` pointing at the
        // old buffer.
        if (c > 127) {
            // Beyond ASCII a case mapping may change the length.
            lowerWord = word.toString().toLower();
            break;
        }
        out[i] = QChar(c >= 'A' && c <= 'Z' ? ushort(c + ('a' - 'A')) : c);
    }
    return lowerWord;
}

// Expects lower case. The exact word is tried before the pattern, so a registered name with a
// digit of its own, such as "clsn1", keeps its own id instead of being read as a numbered word.
uint MCodeFilePrivate::keywordToInt(const QString& word) const
{
    if (word.isEmpty())
        return InvalidKeyInt;
    auto it = keywordIds.constFind(word);
    // The star belongs to the registry's patterns; a text that spells "pal*" itself names no
    // parameter.
    if (it != keywordIds.constEnd())
        return word.contains(QLatin1Char('*')) ? InvalidKeyInt : it.value();

    quint64 index = 0;
    const uint pattern = patternKeyword(word, index);
    // An index beyond the id's nine bits names no word.
    if (pattern == InvalidKeyInt || index > MaxIndex)
        return InvalidKeyInt;
    // "trigger3" becomes the id of "trigger*", 0x39, with 3 in the index bits. PatternBit tells
    // intToKeyword() to put the number back in place of the star.
    return pattern | uint(index) << IndexShift | PatternBit;
}

// Only the first digit puts a star, and letters after the number are kept: "font2.height" gives
// "font*.height" with index 2. Nine index bits allow up to 511, so "trigger99999" stops growing at
// 999, already too large, and no length of number can overflow.
uint MCodeFilePrivate::patternKeyword(const QString& word, quint64& index) const
{
    // The word's letters with a "*" where its digits start, put together in one buffer: a
    // state file asks for every indexed key ("trigger1").
    QString pattern;
    pattern.reserve(word.size() + 1);
    index = 0;
    bool digits = false;
    for (QChar c : word) {
        if (c.isDigit()) {
            if (!digits)
                pattern += QLatin1Char('*');
            digits = true;
            // Saturates above the largest index, which is all callers need to know.
            if (index <= MaxIndex)
                index = index * 10 + uint(c.digitValue());
        } else {
            pattern += c;
        }
    }
    // A word without digits cannot be a numbered word, even when it is registered.
    if (!digits)
        return InvalidKeyInt;
    return keywordIds.value(pattern, InvalidKeyInt);
}

// keywordToInt() answers InvalidKeyInt both for an unknown word and for an index that is too
// large; this tells the second case apart. It is true for "trigger600" and false for "trigger3".
bool MCodeFilePrivate::indexOutOfRange(const QString& word) const
{
    quint64 index = 0;
    return patternKeyword(word, index) != InvalidKeyInt && index > MaxIndex;
}

// The reverse of keywordToInt(). Class and number are taken apart first because the registry may
// hold the word under more class bits than the id has; an id that is not registered gives an empty
// word.
QString MCodeFilePrivate::intToKeyword(uint id) const
{
    const uint c = classOf(id);
    uint d = numberOf(id);
    // A word of two classes is registered with both class bits.
    if (c == Class::BGCtrl) {
        // Anim is tested first because its number, 0x2C, lies inside the range from Null, 0x2B, to
        // PosAdd, 0x30, whose words are shared with the state class instead.
        if (d == Controller::Anim)
            d |= Class::BG;
        else if (d >= Controller::Null && d <= Controller::PosAdd)
            d |= Class::State;
    } else if (c == Class::BG) {
        if (d == Element::Anim)
            d |= Class::BGCtrl;
    } else if (c == Class::State) {
        // Anim's number is left out here: in the state class 0x2C is "AllPalFX". For VelSet,
        // 0x2002D gains the other class bit and is found as 0xA002D.
        if (d == Controller::Null || (d >= Controller::VelSet && d <= Controller::PosAdd))
            d |= Class::BGCtrl;
    }
    QString word = keywordNames.value(c | d);
    const uint index = (id >> IndexShift) & MaxIndex;
    // The paren bit alone writes the index behind the word in brackets, and the pattern bit alone
    // puts it in place of the star, so "trigger*" with 3 reads "trigger3". With both or neither
    // the word stays as registered.
    if ((id & ParenBit) && !(id & PatternBit))
        return word + QLatin1Char('(') + QString::number(index) + QLatin1Char(')');
    if (!(id & ParenBit) && (id & PatternBit))
        return word.replace(QLatin1Char('*'), QString::number(index));
    return word;
}

// The words are compared with case. An empty text, which is what a missing attribute gives, ends
// in `fallback`.
quint32 MCodeFilePrivate::decodeVersion(const QStringRef& text, quint32 fallback)
{
    if (text.startsWith(QLatin1String("vel"))) {
        const QVector<QStringRef> parts = text.mid(3).split(QLatin1Char('.'));
        // Fields left out or not numeric count as 0, and parts after the third are ignored.
        quint32 fields[3] = {0, 0, 0};
        if (!text.mid(3).isEmpty())
            for (int i = 0; i < parts.size() && i < 3; ++i)
                fields[i] = parts[i].toUInt();
        // Four bits, five bits and fifteen bits below the top byte: "vel1.2.3" gives 0x04110003.
        // The masks keep a field that is too large from spilling into its neighbour, at the price
        // of its high bits: a second field of 32 becomes 0. Packed this way, later versions
        // compare as larger numbers.
        return 0x04000000 | (fields[0] << 20 & 0x00F00000) | (fields[1] << 15 & 0x000F8000)
               | (fields[2] & 0x7FFF);
    }
    if (text == QLatin1String("1.1"))
        return 0x03000000;
    if (text == QLatin1String("1.0"))
        return 0x02000000;
    if (text == QLatin1String("WinBeta"))
        return 0x01000000;
    if (text == QLatin1String("DOSBeta"))
        return 0;
    return fallback;
}

// The position found is the FileType; -1 is NoFile, which must not be used as an index into
// `groups`.
int MCodeFilePrivate::decodeFile(const QString& word)
{
    for (int i = 0; i < 11; ++i)
        if (fileKinds[i] && word == QLatin1String(fileKinds[i]))
            return i;
    return -1;
}

void MCodeFilePrivate::readDescriptor(const QString& path, QStringList& errors)
{
    // Set before the file is opened, so a missing file is reported once and not tried again.
    descriptorRead = true;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        errors.append(QCoreApplication::translate("MCodeFile", "Can't read the Velmora synyax descriptor file!"));
        return;
    }
    QXmlStreamReader xml(&file);
    xml.setNamespaceProcessing(false);
    // Elements that are not known here, such as an outer root, are simply entered, so the three
    // kinds are found at whatever depth they stand.
    while (!xml.atEnd() && !xml.hasError()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QStringRef name = xml.name();
        if (name == QLatin1String("file"))
            readFile(xml, errors);
        else if (name == QLatin1String("consts"))
            readConsts(xml);
        else if (name == QLatin1String("trigger"))
            readTrigger(xml);
    }
    if (xml.hasError()) {
        // The parser may run without an interface; the fallback text has the same three places for
        // message, line and column.
        KV::Interface* ui = KV::Interface::instance();
        const QString text = ui ? ui->trText(1)
                                : QStringLiteral("XML error '%1' at line, %2, column %3");
        errors.append(text.arg(xml.errorString()).arg(xml.lineNumber()).arg(xml.columnNumber()));
    }
}

void MCodeFilePrivate::readFile(QXmlStreamReader& xml, QStringList& errors)
{
    const int kind = decodeFile(xml.attributes().value(QLatin1String("type")).toString());
    // With an unknown kind the element is still read to its end, so its blocks are passed over and
    // never reach the main loop.
    readElement(xml, [&] {
        if (kind < 0 || xml.name() != QLatin1String("block"))
            return false;
        readBlock(xml, kind, errors);
        return true;
    });
}

// Unlike keywordInt() this registers nothing, so a misspelt reference does not use up an id. It
// needs a lower-case word.
uint MCodeFilePrivate::lookupReference(const QString& word) const
{
    return keywordIds.value(word, InvalidKeyInt);
}

// Takes a type written as a name, an optional ">" with a sub-type and an optional ":" with the
// block to inherit from. "State>Projectile:HitDef" is stored as 0x20068 and takes over the
// parameters of 0x20052, provided that block was read earlier.
void MCodeFilePrivate::readBlock(QXmlStreamReader& xml, int fileType, QStringList& errors)
{
    static const QRegularExpression pattern(QStringLiteral(
        "^([A-Za-z .]+[0-9]*)(?:>([[A-Za-z .]+[0-9]*))?(?::([[A-Za-z .]+[0-9]*))?$"));
    const QXmlStreamAttributes attributes = xml.attributes();
    const QRegularExpressionMatch match =
        pattern.match(attributes.value(QLatin1String("type")).toString());
    if (!match.hasMatch()) {
        // readFile() counts on the element being used up, also when its type cannot be read.
        xml.skipCurrentElement();
        return;
    }
    const uint name = keywordInt(match.captured(1), false);
    const QString subType = match.captured(2);
    const bool hasSubType = !subType.isEmpty();
    // The sub-type gives only its number and the class comes from the block name: "State>VelSet"
    // turns 0xA002D into 0x2002D, the form intToKeyword() expects for it.
    const uint id = hasSubType ? name | (keywordInt(subType, name == Block::State) & NumberMask) : name;

    int baseKind = fileType;
    uint base = InvalidKeyInt;
    const QString reference = match.captured(3).toLower();
    if (!reference.isEmpty()) {
        // A reference is a block, a file kind and a block, or a kind, an owner and a sub-type. For
        // a block with a sub-type the last part is a sub-type too, so its number is joined to the
        // owner, or to this block's own name when none is given.
        const QStringList parts = reference.split(QLatin1Char('.'));
        if (parts.size() >= 2)
            baseKind = decodeFile(parts.first());
        base = lookupReference(parts.last());
        if (base != InvalidKeyInt && hasSubType) {
            const uint owner = parts.size() < 3 ? name : lookupReference(parts[1]);
            base = owner == InvalidKeyInt ? InvalidKeyInt : (base & NumberMask) | owner;
        }
    }

    const quint32 minver = decodeVersion(attributes.value(QLatin1String("minver")), 0);
    const quint32 deprecated =
        decodeVersion(attributes.value(QLatin1String("deprecated")), NoVersion);
    // A reference into the map, so the new record is stored by the assignment below. A block that
    // appears again for the same kind adds to the first record, and its versions replace the
    // earlier ones.
    MGroupInfo*& group = groups[fileType][id];
    if (!group) {
        group = new MGroupInfo;
        // A block with a sub-type is chosen by its type line, so it takes that parameter without
        // the descriptor listing it; listing it as well is reported as a duplicate.
        if (hasSubType) {
            MParamInfo* type = new MParamInfo;
            type->type = ValueType::Keyword;
            type->minver = minver;
            type->deprecated = deprecated;
            group->params.insert(Key::Type, type);
        }
    }
    group->minver = minver;
    group->deprecated = deprecated;

    MGroupInfo* current = group;
    readElement(xml, [&] {
        if (xml.name() != QLatin1String("param"))
            return false;
        readParam(xml, current, id, errors);
        return true;
    });

    // Inheriting comes after the block's own parameters, so those win over the base's.
    // decodeFile() may have given -1 for the kind, which must not reach the array.
    if (base == InvalidKeyInt || baseKind < 0 || baseKind > 10)
        return;
    // A base that has not been read yet is not found, and the block then silently keeps only its
    // own parameters. The test for the block itself avoids inserting into the map being walked.
    const MGroupInfo* baseGroup = groups[baseKind].value(base);
    if (!baseGroup || baseGroup == current)
        return;
    // Another block's parameters come without what that block cannot do without (a
    // projectile takes a hit definition's parameters but needs none of them).
    const bool sameBlock = base == id;
    for (auto it = baseGroup->params.constBegin(); it != baseGroup->params.constEnd(); ++it) {
        if (current->params.contains(it.key()))
            continue;
        MParamInfo* record = it.value();
        if (record->required && !sameBlock) {
            // A copy, because clearing the flag on the shared record would also make the parameter
            // optional in the base block. The copied count belongs to the original's holders, so
            // the copy starts again with one.
            record = new MParamInfo(*record);
            record->required = false;
            record->refCount = 1;
        } else {
            // One more group holds the record now; the destructor takes the count back.
            ++record->refCount;
        }
        current->params.insert(it.key(), record);
    }
}

void MCodeFilePrivate::readParam(QXmlStreamReader& xml, MGroupInfo* group, uint groupId,
                                 QStringList& errors)
{
    const QXmlStreamAttributes attributes = xml.attributes();
    // Done before any return, since readBlock() takes the element as read in every case. The
    // attributes were copied above and stay usable.
    xml.skipCurrentElement();
    const QStringRef typeWord = attributes.value(QLatin1String("type"));
    const uint type = wordValue(valueTypes, typeWord);
    if (type == 0) {
        errors.append(QCoreApplication::translate("MCodeFile", "Unknown parameter type '%1'").arg(typeWord.toString()));
        return;
    }
    const QString name = attributes.value(QLatin1String("name")).toString();
    const uint id = keywordInt(name, false);
    // The first record stays; only the repeat is dropped and reported.
    if (group->params.contains(id)) {
        errors.append(QCoreApplication::translate("MCodeFile", "Duplicate parameter '%1' on group '%2'").arg(name, intToKeyword(groupId)));
        return;
    }
    MParamInfo* param = new MParamInfo;
    param->type = quint16(type);
    param->minver = decodeVersion(attributes.value(QLatin1String("minver")), 0);
    param->deprecated = decodeVersion(attributes.value(QLatin1String("deprecated")), NoVersion);
    if (attributes.value(QLatin1String("format")) == QLatin1String("indexed"))
        param->flags |= MParamInfo::IndexedFlag;
    param->required = readBool(attributes.value(QLatin1String("required")));

    // One slot for each vector component, four at most. An unknown word still uses up its slot, so
    // "x,prev" marks the second component, while empty items are skipped and do not count.
    int slot = 0;
    const QVector<QStringRef> modes = attributes.value(QLatin1String("optional")).split(QLatin1Char(','));
    for (const QStringRef& mode : modes) {
        if (mode.isEmpty())
            continue;
        if (slot == 4)
            break;
        if (mode == QLatin1String("def"))
            param->optional[slot] = MOptionalValue::Default;
        else if (mode == QLatin1String("prev"))
            param->optional[slot] = MOptionalValue::Previous;
        ++slot;
    }
    if (!attributes.value(QLatin1String("nil")).isEmpty())
        param->flags |= MParamInfo::NilFlag;

    if (isFixedExpressionType(type)) {
        const QStringRef chars = attributes.value(QLatin1String("char"));
        // Up to three prefix letters go into the bytes above the flag byte, in lower case: "xy"
        // adds 0x7800 and 0x790000. A letter beyond 0xFF does not fit a byte and is stored as 0.
        for (int i = 0; i < chars.size() && i < 3; ++i) {
            const uint c = chars.at(i).toLower().unicode();
            param->flags |= (c > 0xFF ? 0 : c) << (8 * (i + 1));
        }
        if (!chars.isEmpty())
            param->flags |= MParamInfo::CharFlag;
    } else if (isVectorType(type)) {
        const QStringRef max = attributes.value(QLatin1String("max"));
        if (!max.isEmpty()) {
            // The count shares the upper 24 bits that expression types use for letters, so a
            // maximum of 5 is stored as 0x500. A larger number than those bits hold would lose its
            // top, and becomes 0, as does text that is no number.
            uint count = max.toUInt();
            if (count > 0xFFFFFF)
                count = 0;
            param->flags |= MParamInfo::MaxFlag | count << 8;
        }
    } else if (isKeywordType(type)) {
        const QStringList items =
            attributes.value(QLatin1String("list")).toString().split(QLatin1Char(','));
        // Words are registered as they are met, so the list holds ids in the descriptor's order.
        for (const QString& item : items)
            if (!item.isEmpty())
                param->list.append(keywordInt(item, false));
        if (attributes.value(QLatin1String("match")) == QLatin1String("initial"))
            param->flags |= MParamInfo::InitialFlag;
    }
    group->params.insert(id, param);
}

void MCodeFilePrivate::readConsts(QXmlStreamReader& xml)
{
    const uint owner = keywordInt(xml.attributes().value(QLatin1String("name")).toString(), false);
    // The reference stays valid while the element is read, since only keywords are added
    // meanwhile. A second element for the same name adds to the same list.
    QVector<uint>& list = consts[owner];
    readElement(xml, [&] {
        if (xml.name() == QLatin1String("const"))
            list.append(keywordInt(xml.attributes().value(QLatin1String("name")).toString(), false));
        // Only attributes are read here, so the end tag is left for readElement() to count.
        return false;
    });
}

void MCodeFilePrivate::readTrigger(QXmlStreamReader& xml)
{
    const QXmlStreamAttributes attributes = xml.attributes();
    MTrigger* trigger = new MTrigger;
    const QString form = attributes.value(QLatin1String("type")).toString().toLower();
    // A type word that is not in the table gives the form 0.
    trigger->form = MTrigger::Type(wordValue(triggerForms, QStringRef(&form)));
    trigger->minver = decodeVersion(attributes.value(QLatin1String("minver")), 0);
    trigger->deprecated = decodeVersion(attributes.value(QLatin1String("deprecated")), NoVersion);

    QString context = attributes.value(QLatin1String("context")).toString().toLower();
    // Without the attribute a trigger gets the contexts of "default", 1021.
    if (context.isEmpty())
        context = QStringLiteral("default");
    const QStringList items = context.split(QLatin1Char(','));
    // Combines the bits: "state,bgctrl" gives 3. An unknown word adds nothing.
    for (const QString& item : items)
        trigger->contexts |= wordValue(contexts, QStringRef(&item));

    if (trigger->form == MTrigger::ValueEq || trigger->form == MTrigger::Keyword || trigger->form == MTrigger::ExpWord) {
        const QStringList words =
            attributes.value(QLatin1String("list")).toString().toLower().split(QLatin1Char(','));
        for (const QString& word : words)
            if (!word.isEmpty())
                trigger->list.append(keywordInt(word, false));
    }
    // The class bits are dropped because a trigger may share its word with a keyword of some
    // class: "Anim", registered as 0xC002C, is stored under 0x2C.
    const uint key = keywordInt(attributes.value(QLatin1String("name")).toString(), false) & NumberMask;
    // A later trigger of the same name replaces the earlier one, which the map would otherwise
    // lose without freeing it. For a new key this deletes null, which does nothing.
    delete triggers.value(key);
    triggers.insert(key, trigger);
}
