/*
 * Supports the node tests with a document that parses block and value lines in a simplified way.
 * Constructing a Document installs a temporary resource folder, turns on the code options and sets
 * the parser. Lines then go through Parser::parseLine(), which hands headers to header() and lines
 * with an equals sign to value(). Both keep a line's old node if its class and key still fit and
 * allocate a new one otherwise. A type line also reaches back to the block above it and sets its
 * subtype, so headers must be parsed before their values.
 */
#include "nodedocument.h"

#include "background/mbgdef.h"
#include "nodes/mgroupdef.h"
#include "nodes/msingletongroup.h"
#include "nodes/msubgroup.h"
#include "nodes/mvalue.h"
#include "parser/mcodefile.h"
#include "parser/mgroupinfo.h"
#include "parser/mparaminfo.h"
#include "support/nullinterface.h"

#include "kv/code/rootcode.h"
#include "support/kvtest.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextBlock>

#include <cctype>

namespace NodeTest {
namespace {

// Answers resource queries with a temporary folder that lives as long as this object, since
// QTemporaryDir removes the folder when it is destroyed.
class ResourceInterface : public KVTest::NullInterface
{
public:
    QString resourcePath() const override { return folder.path(); }
    QTemporaryDir folder;
};

MCodeFile* registry()
{
    return MCodeFile::instance();
}

// The id of a controller type of the family; an unknown type has number 0.
quint32 typeId(quint32 family, const QString& word)
{
    const quint32 id = registry()->registeredKeyInt(word.toLower());
    // The mask keeps the low 17 bits, so class bits in the registered id cannot mix with the
    // family. Family 0x20000 with id 5 gives 0x20005, and an unknown word gives the bare family.
    return family | (id == MValue::InvalidKeyInt ? 0 : id & 0x1FFFF);
}

// Guesses the kind from the look of the text, without asking which parameter it belongs to: "KFM"
// in quotes is a string stored without them, "3, -4" a pair and "12" an integer. Whatever else
// comes, such as 0.5, var(1) or three numbers, is kept as raw text of kind File. Fills kind and
// stored on every path.
const MParamInfo* recordFor(const QString& value, quint32& kind, QVariant& stored)
{
    static const QRegularExpression integers(QStringLiteral("^-?\\d+(\\s*,\\s*-?\\d+)?$"));
    // The length test keeps a single quote character from counting as both the opening and the
    // closing one.
    if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"'))) {
        kind = KV::ValueCode::String;
        stored = value.mid(1, value.size() - 2);
        return &MParamInfo::strParam;
    }
    if (integers.match(value).hasMatch()) {
        const QStringList parts = value.split(QLatin1Char(','));
        if (parts.size() == 2) {
            kind = KV::ValueCode::IntVec2;
            stored = QPoint(parts[0].trimmed().toInt(), parts[1].trimmed().toInt());
            return &MParamInfo::int2Param;
        }
        kind = KV::ValueCode::Int;
        stored = value.toInt();
        return &MParamInfo::intParam;
    }
    kind = KV::ValueCode::File;
    stored = value;
    return &MParamInfo::fileParam;
}

// Finds the block a line belongs to: the preceding node itself if it is a header, else a search
// backwards from it. The argument must not be null, but the result can be, for lines before the
// first block.
MGroup* blockOf(KV::CodeNode* preceding)
{
    if (preceding->type() == KV::CodeNode::Group)
        return static_cast<MGroup*>(preceding);
    return static_cast<MGroup*>(preceding->previous(KV::CodeNode::Group, KV::CodeNode::Animation));
}

} // namespace

QString resourcePath()
{
    // The initialiser of the static runs once, on the first call; later calls return the path of
    // the same folder.
    static ResourceInterface* ui = [] {
        auto* made = new ResourceInterface;
        // The parent folder has to exist before the link can be made inside it.
        QDir(made->folder.path()).mkpath(QStringLiteral("engines"));
        // Links the engine's source folder into the temporary one, so its resources are read from
        // the source tree under the path the engine expects.
        QFile::link(KVTest::sourcePath(QStringLiteral("engines/mugen")),
                    made->folder.filePath(QStringLiteral("engines/mugen")));
        setGlobalInterface(made);
        return made;
    }();
    return ui->resourcePath();
}

// GoogleTest accepts only letters, digits and underscores in the names of parametrised tests, so
// "number and comment" becomes number_and_comment. Labels of a suite must still differ after this.
std::string caseName(const char* label)
{
    std::string name(label);
    for (char& c : name) {
        // The cast matters because isalnum() is undefined for negative values, which a plain char
        // can have.
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    }
    return name;
}

void useResources()
{
    // Comes first so that the interface with the resource path is in place by the time the
    // registry is asked for.
    resourcePath();
    MCodeFile::instance();
}

// Returns null for a line that carries no node: blank lines, plain comments, text without an
// equals sign, and values outside a block.
KV::CodeNode* Parser::parseLine(const QString& text, const QTextBlock& block, KV::CodeNode* oldNode,
                                KV::CodeNode* preceding, KV::RootCode& root, KV::CodeParserSyntax*)
{
    if (text.trimmed().isEmpty())
        return nullptr;
    // The first line has no node before it. The root stands in, so the code below can call type()
    // and previous() without further tests.
    if (!preceding)
        preceding = &root;
    if (text.startsWith(QLatin1Char('[')))
        return header(text, block, oldNode, preceding, root);
    if (text.startsWith(QLatin1Char(';'))) {
        // A commented line is a disabled value only under an MSingletonGroup and with an equals
        // sign: ";startx = 0" under [Camera] gets a node, "; Stand" does not. With no block above,
        // the cast of a null pointer gives null and the line stays a comment.
        KV::CodeNode* above = preceding->type() == KV::CodeNode::Group
                                  ? preceding
                                  : preceding->previous(KV::CodeNode::Group, 0);
        if (!dynamic_cast<MSingletonGroup*>(above) || !text.contains(QLatin1Char('=')))
            return nullptr;
        return value(text.mid(1), block, oldNode, preceding, root, false);
    }
    if (!blockOf(preceding) || !text.contains(QLatin1Char('=')))
        return nullptr;
    return value(text, block, oldNode, preceding, root, true);
}

KV::CodeNode* Parser::header(const QString& text, const QTextBlock& block, KV::CodeNode* oldNode,
                             KV::CodeNode* preceding, KV::RootCode&)
{
    const int close = text.indexOf(QLatin1Char(']'));
    // Without a closing bracket the length is -1, which makes mid() take the rest of the line.
    QString inner = text.mid(1, close < 0 ? -1 : close - 1).trimmed();
    QByteArray prefix;
    // Two characters and a dot are a language prefix if more text follows: "ja.Info" is split into
    // "ja" and "Info".
    if (inner.size() > 3 && inner.at(2) == QLatin1Char('.')) {
        prefix = inner.left(2).toLatin1();
        inner = inner.mid(3);
    }
    const int space = inner.indexOf(QLatin1Char(' '));
    const QString word = space < 0 ? inner : inner.left(space);
    const QString rest = space < 0 ? QString() : inner.mid(space + 1).trimmed();
    const QString lower = word.toLower();
    auto* old = dynamic_cast<MGroup*>(oldNode);

    if (lower == QLatin1String("statedef") || lower == QLatin1String("scenedef")) {
        const quint32 id = lower == QLatin1String("statedef") ? 0x20003 : 27;
        // toInt() gives 0 for empty text as well as for "0", so the presence of a number is passed
        // on separately.
        const bool hasNumber = !rest.isEmpty();
        if (dynamic_cast<MGroupDef*>(old) && old->key() == id) {
            if (hasNumber)
                old->valueChanged(rest.toInt());
            return old;
        }
        return allocateNode<MGroupDef>(block, preceding, id, prefix.constData(), hasNumber, rest.toInt());
    }
    if (lower == QLatin1String("state") || lower == QLatin1String("scene")) {
        const bool state = lower == QLatin1String("state");
        const quint32 id = state ? 0x20000 : 28;
        const int comma = rest.indexOf(QLatin1Char(','));
        // Splits at the first comma: "200, Hit me" gives the number 200 and the name "Hit me", and
        // later commas stay in the name. For a scene the whole rest is the name and there is no
        // number.
        const QString numberText = state ? (comma < 0 ? rest : rest.left(comma)).trimmed() : QString();
        const QString name = state ? (comma < 0 ? QString() : rest.mid(comma + 1).trimmed()) : rest;
        // Bit 0 stands for a name and bit 1 for a number: "200, a" gives 3, "200" gives 2 and a
        // bare [State] gives 0. A scene has bit 0 set even if its name is empty.
        const quint32 form = (name.isEmpty() && state ? 0u : 1u) | (numberText.isEmpty() ? 0u : 2u);
        const int number = numberText.isEmpty() ? MValue::InvalidInt : numberText.toInt();
        // Tests the family bits and not the whole key, because value() hands setSubType() a key
        // with a type id added. Comparing for equality would drop the node of a typed block
        // whenever its header is edited.
        if (dynamic_cast<MSubGroup*>(old) && (old->key() & id) == id) {
            old->valueChanged(state ? QVariant(QVariantList{name, number}) : QVariant(name));
            return old;
        }
        return allocateNode<MSubGroup>(block, preceding, id, form, number, name);
    }
    if (lower == QLatin1String("bg") || lower == QLatin1String("bgctrl")) {
        const quint32 id = lower == QLatin1String("bg") ? 0x40000 : 0x80000;
        if (dynamic_cast<MBG*>(old) && (old->key() & id) == id) {
            old->valueChanged(QVariantList{QStringLiteral("BG"), rest});
            return old;
        }
        return allocateNode<MBG>(block, preceding, id, "", 1, -1, rest, QStringLiteral("BG"));
    }
    if (lower == QLatin1String("bgdef") || lower == QLatin1String("bgctrldef")) {
        const quint32 id = lower == QLatin1String("bgdef") ? 0x40010 : 0x8000F;
        if (dynamic_cast<MBGDef*>(old) && old->key() == id)
            return old;
        return allocateNode<MBGDef>(block, preceding, id, prefix.constData(), id == 0x40010 ? 0 : 1, -1,
                                    rest, QStringLiteral("BG"));
    }
    const quint32 id = registry()->registeredKeyInt(inner.toLower());
    // An unknown word or a missing bracket still yields a block, with key 0, so the lines below
    // have something to belong to.
    if (id == MValue::InvalidKeyInt || close < 0) {
        if (old && old->key() == 0)
            return old;
        return allocateNode<MGroup>(block, preceding, 0, "", 0);
    }
    if (dynamic_cast<MSingletonGroup*>(old) && old->key() == id)
        return old;
    return allocateNode<MSingletonGroup>(block, preceding, id, prefix.constData());
}

KV::CodeNode* Parser::value(const QString& text, const QTextBlock& block, KV::CodeNode* oldNode,
                            KV::CodeNode* preceding, KV::RootCode& root, bool enabled)
{
    // Callers have checked that there is an equals sign. The first one splits the line, so further
    // ones stay part of the value.
    const int eq = text.indexOf(QLatin1Char('='));
    const QString keyText = text.left(eq).trimmed();
    QString valueText = text.mid(eq + 1);
    const int comment = valueText.indexOf(QLatin1Char(';'));
    if (comment >= 0)
        valueText.truncate(comment);
    valueText = valueText.trimmed();
    // Stored without class bits, as words registered only as class keywords are.
    quint32 key = registry()->keyIntFromLowerCase(keyText.toLower());
    // A word the registry does not know is added to it, so even an unknown parameter gets a key of
    // its own.
    if (key == MValue::InvalidKeyInt)
        key = registry()->addKeyword(keyText, false);
    key &= ~0x1E0000u;

    quint32 kind;
    QVariant stored;
    const MParamInfo* record;
    MGroup* group = blockOf(preceding);
    // In a block with family bits the value of this key names the block's type. Key 0x20003, which
    // header() gives to a statedef, is excepted, so "type = S" there is stored like any other
    // value.
    if (key == 43 && group && (group->key() & 0x1E0000) && group->key() != 0x20003) {
        const quint32 family = group->key() & 0x1E0000;
        const quint32 typed = typeId(family, valueText);
        const int fileType = int(root.fileType());
        // The file type is used to choose a parameter set, so it is checked against the range
        // first; a document type outside it gets a null set.
        const MGroupInfo* info = fileType >= 0 && fileType < MCodeFile::FileTypeCount
                                     ? registry()->blockInfo(fileType, typed)
                                     : nullptr;
        group->setSubType(typed, info);
        kind = KV::ValueCode::Keyword;
        stored = typed;
        record = &MParamInfo::typeParam;
    } else {
        record = recordFor(valueText, kind, stored);
    }

    auto* old = dynamic_cast<MValue*>(oldNode);
    if (old && old->key() == key) {
        // The order must match what valueChanged() reads: key, record, value, enabled. The casts
        // are needed because the variant carries a plain void pointer while the record is const.
        old->valueChanged(QVariantList{key, QVariant::fromValue(const_cast<void*>(static_cast<const void*>(record))),
                                       stored, enabled});
        return old;
    }
    return allocateNode<MValue>(block, preceding, kind, stored, key, record, enabled);
}

// A null parser selects the built-in one. It is a member and does not exist yet while the base
// constructor runs, so it is set in the body. The resources come before that because parsing looks
// words up in the registry.
Document::Document(MCodeFile::FileType kind, KV::CodeParser* parser) : MCodeDocument(kind)
{
    useResources();
    setOption(QStringLiteral("highlightCode"), true);
    setOption(QStringLiteral("parseCode"), true);
    setOption(QStringLiteral("modelCode"), true);
    setParser(parser ? parser : &m_parser);
}

// Copies keys and text out of the nodes instead of keeping pointers, so the reports can still be
// read after a node has been replaced or removed.
void Document::record(const QVector<ChangeItem>& items)
{
    listenToChanges(
        items,
        [this](ChangeReason reason, const MSingletonGroup* group, const MValue* value) {
            reports.append({reason, group->key(), value->key(), value->asString()});
        },
        this);
}

QString Document::text() const
{
    return toPlainText();
}

KV::CodeNode* Document::node(int line) const
{
    return nodeInBlock(findBlockByNumber(line));
}

// Gives null if the line's node is not a block, which lets tests assert on the kind of node;
// value() does the same for value lines.
MGroup* Document::group(int line) const
{
    return dynamic_cast<MGroup*>(node(line));
}

MValue* Document::value(int line) const
{
    return dynamic_cast<MValue*>(node(line));
}

} // namespace NodeTest
