// The lines of an animation outside any block: frames, contact boxes and defines.
#include "mcodefile.h"
#include "mcodefile_p.h"

#include "parser/mcodelexer.h"
#include "parser/mdescriptorids.h"
#include "animation/mclsnbox.h"
#include "animation/mclsnlist.h"
#include "nodes/mdefine.h"
#include "animation/mframe.h"

#include "kv/code/codeparser.h"
#include "kv/code/rootcode.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <utility>

namespace {

using namespace MDescriptorIds;

// Looks the text up under the MCodeFile context, so these free functions need no QObject of their
// own. Callers put in the %1 argument after translation, which keeps the key constant.
QString msg(const char* text)
{
    return QCoreApplication::translate("MCodeFile", text);
}


// The result is a pair of bits, 1 for H and 2 for V, so HV and VH both give 3. Zero means the word
// was not recognised, and parseFrame relies on that to choose its warning.
unsigned flipOf(const QString& word)
{
    const QString upper = word.toUpper();
    if (upper == QLatin1String("H"))
        return 1;
    if (upper == QLatin1String("V"))
        return 2;
    if (upper == QLatin1String("HV") || upper == QLatin1String("VH"))
        return 3;
    return 0;
}

// Sets the blend of the properties from a transparency word; false for an unknown word.
bool blendOf(const QString& word, MFrame::Properties& p)
{
    const QString upper = word.toUpper();
    if (upper == QLatin1String("A")) {
        p.blend.mode = KV::FrameCode::Blend::Addition;
        return true;
    }
    if (upper == QLatin1String("A1")) {
        p.blend.mode = KV::FrameCode::Blend::Addition;
        // Only the destination is set here; the source keeps the value the properties started
        // with.
        p.blend.destination = 0.5;
        return true;
    }
    if (upper == QLatin1String("S")) {
        p.blend.mode = KV::FrameCode::Blend::Subtraction;
        return true;
    }
    // Built once and matched against the upper-cased word, so as128d64 is accepted too. The
    // numbers count in 256ths: AS128D64 gives source 0.5 and destination 0.25. When the match
    // fails, p is left untouched.
    static const QRegularExpression sourceDest(QStringLiteral("^AS(\\d{1,3})D(\\d{1,3})$"));
    const QRegularExpressionMatch found = sourceDest.match(upper);
    if (!found.hasMatch())
        return false;
    p.blend.mode = KV::FrameCode::Blend::Addition;
    p.blend.source = found.captured(1).toInt() / 256.0;
    p.blend.destination = found.captured(2).toInt() / 256.0;
    return true;
}

} // namespace

// Returns the node for this line, or null when it yields none. A fitting oldNode is updated and
// handed back rather than replaced; otherwise a new node is allocated after checking the syntax.
KV::CodeNode* MCodeFilePrivate::parseAnimationLine(const QTextBlock& block, KV::CodeNode* oldNode,
                                                   KV::CodeNode* preceding)
{
    // When this is false the line is still read and marked token by token, but no node is created
    // or changed.
    const bool store = root->canParseCode();
    if (token == MToken::Integer)
        return parseFrame(block, oldNode, preceding, store);
    if (token != MToken::Identifier)
        return nullptr;

    // The text must be taken before next() moves the lexer on, since the last warning below still
    // needs it.
    const QString word = tokenText();
    const uint key = keywordToInt(lowered(word));
    // The engine passes over what it cannot read of an animation line.
    if (key == InvalidKey) {
        warningOnToken(MParserSyntax::Keyword, msg("Unknown identifier '%1' for animation").arg(word));
        next();
        return nullptr;
    }
    syntaxOK(MParserSyntax::Keyword);
    next();
    const uint number = numberOf(key);
    const bool defineNode = oldNode && oldNode->type() == KV::CodeNode::Type(128);
    // The same two words open two kinds of line: a bracket means a single box, while a colon,
    // handled below, means the head of a list.
    if ((number == Word::Clsn1 || number == Word::Clsn2) && token == MToken::OpenBracket)
        return parseBox(block, oldNode, preceding, number, store);
    // This range test and the kinds table both need the four list words to have consecutive
    // values, in the table's order. The integer after the colon is checked but not kept.
    if (number >= Word::Clsn1 && number <= Word::Clsn2Default) {
        const bool ok = match(MToken::Colon, MParserSyntax::Foreground, true)
                        && match(MToken::Integer, MParserSyntax::Number, true);
        if (!ok || !store)
            return nullptr;
        static const KV::ContactBoxCode::BoxType kinds[] = {
            KV::ContactBoxCode::BoxType(1), KV::ContactBoxCode::BoxType(2),
            KV::ContactBoxCode::BoxType(5), KV::ContactBoxCode::BoxType(6)};
        const KV::ContactBoxCode::BoxType kind = kinds[number - Word::Clsn1];
        // The kind is compared as well as the type, because a reused list is returned without
        // being told a new kind.
        if (oldNode && oldNode->type() == KV::CodeNode::Type(64)
            && static_cast<MCLSNList*>(oldNode)->boxType() == kind)
            return oldNode;
        return KV::CodeParser::allocateNode<MCLSNList>(block, preceding, kind);
    }
    if (number == Word::LoopStart) {
        if (!store)
            return nullptr;
        if (defineNode) {
            oldNode->valueChanged(Word::LoopStart);
            return oldNode;
        }
        return KV::CodeParser::allocateNode<MDefine>(block, preceding, Word::LoopStart);
    }
    if (number == Word::Interpolate) {
        const QString what = tokenText();
        // A word missing from the table becomes InvalidKey and so ends in the warning branch
        // instead of being taken for a define.
        const uint kind = numberOf(keywordIds.value(lowered(what), InvalidKey));
        KV::CodeNode* node = nullptr;
        if (kind == Word::Blend || kind == Word::Scale || kind == Word::Angle || kind == Word::Offset) {
            syntaxOK(MParserSyntax::Keyword);
            if (store && defineNode) {
                oldNode->valueChanged(kind);
                node = oldNode;
            } else if (store) {
                node = KV::CodeParser::allocateNode<MDefine>(block, preceding, kind);
            }
        } else {
            warningOnToken(MParserSyntax::Keyword, msg("Unknown interpolation '%1'").arg(what));
        }
        // Steps past the second word whether or not it was known.
        next();
        return node;
    }
    warningOnToken(MParserSyntax::Keyword, msg("Unknown identifier '%1' for animation").arg(word));
    return nullptr;
}

// Five integers are required; flip, transparency, the two scales and the angle may follow. A bad
// required field drops the frame, while an unknown flip or transparency word only warns.
KV::CodeNode* MCodeFilePrivate::parseFrame(const QTextBlock& block, KV::CodeNode* oldNode,
                                           KV::CodeNode* preceding, bool store)
{
    MFrame::Properties p;
    // The order here is the order in the text: 200,0,5,10,7 gives group 200, index 0, x 5, y 10
    // and ticks 7.
    int* fields[] = {&p.group, &p.index, &p.x, &p.y, &p.ticks};
    bool ok = true;
    for (int i = 0; i < 5; ++i) {
        *fields[i] = lexer->tokenInt();
        // The match stands left of && so that it still runs after an earlier failure. The value is
        // read first because a successful match moves to the next token.
        ok = match(MToken::Integer, MParserSyntax::Number, true) && ok;
        if (i < 4)
            ok = match(MToken::Comma, MParserSyntax::Foreground, true) && ok;
    }
    if (!ok)
        return nullptr;

    // Consumes one comma if there is one. An empty field therefore keeps its place: in 7,,A the
    // flip is skipped and A is read as the transparency.
    auto field = [this] {
        if (token != MToken::Comma)
            return false;
        next();
        return true;
    };
    if (field() && token == MToken::Identifier) {
        const QString word = tokenText();
        p.flip = quint8(flipOf(word));
        if (p.flip)
            syntaxOK(MParserSyntax::KeywordValue);
        else
            warningOnToken(MParserSyntax::KeywordValue, msg("Unknown flip type '%1'").arg(word));
        next();
    }
    if (field() && token == MToken::Identifier) {
        const QString word = tokenText();
        if (blendOf(word, p))
            syntaxOK(MParserSyntax::KeywordValue);
        else
            warningOnToken(MParserSyntax::KeywordValue, msg("Unknown transparency '%1'").arg(word));
        next();
    }
    double* scales[] = {&p.xScale, &p.yScale};
    for (double* scale : scales) {
        if (!field())
            break;
        // An empty scale field sets 0, whereas a missing comma ends the loop and leaves the
        // remaining scales at their initial values.
        if (token == MToken::Integer || token == MToken::Float) {
            *scale = lexer->tokenFloat();
            syntaxOK(MParserSyntax::Number);
            next();
        } else {
            *scale = 0;
        }
    }
    if (field() && (token == MToken::Integer || token == MToken::Float)) {
        p.angle = lexer->tokenFloat();
        syntaxOK(MParserSyntax::Number);
        next();
    }
    if (!store)
        return nullptr;
    if (oldNode && oldNode->type() == KV::CodeNode::Frame) {
        oldNode->valueChanged(QVariant::fromValue(p));
        return oldNode;
    }
    return KV::CodeParser::allocateNode<MFrame>(block, preceding, p);
}

// Entered with the opening bracket as the current token. The index inside the brackets must be an
// integer but is not stored.
KV::CodeNode* MCodeFilePrivate::parseBox(const QTextBlock& block, KV::CodeNode* oldNode,
                                         KV::CodeNode* preceding, uint list, bool store)
{
    next();
    bool ok = match(MToken::Integer, MParserSyntax::Number, true);
    ok = match(MToken::CloseBracket, MParserSyntax::Foreground, true) && ok;
    ok = match(MToken::Equal, MParserSyntax::Foreground, true) && ok;
    int c[4] = {0, 0, 0, 0};
    // Unlike the loop in parseFrame, this one stops at the first error.
    for (int i = 0; i < 4 && ok; ++i) {
        c[i] = lexer->tokenInt();
        ok = match(MToken::Integer, MParserSyntax::Number, true);
        if (ok && i < 3)
            ok = match(MToken::Comma, MParserSyntax::Foreground, true);
    }
    KV::BoxDepth depth(0, 0);
    // The top byte of version selects the game whose boxes may carry two further depth integers.
    // Without them the depth stays 0, 0; once the comma is there, both are required.
    if (ok && version >> 24 == MCodeFile::Velmora && token == MToken::Comma) {
        next();
        depth.first = lexer->tokenInt();
        ok = match(MToken::Integer, MParserSyntax::Number, true)
             && match(MToken::Comma, MParserSyntax::Foreground, true);
        if (ok) {
            depth.second = lexer->tokenInt();
            ok = match(MToken::Integer, MParserSyntax::Number, true);
        }
    }
    if (!ok || !store)
        return nullptr;
    // Corners may come in any order, so each axis is sorted: 30,40,10,5 becomes (10,5) to (30,40).
    // QRect counts both corner points as inside, making this one 21 wide and 36 high.
    if (c[0] > c[2])
        std::swap(c[0], c[2]);
    if (c[1] > c[3])
        std::swap(c[1], c[3]);
    const KV::ContactBoxCode::BoxType kind = KV::ContactBoxCode::BoxType(list == Word::Clsn1 ? 1 : 2);
    const QRect rect(QPoint(c[0], c[1]), QPoint(c[2], c[3]));
    if (oldNode && oldNode->type() == KV::CodeNode::HitBox
        && static_cast<MCLSNBox*>(oldNode)->boxType() == kind) {
        // The receiver gets a plain list, so the order of kind, rectangle and the two depths is
        // part of the contract.
        oldNode->valueChanged(QVariantList{uint(kind), rect, depth.first, depth.second});
        return oldNode;
    }
    return KV::CodeParser::allocateNode<MCLSNBox>(block, preceding, kind, rect, depth);
}
