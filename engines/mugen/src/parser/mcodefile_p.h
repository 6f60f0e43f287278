#pragma once

#include "mugenglobal.h"

#include "parser/mdescriptorids.h"
#include "parser/mnumberedheaders.h"
#include "parser/mparsersyntax.h"
#include "parser/mtoken.h"
#include "parser/mtrigger.h"
#include "parser/mversionedinfo.h"

#include <QHash>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringView>
#include <QVector>
#include <QList>
#include <QVariant>

class MCodeFile;
class MCodeLexer;
class MGroup;
class MValue;
struct MGroupInfo;
struct MParamInfo;
struct MHitFlags;
class QXmlStreamReader;

class QTextBlock;

namespace KV {
class CodeNode;
class ParentCode;
class RootCode;
}

// The parse state of the line being parsed, the descriptor's tables and the registry.
class MCodeFilePrivate : public QObject
{
public:
    // What a header of a block kind reads after its block word.
    struct HeaderRules
    {
        bool number = false;
        bool name = false;
        bool naming = false;
        bool definition = false;
    };

    explicit MCodeFilePrivate(MCodeFile* owner = nullptr);
    ~MCodeFilePrivate() override;

    // A missing keyword, and vector components the text leaves out.
    static constexpr uint InvalidKeyInt = MDescriptorIds::InvalidKey;
    static const int InvalidInt;
    static const float InvalidFloat;
    // How deep expressions may nest before the rest of the line is refused.
    static constexpr int MaxExpressionDepth = 256;

    // Parse state of the current line.
    MParserSyntax* syntax = nullptr;
    MCodeLexer* lexer = nullptr;
    MToken token = MToken::EndOfLine;
    KV::RootCode* root = nullptr;
    bool nil = false;
    // The document's engine version code, taken from the root for each line.
    quint32 version = 0x05000000;
    // Expression nesting; past the limit the rest of the line is refused once and
    // the reports of the unwinding levels are left out.
    int depth = 0;
    bool expressionAborted = false;
    // One message per fault: after the first message of a line the rest of its reports
    // are the echo of that fault.
    bool lineFaulted = false;
    // Inside a value the engine evaluates as an expression, where text it cannot read
    // makes it refuse the file; elsewhere it ignores or misreads such text.
    bool evaluating = false;
    // Whether tokens left after the value are part of what the engine evaluates.
    bool leftoverRefused = false;
    // The node before the parameter line being read and its parameter number.
    KV::CodeNode* preceding = nullptr;
    uint parameterNumber = 0;
    MCodeFile* owner;
    // The section found for the last line read, by the node before it: the lines of a block
    // are read one after the other, and each would otherwise walk back over all the lines
    // above it. A node is known by its pool serial, so a reused block is never taken for it.
    struct LastSection
    {
        const KV::CodeNode* preceding = nullptr;
        quint64 serial = 0;
        KV::CodeNode* section = nullptr;
    } lastSection;

    // Block records by file kind and block id.
    QMap<uint, MGroupInfo*> groups[11];

    QHash<QString, uint> keywordIds;
    QMap<uint, QString> keywordNames;
    quint32 nextStateKeyword = 132;
    quint32 nextKeyword = 195;
    QString lowerWord;

    QMap<uint, MTrigger*> triggers;
    QMap<uint, QVector<uint>> consts;

    bool descriptorRead = false;

    QString registerKeyword(const QString& word, uint id);
    uint keywordInt(const QString& word, bool stateClass);
    uint keywordToInt(const QString& word) const;
    // The word as QString::toLower gives it, in a buffer kept for the next word, so that a
    // keyword lookup allocates nothing. Valid until the next call.
    const QString& lowered(QStringView word);
    // Whether the (lower-case) word is a numbered word whose index does not fit a key.
    bool indexOutOfRange(const QString& word) const;
    QString intToKeyword(uint id) const;
    static quint32 decodeVersion(const QStringRef& text, quint32 fallback);
    static int decodeFile(const QString& word);

    void registerBuiltinKeywords();

    // Token matching and version checks.
    void next();
    void syntaxOK(MParserSyntax::TokenType type);
    bool match(MToken expected, MParserSyntax::TokenType type, bool advance);
    bool match(MToken expected, unsigned index, unsigned count, MParserSyntax::TokenType type,
               bool advance);
    void matchRedirection(MExpContext context, QStringView word);
    bool checkVersioning(MParserSyntax::TokenType type, const MVersionedInfo& item, int start);

    // Vector, keyword and hit value readers.
    bool parseIntVec(QList<QVariant>& out, const QList<QVariant>& defaults, unsigned int count,
                     const MOptionalValue* modes);
    bool parseFloatVec(QList<QVariant>& out, const QList<QVariant>& defaults, unsigned int count,
                       const MOptionalValue* modes);
    // The id read goes to `out`, which stays as it was when nothing is stored.
    void parseKeyword(const MParamInfo* param, bool store, QVariant& out);
    // The id a keyword value stands for, reporting a word the record does not take;
    // InvalidKeyInt when the value is unusable.
    uint keywordValue(const MParamInfo& param, const QString& word);
    uint keywordByInitial(const MParamInfo& param, const QString& word) const;
    bool parseHitFlags(const char* letters, const MHitFlags* values, unsigned char count,
                       unsigned char& flags);
    void parseHitAttr(unsigned char* attr);

    // The value of a parameter line after its name: index, "=", prefix letter and the
    // value by the record's type. `value` takes the stored value and is left as it was
    // when none is stored; `key` gains the index of an indexed parameter. False when the line
    // cannot give a value (an index beyond the key's room).
    bool parseValue(const MParamInfo& param, const QList<QVariant>& defaults, int fileType,
                    bool canParseCode, bool charactersBlock, uint& key, QVariant& value);

    // Lines, headers and parameter lines.
    KV::CodeNode* parseLine(const QString& text, const QTextBlock& block, KV::CodeNode* oldNode,
                            KV::CodeNode* preceding, KV::RootCode& root, MParserSyntax* sink);
    MValue* parseParameter(const MGroup* block, const QTextBlock& line, KV::CodeNode* oldNode,
                           KV::CodeNode* precedingNode, const QString& lineText,
                           QStringView keyText, uint key, uint keyStart, uint keyEnd,
                           bool enabled);
    // The built-in record of a parameter of the block, with the defaults of its left-out
    // components; null sends the parameter to the descriptor. May set the document's kind
    // and version.
    const MParamInfo* builtinRecord(uint blockId, uint number, QList<QVariant>& defaults);
    quint32 readVersion();
    QVariant readLocalCoord();
    void checkCharacter();

    // Expressions and triggers.
    void parseLogicExp(const MOptionalValue& mode, bool nil, MExpContext context);
    void parseBitExp(const MOptionalValue& mode, bool nil, MExpContext context);
    void parseEqualExp(const MOptionalValue& mode, bool nil, MExpContext context);
    void parsePlusMinusExp(const MOptionalValue& mode, bool nil, MExpContext context);
    void parseTimesOverModExp(const MOptionalValue& mode, bool nil, MExpContext context);
    void parseValueExp(const MOptionalValue& mode, bool nil, MExpContext context);
    // `name` is the current token's text, a view the next token overwrites.
    void parseTriggerExp(const MOptionalValue& mode, bool nil, MExpContext context,
                         unsigned int redirection, QStringView name, unsigned int trigger);
    void parseTriggerConst(unsigned int trigger);
    bool matchCmdKey();
    void readDescriptor(const QString& path, QStringList& errors);

private:
    void readFile(QXmlStreamReader& xml, QStringList& errors);
    void readBlock(QXmlStreamReader& xml, int fileType, QStringList& errors);
    void readParam(QXmlStreamReader& xml, MGroupInfo* group, uint groupId, QStringList& errors);
    void readConsts(QXmlStreamReader& xml);
    void readTrigger(QXmlStreamReader& xml);
    uint lookupReference(const QString& word) const;
    // The id of the pattern word ("pal*") a numbered word ("pal3") stands for, with its
    // index (saturated above the largest); InvalidKeyInt when there is none.
    uint patternKeyword(const QString& word, quint64& index) const;

    template <class T>
    bool parseVec(QList<QVariant>& out, const QList<QVariant>& defaults, unsigned int count,
                  const MOptionalValue* modes);
    // Whether a report goes to the sink, and then the line's fault is told.
    bool takesReport();
    void error(MParserSyntax::TokenType type, const QString& message, int start, int end);
    void errorOnToken(MParserSyntax::TokenType type, const QString& message);
    void warning(MParserSyntax::TokenType type, const QString& message, int start, int end);
    void warningOnToken(MParserSyntax::TokenType type, const QString& message);
    // Text that does not match: an error where the engine evaluates it, else a warning.
    void mismatchOnToken(MParserSyntax::TokenType type, const QString& message);
    void reportLeftover(int start, int end);
    QString tokenText() const;
    void parseCloseInterval();
    void parseTriggerArgs(const MTrigger& trigger, unsigned int number, const MOptionalValue& mode,
                          bool nil, MExpContext context);
    void parseOperatorNumber(bool required);
    void matchNumber();
    void parseTriggerWord(const MTrigger& trigger);
    uint triggerNumber(QStringView name);
    bool tooDeep();
    bool parseIndex(uint& key);
    void parsePrefix(const MParamInfo& param);
    void parseNumberList(const MParamInfo& param, bool floats, int valueStart, QList<QVariant>& out);
    void parseKeywordList(const MParamInfo& param, QList<QVariant>& out);
    void parseExpressions(const MParamInfo& param, int count, MExpContext context);
    bool commaFor(const MParamInfo& param, unsigned index, unsigned count);

    int fileType() const;
    void setFileType(int kind);
    void setVersion(quint32 code);
    KV::CodeNode* parseDisabledLine(const QString& text, const QTextBlock& block,
                                    KV::CodeNode* oldNode, KV::CodeNode* preceding,
                                    MParserSyntax* sink);
    void reportHeader(MParserSyntax::TokenType type, int start);
    KV::CodeNode* parseHeader(const QString& text, const QTextBlock& block, KV::CodeNode* oldNode,
                              KV::CodeNode* preceding);
    KV::CodeNode* parseHeaderWord(const QTextBlock& block, KV::CodeNode* oldNode,
                                  KV::CodeNode* preceding, int start);
    KV::CodeNode* singleton(const QTextBlock& block, KV::CodeNode* oldNode, KV::CodeNode* preceding,
                            uint id, const char* prefix);
    void inferKind(uint id);
    KV::CodeNode* endEarlyHeader(KV::CodeNode* node, uint id, int start);
    // Warns on a numbered header that repeats an earlier one of its document.
    void reportRepeat(const KV::CodeNode* header, MNumberedHeaders::Kind kind, int number, int start);
    KV::CodeNode* parseHeaderRest(const QTextBlock& block, KV::CodeNode* oldNode,
                                  KV::CodeNode* preceding, int start, uint id, const QString& word,
                                  const char* prefix);
    // Reports the required parameters the block lacks and notes them on the header.
    void reportMissing(MGroup* group, int start);
    KV::CodeNode* newHeaderNode(const QTextBlock& block, KV::CodeNode* preceding, uint id,
                                const HeaderRules& rules, const QString& word, const char* prefix,
                                bool numberRead, int number, const QString& name);
    // The block header or animation that a line after `preceding` lies in: the first at or
    // before it; null when there is none.
    KV::CodeNode* sectionAfter(KV::CodeNode* preceding);
    KV::CodeNode* parseBlockLine(const QString& text, const QTextBlock& block, KV::CodeNode* oldNode,
                                 KV::CodeNode* preceding);
    KV::CodeNode* parseTypeLine(const QTextBlock& block, KV::CodeNode* oldNode,
                                KV::CodeNode* preceding, MGroup* group);
    void announceBlockChange(KV::ParentCode* block);
    KV::CodeNode* parseAnimationLine(const QTextBlock& block, KV::CodeNode* oldNode,
                                     KV::CodeNode* preceding);
    KV::CodeNode* parseFrame(const QTextBlock& block, KV::CodeNode* oldNode, KV::CodeNode* preceding,
                             bool store);
    KV::CodeNode* parseBox(const QTextBlock& block, KV::CodeNode* oldNode, KV::CodeNode* preceding,
                           uint list, bool store);
    bool emptyValue(const MParamInfo& param, const QString& lineText) const;
    const MParamInfo* filesRecord(uint number);
    const MParamInfo* elementRecord(uint type, uint number, QList<QVariant>& defaults);
    bool versionDeclaredBefore() const;
    // Whether a line below, read in an earlier pass, declares the version.
    bool versionDeclaredAfter() const;
    void applyVersionRule();
    QString rawUntilComma();
};
