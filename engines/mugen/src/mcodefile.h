#pragma once

#include "mugenglobal.h"

#include <QObject>
#include <QStringList>

class MCodeFilePrivate;

// The parser of the engine's definition files: the keyword registry and the tables of the
// syntax descriptor. One object serves the whole process.
class KV_EXPORT MCodeFile : public QObject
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

    MCodeFilePrivate* privatePart() const { return d; }

private:
    MCodeFilePrivate* d;
};
