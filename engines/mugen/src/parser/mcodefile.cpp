/*
 * Fronts the definition-file parser: MCodeFile passes its calls to one private object that holds
 * the keyword registry, the descriptor's tables and the state of the line being read. instance()
 * creates the shared parser and tries to read the descriptor again on later calls until a read has
 * been made. FragmentReader borrows the same private object, points it at a lexer of its own and
 * runs single readers on it, so two users of one parser must not overlap.
 */
#include "mcodefile.h"
#include "mcodefile_p.h"

#include "parser/mcodelexer.h"
#include "parser/mdescriptorids.h"
#include "parser/mnumberedheaders.h"

#include "kv/core/interface.h"

namespace {

// Empty while there is no interface; instance() then leaves the descriptor for a later call.
QString descriptorPath()
{
    KV::Interface* ui = KV::Interface::instance();
    return ui ? ui->resourcePath() + QLatin1String("/engines/mugen/syntax.xml") : QString();
}

} // namespace

MCodeFile::MCodeFile(const QString& path)
    : d(new MCodeFilePrivate(this))
{
    // Must come before the descriptor, whose words are looked up in the registry: otherwise "name"
    // would get the next free id, from 195 on, instead of its fixed 0x3B.
    d->registerBuiltinKeywords();
    if (!path.isEmpty())
        readDescriptor(path);
}

KV::CodeNode* MCodeFile::parseLine(const QString& text, const QTextBlock& block, KV::CodeNode* oldNode,
                                   KV::CodeNode* preceding, KV::RootCode& root,
                                   KV::CodeParserSyntax* syntax)
{
    return d->parseLine(text, block, oldNode, preceding, root, syntax);
}

QVector<KV::CodeNode*> MCodeFile::outdatedNodes(KV::RootCode& root)
{
    // A root without numbered headers has no record of them, and then nothing can be outdated.
    MNumberedHeaders* headers = MNumberedHeaders::find(root);
    return headers ? headers->outdated(root) : QVector<KV::CodeNode*>();
}

// Defined where MCodeFilePrivate is a complete type, which the unique_ptr needs to delete it.
MCodeFile::~MCodeFile() = default;

MCodeFile* MCodeFile::instance()
{
    static MCodeFile parser(descriptorPath());
    // The static is built once, perhaps with an empty path. A file that could not be opened still
    // counts as read, so this does not retry it on every call.
    if (!parser.descriptorRead()) {
        const QString path = descriptorPath();
        if (!path.isEmpty())
            parser.readDescriptor(path);
    }
    return &parser;
}

QStringList& MCodeFile::syntaxDescriptorErrors()
{
    // Being local, the list exists from the first call on, so the constructor of the static parser
    // can already add to it.
    static QStringList xmlErrors;
    return xmlErrors;
}

void MCodeFile::readDescriptor(const QString& path)
{
    if (!d->descriptorRead)
        d->readDescriptor(path, syntaxDescriptorErrors());
}

bool MCodeFile::descriptorRead() const
{
    return d->descriptorRead;
}

MCodeFile::KeywordInt MCodeFile::keyIntFromKeyword(const QString& word) const
{
    return d->keywordToInt(word.toLower());
}

// Registry keys are lower-case, so a word with capitals finds nothing here; keyIntFromKeyword()
// lowers it first.
MCodeFile::KeywordInt MCodeFile::keyIntFromLowerCase(const QString& word) const
{
    return d->keywordToInt(word);
}

// A plain table lookup: it finds the pattern word "pal*" but not "pal3", the reverse of
// keyIntFromLowerCase().
MCodeFile::KeywordInt MCodeFile::registeredKeyInt(const QString& word) const
{
    return d->keywordIds.value(word, MCodeFilePrivate::InvalidKeyInt);
}

QString MCodeFile::keywordFromKeyInt(KeywordInt id) const
{
    return d->intToKeyword(id);
}

void MCodeFile::registerKeyword(const QString& word, KeywordInt id)
{
    d->registerKeyword(word, id & MDescriptorIds::KeyMask);
}

MCodeFile::KeywordInt MCodeFile::addKeyword(const QString& word, bool stateClass)
{
    return d->keywordInt(word, stateClass);
}

int MCodeFile::keywordCount() const
{
    return d->keywordIds.size();
}

int MCodeFile::roleKind(int kind, KeywordInt id)
{
    if (kind != CharFile)
        return kind;
    // State controllers, state definitions and the command file's blocks.
    if (MDescriptorIds::classOf(id) == MDescriptorIds::Class::State)
        return StateFile;
    if (id >= MDescriptorIds::Block::Command && id <= MDescriptorIds::Block::Defaults)
        return CommandFile;
    return kind;
}

// The kind indexes an array of eleven maps without a check, so it must lie in 0 to 10 and NoFile
// must not get here. An id without a record gives null.
const MGroupInfo* MCodeFile::blockInfo(int fileType, KeywordInt id) const
{
    return d->groups[fileType].value(id);
}

QList<MCodeFile::KeywordInt> MCodeFile::blockIds(int fileType) const
{
    return d->groups[fileType].keys();
}

// Triggers are stored under their keyword's number without class bits, so an id that carries class
// bits has to be masked with NumberMask first.
const MTrigger* MCodeFile::trigger(KeywordInt id) const
{
    return d->triggers.value(id);
}

const QMap<MCodeFile::KeywordInt, MTrigger*>& MCodeFile::triggers() const
{
    return d->triggers;
}

int MCodeFile::triggerCount() const
{
    return d->triggers.size();
}

QVector<MCodeFile::KeywordInt> MCodeFile::constants(KeywordInt trigger) const
{
    return d->consts.value(trigger);
}

quint32 MCodeFile::decodeVersion(const QStringRef& text, quint32 fallback)
{
    return MCodeFilePrivate::decodeVersion(text, fallback);
}

int MCodeFile::decodeFile(const QString& word)
{
    return MCodeFilePrivate::decodeFile(word);
}

QString MCodeFile::versionName(quint32 code)
{
    // The top byte selects the engine line. For 0x04110003 it is 4, and the fields of 4, 5 and 15
    // bits below give 1, 2 and 3, the way decodeVersion() packs them.
    switch (code >> 24) {
    case DOSBeta:
        return QStringLiteral("DOS M.U.G.E.N beta");
    case WinBeta:
        return QStringLiteral("Win/Linux M.U.G.E.N beta");
    case Version10:
        return QStringLiteral("M.U.G.E.N 1.0");
    case Version11:
        return QStringLiteral("M.U.G.E.N 1.1");
    case Velmora:
        return QStringLiteral("Velmora %1.%2.%3")
            .arg(code >> 20 & 0xF)
            .arg(code >> 15 & 0x1F)
            .arg(code & 0x7FFF);
    default:
        return QStringLiteral("Unknown / not set");
    }
}

// The lexer is built on the member copy of the text, not on the caller's string, which is why
// m_text is declared before m_lexer.
MCodeFile::FragmentReader::FragmentReader(MCodeFile& file, const QString& text,
                                          MParserSyntax* syntax, quint32 version)
    : m_text(text), m_lexer(new MCodeLexer(m_text, syntax)), m_parser(*file.d)
{
    // The private object still holds what the last read left, so this state is set anew, lexer
    // first, before next() fetches the first token through it.
    m_parser.lexer = m_lexer.get();
    m_parser.syntax = syntax;
    m_parser.version = version;
    m_parser.nil = false;
    m_parser.depth = 0;
    m_parser.expressionAborted = false;
    m_parser.lineFaulted = false;
    // A fragment stands for the inside of an evaluated expression, where a mismatch is an error.
    m_parser.evaluating = true;
    m_parser.next();
}

MCodeFile::FragmentReader::~FragmentReader()
{
    // The parser outlives this reader's lexer, so it must not keep a pointer to it.
    m_parser.lexer = nullptr;
    m_parser.syntax = nullptr;
}

MToken MCodeFile::FragmentReader::token() const
{
    return m_parser.token;
}

QString MCodeFile::FragmentReader::tokenString() const
{
    return m_lexer->tokenString();
}

int MCodeFile::FragmentReader::depth() const
{
    return m_parser.depth;
}

bool MCodeFile::FragmentReader::nil() const
{
    return m_parser.nil;
}

void MCodeFile::FragmentReader::next()
{
    m_parser.next();
}

bool MCodeFile::FragmentReader::match(MToken expected, MParserSyntax::TokenType type, bool advance)
{
    return m_parser.match(expected, type, advance);
}

bool MCodeFile::FragmentReader::match(MToken expected, unsigned index, unsigned count,
                                      MParserSyntax::TokenType type, bool advance)
{
    return m_parser.match(expected, index, count, type, advance);
}

void MCodeFile::FragmentReader::matchRedirection(MExpContext context, const QString& word)
{
    m_parser.matchRedirection(context, word);
}

bool MCodeFile::FragmentReader::checkVersioning(MParserSyntax::TokenType type,
                                                const MVersionedInfo& item, int start)
{
    return m_parser.checkVersioning(type, item, start);
}

bool MCodeFile::FragmentReader::matchCmdKey()
{
    return m_parser.matchCmdKey();
}

bool MCodeFile::FragmentReader::parseIntVec(QList<QVariant>& out, const QList<QVariant>& defaults,
                                            unsigned count, const MOptionalValue* modes)
{
    return m_parser.parseIntVec(out, defaults, count, modes);
}

bool MCodeFile::FragmentReader::parseFloatVec(QList<QVariant>& out, const QList<QVariant>& defaults,
                                              unsigned count, const MOptionalValue* modes)
{
    return m_parser.parseFloatVec(out, defaults, count, modes);
}

void MCodeFile::FragmentReader::parseKeyword(const MParamInfo* param, bool store, QVariant& out)
{
    m_parser.parseKeyword(param, store, out);
}

bool MCodeFile::FragmentReader::parseHitFlags(const char* letters, const MHitFlags* values,
                                              unsigned char count, unsigned char& flags)
{
    return m_parser.parseHitFlags(letters, values, count, flags);
}

void MCodeFile::FragmentReader::parseHitAttr(unsigned char* attr)
{
    m_parser.parseHitAttr(attr);
}

bool MCodeFile::FragmentReader::parseValue(const MParamInfo& param, const QList<QVariant>& defaults,
                                           int fileType, bool canParseCode, bool charactersBlock,
                                           uint& key, QVariant& value)
{
    return m_parser.parseValue(param, defaults, fileType, canParseCode, charactersBlock, key, value);
}

void MCodeFile::FragmentReader::parseLogicExp(MOptionalValue mode, bool nil, MExpContext context)
{
    m_parser.parseLogicExp(mode, nil, context);
}
