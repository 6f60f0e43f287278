#pragma once

#include "mugenglobal.h"

#include "kv/code/codeparser.h"

#include <QObject>
#include <QStringList>

class MCodeFilePrivate;
class MGroup;
class MValue;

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

    enum BGType : quint32 {
        AnimBG = 44,
        NormalBG = 45,
        ParallaxBG = 46,
        DummyBG = 47,
    };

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

    KeywordInt keyIntFromKeyword(const QString& word) const;
    void registerKeyword(const QString& word, KeywordInt id);
    static QString versionName(quint32 code);

    // The node of one line: the old node refreshed, a new node after `preceding` (the
    // root when null), or null. Reports go to `syntax` when it is given; the nodes do not
    // depend on it. May change the root's file kind and version.
    KV::CodeNode* parseLine(const QString& text, const QTextBlock& block, KV::CodeNode* oldNode,
                            KV::CodeNode* preceding, KV::RootCode& root,
                            KV::CodeParserSyntax* syntax) override;

    // The value of a parameter line whose name the lexer has just read (in the select
    // file's character list: stands on). Null when nothing was stored or the parameter is
    // unknown; `oldNode` when it was refreshed.
    MValue* parseParameter(const MGroup* block, const QTextBlock& line, KV::CodeNode* oldNode,
                           KV::CodeNode* precedingNode, const QString& lineText,
                           const QString& keyText, unsigned int key, unsigned int keyStart,
                           unsigned int keyEnd, bool enabled);

    MCodeFilePrivate* privatePart() const { return d; }

private:
    MCodeFilePrivate* d;
};
