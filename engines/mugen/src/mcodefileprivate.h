/*
 * Holds the state behind MCodeFile: the parse position in the current line, the tables filled from
 * the syntax descriptor and the word registry. The registry is a pair of maps, word to id and id
 * to word, so a change to one has to be matched in the other. The private read functions take one
 * QXmlStreamReader by reference, so each continues from where its caller left the stream.
 */
#pragma once

#include "mugenglobal.h"

#include <QHash>
#include <QMap>
#include <QObject>
#include <QString>
#include <QVector>

class MCodeLexer;
class MParserSyntax;
struct MGroupInfo;
struct MParamInfo;
struct MTrigger;
class QXmlStreamReader;

namespace KV {
class RootCode;
}

// The parse state of the line being parsed, the descriptor's tables and the registry.
class KV_EXPORT MCodeFilePrivate : public QObject
{
public:
    MCodeFilePrivate();
    ~MCodeFilePrivate() override;

    // Parse state of the current line.
    MParserSyntax* syntax = nullptr;
    MCodeLexer* lexer = nullptr;
    int token = 0;
    KV::RootCode* root = nullptr;
    bool nil = false;

    // Block records by file kind and block id.
    QMap<uint, MGroupInfo*> groups[11];

    QHash<QString, uint> keywordIds;
    QMap<uint, QString> keywordNames;
    // Starts 63 below nextKeyword, which leaves ids 132 to 194 between the two starting values.
    quint32 nextStateKeyword = 132;
    quint32 nextKeyword = 195;

    QMap<uint, MTrigger*> triggers;
    QMap<uint, QVector<uint>> consts;

    bool descriptorRead = false;

    QString registerKeyword(const QString& word, uint id);
    uint keywordInt(const QString& word, bool stateClass);
    uint keywordToInt(const QString& word) const;
    QString intToKeyword(uint id) const;
    static quint32 decodeVersion(const QStringRef& text, quint32 fallback);
    static int decodeFile(const QString& word);

    void registerBuiltinKeywords();
    void readDescriptor(const QString& path, QStringList& errors);

private:
    void readFile(QXmlStreamReader& xml, QStringList& errors);
    void readBlock(QXmlStreamReader& xml, int fileType, QStringList& errors);
    void readParam(QXmlStreamReader& xml, MGroupInfo* group, uint groupId, QStringList& errors);
    void readConsts(QXmlStreamReader& xml);
    void readTrigger(QXmlStreamReader& xml);
    uint lookupReference(const QString& word) const;
};
