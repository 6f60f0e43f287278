// The line parser: block headers, "type" lines, parameter lines and commented-out ones.
#include "mcodefile.h"
#include "mcodefile_p.h"

#include "parser/mcodelexer.h"
#include "parser/mdescriptorids.h"
#include "parser/mgroupinfo.h"
#include "parser/mparaminfo.h"
#include "animation/manimation.h"
#include "background/mbackground.h"
#include "background/mbackgroundcontroller.h"
#include "background/mbackgroundcontrollerdef.h"
#include "background/mbackgrounddef.h"
#include "nodes/mcommand.h"
#include "parser/mdocslink.h"
#include "nodes/mgroup.h"
#include "nodes/mgroupdef.h"
#include "nodes/msingletongroup.h"
#include "nodes/msubgroup.h"
#include "nodes/mvalue.h"

#include "kv/code/codedocument.h"
#include "kv/code/rootcode.h"

#include <QCoreApplication>

namespace {

using namespace MDescriptorIds;

QString msg(const char* text)
{
    return QCoreApplication::translate("MCodeFile", text);
}


using HeaderRules = MCodeFilePrivate::HeaderRules;

HeaderRules rulesOf(uint id)
{
    switch (id) {
    case Block::State:
        return {true, true, true, false};
    case Block::StateDef:
        return {true, false, false, true};
    case Block::BG:
    case Block::BGCtrl:
    case Block::Scene:
        return {false, true, true, false};
    case Block::BGCtrlDef:
        return {false, true, true, true};
    case Block::BGDef:
    case Block::SceneDef:
        return {false, false, true, true};
    default:
        return {};
    }
}

bool endsWith(const QString& word, const char* ending)
{
    return word.endsWith(QLatin1String(ending), Qt::CaseInsensitive);
}

// A storyboard names its background blocks freely; the ending tells the kind.
uint storyboardBackground(const QString& word)
{
    // The longest ending is tried first: "BGCtrlDef" also ends in "Def" and would otherwise pass
    // for a BGDef. A name with none of the endings is an element.
    if (endsWith(word, "CtrlDef"))
        return Block::BGCtrlDef;
    if (endsWith(word, "Def"))
        return Block::BGDef;
    if (endsWith(word, "Ctrl"))
        return Block::BGCtrl;
    return Block::BG;
}

// The file kind a block implies in a document whose kind is not known.
int kindOfBlock(uint id)
{
    if (id == Block::Begin)
        return MCodeFile::AnimationFile;
    // The tests are ranges over the numeric ids, so a constant added or moved in MDescriptorIds
    // can change the kind inferred from a block. Begin is tested apart because this range leaves
    // out its lower bound.
    if (id > Block::Begin && id <= Block::Quotes)
        return MCodeFile::StateFile;
    if (id >= Block::Command && id <= Block::Defaults)
        return MCodeFile::CommandFile;
    if (id >= Block::StageInfo && id <= Block::Music)
        return MCodeFile::StageFile;
    if (id == Block::Characters || id == Block::ExtraStages)
        return MCodeFile::SelectFile;
    if (id >= Block::FightFx && id <= Block::PowerBar)
        return MCodeFile::FightFile;
    if (id == Block::FntV2)
        return MCodeFile::FontFile;
    if (id == Block::TitleInfo)
        return MCodeFile::MotifFile;
    return MCodeFile::NoFile;
}

bool kindAllows(uint id, int kind)
{
    // Screen and font files may carry an [Info] block, which the engine skips.
    if (id == Block::Info)
        return kind >= -1 && kind <= MCodeFile::FightFile;
    return kind == -1 || kind == 0 || kind == 3 || kind == 6;
}

KV::GroupCode* asGroup(KV::CodeNode* node)
{
    return node && node->type() == KV::CodeNode::Group ? static_cast<KV::GroupCode*>(node) : nullptr;
}

// Whether the header node is of the class a header of block `id` makes, so that a
// header typed over into another kind of block gets a new node.
bool isNodeOfKind(KV::GroupCode* node, uint id)
{
    // The cases must mirror newHeaderNode. If the two disagree, a header is either rebuilt at each
    // read or keeps a node whose valueChanged expects other arguments.
    switch (id) {
    case Block::State:
    case Block::Scene:
        return dynamic_cast<MSubGroup*>(node);
    case Block::StateDef:
    case Block::SceneDef:
        return dynamic_cast<MGroupDef*>(node);
    case Block::BG:
        return dynamic_cast<MBackground*>(node);
    case Block::BGCtrl:
        return dynamic_cast<MBackgroundController*>(node);
    case Block::BGDef:
        return dynamic_cast<MBackgroundDef*>(node);
    case Block::BGCtrlDef:
        return dynamic_cast<MBackgroundControllerDef*>(node);
    case Block::Command:
        return dynamic_cast<MCommand*>(node);
    default:
        return dynamic_cast<MSingletonGroup*>(node) != nullptr;
    }
}

// The word a background block keeps, on its first and on every later read: an element's
// whole word, a definition's or controller's without its "Def", "CtrlDef" or "Ctrl".
QString backgroundWord(uint id, const QString& word)
{
    // The numbers are the lengths of "Def", "CtrlDef" and "Ctrl": "TitleBGCtrlDef" has 14 letters,
    // so 14 - 7 = 7 leaves "TitleBG". The id must come from the same word, or letters of the name
    // itself are cut.
    switch (id) {
    case Block::BGDef:
        return word.left(word.size() - 3);
    case Block::BGCtrlDef:
        return word.left(word.size() - 7);
    case Block::BGCtrl:
        return word.left(word.size() - 4);
    default:
        return word;
    }
}

} // namespace

int MCodeFilePrivate::fileType() const
{
    return int(root->fileType());
}

void MCodeFilePrivate::setFileType(int kind)
{
    root->setFileTypeValue(quint32(kind));
    emit root->typeChanged();
}

void MCodeFilePrivate::setVersion(quint32 code)
{
    // The version is held twice, in the root and in the member the checks use. Both change here,
    // so the rest of the current line already sees the new one.
    root->setVersionValue(code);
    version = code;
    emit root->versionChanged();
}

// Reads one line into at most one node. oldNode is the line's earlier node, kept and updated when
// it still fits, and preceding is the node the new one follows. The result is null for a line that
// makes no node.
KV::CodeNode* MCodeFilePrivate::parseLine(const QString& text, const QTextBlock& block,
                                          KV::CodeNode* oldNode, KV::CodeNode* preceding,
                                          KV::RootCode& rootNode, MParserSyntax* sink)
{
    if (text.isEmpty())
        return nullptr;
    if (!preceding)
        preceding = &rootNode;
    // These members hold the state of a single line. Setting them before either path below keeps
    // the flags of the last line out of this one and picks up a version changed in the root since
    // then.
    root = &rootNode;
    version = rootNode.version();
    depth = 0;
    expressionAborted = false;
    lineFaulted = false;
    evaluating = false;
    leftoverRefused = false;

    // A commented-out parameter can still make a node. When none comes of it, control falls
    // through and the line is lexed again from its start as ordinary text.
    if (text.at(0) == QLatin1Char(';')) {
        if (KV::CodeNode* node = parseDisabledLine(text, block, oldNode, preceding, sink))
            return node;
    }

    MCodeLexer lineLexer(text, sink);
    lexer = &lineLexer;
    syntax = sink;
    next();
    KV::CodeNode* node = token == MToken::OpenBracket
        ? parseHeader(text, block, oldNode, preceding)
        : parseBlockLine(text, block, oldNode, preceding);
    // The node is already made, so leftover text costs a message but not the value. One report
    // spans all surplus tokens. The end is stored before next() is called, so the end-of-line
    // token is not counted.
    if (syntax && token != MToken::EndOfLine) {
        const int start = lexer->tokenStart;
        int end = lexer->tokenEnd;
        while (token != MToken::EndOfLine) {
            end = lexer->tokenEnd;
            next();
        }
        reportLeftover(start, end);
    }
    // The lexer is a local of this call and the sink belongs to the caller, so neither pointer may
    // outlive the line.
    lexer = nullptr;
    syntax = nullptr;
    return node;
}

void MCodeFilePrivate::reportLeftover(int start, int end)
{
    // The engine reads a value up to where it is complete and passes over the rest, except
    // in an expression it evaluates.
    const QString message = msg("Syntax error - code ends before line");
    if (leftoverRefused)
        error(MParserSyntax::Foreground, message, start, end);
    else
        warning(MParserSyntax::Foreground, message, start, end);
}

KV::CodeNode* MCodeFilePrivate::parseDisabledLine(const QString& text, const QTextBlock& block,
                                                  KV::CodeNode* oldNode, KV::CodeNode* preceding,
                                                  MParserSyntax* sink)
{
    // An animation ends the block above it: a line below its header is none of that
    // block's, and would make a value that no block holds.
    MSingletonGroup* group = dynamic_cast<MSingletonGroup*>(sectionAfter(preceding));
    // The cast gives null for an animation, for a missing section and for groups of unrelated
    // classes. A commented line in those places makes no value and is left to parseLine.
    if (!group)
        return nullptr;

    // Read in place after the ";" so that columns stay those of the whole line; the line
    // is shown as the comment it is.
    MCodeLexer lineLexer(text, nullptr);
    lineLexer.getNextChar();
    lexer = &lineLexer;
    syntax = nullptr;
    next();
    MValue* node = nullptr;
    const uint id = group->subType();
    if (id == Block::Characters || token == MToken::Identifier) {
        const int keyStart = lexer->tokenStart;
        const int keyEnd = lexer->tokenEnd;
        // Read where it lies: the lexer moves on before the name is used.
        const QStringView key = QStringView(text).mid(keyStart, keyEnd - keyStart);
        // A row of the character list has no key: its first token is part of the value, so it must
        // still be current when parseParameter takes over.
        if (id != Block::Characters)
            next();
        node = owner->parseParameter(group, block, oldNode, preceding, text, key,
                                     keywordToInt(lowered(key)), uint(keyStart), uint(keyEnd),
                                     false);
    }
    lexer = nullptr;
    if (node && sink)
        sink->ok(MParserSyntax::Comment, 0, unsigned(text.size()));
    return node;
}

void MCodeFilePrivate::reportHeader(MParserSyntax::TokenType type, int start)
{
    // The range runs to the end of the current token, so callers report while "]" is still current
    // and before they call next().
    if (syntax)
        syntax->ok(type, unsigned(start), unsigned(lexer->tokenEnd));
}

KV::CodeNode* MCodeFilePrivate::parseHeader(const QString& text, const QTextBlock& block,
                                            KV::CodeNode* oldNode, KV::CodeNode* preceding)
{
    Q_UNUSED(text);
    const int start = lexer->tokenStart;
    KV::CodeNode* node = nullptr;
    next();
    if (token == MToken::Identifier)
        node = parseHeaderWord(block, oldNode, preceding, start);

    // parseHeaderWord has to return with "]" as the current token. Another token is reported here,
    // including the one it plants for an unknown name.
    if (token != MToken::CloseBracket)
        warning(MParserSyntax::Block, msg("Unknown block header"), start, lexer->tokenEnd);
    next();
    if (node)
        return node;
    // A header that gave no node still gets a plain group of id 0. It ends the block above, and
    // parseBlockLine skips the lines under it instead of adding them to that earlier block.
    KV::GroupCode* old = asGroup(oldNode);
    if (old && old->subType() == 0)
        return old;
    return KV::CodeParser::allocateNode<MGroup>(block, preceding, 0u, "", 0u);
}

KV::CodeNode* MCodeFilePrivate::parseHeaderWord(const QTextBlock& block, KV::CodeNode* oldNode,
                                                KV::CodeNode* preceding, int start)
{
    QString word = tokenText();
    char prefix[3] = {0, 0, 0};
    // Two characters and a dot before the name are split off: "jp.Files" gives the prefix "jp" and
    // the word "Files". The length test demands at least one character after the dot, and the
    // third array element stays zero to end the string. A character above 255 becomes zero.
    if (word.size() > 3 && word.at(2) == QLatin1Char('.')) {
        for (int i = 0; i < 2; ++i)
            prefix[i] = word.at(i).unicode() > 255 ? 0 : char(word.at(i).unicode());
        word = word.mid(3);
    }
    uint id;
    if (fileType() == MCodeFile::StoryboardFile && word.startsWith(QLatin1String("BG"), Qt::CaseInsensitive))
        id = storyboardBackground(word);
    else
        id = keywordIds.value(lowered(word), InvalidKey);

    KV::CodeNode* node = nullptr;
    switch (id) {
    case Block::Info:
    case Block::Files:
        next();
        // The engine passes over a block its file does not take.
        if (!kindAllows(id, fileType()))
            warning(MParserSyntax::BlockType, msg("Block invalid for the type of the current project"),
                    start, lexer->tokenEnd);
        // Only a bare "[Info]" or "[Files]" makes the block. With more text before the bracket the
        // node stays null, and parseHeader puts a plain group in its place.
        if (token == MToken::CloseBracket)
            node = singleton(block, oldNode, preceding, id, prefix);
        return endEarlyHeader(node, id, start);
    case Block::Begin:
        next();
        if (token == MToken::Identifier && tokenText().compare(QLatin1String("Action"), Qt::CaseInsensitive) == 0) {
            next();
            // The number is taken first because match moves on to the next token. Without an
            // integer the node stays null, so the header becomes a plain group and not an action.
            const int number = lexer->tokenInt();
            if (match(MToken::Integer, MParserSyntax::Block, true)) {
                if (oldNode && oldNode->type() == KV::CodeNode::Animation) {
                    oldNode->valueChanged(number);
                    node = oldNode;
                } else {
                    node = KV::CodeParser::allocateNode<MAnimation>(block, preceding, number);
                }
            }
            node = endEarlyHeader(node, id, start);
            if (node)
                reportRepeat(node, MNumberedHeaders::Action, number, start);
            return node;
        }
        // An ordinary block: the token after its word is already read.
        inferKind(id);
        return parseHeaderRest(block, oldNode, preceding, start, id, word, prefix);
    case Block::Command:
    case Block::State:
    case Block::StateDef:
    case Block::Scene:
    case Block::BG:
    case Block::BGCtrl:
    case Block::BGDef:
    case Block::BGCtrlDef:
        // The kind has to be settled before parseHeaderRest, which picks the descriptor's record
        // for the block by file kind.
        inferKind(id);
        next();
        return parseHeaderRest(block, oldNode, preceding, start, id, word, prefix);
    case Block::SceneDef:
        // Only a file of a kind not known yet takes its kind from its text.
        if (fileType() == MCodeFile::NoFile)
            setFileType(MCodeFile::StoryboardFile);
        next();
        return parseHeaderRest(block, oldNode, preceding, start, id, word, prefix);
    default:
        break;
    }

    next();
    // The words are joined with one blank, however many stood between them in the line, so
    // "[Select   Info]" is looked up as "select info".
    while (token == MToken::Identifier) {
        word += QLatin1Char(' ') + tokenText();
        next();
    }
    id = keywordIds.value(lowered(word), InvalidKey);
    if (id == InvalidKey) {
        // The planted token is not "]", so parseHeader reports the header as unknown even when it
        // was properly closed. The lexer itself has not moved, and the next() there goes on after
        // the real token.
        token = MToken::Identifier;
        return nullptr;
    }
    node = singleton(block, oldNode, preceding, id, prefix);
    return endEarlyHeader(node, id, start);
}

KV::CodeNode* MCodeFilePrivate::singleton(const QTextBlock& block, KV::CodeNode* oldNode,
                                          KV::CodeNode* preceding, uint id, const char* prefix)
{
    KV::GroupCode* old = asGroup(oldNode);
    if (old && old->subType() == id)
        return old;
    return KV::CodeParser::allocateNode<MSingletonGroup>(block, preceding, id, prefix);
}

void MCodeFilePrivate::inferKind(uint id)
{
    if (fileType() == MCodeFile::NoFile) {
        const int kind = kindOfBlock(id);
        if (kind != MCodeFile::NoFile)
            setFileType(kind);
    }
    // This lifts a version whose top byte is 0 to one whose top byte is 2. A version of 0x01000000
    // or above stays as it is.
    if (id == Block::FightFx && version <= 0x00FFFFFF)
        setVersion(0x02000000);
}

KV::CodeNode* MCodeFilePrivate::endEarlyHeader(KV::CodeNode* node, uint id, int start)
{
    inferKind(id);
    if (token == MToken::CloseBracket)
        reportHeader(MParserSyntax::Block, start);
    return node;
}

KV::CodeNode* MCodeFilePrivate::parseHeaderRest(const QTextBlock& block, KV::CodeNode* oldNode,
                                                KV::CodeNode* preceding, int start, uint id,
                                                const QString& word, const char* prefix)
{
    const HeaderRules rules = rulesOf(id);
    int number = MCodeFilePrivate::InvalidInt;
    bool numberRead = false;
    // "[State 200, 1]" gives the number 200 here and the name "1" below. In "[State Idle]" no
    // integer stands first, so the number stays InvalidInt and the text is taken as the name.
    if (rules.number && token == MToken::Integer) {
        number = lexer->tokenInt();
        numberRead = match(MToken::Integer, MParserSyntax::Block, true);
    }
    QString name;
    bool nameRead = false;
    // A name after a number must be set off by a comma, so "[State 200]" skips this part with its
    // bracket still current.
    if (rules.name && !(numberRead && token != MToken::Comma)) {
        nameRead = true;
        const bool closed = token == MToken::CloseBracket;
        // The lexer has already taken the first word, so it is put back in front of the raw text
        // up to "]": "Idle   stand" becomes "Idle stand". A leading comma is only a separator and
        // is left out.
        if (!(token == MToken::Comma || (rules.naming && closed)))
            name = tokenText() + QLatin1Char(' ');
        if (!closed)
            name += lexer->skipUntil(QLatin1Char(']')).trimmed();
        // A one-word name has no blank after it.
        name = name.trimmed();
        if (!(closed && rules.naming))
            next();
    }
    // Text in a header that reads no name, such as ", foo" in "[StateDef 200, foo]", is passed
    // over so that the bracket test below still works. The rules decide whether it is accepted or
    // warned about.
    if (!nameRead && token != MToken::CloseBracket && token != MToken::EndOfLine) {
        const int first = lexer->tokenStart;
        int last = lexer->tokenEnd;
        while (token != MToken::CloseBracket && token != MToken::EndOfLine) {
            last = lexer->tokenEnd;
            next();
        }
        if (syntax) {
            if (rules.naming)
                syntax->ok(MParserSyntax::Block, unsigned(first), unsigned(last));
            else
                warning(MParserSyntax::Block, msg("You should not be naming this type of block"), first,
                        last);
        }
    }

    if (token != MToken::CloseBracket) {
        // Without its "]" the engine does not take the line for a header.
        warning(MParserSyntax::Block, msg("Invalid block %1").arg(word), start, lexer->tokenEnd);
        return nullptr;
    }

    bool valid = true;
    const int kind = fileType();
    // The kind serves as an index into groups, so its range is tested first. A block with no
    // record counts as valid, and an invalid one still gets its node but not the header colour.
    if (kind >= 0 && kind < MCodeFile::FileTypeCount && version >> 24 != MCodeFile::UnknownVersion) {
        if (const MGroupInfo* info = groups[MCodeFile::roleKind(kind, id)].value(id))
            valid = checkVersioning(MParserSyntax::Block, *info, start);
    }

    KV::CodeNode* node = nullptr;
    KV::GroupCode* old = asGroup(oldNode);
    // The subtype of a typed block also carries the number of its type and can differ from the
    // header's id, so headerKey() is compared for such a block instead.
    const bool typed = isTypedBlock(id);
    if (old && isNodeOfKind(old, id)
        && (typed ? static_cast<MGroup*>(old)->headerKey() == id : (old->subType() & id) == id)) {
        // A header read again is typed by the type lines of its block as they are now.
        if (typed)
            static_cast<MGroup*>(old)->retype();
        else if (old->subType() != id)
            static_cast<MGroup*>(old)->setSubType(id, nullptr);
        // The argument of valueChanged depends on the kind of block: word and name for
        // backgrounds, otherwise name and number, a number alone or a name alone. Its shape must
        // agree with what the node's class unpacks.
        if (id & (Class::BG | Class::BGCtrl)) {
            old->valueChanged(QVariantList{backgroundWord(id, word), name});
        } else if (rules.number) {
            if (rules.name)
                old->valueChanged(QVariantList{name, number});
            else
                old->valueChanged(number);
        } else {
            old->valueChanged(name);
        }
        node = old;
    } else {
        node = newHeaderNode(block, preceding, id, rules, word, prefix, numberRead, number, name);
    }
    if (valid)
        reportHeader(MParserSyntax::Block, start);
    reportMissing(static_cast<MGroup*>(node), start);
    if (id == Block::StateDef && numberRead)
        reportRepeat(node, MNumberedHeaders::State, number, start);
    return node;
}

void MCodeFilePrivate::reportRepeat(const KV::CodeNode* header, MNumberedHeaders::Kind kind, int number,
                                    int start)
{
    // One line cannot show a repeat, so the question goes to a record reached through the
    // document's root. A false answer ends the matter without a message.
    if (!MNumberedHeaders::of(*root).read(header, kind, number))
        return;
    const QString text = kind == MNumberedHeaders::State
                             ? msg("State %1 is defined more than once; the engine uses the first definition")
                             : msg("Action %1 is defined more than once; the engine uses the first definition");
    warning(MParserSyntax::Block, text.arg(number), start, lexer->tokenEnd);
}

void MCodeFilePrivate::reportMissing(MGroup* group, int start)
{
    // The lines below a new header are known only later in a pass; the document reads the
    // header again once they change what it reported.
    const QVector<quint32> missing = group->missingRequired();
    group->setReportedMissing(missing);
    if (!syntax)
        return;
    for (quint32 id : missing)
        syntax->error(MParserSyntax::Block, msg("Missing required parameter '%1'").arg(intToKeyword(id).toLower()),
                      unsigned(start), unsigned(lexer->tokenEnd));
}

KV::CodeNode* MCodeFilePrivate::newHeaderNode(const QTextBlock& block, KV::CodeNode* preceding,
                                              uint id, const HeaderRules& rules, const QString& word,
                                              const char* prefix, bool numberRead, int number,
                                              const QString& name)
{
    using KV::CodeParser;
    switch (id) {
    case Block::BGDef:
        return CodeParser::allocateNode<MBackgroundDef>(block, preceding, id, prefix, backgroundWord(id, word));
    case Block::BGCtrlDef:
        return CodeParser::allocateNode<MBackgroundControllerDef>(block, preceding, id, name,
                                                                  backgroundWord(id, word));
    case Block::StateDef:
    case Block::SceneDef:
        return CodeParser::allocateNode<MGroupDef>(block, preceding, id, prefix, rules.number, number);
    case Block::BG:
        return CodeParser::allocateNode<MBackground>(block, preceding, id, name, word,
                                                     root->version() >= 0x02000000);
    case Block::BGCtrl:
        return CodeParser::allocateNode<MBackgroundController>(block, preceding, id, name,
                                                               backgroundWord(id, word));
    case Block::State:
    case Block::Scene: {
        // The bits tell which parts this kind of block may have, not which ones this header had: a
        // name alone is 1, a number alone 2, both together 3. A missing number reaches the node as
        // InvalidInt.
        const uint parts = (rules.name ? 1u : 0u) | (rules.number ? 2u : 0u);
        Q_UNUSED(numberRead);
        return CodeParser::allocateNode<MSubGroup>(block, preceding, id, parts, number, name);
    }
    case Block::Command:
        return CodeParser::allocateNode<MCommand>(block, preceding);
    default:
        return CodeParser::allocateNode<MSingletonGroup>(block, preceding, id, prefix);
    }
}

// Returns the nearest group or animation at or above preceding, which must not be null, or null
// when there is none. The answer is remembered, so reading a long block line by line does not walk
// back to its header each time.
KV::CodeNode* MCodeFilePrivate::sectionAfter(KV::CodeNode* preceding)
{
    const auto isSection = [](const KV::CodeNode* node) {
        return node->type() == KV::CodeNode::Group || node->type() == KV::CodeNode::Animation;
    };
    const auto remembered = [this](const KV::CodeNode* node) {
        // The remembered predecessor is compared, not followed. The serial is compared as well
        // because a new node can get the address of a deleted one.
        return node && node == lastSection.preceding && node->serial() == lastSection.serial;
    };
    KV::CodeNode* section = nullptr;
    if (isSection(preceding)) {
        section = preceding;
    } else if (remembered(preceding) || remembered(preceding->previous())) {
        // The line before was read after the same node, or after the node before its own:
        // nothing above has changed since.
        section = lastSection.section;
    } else {
        for (KV::CodeNode* n = preceding->previous(); n && !section; n = n->previous())
            section = isSection(n) ? n : nullptr;
    }
    lastSection = {preceding, preceding->serial(), section};
    return section;
}

KV::CodeNode* MCodeFilePrivate::parseBlockLine(const QString& text, const QTextBlock& block,
                                               KV::CodeNode* oldNode, KV::CodeNode* preceding)
{
    KV::CodeNode* section = sectionAfter(preceding);
    KV::CodeNode* header = section && section->type() == KV::CodeNode::Group ? section : nullptr;
    if (!header)
        return parseAnimationLine(block, oldNode, preceding);

    MGroup* group = static_cast<MGroup*>(header);
    const uint id = group->subType();
    const int keyStart = lexer->tokenStart;
    const int keyEnd = lexer->tokenEnd;
    // Read where it lies: the lexer moves on before the name is used.
    const QStringView key = QStringView(text).mid(keyStart, keyEnd - keyStart);
    const uint keyId = token == MToken::Identifier ? keywordToInt(lowered(key)) : InvalidKey;

    // Free text need not begin with a key, so this test comes before one is demanded. The tokens
    // are still run through, so that parseLine finds nothing left over.
    if (id == Block::InfoboxText) {
        const int first = lexer->tokenStart;
        while (token != MToken::EndOfLine)
            next();
        if (syntax)
            syntax->ok(MParserSyntax::String, unsigned(first), unsigned(text.size()));
        return nullptr;
    }
    if (keyId == Key::Type && isTypedBlock(id))
        return parseTypeLine(block, oldNode, preceding, group);
    if (token == MToken::EndOfLine)
        return nullptr;
    if (id == Block::ExtraStages || id == 0) {
        // The result of skipLine becomes the current token, which parseLine then tests for
        // leftover text. Id 0 is the plain group that parseHeader makes when a header gives no
        // node.
        token = lexer->skipLine();
        return nullptr;
    }
    if (id == Block::Characters)
        return owner->parseParameter(group, block, oldNode, preceding, text, key, keyId,
                                     uint(keyStart), uint(keyEnd), true);
    // match moves past the key, so parseParameter starts at what follows it. The character rows
    // above are handed over with their first token still current.
    if (!match(MToken::Identifier, MParserSyntax::Keyword, true))
        return nullptr;
    return owner->parseParameter(group, block, oldNode, preceding, text, key, keyId, uint(keyStart),
                                 uint(keyEnd), true);
}

KV::CodeNode* MCodeFilePrivate::parseTypeLine(const QTextBlock& block, KV::CodeNode* oldNode,
                                              KV::CodeNode* preceding, MGroup* group)
{
    match(MToken::Identifier, MParserSyntax::Keyword, true);
    match(MToken::Equal, MParserSyntax::Foreground, true);
    const QString word = tokenText().toLower();
    // Only the class bits of the present subtype are kept, so a type set by an earlier reading
    // does not leak into the new id. An unknown word gives a subType of 0.
    const uint classBits = group->subType() & ClassMask;
    const uint subType = numberOf(keywordIds.value(word, 0));
    const uint typedId = classBits | subType;
    // A word naming a definition block ("type = Statedef") would turn the block into one.
    const bool namesBlock = typedId == Block::StateDef || typedId == Block::BGDef || typedId == Block::BGCtrlDef;
    const int kind = fileType();
    const MGroupInfo* info = nullptr;
    const MParamInfo* typeRecord = nullptr;
    if (subType && !namesBlock && kind >= 0 && kind < MCodeFile::FileTypeCount) {
        info = groups[MCodeFile::roleKind(kind, typedId)].value(typedId);
        if (info)
            typeRecord = info->params.value(Key::Type);
    }
    // These types are accepted without a record from the descriptor, and they take the shared
    // typeParam even when one was found. The ranges rely on the order of the Element and
    // Controller constants.
    const bool builtinType = subType == Controller::Null
        || (classBits == Block::BG && subType >= Element::Anim && subType <= Element::Dummy)
        || (classBits == Block::BGCtrl && subType >= Controller::Anim && subType <= Controller::SinY);
    if (builtinType)
        typeRecord = &MParamInfo::typeParam;
    // Without a record the line makes no node, and the block is not typed by it. The message
    // depends on which lookup failed: there is no record of the block, or its record has no type
    // parameter.
    if (!typeRecord) {
        if (syntax) {
            // The engine refuses a character with a controller type it does not know.
            if (!info && classBits == Block::State && !namesBlock)
                errorOnToken(MParserSyntax::BlockType, msg("Unknown state controller type '%1'").arg(tokenText()));
            else if (!info)
                syntaxOK(MParserSyntax::Comment);
            else
                errorOnToken(MParserSyntax::BlockType, msg("Unknown type '%1' for this block").arg(word));
        }
        next();
        return nullptr;
    }
    if (syntax && classBits == Block::State) {
        syntax->link(new MDocsLink(unsigned(lexer->tokenStart), unsigned(lexer->tokenEnd), "sctrl",
                                   MDocsLink::getID(word), version));
    }
    KV::CodeNode* node;
    if (oldNode && oldNode->type() == KV::CodeNode::Value
        && static_cast<KV::ValueCode*>(oldNode)->valueType() == KV::ValueCode::Keyword) {
        // The list holds key, record and id in this order. The record travels as an untyped
        // pointer, so the receiver has to cast it back to MParamInfo.
        oldNode->valueChanged(QVariantList{Key::Type, QVariant::fromValue(static_cast<void*>(const_cast<MParamInfo*>(typeRecord))), typedId});
        announceBlockChange(oldNode->parent());
        node = oldNode;
    } else {
        node = KV::CodeParser::allocateNode<MValue>(block, preceding, uint(KV::ValueCode::Keyword),
                                                   QVariant(typedId), Key::Type, typeRecord, true);
    }
    // Only a line that stays as a node types its block, so that the text alone, not the
    // order of edits, decides the type.
    group->retype();
    // The checks concern the current token, the type word, so they come before next(). A type that
    // fails the version check keeps its node and its effect on the block and loses only the
    // colour.
    if (syntax && version >> 24 != MCodeFile::UnknownVersion
        && checkVersioning(MParserSyntax::BlockType, *typeRecord, -1))
        syntaxOK(MParserSyntax::BlockType);
    next();
    return node;
}

void MCodeFilePrivate::announceBlockChange(KV::ParentCode* block)
{
    if (!block)
        return;
    KV::ParentCode* parent = block->parent();
    // The change is stated as one child at the block's own position in its parent. A block without
    // a parent uses index 0.
    block->changed(parent, parent ? parent->childIndex(block) : 0, 1);
}
