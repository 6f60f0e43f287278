// The parameter lines: choosing the record, the built-in rules, the node of the value.
#include "mcodefile.h"
#include "mcodefile_p.h"

#include "parser/mcodelexer.h"
#include "parser/mgroupinfo.h"
#include "parser/mparaminfo.h"
#include "nodes/mgroup.h"
#include "nodes/mvalue.h"

#include "kv/code/rootcode.h"

#include <QCoreApplication>
#include <QPoint>
#include <QRegularExpression>

#include <cmath>

namespace {

QString msg(const char* text)
{
    return QCoreApplication::translate("MCodeFile", text);
}

const uint NumberMask = 0x1FFFF;
const uint ClassMask = 0x1E0000;
const uint TypeKey = 43;
const uint MugenVersionKey = 63;
const uint InfoBlock = 1;
const uint FightFxBlock = 31;

enum Number : uint {
    Velocity = 6,
    Command = 12,
    Anim = 44,
    Time = 0x37,
    CtrlId = 0x38,
    Triggers = 0x39,
    TriggerAll = 0x3A,
    IgnoreHitPause = 0x35,
    Persistent = 0x36,
    Name = 0x3B,
    DisplayName = 0x3C,
    Author = 0x3D,
    VersionDate = 0x3E,
    MugenVersion = 0x3F,
    PalDefaults = 0x40,
    LocalCoord = 0x41,
    Cmd = 0x43,
    Pal = 0x4B,
    Spr = 0x4C,
    Snd = 0x4D,
    LogoStoryboard = 0x4E,
    IntroStoryboard = 0x4F,
    Select = 0x51,
    Fight = 0x52,
    Font = 0x53,
    FontHeight = 0x54,
    Sff = 0x55,
    FightFxAir = 0x58,
    XScale = 0x65,
    DebugBG = 0x67,
    Id = 0x68,
    PositionLink = 0x69,
    LayerNo = 0x6A,
    Window = 0x6B,
    MaskWindow = 0x6C,
    WindowDelta = 0x6D,
    ScaleStart = 0x6E,
    ScaleDelta = 0x6F,
    ZoomDelta = 0x70,
    Delta = 0x71,
    Mask = 0x72,
    Tile = 0x73,
    TileSpacing = 0x74,
    Alpha = 0x75,
    Start = 0x76,
    SpriteNo = 0x77,
    ActionNo = 0x78,
    YScaleStart = 0x79,
    YScaleDelta = 0x7A,
    Trans = 0x7B,
    ParalWidth = 0x7C,
    SinX = 0x7D,
    SinY = 0x7E,
    LoopTime = 0x7F,
    Value = 0x80,
    X = 0x81,
    Y = 0x82,
    Width = 0x83,
    StartScene = 0xC2,
};

enum Element : uint { Untyped = 0, AnimElement = 44, Normal = 45, Parallax = 46, Dummy = 47 };

bool isTrigger(uint blockId, uint number)
{
    return (blockId & ClassMask) == 0x20000 && (number == Triggers || number == TriggerAll);
}

} // namespace

MValue* MCodeFile::parseParameter(const MGroup* block, const QTextBlock& line, KV::CodeNode* oldNode,
                                  KV::CodeNode* precedingNode, const QString& lineText,
                                  const QString& keyText, unsigned int key, unsigned int keyStart,
                                  unsigned int keyEnd, bool enabled)
{
    return d->parseParameter(block, line, oldNode, precedingNode, lineText, keyText, key, keyStart,
                             keyEnd, enabled);
}

MValue* MCodeFilePrivate::parseParameter(const MGroup* block, const QTextBlock& line,
                                         KV::CodeNode* oldNode, KV::CodeNode* precedingNode,
                                         const QString& lineText, const QString& keyText,
                                         uint key, uint keyStart, uint keyEnd, bool enabled)
{
    const uint blockId = block->subType();
    const int kind = fileType();
    const MGroupInfo* blockInfo =
        kind >= 0 && kind < MCodeFile::FileTypeCount ? groups[MCodeFile::roleKind(kind, blockId)].value(blockId) : nullptr;
    preceding = precedingNode;

    QList<QVariant> defaults;
    const MParamInfo* param = builtinRecord(blockId, key & NumberMask, defaults);
    if (!param && blockInfo) {
        param = blockInfo->params.value(key & 0x1FFFFF);
        if (param && syntax && version >> 24 != MCodeFile::UnknownVersion) {
            // That engine passes over a parameter it does not know.
            if (version < param->minver)
                warning(MParserSyntax::Keyword, msg("Invalid parameter for current project version"),
                        int(keyStart), int(keyEnd));
            else if (version >= param->deprecated)
                syntax->deprecated(MParserSyntax::Keyword,
                                   msg("Parameter deprecated in %1").arg(MCodeFile::versionName(param->deprecated)),
                                   keyStart, keyEnd);
        }
    }
    if (!param) {
        // The engine passes over a parameter it does not know.
        if (syntax && key == InvalidKeyInt && indexOutOfRange(keyText.toLower())) {
            warning(MParserSyntax::Keyword, msg("Index out of range '%1'").arg(keyText), int(keyStart),
                    int(keyEnd));
        } else if (syntax && blockId != 0x2002B && blockId != 0x8002B) {
            if (blockInfo)
                warning(MParserSyntax::Keyword,
                        msg("Unknown parameter '%1' for '%2' block").arg(keyText, intToKeyword(blockId)),
                        int(keyStart), int(keyEnd));
            else
                syntax->ok(MParserSyntax::Comment, keyStart, keyEnd);
        }
        token = lexer->skipLine();
        return nullptr;
    }

    // "key =" with nothing after it leaves the value at its default, as the engine reads it.
    if (emptyValue(*param, lineText)) {
        syntaxOK(MParserSyntax::Foreground);
        next();
        return nullptr;
    }

    uint nodeKey = key & ~ClassMask;
    parameterNumber = key & NumberMask;
    QList<QVariant> values{nodeKey, QVariant::fromValue(static_cast<void*>(const_cast<MParamInfo*>(param)))};
    const bool charactersBlock = blockId == 29;
    const bool parsed = parseValue(*param, defaults, kind, root->canParseCode(), charactersBlock, nodeKey, values);
    evaluating = false;
    // Components beyond a complete list are passed over; what follows an expression
    // otherwise, and anything after a trigger, is part of what the engine evaluates.
    leftoverRefused = param->evaluated() && (token != MToken::Comma || isTrigger(blockId, key & NumberMask));
    if (!parsed)
        return nullptr;
    if (values.size() != 3)
        return nullptr;
    values[0] = nodeKey;

    if (oldNode && oldNode->type() == KV::CodeNode::Value
        && static_cast<MValue*>(oldNode)->key() == nodeKey) {
        values.append(enabled);
        oldNode->valueChanged(values);
        if (nodeKey == TypeKey)
            announceBlockChange(oldNode->parent());
        return static_cast<MValue*>(oldNode);
    }
    return KV::CodeParser::allocateNode<MValue>(line, preceding, uint(param->type), values[2], nodeKey,
                                               param, enabled);
}

bool MCodeFilePrivate::emptyValue(const MParamInfo& param, const QString& lineText) const
{
    if (token != MToken::Equal || param.evaluated() || param.type == 45)
        return false;
    const QStringRef rest = lineText.midRef(lexer->tokenEnd).trimmed();
    return rest.isEmpty() || rest.startsWith(QLatin1Char(';'));
}

const MParamInfo* MCodeFilePrivate::builtinRecord(uint blockId, uint number, QList<QVariant>& defaults)
{
    const int kind = fileType();
    const bool unknown = kind == MCodeFile::NoFile;
    const uint classBits = blockId & ClassMask;
    switch (blockId) {
    case InfoBlock:
        switch (number) {
        case Name:
        case Author:
            return &MParamInfo::strParam;
        case DisplayName:
            return kind == MCodeFile::MotifFile ? nullptr : &MParamInfo::strParam;
        case VersionDate:
        case MugenVersion:
            return &MParamInfo::versionParam;
        case PalDefaults:
            if (unknown)
                setFileType(MCodeFile::CharFile);
            return &MParamInfo::palDefParam;
        case LocalCoord:
            // A stage keeps its coordinates in [StageInfo]; every other kind (one not known
            // yet among them) may have them here, so they tell no kind.
            if (kind == MCodeFile::StageFile)
                return nullptr;
            applyVersionRule();
            return &MParamInfo::lcParam;
        default:
            return nullptr;
        }
    case 10:
        return filesRecord(number);
    case 27:
        if (number == Spr || number == Snd || number == Font)
            return &MParamInfo::fileParam;
        return number == StartScene ? &MParamInfo::intParam : nullptr;
    case Command:
        if (MCodeFile::roleKind(kind, blockId) != MCodeFile::CommandFile)
            return nullptr;
        if (number == Name)
            return &MParamInfo::strParam;
        if (number == Time)
            return &MParamInfo::intParam;
        return number == Command ? &MParamInfo::cmdParam : nullptr;
    case 17:
        if (number != LocalCoord)
            return nullptr;
        applyVersionRule();
        return &MParamInfo::lcParam;
    case 29:
        return &MParamInfo::charParam;
    case 0x8000F:
        if (number == CtrlId)
            return &MParamInfo::ctrlIDParam;
        return number == LoopTime ? &MParamInfo::intParam : nullptr;
    default:
        break;
    }

    const uint type = blockId & NumberMask;
    if (classBits == 0x20000) {
        if (number == IgnoreHitPause || number == Persistent || number == Triggers || number == TriggerAll)
            return &MParamInfo::expParam;
        return nullptr;
    }
    if (classBits == 0x80000) {
        if (number == Time) {
            defaults = {-1, -1, -1};
            return &MParamInfo::timeParam;
        }
        if ((number == X || number == Y) && type >= 45 && type <= 48)
            return &MParamInfo::floatParam;
        if (number == Value && (type == 44 || type == 49 || type == 50))
            return &MParamInfo::intParam;
        if (number == Value && (type == 51 || type == 52)) {
            defaults = {0.0f, 0.0f, 0.0f};
            return &MParamInfo::float3Param;
        }
        return nullptr;
    }
    if (classBits == 0x40000) {
        if (type == 16) {
            if (number == DebugBG)
                return &MParamInfo::intParam;
            return number == Spr ? &MParamInfo::fileParam : nullptr;
        }
        return elementRecord(type, number, defaults);
    }
    return nullptr;
}

const MParamInfo* MCodeFilePrivate::filesRecord(uint number)
{
    const int kind = fileType();
    const bool unknown = kind == MCodeFile::NoFile;
    if (number == Anim || (number >= Cmd && number <= Pal)) {
        if (unknown)
            setFileType(MCodeFile::CharFile);
        return fileType() == MCodeFile::CharFile ? &MParamInfo::fileParam : nullptr;
    }
    if (number == Spr || number == LogoStoryboard || number == IntroStoryboard || number == Select
        || number == Fight) {
        // Only a screenpack's system file names these; its sound and fonts then leave it one.
        if (unknown)
            setFileType(MCodeFile::MotifFile);
        return fileType() == MCodeFile::MotifFile ? &MParamInfo::fileParam : nullptr;
    }
    if (number >= Sff && number <= FightFxAir) {
        if (unknown)
            setFileType(MCodeFile::FightFile);
        return fileType() == MCodeFile::FightFile ? &MParamInfo::fileParam : nullptr;
    }
    if (number == Snd || number == Font) {
        // Screenpacks and fight screens both name these: they tell no kind.
        return unknown || kind == MCodeFile::MotifFile || kind == MCodeFile::FightFile ? &MParamInfo::fileParam
                                                                                      : nullptr;
    }
    return number == FontHeight ? &MParamInfo::intParam : nullptr;
}

const MParamInfo* MCodeFilePrivate::elementRecord(uint type, uint number, QList<QVariant>& defaults)
{
    const bool dummy = type == Dummy;
    const bool normalLike = type == Normal || type == AnimElement || type == Untyped;
    switch (number) {
    case Velocity:
    case WindowDelta:
    case Start:
        defaults = {0.0f, 0.0f};
        return &MParamInfo::float2Param;
    case Delta:
        defaults = {1.0f, 1.0f};
        return &MParamInfo::float2Param;
    case SinX:
    case SinY:
        defaults = {0.0f, 0.0f, 0.0f};
        return &MParamInfo::float3Param;
    case ScaleStart:
        defaults = {1.0f, 1.0f};
        return &MParamInfo::float2Param11;
    case ScaleDelta:
        defaults = {0.0f, 0.0f};
        return &MParamInfo::float2Param11;
    case ZoomDelta:
        return &MParamInfo::floatParam11;
    case Id:
    case PositionLink:
    case LayerNo:
        return &MParamInfo::intParam;
    case Window:
        return &MParamInfo::int4Param;
    case MaskWindow:
        return &MParamInfo::int4Param11;
    case Tile:
        if (dummy)
            return nullptr;
        defaults = {0, 0};
        return &MParamInfo::int2ParamOpt;
    case Mask:
        return dummy ? nullptr : &MParamInfo::intParam;
    case TileSpacing:
        if (!normalLike)
            return nullptr;
        defaults = {0, 0};
        return &MParamInfo::int2ParamOpt;
    case Alpha:
        return normalLike ? &MParamInfo::int2Param10 : nullptr;
    case Trans:
        if (!normalLike)
            return nullptr;
        return version < 0x02000000 ? &MParamInfo::transParam : &MParamInfo::transParam10;
    case SpriteNo:
        return type == AnimElement || dummy ? nullptr : &MParamInfo::int2Param;
    case ActionNo:
        return type == AnimElement ? &MParamInfo::intParam : nullptr;
    case XScale:
        if (type != Parallax)
            return nullptr;
        defaults = {1.0f, 1.0f};
        return &MParamInfo::float2Param;
    case YScaleStart:
    case YScaleDelta:
        return type == Parallax ? &MParamInfo::floatParam : nullptr;
    case ParalWidth:
    case Width:
        return type == Parallax ? &MParamInfo::int2Param : nullptr;
    default:
        return nullptr;
    }
}

namespace {

// A mugenversion of [Info], or a fight-effects block, declares the engine version.
bool declaresVersion(const KV::CodeNode* node)
{
    if (node->type() == KV::CodeNode::Group)
        return static_cast<const KV::GroupCode*>(node)->subType() == FightFxBlock;
    if (node->type() != KV::CodeNode::Value)
        return false;
    const MValue* value = static_cast<const MValue*>(node);
    const KV::CodeNode* parent = value->parent();
    return value->valueType() == 20 && value->key() == MugenVersionKey && parent
        && parent->type() == KV::CodeNode::Group
        && static_cast<const KV::GroupCode*>(parent)->subType() == InfoBlock;
}

} // namespace

bool MCodeFilePrivate::versionDeclaredBefore() const
{
    for (const KV::CodeNode* node = preceding; node; node = node->previous()) {
        if (declaresVersion(node))
            return true;
    }
    return false;
}

bool MCodeFilePrivate::versionDeclaredAfter() const
{
    for (const KV::CodeNode* node = preceding ? preceding->next() : nullptr; node; node = node->next()) {
        if (node->block().isValid() && declaresVersion(node))
            return true;
    }
    return false;
}

void MCodeFilePrivate::applyVersionRule()
{
    // A declaration below counts too once it has been read: otherwise a localcoord above a
    // DOS-era mugenversion would set 1.0 and the declaration set it back on every pass.
    if (version <= 0x00FFFFFF && !versionDeclaredBefore() && !versionDeclaredAfter())
        setVersion(0x02000000);
}

quint32 MCodeFilePrivate::readVersion()
{
    quint32 code;
    if (token == MToken::Integer) {
        const int start = lexer->tokenStart;
        int parts[3] = {0, 0, 0};
        bool ok = true;
        int end = start;
        for (int i = 0; i < 3; ++i) {
            parts[i] = lexer->tokenInt();
            end = lexer->tokenEnd;
            ok = match(MToken::Integer, MParserSyntax::Foreground, true) && ok;
            if (i < 2)
                next();
        }
        quint32 line = 0;
        if (ok && root->canParseCode()) {
            if (syntax)
                syntax->ok(MParserSyntax::KeywordValue, unsigned(start), unsigned(end));
            line = parts[2] > 2001 ? 1 : 0;
        }
        code = line << 24 | (quint32(parts[0]) & 15) << 20 | (quint32(parts[1]) & 31) << 15
               | (quint32(parts[2]) & 0x7FFF);
    } else if (token == MToken::Identifier) {
        const QString word = tokenText();
        if (word.startsWith(QLatin1String("vel"), Qt::CaseInsensitive)) {
            const QStringList parts = word.mid(3).split(QLatin1Char('.'));
            quint32 fields[3] = {0, 0, 0};
            for (int i = 0; i < 3 && i < parts.size(); ++i)
                fields[i] = parts[i].toUInt();
            code = 0x04000000 | (fields[0] & 15) << 20 | (fields[1] & 31) << 15 | (fields[2] & 0x7FFF);
            syntaxOK(MParserSyntax::KeywordValue);
            next();
        } else {
            code = 0x05000000;
        }
    } else {
        const float value = lexer->tokenFloat();
        if (std::fabs(value - 1.0f) < 0.005f)
            code = 0x02000000;
        else if (std::fabs(value - 1.1f) < 0.005f)
            code = 0x03000000;
        else
            code = 0x05000000;
        match(MToken::Float, MParserSyntax::KeywordValue, true);
    }
    if (parameterNumber == MugenVersion && !versionDeclaredBefore() && code != root->version())
        setVersion(code);
    return code;
}

QVariant MCodeFilePrivate::readLocalCoord()
{
    int x = 0;
    int y = 0;
    bool ok1 = false;
    bool ok2 = false;
    if (token == MToken::Integer)
        x = lexer->tokenInt();
    ok1 = match(MToken::Integer, MParserSyntax::Number, true);
    bool inWord = token == MToken::Identifier;
    if (!inWord) {
        match(MToken::Comma, MParserSyntax::Foreground, true);
        inWord = token == MToken::Identifier;
        if (!inWord && token == MToken::Integer)
            y = lexer->tokenInt();
    }
    if (inWord) {
        static const QRegularExpression digits(QStringLiteral(".(\\d+)"));
        const QRegularExpressionMatch found = digits.match(tokenText());
        if (found.hasMatch())
            y = found.captured(1).toInt();
    }
    ok2 = match(MToken::Integer, MParserSyntax::Number, true);
    if ((ok1 && ok2) || y > 0)
        return QPoint(x, y);
    return QVariant();
}

QString MCodeFilePrivate::rawUntilComma()
{
    return lexer->skipUntil(QLatin1Char(',')).replace(QLatin1Char('\\'), QLatin1Char('/')).trimmed();
}

void MCodeFilePrivate::checkCharacter()
{
    if (token == MToken::EndOfLine)
        return;
    rawUntilComma();
    next();
    if (token == MToken::Comma) {
        rawUntilComma();
        next();
    }
    while (token == MToken::Comma) {
        next();
        if (token != MToken::Identifier) {
            rawUntilComma();
            next();
            continue;
        }
        const QString option = tokenText();
        const QString lower = option.toLower();
        const bool number = lower == QLatin1String("includestage") || lower == QLatin1String("order")
                            || lower == QLatin1String("boss");
        const bool music = lower == QLatin1String("music");
        if (syntax) {
            if (number || music)
                syntaxOK(MParserSyntax::Keyword);
            else
                errorOnToken(MParserSyntax::Keyword, msg("Invalid option '%1'").arg(option));
        }
        next();
        match(MToken::Equal, MParserSyntax::Foreground, true);
        if (number) {
            match(MToken::Integer, MParserSyntax::Number, true);
        } else {
            rawUntilComma();
            next();
        }
    }
}
