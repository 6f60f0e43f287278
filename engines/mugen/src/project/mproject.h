#pragma once

#include "mugenglobal.h"

#include "kv/project/project.h"

#include <QColor>
#include <QMap>
#include <QSize>
#include <QStringList>
#include <QVector>

class MCodeDocument;
class MSingletonGroup;
class MSprites;
class MValue;

namespace KV {
class Archive;
class JobStats;
class ParentProject;
class ProjectFile;
} // namespace KV

// One unit of engine content (a character, stage, storyboard, screenpack, font, select or
// fight screen) around its definition document: it finds and loads the member files the
// definition names, fills new projects from the built-in templates, follows the unit's
// name, coordinate space and scale as the definition is edited, and saves everything into
// another folder or archive.
class MProject : public KV::Project
{
    Q_OBJECT
public:
    enum ProjectType { Character = 0, Stage = 1, Storyboard = 2, Motif = 3, Font = 4, Select = 5, Fight = 6 };
    // The types under which members are registered (and listed, up to BackgroundFile).
    enum FileType {
        MainFile = 0,
        SpriteFile = 1,
        SoundFile = 2,
        AnimationFile = 3,
        StateFile = 4,
        CommandFile = 6,
        BackgroundFile = 7,
        SelectDefinition = 8,
        FightDefinition = 9,
        FontDefinition = 10,
        StoryboardDefinition = 11,
    };
    // Flags of the new-project constructor.
    enum NewFlag : unsigned {
        NewHighlight = 0x2,
        NewModel = 0x4,
        NewEmpty = 0x8,
        NewUnregisteredMain = 0x10,
    };
    // Flags of the open constructor (bit 0 goes to every member's load).
    enum OpenFlag : unsigned {
        OpenPassedToLoad = 0x1,
        OpenWithoutSoundsAndStates = 0x400,
        OpenTextureUpload = 0x800,
    };

    // One command of a character's command file as a published move list shows it.
    struct CommandInfo
    {
        QString name;
        QString command;
        bool included;
    };

    // The choices of an HTML export. `text` is markup already (escaped, line breaks as
    // "<br/>"); every other text is escaped by the export.
    struct HTMLInfo
    {
        QString layout; // the layout's "layout.html"
        QString email;
        QString homepage;
        QString title;
        QString text;
        bool horizontalLine = false;
        bool boldNames = false;
        bool useEmulator = false;
        bool sharedPalette = false;
        int frameStart = 0;
        int duration = 0;  // ticks
        int frameRate = 0; // captures per second, 1 to 60
        QColor background;
        QSize staticSize = QSize(-1, -1);
        QSize gifSize = QSize(-1, -1);
    };

    // What an HTML export could not do, one message per failure for the user.
    struct HTMLReport
    {
        enum Failure : unsigned { PageFailed = 0x1, EmulatorFailed = 0x2, PicturesFailed = 0x4, KeyImagesFailed = 0x8 };
        unsigned failures = 0;
        QStringList messages;
    };

    // A new project of `type` (0 to 6) from the built-in templates.
    MProject(KV::ParentProject* parent, int type, unsigned flags);
    // A project around a definition the caller has read; the project takes the caller's
    // reference on `mainDocument` and loads the members, reporting to `stats` when given.
    MProject(KV::ParentProject* parent, MCodeDocument* mainDocument, KV::JobStats* stats, unsigned flags);
    ~MProject() override;

    // A new, empty, unnamed member of a file type, with the kind and version of
    // `mainDocument` where they matter (may be null). The caller owns the one reference.
    static KV::ProjectFile* createFile(int type, MCodeDocument* mainDocument);

    void release() override;
    QString name() const override;
    QString versionString() const override;
    QPair<qint32, qint32> localCoord() const override;
    QPair<qreal, qreal> scale() const override;
    // The members the definition names that exist in the project's archive.
    void fileList(QList<FileInfo>& list) const override;
    // Palette number -> palette file (relative to the parent's base path) of a character.
    void paletteFileList(QMap<unsigned, QString>& palettes) const;
    // Outside members ("../") are stored beside the definition under a free name, which the
    // definition then names. False when the archive is read-only or a write failed.
    bool saveAll(KV::Archive& archive, const QString& folder, bool copy, QStringList* saved) override;
    // A copy for a run into `folder` that overwrites nothing: every member goes there under
    // its file name or, when that is taken, a free one, which the copied definition (saved
    // as `mainName`) then names. `created` receives each path written, also when a write
    // fails; false when one did (the copy stops there).
    bool saveRunCopy(KV::Archive& archive, const QString& folder, const QString& mainName, QStringList& created);

    // The commands of the first command file, in file order; the AI's commands and long
    // motions start left out. Empty without a command file.
    QVector<CommandInfo> exportCommands() const;
    // Writes a web page of a character, stage or storyboard from a layout, with its pictures
    // in the folder "images" beside it. True when the page was written; a refused or failed
    // export leaves an existing page as it was. What failed goes to `report` when given.
    bool exportToHTML(const QString& fileName, const HTMLInfo& info, const QVector<CommandInfo>& commands,
                      KV::JobStats* stats, HTMLReport* report = nullptr) const;

    bool isChar() const;
    // The folder above the project that holds the engine's "data" folder; empty when none.
    QString enginePath() const;
    MCodeDocument* mainDocument() const;

private:
    void watchMainDocument();
    void valueChanged(int reason, const MSingletonGroup* group, const MValue* value);
    void addMember(KV::ProjectFile* file, int type);
    KV::ProjectFile* addNewMember(int type);
    void fillFromTemplates(int type);
    void openMembers(KV::JobStats* stats, unsigned flags);
    void openCharacter(const QList<FileInfo>& list, KV::JobStats* stats, unsigned flags);
    void openMotif(const QList<FileInfo>& list, KV::JobStats* stats, unsigned flags);
    void openFight(const QList<FileInfo>& list, KV::JobStats* stats, unsigned flags);
    void openStoryboard(const QList<FileInfo>& list, KV::JobStats* stats, unsigned flags);
    // A member read from `path` of the project's archive.
    void openMember(KV::ProjectFile* file, int type, const QString& path, unsigned flags,
                    KV::JobStats* stats = nullptr);
    void loadPalettes(MSprites& sprites);
    // Copies the palette files the definition names from storage into folder of target.
    bool copyPaletteFiles(KV::Archive& target, const QString& folder) const;
    bool savePalettes(KV::Archive& archive, const QString& folder) const;
    QString memberPath(const QString& relative) const;
    // enginePath() with its "/", or empty.
    QString engineRoot() const;
    unsigned undoLimit() const;
    QStringList definitionLines() const;
    // Stores the members outside the project's folder in `folder` of `archive` and names
    // them so in `lines`; true when a line changed. A failed write clears `written`.
    bool renameOutsideMembers(KV::Archive& archive, const QString& folder, bool copy, QStringList& lines,
                              bool& written);
    // The free name under which the member `path` is stored in `destination`.
    QString storeOutsideMember(KV::Archive& archive, const QString& destination, const QString& path, bool copy,
                               bool& written);
    // Points the member's key line at `name`; true when the line has a value to replace.
    static bool nameMember(QStringList& lines, const MValue* value, const QString& name);
    bool writeDefinitionCopy(KV::Archive& archive, const QString& target, const QString& text) const;
    // The definition takes these lines (as many as it has) as one edit.
    void takeLines(const QStringList& lines);

    QString infoName;
    QString infoDisplayName;
    QSize localCoordinates = QSize(320, 240);
    double stageScaleX = 1.0;
    double stageScaleY = 1.0;
};

// The project type a definition document makes: its kind below 8, else a character.
int projectType(const MCodeDocument* document);

// The project's exportCommands(), for callers that find the plug-in's symbols by name.
KV_ENTRY_POINT QVector<MProject::CommandInfo> exportProjectCommands(MProject* project);
// The project's exportToHTML(), for callers that find the plug-in's symbols by name.
KV_ENTRY_POINT bool exportProjectToHTML(MProject* project, const QString& fileName, const MProject::HTMLInfo& info,
                                        const QVector<MProject::CommandInfo>& commands, KV::JobStats* stats);
