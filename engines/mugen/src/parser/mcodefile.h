#pragma once

#include "mugenglobal.h"

#include "parser/mparsersyntax.h"
#include "parser/mtoken.h"
#include "parser/mtrigger.h"

#include "kv/code/codeparser.h"

#include <QMap>
#include <QObject>
#include <QStringList>
#include <QStringView>
#include <QVariant>
#include <QVector>

#include <memory>

class MCodeFilePrivate;
class MCodeLexer;
class MGroup;
class MValue;
struct MGroupInfo;
struct MHitFlags;
struct MParamInfo;

namespace KV {
class RootCode;
}

// The parser of the engine's definition files: the keyword registry, the tables of the
// syntax descriptor and the line parser of every engine document. One object serves the
// whole process; it parses one line at a time.
class MCodeFile : public QObject, public KV::CodeParser
{
public:
    using KeywordInt = quint32;
    class FragmentReader;

    // The engine line, the top byte of a version code.
    enum Version : quint32 {
        DOSBeta = 0,
        WinBeta = 1,
        Version10 = 2,
        Version11 = 3,
        Velmora = 4,
        UnknownVersion = 5,
    };

    enum FileType : int {
        NoFile = -1,
        CharFile = 0,
        StageFile = 1,
        StoryboardFile = 2,
        MotifFile = 3,
        FontFile = 4,
        SelectFile = 5,
        FightFile = 6,
        ConfigFile = 7,
        AnimationFile = 8,
        CommandFile = 9,
        StateFile = 10,
    };
    static const int FileTypeCount = 11;

    // Registers the built-in words, then reads the descriptor at `path`; an empty path
    // leaves the descriptor for a later readDescriptor().
    explicit MCodeFile(const QString& path);
    ~MCodeFile() override;

    // The one parser. Until the application interface exists there is no resource folder:
    // the descriptor is then read by the first call that finds one.
    static MCodeFile* instance();
    // Problems met while reading the descriptor, for the whole process.
    static QStringList& syntaxDescriptorErrors();

    // Reads the descriptor at `path` into the tables; only the first read counts.
    void readDescriptor(const QString& path);
    bool descriptorRead() const;

    // Keyword ids: of a word in any case, of a lower-case word (numbered words such as
    // "trigger3" by their pattern), and of a word exactly as registered.
    KeywordInt keyIntFromKeyword(const QString& word) const;
    KeywordInt keyIntFromLowerCase(const QString& word) const;
    KeywordInt registeredKeyInt(const QString& word) const;
    // The word of an id, with its index for numbered and indexed ids.
    QString keywordFromKeyInt(KeywordInt id) const;
    void registerKeyword(const QString& word, KeywordInt id);
    // The id of the word, registered with the next free id of its class when it is new.
    KeywordInt addKeyword(const QString& word, bool stateClass);
    // Registered spellings.
    int keywordCount() const;

    // The descriptor's tables: block records by file kind and id, triggers, and the
    // constants a trigger takes.
    const MGroupInfo* blockInfo(int fileType, KeywordInt id) const;
    QList<KeywordInt> blockIds(int fileType) const;
    const MTrigger* trigger(KeywordInt id) const;
    const QMap<KeywordInt, MTrigger*>& triggers() const;
    int triggerCount() const;
    QVector<KeywordInt> constants(KeywordInt trigger) const;

    static QString versionName(quint32 code);
    // The version code of a "version" value of the descriptor, `fallback` when unknown.
    static quint32 decodeVersion(const QStringRef& text, quint32 fallback);
    // The file kind of a descriptor "type" word, NoFile when unknown.
    static int decodeFile(const QString& word);
    // The kind whose tables read block `id` of a file of kind `kind`: a character file
    // that names itself as its own state or command file holds their blocks too.
    static int roleKind(int kind, KeywordInt id);

    // The node of one line: the old node refreshed, a new node after `preceding` (the
    // root when null), or null. Reports go to `syntax` when it is given; the nodes do not
    // depend on it. May change the root's file kind and version.
    KV::CodeNode* parseLine(const QString& text, const QTextBlock& block, KV::CodeNode* oldNode,
                            KV::CodeNode* preceding, KV::RootCode& root,
                            KV::CodeParserSyntax* syntax) override;
    // The numbered headers whose repeat warning no longer holds.
    QVector<KV::CodeNode*> outdatedNodes(KV::RootCode& root) override;

    // The value of a parameter line whose name the lexer has just read (in the select
    // file's character list: stands on). Null when nothing was stored or the parameter is
    // unknown; `oldNode` when it was refreshed. `keyText` is the name's characters in
    // `lineText`.
    MValue* parseParameter(const MGroup* block, const QTextBlock& line, KV::CodeNode* oldNode,
                           KV::CodeNode* precedingNode, const QString& lineText,
                           QStringView keyText, unsigned int key, unsigned int keyStart,
                           unsigned int keyEnd, bool enabled);

private:
    std::unique_ptr<MCodeFilePrivate> d;
};

// Reads a fragment of a line with one of the parser's readers, so that each reader can be
// checked on its own; reports go to `syntax` (may be null). The first token is current on
// construction. One reader at a time per parser, and none during parseLine().
class MCodeFile::FragmentReader
{
public:
    FragmentReader(MCodeFile& file, const QString& text, MParserSyntax* syntax,
                   quint32 version = 0x02000000);
    ~FragmentReader();
    FragmentReader(const FragmentReader&) = delete;
    FragmentReader& operator=(const FragmentReader&) = delete;

    MToken token() const;
    QString tokenString() const;
    // Expression nesting left over, and whether the last expression read was nil.
    int depth() const;
    bool nil() const;

    void next();
    bool match(MToken expected, MParserSyntax::TokenType type, bool advance);
    bool match(MToken expected, unsigned index, unsigned count, MParserSyntax::TokenType type,
               bool advance);
    void matchRedirection(MExpContext context, const QString& word);
    bool checkVersioning(MParserSyntax::TokenType type, const MVersionedInfo& item, int start);
    bool matchCmdKey();

    bool parseIntVec(QList<QVariant>& out, const QList<QVariant>& defaults, unsigned count,
                     const MOptionalValue* modes);
    bool parseFloatVec(QList<QVariant>& out, const QList<QVariant>& defaults, unsigned count,
                       const MOptionalValue* modes);
    // The id read goes to `out`, which stays as it was when nothing is stored.
    void parseKeyword(const MParamInfo* param, bool store, QVariant& out);
    bool parseHitFlags(const char* letters, const MHitFlags* values, unsigned char count,
                       unsigned char& flags);
    void parseHitAttr(unsigned char* attr);
    bool parseValue(const MParamInfo& param, const QList<QVariant>& defaults, int fileType,
                    bool canParseCode, bool charactersBlock, uint& key, QVariant& value);
    void parseLogicExp(MOptionalValue mode, bool nil, MExpContext context);

private:
    // The lexer reads the text in place: both live as long as the reader.
    const QString m_text;
    std::unique_ptr<MCodeLexer> m_lexer;
    // The parse state of the file read from; the file keeps it.
    MCodeFilePrivate& m_parser;
};
