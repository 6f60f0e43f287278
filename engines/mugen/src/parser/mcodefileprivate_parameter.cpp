// The parameter lines: choosing the record, the built-in rules, the node of the value.
#include "mcodefile.h"
#include "mcodefile_p.h"

#include "parser/mcodelexer.h"
#include "parser/mdescriptorids.h"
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

using namespace MDescriptorIds;

// The context here is the public class, unlike the token matching code, and has to agree with the
// translation catalogue.
QString msg(const char* text)
{
    return QCoreApplication::translate("MCodeFile", text);
}

// An element without a type line.
const uint Untyped = 0;

// Trigger keys count as such only in blocks of the State class; the same number elsewhere is an
// ordinary parameter.
bool isTrigger(uint blockId, uint number)
{
    return classOf(blockId) == Class::State && isTriggerKey(number);
}

} // namespace

MValue* MCodeFile::parseParameter(const MGroup* block, const QTextBlock& line, KV::CodeNode* oldNode,
                                  KV::CodeNode* precedingNode, const QString& lineText,
                                  QStringView keyText, unsigned int key, unsigned int keyStart,
                                  unsigned int keyEnd, bool enabled)
{
    return d->parseParameter(block, line, oldNode, precedingNode, lineText, keyText, key, keyStart,
                             keyEnd, enabled);
}

// Picks the record for the key, reads the value by it, and either updates the line's old node or
// allocates a new one. The built-in records are asked before the group's own table. A null result
// means the line yields no node: the parameter is unknown, its value is empty, or it could not be
// read.
MValue* MCodeFilePrivate::parseParameter(const MGroup* block, const QTextBlock& line,
                                         KV::CodeNode* oldNode, KV::CodeNode* precedingNode,
                                         const QString& lineText, QStringView keyText,
                                         uint key, uint keyStart, uint keyEnd, bool enabled)
{
    const uint blockId = block->subType();
    const int kind = fileType();
    // A kind outside the table yields no group description, and then the built-in records are the
    // only source.
    const MGroupInfo* blockInfo =
        kind >= 0 && kind < MCodeFile::FileTypeCount ? groups[MCodeFile::roleKind(kind, blockId)].value(blockId) : nullptr;
    // Must be set before builtinRecord: a localcoord line applies the version rule there, and that
    // searches the nodes starting from this one.
    preceding = precedingNode;

    QList<QVariant> defaults;
    // The built-in rules go by the bare number, while the table below is looked up with KeyMask. A
    // built-in record skips the version checks, which apply to table records alone.
    const MParamInfo* param = builtinRecord(blockId, key & NumberMask, defaults);
    if (!param && blockInfo) {
        param = blockInfo->params.value(key & KeyMask);
        // The top byte of the version names the engine line, so 0x02000000 gives 2. With the
        // unknown line there is nothing to compare against, and no version message appears.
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
    // From here on the line gives no node; the branches differ just in what is shown.
    if (!param) {
        // The engine passes over a parameter it does not know.
        if (syntax && key == InvalidKeyInt && indexOutOfRange(keyText.toString().toLower())) {
            warning(MParserSyntax::Keyword, msg("Index out of range '%1'").arg(keyText), int(keyStart),
                    int(keyEnd));
        } else if (syntax && blockId != (Class::State | Controller::Null)
                   && blockId != (Class::BGCtrl | Controller::Null)) {
            // Without a description of the block nothing can be said about its parameters, so the
            // name is coloured as a comment rather than reported.
            if (blockInfo)
                warning(MParserSyntax::Keyword,
                        msg("Unknown parameter '%1' for '%2' block").arg(keyText, intToKeyword(blockId)),
                        int(keyStart), int(keyEnd));
            else
                syntax->ok(MParserSyntax::Comment, keyStart, keyEnd);
        }
        // Takes the rest of the line in one step, so the unread value causes no follow-up reports.
        token = lexer->skipLine();
        return nullptr;
    }

    // "key =" with nothing after it leaves the value at its default, as the engine reads it.
    if (emptyValue(*param, lineText)) {
        syntaxOK(MParserSyntax::Foreground);
        next();
        return nullptr;
    }

    // The class bits are dropped from the stored key, and the comparison with an old node's key
    // below relies on the same form.
    uint nodeKey = key & ~ClassMask;
    // readVersion consults this to tell mugenversion from other version values, so it has to be
    // set before parseValue.
    parameterNumber = key & NumberMask;
    // A new node takes the value alone; the key, record and enabled state join it only for a
    // node read again.
    QVariant value;
    const bool charactersBlock = blockId == Block::Characters;
    const bool parsed = parseValue(*param, defaults, kind, root->canParseCode(), charactersBlock, nodeKey, value);
    // Reading the value can leave the flag set; cleared here, it lets later mismatches count as
    // warnings again.
    evaluating = false;
    // Components beyond a complete list are passed over; what follows an expression
    // otherwise, and anything after a trigger, is part of what the engine evaluates.
    leftoverRefused = param->evaluated() && (token != MToken::Comma || isTrigger(blockId, key & NumberMask));
    if (!parsed)
        return nullptr;
    if (!value.isValid())
        return nullptr;

    // Reuse needs the same kind of node and the same key. A line whose key was edited gets a new
    // node, so a node's key never changes meaning under its users.
    if (oldNode && oldNode->type() == KV::CodeNode::Value
        && static_cast<MValue*>(oldNode)->key() == nodeKey) {
        // The receiver gets an untyped list, so the order key, record, value, enabled is a
        // contract. The record's address travels as void*, which is why its const is cast away.
        oldNode->valueChanged(QList<QVariant>{
            nodeKey, QVariant::fromValue(static_cast<void*>(const_cast<MParamInfo*>(param))), value, enabled});
        // The type line decides what the whole block is, so its parent has to be told when a node
        // is reread.
        if (nodeKey == Key::Type)
            announceBlockChange(oldNode->parent());
        return static_cast<MValue*>(oldNode);
    }
    return KV::CodeParser::allocateNode<MValue>(line, preceding, uint(param->type), value, nodeKey,
                                               param, enabled);
}

// Expects the lexer to stand on the equals sign still, with lineText being the very line it reads,
// since tokenEnd is used as an offset into it. "time = ; note" counts as empty. Evaluated
// parameters and character entries go on to the normal reading even when blank.
bool MCodeFilePrivate::emptyValue(const MParamInfo& param, const QString& lineText) const
{
    if (token != MToken::Equal || param.evaluated() || param.type == ValueType::CharEntry)
        return false;
    const QStringRef rest = lineText.midRef(lexer->tokenEnd).trimmed();
    return rest.isEmpty() || rest.startsWith(QLatin1Char(';'));
}

// Besides choosing a record this can settle the file kind or the version, so calling it is not a
// mere lookup. defaults is filled for the lists that need it and otherwise left alone. A null
// result sends the caller to the group's table.
const MParamInfo* MCodeFilePrivate::builtinRecord(uint blockId, uint number, QList<QVariant>& defaults)
{
    const int kind = fileType();
    const bool unknown = kind == MCodeFile::NoFile;
    const uint classBits = blockId & ClassMask;
    switch (blockId) {
    case Block::Info:
        switch (number) {
        case Key::Name:
        case Key::Author:
            return &MParamInfo::strParam;
        case Key::DisplayName:
            // In a motif file the name is left to the group's table.
            return kind == MCodeFile::MotifFile ? nullptr : &MParamInfo::strParam;
        case Key::VersionDate:
        case Key::MugenVersion:
            return &MParamInfo::versionParam;
        case Key::PalDefaults:
            // Evidence fixes the kind only while it is unknown; a file already classed is never
            // reclassed by this line.
            if (unknown)
                setFileType(MCodeFile::CharFile);
            return &MParamInfo::palDefParam;
        case Key::LocalCoord:
            // A stage keeps its coordinates in [StageInfo]; every other kind (one not known
            // yet among them) may have them here, so they tell no kind.
            if (kind == MCodeFile::StageFile)
                return nullptr;
            // Applied before the value is read, so the rest of the line is already judged by the
            // version it implies.
            applyVersionRule();
            return &MParamInfo::lcParam;
        default:
            return nullptr;
        }
    case Block::Files:
        return filesRecord(number);
    case Block::SceneDef:
        if (number == Key::Spr || number == Key::Snd || number == Key::FontN)
            return &MParamInfo::fileParam;
        return number == Key::StartScene ? &MParamInfo::intParam : nullptr;
    case Block::Command:
        // The block has this meaning only where its role is the command file; elsewhere the name
        // finds no built-in record.
        if (MCodeFile::roleKind(kind, blockId) != MCodeFile::CommandFile)
            return nullptr;
        if (number == Key::Name)
            return &MParamInfo::strParam;
        if (number == Key::Time)
            return &MParamInfo::intParam;
        return number == Key::Command ? &MParamInfo::cmdParam : nullptr;
    case Block::StageInfo:
        if (number != Key::LocalCoord)
            return nullptr;
        applyVersionRule();
        return &MParamInfo::lcParam;
    case Block::Characters:
        return &MParamInfo::charParam;
    case Block::BGCtrlDef:
        if (number == Key::CtrlId)
            return &MParamInfo::ctrlIDParam;
        return number == Key::LoopTime ? &MParamInfo::intParam : nullptr;
    default:
        break;
    }

    const uint type = blockId & NumberMask;
    if (classBits == Class::State) {
        // These four are common to every State block; other parameters depend on the controller
        // and come from its table.
        if (number == Key::IgnoreHitPause || number == Key::Persistent || number == Key::TriggerN || number == Key::TriggerAll)
            return &MParamInfo::expParam;
        return nullptr;
    }
    if (classBits == Class::BGCtrl) {
        if (number == Key::Time) {
            // Components left out of a time list can thus be told from a given 0.
            defaults = {-1, -1, -1};
            return &MParamInfo::timeParam;
        }
        // The range test relies on the controllers from VelSet to PosAdd being numbered without a
        // stranger between them.
        if ((number == Key::X || number == Key::Y) && type >= Controller::VelSet && type <= Controller::PosAdd)
            return &MParamInfo::floatParam;
        if (number == Key::Value && (type == Controller::Anim || type == Controller::Visible || type == Controller::Enable))
            return &MParamInfo::intParam;
        if (number == Key::Value && (type == Controller::SinX || type == Controller::SinY)) {
            defaults = {0.0f, 0.0f, 0.0f};
            return &MParamInfo::float3Param;
        }
        return nullptr;
    }
    if (classBits == Class::BG) {
        // The definition block shares the class with its elements but has parameters of its own,
        // so it must be split off before the element rules.
        if (type == numberOf(Block::BGDef)) {
            if (number == Key::DebugBG)
                return &MParamInfo::intParam;
            return number == Key::Spr ? &MParamInfo::fileParam : nullptr;
        }
        return elementRecord(type, number, defaults);
    }
    return nullptr;
}

// In a file of unknown kind the first telling parameter classes it, and later lines are then held
// to that kind. A cmd line makes it a character, after which a select line finds no record here.
const MParamInfo* MCodeFilePrivate::filesRecord(uint number)
{
    const int kind = fileType();
    const bool unknown = kind == MCodeFile::NoFile;
    // Relies on the numbering: the keys from Cmd to PalN must stay contiguous and belong to
    // characters.
    if (number == Key::Anim || (number >= Key::Cmd && number <= Key::PalN)) {
        if (unknown)
            setFileType(MCodeFile::CharFile);
        // fileType() is asked again because kind was taken before setFileType could change it.
        return fileType() == MCodeFile::CharFile ? &MParamInfo::fileParam : nullptr;
    }
    if (number == Key::Spr || number == Key::LogoStoryboard || number == Key::IntroStoryboard || number == Key::Select
        || number == Key::Fight) {
        // Only a screenpack's system file names these; its sound and fonts then leave it one.
        if (unknown)
            setFileType(MCodeFile::MotifFile);
        return fileType() == MCodeFile::MotifFile ? &MParamInfo::fileParam : nullptr;
    }
    // Another range over the numbering: a key inserted between Sff and FightFxAir would mark its
    // file as a fight file.
    if (number >= Key::Sff && number <= Key::FightFxAir) {
        if (unknown)
            setFileType(MCodeFile::FightFile);
        return fileType() == MCodeFile::FightFile ? &MParamInfo::fileParam : nullptr;
    }
    if (number == Key::Snd || number == Key::FontN) {
        // Screenpacks and fight screens both name these: they tell no kind.
        return unknown || kind == MCodeFile::MotifFile || kind == MCodeFile::FightFile ? &MParamInfo::fileParam
                                                                                      : nullptr;
    }
    return number == Key::FontNHeight ? &MParamInfo::intParam : nullptr;
}

// Gives the record of a background element's parameter according to the element's type, with the
// values for components left out. A null result means that this type does not take the parameter.
const MParamInfo* MCodeFilePrivate::elementRecord(uint type, uint number, QList<QVariant>& defaults)
{
    const bool dummy = type == Element::Dummy;
    // An element without a type line is treated like a normal one, so it keeps tile spacing, alpha
    // and trans.
    const bool normalLike = type == Element::Normal || type == Element::Anim || type == Untyped;
    switch (number) {
    case Key::Velocity:
    case Key::WindowDelta:
    case Key::Start:
        defaults = {0.0f, 0.0f};
        return &MParamInfo::float2Param;
    // Factors start from 1, which changes nothing, while velocities and offsets start from 0.
    case Key::Delta:
        defaults = {1.0f, 1.0f};
        return &MParamInfo::float2Param;
    case Key::SinX:
    case Key::SinY:
        defaults = {0.0f, 0.0f, 0.0f};
        return &MParamInfo::float3Param;
    case Key::ScaleStart:
        defaults = {1.0f, 1.0f};
        return &MParamInfo::float2Param11;
    // The start scale defaults to 1 but its change per step to 0, so an omitted component keeps
    // its size.
    case Key::ScaleDelta:
        defaults = {0.0f, 0.0f};
        return &MParamInfo::float2Param11;
    case Key::ZoomDelta:
        return &MParamInfo::floatParam11;
    case Key::Id:
    case Key::PositionLink:
    case Key::LayerNo:
        return &MParamInfo::intParam;
    case Key::Window:
        return &MParamInfo::int4Param;
    case Key::MaskWindow:
        return &MParamInfo::int4Param11;
    case Key::Tile:
        if (dummy)
            return nullptr;
        defaults = {0, 0};
        return &MParamInfo::int2ParamOpt;
    case Key::Mask:
        return dummy ? nullptr : &MParamInfo::intParam;
    case Key::TileSpacing:
        if (!normalLike)
            return nullptr;
        defaults = {0, 0};
        return &MParamInfo::int2ParamOpt;
    case Key::Alpha:
        return normalLike ? &MParamInfo::int2Param10 : nullptr;
    case Key::Trans:
        if (!normalLike)
            return nullptr;
        // Versions below 0x02000000 are those coded by date or left at the zero line; 1.0 is the
        // first to use the newer record.
        return version < 0x02000000 ? &MParamInfo::transParam : &MParamInfo::transParam10;
    // An animated element names an action instead of a sprite, and the case below is the exact
    // counterpart; a dummy has neither.
    case Key::SpriteNo:
        return type == Element::Anim || dummy ? nullptr : &MParamInfo::int2Param;
    case Key::ActionNo:
        return type == Element::Anim ? &MParamInfo::intParam : nullptr;
    case Key::XScale:
        if (type != Element::Parallax)
            return nullptr;
        defaults = {1.0f, 1.0f};
        return &MParamInfo::float2Param;
    case Key::YScaleStart:
    case Key::YScaleDelta:
        return type == Element::Parallax ? &MParamInfo::floatParam : nullptr;
    case Key::ParalWidth:
    case Key::Width:
        return type == Element::Parallax ? &MParamInfo::int2Param : nullptr;
    default:
        return nullptr;
    }
}

namespace {

// A mugenversion of [Info], or a fight-effects block, declares the engine version.
bool declaresVersion(const KV::CodeNode* node)
{
    if (node->type() == KV::CodeNode::Group)
        return static_cast<const KV::GroupCode*>(node)->subType() == Block::FightFx;
    if (node->type() != KV::CodeNode::Value)
        return false;
    const MValue* value = static_cast<const MValue*>(node);
    const KV::CodeNode* parent = value->parent();
    // The key is tested besides the value type, since versiondate shares the same record. The
    // parent test keeps a mugenversion in another block from counting.
    return value->valueType() == ValueType::Version && value->key() == Key::MugenVersion && parent
        && parent->type() == KV::CodeNode::Group
        && static_cast<const KV::GroupCode*>(parent)->subType() == Block::Info;
}

} // namespace

// Walks backwards from the node ahead of the current line, so the line being read does not count
// itself.
bool MCodeFilePrivate::versionDeclaredBefore() const
{
    for (const KV::CodeNode* node = preceding; node; node = node->previous()) {
        if (declaresVersion(node))
            return true;
    }
    return false;
}

// Finds what an earlier pass left below the current line. With no preceding node there is no
// starting point, and the answer is false.
bool MCodeFilePrivate::versionDeclaredAfter() const
{
    for (const KV::CodeNode* node = preceding ? preceding->next() : nullptr; node; node = node->next()) {
        // A node whose text block is no longer valid belongs to no line of the document and cannot
        // declare anything.
        if (node->block().isValid() && declaresVersion(node))
            return true;
    }
    return false;
}

// A localcoord implies at least 1.0. The rule touches only versions whose top byte is 0; a project
// at 0x01000000 or above keeps its version.
void MCodeFilePrivate::applyVersionRule()
{
    // A declaration below counts too once it has been read: otherwise a localcoord above a
    // DOS-era mugenversion would set 1.0 and the declaration set it back on every pass.
    if (version <= 0x00FFFFFF && !versionDeclaredBefore() && !versionDeclaredAfter())
        setVersion(0x02000000);
}

// Packs a version into one number that can be compared: the line in the top byte, then 4, 5 and 15
// bits for the three parts. "4,14,2002" has a last part above 2001, so its line is 1 and the
// result is 0x014707D2. Releases follow as 0x02000000 for 1.0 and 0x03000000 for 1.1.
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
            // match stands before ok so that it still runs, and moves the lexer, after an earlier
            // part has failed.
            ok = match(MToken::Integer, MParserSyntax::Foreground, true) && ok;
            // The separator is stepped over without being checked; after the third part there is
            // none to skip.
            if (i < 2)
                next();
        }
        quint32 line = 0;
        if (ok && root->canParseCode()) {
            // Colours the three numbers as one value, over the separate marks match has just made.
            if (syntax)
                syntax->ok(MParserSyntax::KeywordValue, unsigned(start), unsigned(end));
            line = parts[2] > 2001 ? 1 : 0;
        }
        code = line << 24 | (quint32(parts[0]) & 15) << 20 | (quint32(parts[1]) & 31) << 15
               | (quint32(parts[2]) & 0x7FFF);
    } else if (token == MToken::Identifier) {
        const QString word = tokenText();
        if (word.startsWith(QLatin1String("vel"), Qt::CaseInsensitive)) {
            // "vel1.2.3" gives the fields 1, 2 and 3 and so 0x04110003. Missing or non-numeric
            // parts count as 0.
            const QStringList parts = word.mid(3).split(QLatin1Char('.'));
            quint32 fields[3] = {0, 0, 0};
            for (int i = 0; i < 3 && i < parts.size(); ++i)
                fields[i] = parts[i].toUInt();
            code = 0x04000000 | (fields[0] & 15) << 20 | (fields[1] & 31) << 15 | (fields[2] & 0x7FFF);
            syntaxOK(MParserSyntax::KeywordValue);
            next();
        } else {
            // Any other word gets the code that unrecognised numbers get too, and stays the
            // current token.
            code = 0x05000000;
        }
    } else {
        const float value = lexer->tokenFloat();
        // Neither literal can be compared exactly after parsing, so a tolerance of 0.005 is used;
        // it is far narrower than the 0.1 between the two releases.
        if (std::fabs(value - 1.0f) < 0.005f)
            code = 0x02000000;
        else if (std::fabs(value - 1.1f) < 0.005f)
            code = 0x03000000;
        else
            code = 0x05000000;
        match(MToken::Float, MParserSyntax::KeywordValue, true);
    }
    // Only mugenversion sets the project's version, and the first declaration wins over later
    // ones. The comparison avoids setting a version that is already in force.
    if (parameterNumber == Key::MugenVersion && !versionDeclaredBefore() && code != root->version())
        setVersion(code);
    return code;
}

// Reads "320,240" as two integers around a comma, and also a height joined to a letter. An invalid
// QVariant means that no usable pair was found.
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
        // The dot is any one character, so "x240" yields 240; the pattern is compiled once and
        // shared by later calls.
        static const QRegularExpression digits(QStringLiteral(".(\\d+)"));
        const QRegularExpressionMatch found = digits.match(tokenText());
        if (found.hasMatch())
            y = found.captured(1).toInt();
    }
    ok2 = match(MToken::Integer, MParserSyntax::Number, true);
    // A height taken from a word fails the integer match above, so a positive y is accepted in its
    // place.
    if ((ok1 && ok2) || y > 0)
        return QPoint(x, y);
    return QVariant();
}

// Moves the lexer as well as returning the text, and some callers want just that. The current
// token is stale afterwards until next() is called.
QString MCodeFilePrivate::rawUntilComma()
{
    return lexer->skipUntil(QLatin1Char(',')).replace(QLatin1Char('\\'), QLatin1Char('/')).trimmed();
}

// Checks and colours an entry without returning anything. In "name, stage, order = 2" the first
// two fields are passed over as raw text, and each later one is read as an option with its value.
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
        // A field that does not start with a word is skipped up to its comma, so the options after
        // it are still checked.
        if (token != MToken::Identifier) {
            rawUntilComma();
            next();
            continue;
        }
        const QString option = tokenText();
        const QString lower = option.toLower();
        // These three take an integer. The value of any other option, music included, is passed
        // over as raw text, since a path is not made of tokens this code could match.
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
