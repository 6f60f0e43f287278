/*
 * Parses a small line language into code nodes and checks the chain that they form. parseLine()
 * takes a line together with an old node and returns that same node when it still fits, so that
 * tests can tell reuse from rebuilding. TestDocument joins the parser to a code document with
 * highlighting, parsing and modelling switched on. describeNodes() then walks the document's
 * chain, prints it as text to compare, and collects every inconsistency it finds between chain,
 * parents and text lines.
 */
#include "testparser.h"

#include "kv/code/codeblockdata.h"
#include "kv/code/framecode.h"
#include "kv/core/names.h"

#include <QRegularExpression>

// The name's hash becomes a number from 1 to 1000, so equal names share a number, and different
// names may do so too.
TestGroup::TestGroup(const QTextBlock& block, KV::CodeNode* preceding, const QString& name)
    : KV::GroupCode(block, preceding, qHash(name) % 1000 + 1), m_name(name)
{
}

// The value is kept as a string even when it looks like a number, which lets parseLine() compare
// it with the line's text.
TestValue::TestValue(const QTextBlock& block, KV::CodeNode* preceding, const QString& key, const QString& value)
    : KV::ValueCode(KV::ValueCode::String, block, preceding, value), m_key(key)
{
}

TestAnimation::TestAnimation(const QTextBlock& block, KV::CodeNode* preceding, const QString& name,
                             unsigned loopStart)
    : KV::AnimationCode(block, preceding), m_name(name), m_loopStart(loopStart)
{
}

// Only the identifier is answered here; other properties go to the base class.
QVariant TestAnimation::property(const QString& name) const
{
    if (name == QLatin1String("Identifier"))
        return m_name;
    return KV::AnimationCode::property(name);
}

namespace {

// A frame in which only the delay is real. The other getters give neutral values (scale 1, no
// offset, no blending), and the setters do nothing.
class TestFrame : public KV::FrameCode
{
public:
    TestFrame(const QTextBlock& block, KV::CodeNode* preceding, int delay)
        : KV::FrameCode(block, preceding), m_delay(delay) {}
    QVariant property(const QString&) const override { return QVariant(); }
    void setProperty(const QString&, const QVariant&) override {}
    KV::Sprite* sprite() const override { return nullptr; }
    void setSprite(KV::Sprite*) override {}
    int offsetX() const override { return 0; }
    void setOffsetX(int) override {}
    int offsetY() const override { return 0; }
    void setOffsetY(int) override {}
    QPoint spriteOffset() const override { return {}; }
    QPoint offset() const override { return {}; }
    void setOffset(QPoint) override {}
    int delay() const override { return m_delay; }
    // The delay stays as constructed, which is why parseLine() allocates a new frame when the
    // number in the line changes.
    void setDelay(int) override {}
    double scaleX() const override { return 1; }
    void setScaleX(double) override {}
    double scaleY() const override { return 1; }
    void setScaleY(double) override {}
    QPointF scaleFactor() const override { return {1, 1}; }
    void setScaleFactor(QPointF) override {}
    double angle() const override { return 0; }
    void setAngle(double) override {}
    bool flipFlag(Flip) const override { return false; }
    unsigned flipFlags() const override { return 0; }
    void setFlipFlags(unsigned) override {}
    Blend::Mode blendMode() const override { return Blend::None; }
    void setBlendMode(Blend::Mode) override {}
    double blendSource() const override { return 0; }
    void setBlendSource(double) override {}
    double blendDestination() const override { return 0; }
    void setBlendDestination(double) override {}
    Blend blend() const override { return {}; }
    void setBlend(Blend) override {}
    QString contactBoxToString(QList<KV::ContactBoxCode*>) const override { return {}; }
    void contactBoxFromString(const QString&) override {}
    void addContactBox(KV::ContactBoxCode::BoxType, QRect) override {}
    KV::ContactBoxesCode* contactBoxes(KV::ContactBoxCode::BoxType) const override { return nullptr; }

private:
    int m_delay;
};

} // namespace

// Tries the line forms in a fixed order, and the first match wins: "[a=b]" is a group, not a
// value. A null result means that the line holds no node. `syntax` may be null, in which case the
// line is parsed without any highlighting.
KV::CodeNode* TestParser::parseLine(const QString& text, const QTextBlock& block, KV::CodeNode* oldNode,
                                    KV::CodeNode* preceding, KV::RootCode& root, KV::CodeParserSyntax* syntax)
{
    // Counts each call, including those for blank lines and those that reuse the old node.
    ++parsedLines;
    const QString line = text.trimmed();
    if (line.isEmpty())
        return nullptr;
    if (line.startsWith(QLatin1Char(';'))) {
        if (syntax)
            syntax->ok(KV::CodeParserSyntax::Comment, 0, unsigned(text.size()));
        return nullptr;
    }
    if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
        const QString name = line.mid(1, line.size() - 2);
        if (syntax)
            syntax->ok(KV::CodeParserSyntax::Block, 0, unsigned(text.size()));
        // The type is checked before the static_cast, which would be undefined on another kind of
        // node. A reused group returns before insertRootChild(), so it is not inserted a second
        // time.
        if (oldNode && oldNode->type() == KV::CodeNode::Group && static_cast<TestGroup*>(oldNode)->name() == name)
            return oldNode;
        auto* group = allocateNode<TestGroup>(block, preceding, name);
        root.insertRootChild(group);
        return group;
    }
    if (line.startsWith(QLatin1Char('@'))) {
        // "@walk loop 3" gives the name "walk" and loop start 3. Plain "@walk" has no second part,
        // so value(1) is empty and toUInt() makes it 0.
        const QStringList parts = line.mid(1).split(QStringLiteral(" loop "));
        const QString name = parts.first();
        const unsigned loopStart = parts.value(1).toUInt();
        // Name and loop start must both match, because a change in either leads to a new node.
        if (oldNode && oldNode->type() == KV::CodeNode::Animation
            && static_cast<TestAnimation*>(oldNode)->name() == name
            && static_cast<TestAnimation*>(oldNode)->loopStartFrame() == loopStart)
            return oldNode;
        return allocateNode<TestAnimation>(block, preceding, name, loopStart);
    }
    // Anchored at both ends: "frame -1" matches, while "frame 1.5" falls through to the syntax
    // error.
    static const QRegularExpression frame(QStringLiteral("^frame\\s+(-?\\d+)$"));
    const QRegularExpressionMatch f = frame.match(line);
    if (f.hasMatch()) {
        const int delay = f.captured(1).toInt();
        if (oldNode && oldNode->type() == KV::CodeNode::Frame && static_cast<KV::FrameCode*>(oldNode)->delay() == delay)
            return oldNode;
        return allocateNode<TestFrame>(block, preceding, delay);
    }
    const int eq = line.indexOf(QLatin1Char('='));
    // Requires at least one character before the sign, so "=5" is an error. The first sign splits
    // the line: "a=b=c" has the key "a" and the value "b=c".
    if (eq > 0) {
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        if (syntax) {
            // Positions are taken from the untrimmed text, since highlighting covers the line as
            // typed. In "  a = 1" the sign is at 4, not at 2 as in the trimmed line, so the number
            // part runs from 5 to 7.
            syntax->ok(KV::CodeParserSyntax::Keyword, 0, unsigned(text.indexOf(QLatin1Char('='))));
            syntax->ok(KV::CodeParserSyntax::Number, unsigned(text.indexOf(QLatin1Char('=')) + 1), unsigned(text.size()));
        }
        // Only the key decides on reuse. A new value is passed to the existing node through
        // valueChanged(), so the node keeps its identity, unlike an animation or a frame.
        if (oldNode && oldNode->type() == KV::CodeNode::Value && static_cast<TestValue*>(oldNode)->name() == key) {
            if (static_cast<TestValue*>(oldNode)->value().toString() != value)
                oldNode->valueChanged(value);
            return oldNode;
        }
        return allocateNode<TestValue>(block, preceding, key, value);
    }
    if (syntax)
        syntax->error(KV::CodeParserSyntax::Foreground, QStringLiteral("Syntax error"), 0, unsigned(text.size()));
    return nullptr;
}

TestDocument::TestDocument() : KV::CodeDocument(0)
{
    setOption(QLatin1String(KV::Names::highlightCode), true);
    setOption(QLatin1String(KV::Names::parseCode), true);
    setOption(QLatin1String(KV::Names::modelCode), true);
    setParser(&parser);
}

namespace {

QString nodeName(KV::CodeNode* node)
{
    if (auto* named = dynamic_cast<KV::NamedCode*>(node))
        return named->name();
    if (auto* frame = dynamic_cast<KV::FrameCode*>(node))
        return QString::number(frame->delay());
    return QString();
}

} // namespace

// Returns one text line for each node after the root. Findings are appended to `problems`, which
// must not be null and is not cleared first.
QString describeNodes(KV::CodeDocument& document, QString* problems)
{
    QString out;
    KV::CodeNode* root = &document.root();
    int lastLine = -1;
    // `prev` starts at the root, so the first node has to link back to the root itself.
    for (KV::CodeNode* n = root->next(), *prev = root; n; prev = n, n = n->next()) {
        if (n->previous() != prev)
            *problems += QStringLiteral("broken previous link at line %1\n").arg(n->lineNo());
        if (!n->block().isValid())
            *problems += QStringLiteral("node of a deleted line\n");
        const int line = n->block().blockNumber();
        if (line <= lastLine)
            *problems += QStringLiteral("chain out of line order at %1\n").arg(line);
        lastLine = line;
        if (document.nodeInBlock(n->block()) != n)
            *problems += QStringLiteral("line %1 does not hold its node\n").arg(line);
        KV::ParentCode* parent = n->parent();
        // -1 stands for a missing parent as well as for a parent that does not list the node; only
        // the second is reported.
        int row = parent ? parent->childIndex(n) : -1;
        if (parent && row < 0)
            *problems += QStringLiteral("line %1 not listed by its parent\n").arg(line);
        out += QStringLiteral("%1 type %2 %3 parent %4 row %5\n")
                   .arg(line)
                   .arg(n->type())
                   .arg(nodeName(n))
                   .arg(parent ? (parent->type() == KV::CodeNode::Root ? QStringLiteral("root") : QString::number(parent->lineNo())) : QStringLiteral("-"))
                   .arg(row);
    }
    // Lines holding a node that is not in the chain.
    int inChain = 0;
    for (KV::CodeNode* n = root->next(); n; n = n->next())
        ++inChain;
    int held = 0;
    for (QTextBlock b = document.begin(); b.isValid(); b = b.next()) {
        if (document.nodeInBlock(b))
            ++held;
    }
    // The walk above has checked that chain nodes sit in their lines, so a differing count points
    // to leftovers: 5 held against 4 in the chain means a line kept a node that was unlinked.
    if (held != inChain)
        *problems += QStringLiteral("%1 lines hold nodes, %2 nodes in chain\n").arg(held).arg(inChain);
    return out;
}
