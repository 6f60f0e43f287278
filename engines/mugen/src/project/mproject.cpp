/*
 * Builds, opens and saves projects, each gathered around one main definition document whose values
 * name the other files. Opening goes from those values through memberValues(), memberType() and
 * writtenPath() to resolveMembers(), and the resulting list decides which files are made and read.
 * Saving elsewhere and copying for a run use the same list to store files and rewrite the
 * definition lines naming them. A listener on the main document keeps the name, coordinates and
 * stage scale current. A new file starts with one reference, which the project takes over when
 * addFile() succeeds and the maker releases when it does not.
 */
#include "mproject.h"

#include "animation/manimations.h"
#include "background/mbackgrounds.h"
#include "document/mcodedocument.h"
#include "document/mvarcodedocument.h"
#include "media/mpalette.h"
#include "media/mpalettes.h"
#include "media/msounds.h"
#include "media/msprites.h"
#include "nodes/mcommand.h"
#include "nodes/mcommands.h"
#include "nodes/mgroup.h"
#include "nodes/msingletongroup.h"
#include "nodes/mvalue.h"
#include "parser/mcodefile.h"
#include "parser/mdescriptorids.h"

#include "kv/archive/archive.h"
#include "kv/core/jobstats.h"
#include "kv/image/paletteobject.h"
#include "kv/project/parentproject.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTextBlock>
#include <QTextCodec>
#include <QTextCursor>

#include <algorithm>

namespace {

using namespace MDescriptorIds;

// Used when the main document has no "undo_limit" option of its own.
constexpr unsigned DefaultUndoLimit = 64;
// Added to the load flags of sprite archives only; the other members get the caller's bits alone.
constexpr unsigned RemoveDuplicatesFlag = 0x1000;
// Tells the sprite archive that its palettes are a character's.
constexpr unsigned CharacterSpritesFlag = 0x400;
constexpr quint32 Version10 = 0x02000000;
constexpr quint32 Version11 = 0x03000000;

quint32 keyId(const MValue* value)
{
    return numberOf(value->key());
}

QString templateText(const char* name)
{
    // A template that is not in the resources gives an empty string, so the new project starts
    // with an empty document instead of failing.
    QFile file(QStringLiteral(":/mugen_templates/templates/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

// The kind of the main document of a new project of each type. A new fight screen is
// checked as the fight file it becomes once saved and opened.
MCodeFile::FileType newMainKind(int type)
{
    // The cast holds only while MProject's types from Character to Fight have the same numbers as
    // MCodeFile's file types; projectType() makes the same trip back.
    return type >= MProject::Character && type <= MProject::Fight ? MCodeFile::FileType(type)
                                                                  : MCodeFile::NoFile;
}

// The member type a definition key names in a project of `projectType`, or -1.
int memberType(int projectType, quint32 key)
{
    // Storyboard, select, fight and font definitions get a type here so that fileList() lists them
    // and the copying code sees them; of these, only the select screen is opened, by openMotif().
    // Font and Select projects reach the default and have no members.
    switch (projectType) {
    case MProject::Character:
        switch (key) {
        case Key::Anim:
            return MProject::AnimationFile;
        case Key::Cmd:
            return MProject::CommandFile;
        case Key::Cns:
        case Key::St:
        case Key::StN:
        case Key::StCommon:
            return MProject::StateFile;
        case Key::Sprite:
            return MProject::SpriteFile;
        case Key::Sound:
            return MProject::SoundFile;
        case Key::IntroStoryboard:
        case Key::EndingStoryboard:
            return MProject::StoryboardDefinition;
        default:
            return -1;
        }
    case MProject::Stage:
    case MProject::Storyboard:
        return key == Key::Spr ? MProject::SpriteFile : -1;
    case MProject::Motif:
        switch (key) {
        case Key::Spr:
            return MProject::SpriteFile;
        case Key::Snd:
            return MProject::SoundFile;
        case Key::LogoStoryboard:
        case Key::IntroStoryboard:
            return MProject::StoryboardDefinition;
        case Key::Select:
            return MProject::SelectDefinition;
        case Key::Fight:
            return MProject::FightDefinition;
        case Key::FontN:
            return MProject::FontDefinition;
        default:
            return -1;
        }
    case MProject::Fight:
        switch (key) {
        case Key::Snd:
        case Key::CommonSnd:
            return MProject::SoundFile;
        case Key::Sff:
        case Key::FightFxSff:
            return MProject::SpriteFile;
        case Key::FightFxAir:
            return MProject::AnimationFile;
        default:
            return -1;
        }
    default:
        return -1;
    }
}

void appendValues(QList<const MValue*>& values, const MGroup* group)
{
    if (!group)
        return;
    // A line commented out names nothing.
    for (const KV::ValueCode* node : group->values())
        if (const auto* value = dynamic_cast<const MValue*>(node))
            if (value->isEnabled())
                values.append(value);
}

// The background definition blocks ([BGDef], [TitleBGDef], ...) in document order. They
// are no top-level blocks of the document's block list, so the lines are walked.
QList<const MGroup*> backgroundDefinitions(const MCodeDocument& document)
{
    QList<const MGroup*> definitions;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const auto* group = dynamic_cast<const MGroup*>(document.nodeInBlock(block));
        // A block's node stands on its header line only.
        if (group && group->key() == Block::BGDef && group->block() == block)
            definitions.append(group);
    }
    return definitions;
}

// The values of the blocks that name a project's members, in document order.
QList<const MValue*> memberValues(const MCodeDocument& document, int projectType)
{
    // This order is also the order of opening. For a character the [Files] values come before
    // those of [Arcade], and for a motif before those of the backgrounds, wherever the blocks
    // stand in the text.
    QList<const MValue*> values;
    switch (projectType) {
    case MProject::Character:
        appendValues(values, document.group(Block::Files));
        // A character names its storyboards in [Arcade], not in [Files].
        appendValues(values, document.group(Block::Arcade));
        break;
    case MProject::Fight:
        appendValues(values, document.group(Block::Files));
        break;
    case MProject::Stage:
        for (const MGroup* definition : backgroundDefinitions(document))
            appendValues(values, definition);
        break;
    case MProject::Storyboard:
        appendValues(values, document.group(Block::SceneDef));
        break;
    case MProject::Motif: {
        appendValues(values, document.group(Block::Files));
        for (const MGroup* definition : backgroundDefinitions(document))
            appendValues(values, definition);
        break;
    }
    default:
        break;
    }
    return values;
}

// The file a member value names, as written, with the project type's lookup rules.
QString writtenPath(int projectType, const MValue* value)
{
    // "stages/kfm.sff" in a stage becomes "kfm.sff", to be looked up beside the definition. A
    // motif's font "a.fnt" becomes "../font/a.fnt"; an empty value gets no prefix, so
    // resolveMembers() can still see that it is empty.
    QString text = value->asString();
    if ((projectType == MProject::Stage || projectType == MProject::Storyboard) &&
        text.startsWith(QLatin1String("stages/"), Qt::CaseInsensitive))
        text.remove(0, 7);
    if (projectType == MProject::Motif && keyId(value) == Key::FontN && !text.isEmpty())
        text.prepend(QStringLiteral("../font/"));
    return text;
}

// The "stages/" that writtenPath drops from the front of a stage's member value, as written.
QString writtenPrefix(int projectType, const MValue* value)
{
    // For "Stages/kfm.sff" the result is "Stages/", in the case it was typed in. A font path is
    // longer after writtenPath() than before, so the test fails and no prefix is returned.
    const QString text = value->asString();
    const QString written = writtenPath(projectType, value);
    return text.endsWith(written) ? text.left(text.length() - written.length()) : QString();
}

// The folder above `folder` (which ends with "/"), with its own "/".
// A command file is listed through its command list, which holds the document; the list
// is registered before the text arrives so that the commands find it as they are parsed.
KV::ProjectFile* newCommandFile(quint32 version, bool versioned)
{
    auto* document = new MVarCodeDocument(MCodeFile::CommandFile);
    if (versioned)
        document->setVersion(version);
    auto* commands = new MCommands(document);
    document->registerNodeFile(commands, KV::CodeNode::Group, MCommands::NodeIndex);
    // Gives up the reference made by new. From here the command list's own hold keeps the document
    // alive, so the list is the one object the caller has to release.
    document->release();
    return commands;
}

// An animation file is listed through its animation list, which holds the document.
KV::ProjectFile* newAnimationFile(quint32 version, bool versioned)
{
    auto* document = new MCodeDocument(MCodeFile::AnimationFile);
    document->setOption(QStringLiteral("modelCode"), false);
    if (versioned)
        document->setVersion(version);
    auto* animations = new MAnimations(document);
    document->registerNodeFile(animations, KV::CodeNode::Animation, 0);
    document->release();
    return animations;
}

// The AI's commands and long motions are not part of a published move list at first.
bool startsIncluded(const MCommand& command)
{
    // The name test is case-sensitive: "AI_1" and "AIR" are left out, "fail" is not.
    const QString name = command.name();
    if (name.contains(QLatin1String("CPU")) || name.contains(QLatin1String("AI")))
        return false;
    // Only a motion of three or more parts with a time below 2 is left out: "D, DF, F, x" has
    // three commas, so it is included with time 15 and not with time 1.
    return command.time() >= 2 || command.keys().count(QLatin1Char(',')) <= 1;
}

QString folderAbove(const QString& folder)
{
    // The last character is cut off first, because path() of "/mugen/data/big/" would only drop
    // the slash; without it the result is "/mugen/data/".
    return QFileInfo(folder.left(folder.length() - 1)).path() + QLatin1Char('/');
}

// A screenpack's file: in its folder, the folder above or the engine's root, where a font
// may also be named as in the fonts folder beside the screenpack.
QString resolveMotifFile(KV::Archive& archive, const QString& folder, const QString& engineRoot,
                         const QString& text, const QString& written)
{
    QString resolved = KV::fixFileCase(folder, archive, text);
    // Each round first tests the candidate of the round before and only then makes the next one,
    // so the last candidate leaves the loop untested. resolveMembers() tests the result again and
    // drops it if it does not exist.
    for (const QString& other : {folder, folderAbove(folder), engineRoot}) {
        if (archive.fileExists(resolved))
            break;
        if (!other.isEmpty())
            resolved = KV::fixFileCase(other, archive, written);
    }
    return resolved;
}

// A name the definition's decoding garbled (a few bytes of one legacy code page that the
// detection took for another): its bytes in that decoding, read in each code page names of
// the engine's files come in. The name as written when none of them finds a file.
QString resolveInCodePages(const QString& folder, KV::Archive& archive, const QString& text,
                           const QString& documentCodec)
{
    QTextCodec* written = QTextCodec::codecForName(documentCodec.toLatin1());
    // Example: "é.sff" stored as UTF-8 but decoded as ISO-8859-1 reads "Ã©.sff". Encoding it back
    // gives the bytes C3 A9 for the first letter, and the UTF-8 round then finds the file.
    const QByteArray bytes = written ? written->fromUnicode(text) : QByteArray();
    const bool ascii = std::all_of(bytes.begin(), bytes.end(), [](char c) { return uchar(c) < 0x80; });
    if (!ascii) {
        for (const char* name : {"UTF-8", "Shift-JIS", "GBK", "CP949", "ISO-8859-1"}) {
            QTextCodec* codec = QTextCodec::codecForName(name);
            const QString resolved = codec ? KV::fixFileCase(folder, archive, codec->toUnicode(bytes)) : QString();
            if (codec && codec != written && archive.fileExists(resolved))
                return resolved;
        }
    }
    return KV::fixFileCase(folder, archive, text);
}

// One member value of the definition and the file it resolved to.
struct Member
{
    KV::Project::FileInfo info;
    // Borrowed from the document's nodes. renameOutsideMembers() is done with its list before
    // takeLines() edits the text, and that order has to stay.
    const MValue* value;
};

// Every member value whose file exists, in document order; unless `everyValue`, a state
// file named twice (also in another case, as "cns" and "st" often name it) is listed at
// its first key only. `engineRoot` (ending with "/") may be empty.
QList<Member> resolveMembers(const MCodeDocument& document, int projectType, KV::Archive& archive,
                             const QString& folder, const QString& engineRoot, bool everyValue = false)
{
    QList<Member> members;
    QStringList stateFiles;
    for (const MValue* value : memberValues(document, projectType)) {
        const int type = memberType(projectType, keyId(value));
        const QString text = writtenPath(projectType, value);
        if (type < 0 || text.isEmpty())
            continue;
        QString resolved = projectType == MProject::Motif
            ? resolveMotifFile(archive, folder, engineRoot, text, value->asString())
            : KV::fixFileCase(folder, archive, text);
        if (!archive.fileExists(resolved) && projectType != MProject::Motif)
            resolved = resolveInCodePages(folder, archive, text, document.codecName());
        // A named file that does not exist is dropped without a message, so the lists built from
        // here hold only files that were there.
        if (!archive.fileExists(resolved))
            continue;
        // Relative to the project's folder, so a file outside it begins with "../", which is how
        // renameOutsideMembers() recognises it.
        const QString name = KV::absolutePathToRelative(resolved, folder);
        // The resolved name is compared, not the text in the definition. Saving asks for every
        // value instead, because each line that names a moved file has to be rewritten.
        if (!everyValue && projectType == MProject::Character && type == MProject::StateFile) {
            if (stateFiles.contains(name))
                continue;
            stateFiles.append(name);
        }
        members.append({{type, name}, value});
    }
    return members;
}

// The palette files a character's definition names that exist, in document order; their
// type is no file type of the project's.
QList<Member> paletteMembers(const MCodeDocument& document, KV::Archive& archive, const QString& folder)
{
    QList<const MValue*> values;
    appendValues(values, document.group(Block::Files));
    QList<Member> members;
    for (const MValue* value : values) {
        if (keyId(value) != Key::PalN)
            continue;
        const QString resolved = KV::fixFileCase(folder, archive, value->asString());
        if (archive.fileExists(resolved))
            members.append({{-1, KV::absolutePathToRelative(resolved, folder)}, value});
    }
    return members;
}

// The text range of a parameter's value in its line: behind the "=" and its blanks, up
// to the comment and the blanks before it.
bool valueRange(const QString& line, int& start, int& end)
{
    // "spr = kfm.sff  ; main" gives the range 6 to 13, with end just behind the last character.
    // For "spr =" start and end are both 5, an empty range where a name can still be put in.
    const int equals = line.indexOf(QLatin1Char('='));
    if (equals < 0)
        return false;
    start = equals + 1;
    while (start < line.length() && line.at(start).isSpace())
        ++start;
    end = line.indexOf(QLatin1Char(';'), start);
    if (end < 0)
        end = line.length();
    while (end > start && line.at(end - 1).isSpace())
        --end;
    return true;
}

} // namespace

int projectType(const MCodeDocument* document)
{
    // Counts on the kinds of main documents being numbered below AnimationFile; a document of
    // another kind opens as a character.
    const int kind = int(document->root().fileType());
    return kind >= 0 && kind < MCodeFile::AnimationFile ? kind : MProject::Character;
}

namespace {

// The animation view of the main document, and its backgrounds where its kind has them.
void addMainDocumentViews(KV::Project& project, MCodeDocument* main)
{
    const int type = project.type();
    if (type != MProject::Stage && type != MProject::Storyboard && type != MProject::Motif && type != MProject::Fight)
        return;
    // The animations of these types stand in the definition itself, so the list is made over the
    // main document and no file is read for it. A character gets none, its animations being a
    // member file of their own.
    auto* animations = new MAnimations(main);
    main->registerNodeFile(animations, KV::CodeNode::Animation, 0);
    if (!project.addFile(animations, MProject::AnimationFile))
        animations->release();
    if (type == MProject::Fight)
        return;
    KV::ProjectFile* backgrounds = MBackgrounds::create(main);
    if (!project.addFile(backgrounds, MProject::BackgroundFile))
        backgrounds->release();
}

} // namespace

// The steps depend on their order: the options and the listener are in place before template text
// arrives, so that the text is parsed under them and its name and coordinates reach
// valueChanged(). fileHierarchyChanged is connected last, so that filling the project does not
// announce a change at each step.
MProject::MProject(KV::ParentProject* parent, int type, unsigned flags)
    : KV::Project(parent, type, new MCodeDocument(newMainKind(type)), !(flags & NewUnregisteredMain))
{
    // Unregistered, the main document is held by the base's own reference only.
    if (flags & NewUnregisteredMain)
        mainFile()->release();
    addToParent();
    setOption(QStringLiteral("parseCode"), true, true);
    if (flags & NewModel)
        setOption(QStringLiteral("modelCode"), true, true);
    if (flags & NewHighlight)
        setOption(QStringLiteral("highlightCode"), true, true);
    watchMainDocument();
    addMainDocumentViews(*this, mainDocument());
    if (flags & NewEmpty)
        mainDocument()->setVersion(Version11);
    else
        fillFromTemplates(type);
    connect(mainDocument(), &QTextDocument::contentsChanged, this, &KV::Project::fileHierarchyChanged);
}

MProject::MProject(KV::ParentProject* parent, MCodeDocument* document, KV::JobStats* stats, unsigned flags)
    : KV::Project(parent, projectType(document), document, true)
{
    addToParent();
    watchMainDocument();
    addMainDocumentViews(*this, mainDocument());
    openMembers(stats, flags);
    setSelectedFile(MainFile, 0);
    connect(mainDocument(), &QTextDocument::contentsChanged, this, &KV::Project::fileHierarchyChanged);
}

MProject::~MProject() = default;

// The caller gets one reference, to pass on through addFile() or to release. For animation and
// command files the result is the list over the document, not the document, so fillFromTemplates()
// reaches the command text through MCodeDocument::documentOf(). Without main there is no version
// to copy, and the undo limit passed on is 0.
KV::ProjectFile* MProject::createFile(int type, MCodeDocument* main)
{
    const quint32 version = main ? main->root().version() : 0;
    const unsigned limit = main ? unsigned(qMax(1, main->option(QStringLiteral("undo_limit"),
                                                                 DefaultUndoLimit).toInt()))
                                : 0;
    MCodeDocument* document = nullptr;
    switch (type) {
    case SpriteFile:
        return new MSprites(limit);
    case SoundFile:
        return new MSounds(limit);
    case MainFile:
        document = new MCodeDocument(main ? MCodeFile::FileType(main->root().fileType()) : MCodeFile::NoFile);
        break;
    case AnimationFile:
        return newAnimationFile(version, main != nullptr);
    case StateFile:
        document = new MVarCodeDocument(MCodeFile::StateFile);
        break;
    case CommandFile:
        return newCommandFile(version, main != nullptr);
    default:
        document = new MCodeDocument(MCodeFile::NoFile);
        break;
    }
    if (main)
        document->setVersion(version);
    return document;
}

// The listener and the connections are taken off while mainDocument() is still sure to exist,
// since the base's release may drop its last reference. Projects are not counted here: after this
// call the pointer is dead.
void MProject::release()
{
    // The main document may outlive the project's own part, or go with it.
    mainDocument()->unlistenToChanges(this);
    disconnect(mainDocument(), nullptr, this, nullptr);
    KV::Project::release();
    delete this;
}

MCodeDocument* MProject::mainDocument() const
{
    return static_cast<MCodeDocument*>(mainFile());
}

QVector<MProject::CommandInfo> MProject::exportCommands() const
{
    QVector<CommandInfo> commands;
    const auto* list = dynamic_cast<const MCommands*>(file(CommandFile));
    if (!list)
        return commands;
    for (const MCommand* command : list->commands())
        commands.append({command->name(), command->keys(), startsIncluded(*command)});
    return commands;
}

KV_ENTRY_POINT QVector<MProject::CommandInfo> exportProjectCommands(MProject* project)
{
    return project->exportCommands();
}

bool MProject::isChar() const
{
    return type() == Character;
}

QString MProject::name() const
{
    if (!infoName.isEmpty())
        return infoName;
    if (!infoDisplayName.isEmpty())
        return infoDisplayName;
    return QFileInfo(fileName()).completeBaseName();
}

QString MProject::versionString() const
{
    return MCodeFile::versionName(mainDocument()->root().version());
}

QPair<qint32, qint32> MProject::localCoord() const
{
    return {localCoordinates.width(), localCoordinates.height()};
}

QPair<qreal, qreal> MProject::scale() const
{
    if (type() == Stage)
        return {stageScaleX, stageScaleY};
    if (type() != Character)
        return {1.0, 1.0};
    // The first state file with a [Size] block settles it, and later ones are not looked at. A
    // scale missing from that block is 1.0: with XScale 0.5 alone the result is 0.5 and 1.0.
    for (KV::ProjectFile* file : const_cast<MProject*>(this)->filesByType(StateFile)) {
        const auto* document = dynamic_cast<MCodeDocument*>(file);
        const MGroup* size = document ? document->group(Block::Size) : nullptr;
        if (!size)
            continue;
        const MValue* x = size->valueFromKeyInt(Key::XScale);
        const MValue* y = size->valueFromKeyInt(Key::YScale);
        return {x ? x->asReal() : 1.0, y ? y->asReal() : 1.0};
    }
    return {1.0, 1.0};
}

void MProject::watchMainDocument()
{
    const QVector<MCodeDocument::ChangeItem> items{
        {Block::Info, Key::Name},           {Block::Info, Key::DisplayName}, {Block::Info, Key::LocalCoord},
        {Block::StageInfo, Key::XScale},    {Block::StageInfo, Key::YScale}, {Block::StageInfo, Key::LocalCoord},
    };
    // Only the listed pairs are reported to valueChanged(), so a further value it should handle
    // has to be added to items too. The last argument names the listener, and release() uses it to
    // take the callback off again.
    mainDocument()->listenToChanges(
        items,
        [this](MCodeDocument::ChangeReason reason, const MSingletonGroup* group, const MValue* value) {
            valueChanged(reason, group, value);
        },
        this);
}

// The value is read even when it is reported as removed, so it must still be alive during the
// callback. A removed value falls back to its default: an empty name, a scale of 1.0 or 320 by
// 240.
void MProject::valueChanged(int reason, const MSingletonGroup* group, const MValue* value)
{
    // A line commented out is no longer in force.
    const bool removed = reason == MCodeDocument::ValueRemoved || !value->isEnabled();
    const quint32 key = keyId(value);
    if (group->key() == Block::Info) {
        if (key == Key::Name || key == Key::DisplayName) {
            (key == Key::Name ? infoName : infoDisplayName) = removed ? QString() : value->asString();
            emit nameChanged();
        } else if (key == Key::LocalCoord && (type() == Character || type() == Storyboard || type() == Motif)) {
            localCoordinates = removed ? QSize(320, 240) : value->asSize();
        }
        return;
    }
    // Coordinates from [Info] count for three types only; a stage takes its own from the stage
    // info block, so a coordinate line in a stage's [Info] changes nothing here.
    if (group->key() != Block::StageInfo || type() != Stage)
        return;
    if (key == Key::XScale)
        stageScaleX = removed ? 1.0 : value->asReal();
    else if (key == Key::YScale)
        stageScaleY = removed ? 1.0 : value->asReal();
    else if (key == Key::LocalCoord)
        localCoordinates = removed ? QSize(320, 240) : value->asSize();
}

// Uses up the caller's reference either way: the project keeps it on success, and it is released
// when the project refuses the file.
void MProject::addMember(KV::ProjectFile* file, int type)
{
    if (!addFile(file, type))
        file->release();
}

KV::ProjectFile* MProject::addNewMember(int type)
{
    KV::ProjectFile* file = createFile(type, mainDocument());
    if (!addFile(file, type)) {
        file->release();
        return nullptr;
    }
    return file;
}

void MProject::fillFromTemplates(int type)
{
    MCodeDocument* main = mainDocument();
    switch (type) {
    case Character: {
        // Set before any member is made, because createFile() gives each new member the version
        // the main document has at that moment.
        main->setVersion(Version10);
        main->fromString(templateText("character.def"));
        if (KV::CodeDocument* commands = MCodeDocument::documentOf(addNewMember(CommandFile)))
            commands->fromString(templateText("character.cmd"));
        if (auto* states = dynamic_cast<KV::CodeDocument*>(addNewMember(StateFile)))
            states->fromString(templateText("character.cns"));
        addNewMember(AnimationFile);
        addNewMember(SoundFile);
        addNewMember(SpriteFile);
        break;
    }
    case Stage:
        addNewMember(SpriteFile);
        main->fromString(templateText("stage.def"));
        break;
    case Storyboard:
        addNewMember(SpriteFile);
        main->fromString(templateText("storyboard.def"));
        break;
    case Motif:
        addNewMember(SpriteFile);
        addNewMember(SoundFile);
        break;
    case Font:
        addNewMember(SpriteFile);
        main->fromString(templateText("font.def"));
        break;
    case Fight:
        addNewMember(AnimationFile);
        addNewMember(SoundFile);
        addNewMember(SpriteFile);
        break;
    default:
        break;
    }
}

unsigned MProject::undoLimit() const
{
    // Held to at least 1, so an option of 0, a negative one or text that is no number gives 1; an
    // unset option gives 64.
    return unsigned(qMax(1, mainDocument()->option(QStringLiteral("undo_limit"), DefaultUndoLimit).toInt()));
}

QString MProject::memberPath(const QString& relative) const
{
    return archive()->absoluteFileName(absolutePath() + QLatin1Char('/') + relative);
}

void MProject::openMember(KV::ProjectFile* file, int type, const QString& path, unsigned flags,
                          KV::JobStats* stats)
{
    if (!addFile(file, type)) {
        file->release();
        return;
    }
    // A member that fails to read stays; its own messages tell why.
    file->fromFile(*archive(), path, flags, stats);
}

void MProject::openMembers(KV::JobStats* stats, unsigned flags)
{
    QList<FileInfo> list;
    fileList(list);
    // The upload method travels in the top eight bits of flags: 0x02000000 shifted by 24 gives 2.
    // It is set before the members are opened.
    if (flags & OpenTextureUpload)
        setOption(QStringLiteral("texUploadMethod"), flags >> 24, true);
    switch (type()) {
    case Character:
        openCharacter(list, stats, flags);
        break;
    case Stage:
    case Storyboard:
        openStoryboard(list, stats, flags);
        return;
    case Motif:
        openMotif(list, stats, flags);
        break;
    case Fight:
        openFight(list, stats, flags);
        break;
    default:
        return;
    }
    // The maximum was list.size() + 1 and skipped entries may not count, so this brings the job to
    // its end: with 5 members at most 5 steps were reported, and the value now becomes 6. Stages
    // and storyboards returned earlier, as the sprite archive reports for them.
    if (stats)
        stats->setValue(unsigned(list.size() + 1));
}

void MProject::openCharacter(const QList<FileInfo>& list, KV::JobStats* stats, unsigned flags)
{
    const unsigned load = flags & OpenPassedToLoad;
    const bool withoutSoundsAndStates = flags & OpenWithoutSoundsAndStates;
    if (stats)
        stats->setMaximum(unsigned(list.size() + 1));
    // Made before the loop, so that a character whose definition names no existing sprite file
    // still has a sprite member with its palette files.
    auto* sprites = new MSprites(undoLimit());
    if (!addFile(sprites, SpriteFile)) {
        sprites->release();
        sprites = nullptr;
    } else {
        // The character's palette files come first; the archive's own palettes join them.
        sprites->setPaletteFiles([this] {
            QMap<unsigned, QString> palettes;
            paletteFileList(palettes);
            return palettes;
        });
        sprites->loadPaletteFiles();
    }
    for (const FileInfo& info : list) {
        const QString path = memberPath(info.name);
        if (info.name.isEmpty())
            continue;
        switch (info.type) {
        case SpriteFile:
            if (sprites)
                sprites->fromFile(*archive(), path, load | RemoveDuplicatesFlag | CharacterSpritesFlag, nullptr);
            break;
        case SoundFile:
            if (!withoutSoundsAndStates)
                openMember(new MSounds(undoLimit()), SoundFile, path, load);
            break;
        case AnimationFile:
        case CommandFile:
            openMember(createFile(info.type, mainDocument()), info.type, path, load);
            break;
        case StateFile:
            if (withoutSoundsAndStates)
                break;
            if (path == mainDocument()->fileName()) {
                // The definition holds its own states: the same document, not a copy.
                mainDocument()->addRef();
                addMember(mainDocument(), StateFile);
            } else {
                openMember(createFile(StateFile, mainDocument()), StateFile, path, load);
            }
            break;
        default:
            break;
        }
        if (stats)
            stats->incrementValue();
    }
}

void MProject::openStoryboard(const QList<FileInfo>& list, KV::JobStats* stats, unsigned flags)
{
    for (const FileInfo& info : list) {
        if (info.type != SpriteFile)
            continue;
        // The archive reports its own progress.
        openMember(new MSprites(undoLimit()), SpriteFile, memberPath(info.name),
                   (flags & OpenPassedToLoad) | RemoveDuplicatesFlag, stats);
        // Only the first sprite file counts, also for a stage whose background definitions name
        // several.
        return;
    }
}

void MProject::openMotif(const QList<FileInfo>& list, KV::JobStats* stats, unsigned flags)
{
    const unsigned load = flags & OpenPassedToLoad;
    if (stats)
        stats->setMaximum(unsigned(list.size() + 1));
    for (const FileInfo& info : list) {
        const QString path = memberPath(info.name);
        if (info.type == SelectDefinition && archive()->fileExists(path)) {
            // Listed as a further MainFile, not under its own type, and given the definition's
            // version before its text is read.
            auto* select = new MCodeDocument(MCodeFile::SelectFile);
            select->setVersion(mainDocument()->root().version());
            openMember(select, MainFile, path, load);
        } else if (info.type == SoundFile) {
            openMember(new MSounds(undoLimit()), SoundFile, path, load);
        } else if (info.type == SpriteFile) {
            openMember(new MSprites(undoLimit()), SpriteFile, path, load | RemoveDuplicatesFlag);
        }
        if (stats)
            stats->incrementValue();
    }
}

void MProject::openFight(const QList<FileInfo>& list, KV::JobStats* stats, unsigned flags)
{
    const unsigned load = flags & OpenPassedToLoad;
    if (stats)
        stats->setMaximum(unsigned(list.size() + 1));
    for (const FileInfo& info : list) {
        const QString path = memberPath(info.name);
        if (info.name.isEmpty())
            continue;
        if (info.type == SpriteFile)
            openMember(new MSprites(undoLimit()), SpriteFile, path, load | RemoveDuplicatesFlag);
        else if (info.type == SoundFile)
            openMember(new MSounds(undoLimit()), SoundFile, path, load);
        else if (info.type == AnimationFile)
            openMember(createFile(AnimationFile, mainDocument()), AnimationFile, path, load);
        if (stats)
            stats->incrementValue();
    }
}

void MProject::fileList(QList<FileInfo>& list) const
{
    const QList<Member> members =
        resolveMembers(*mainDocument(), type(), *archive(), absolutePath() + QLatin1Char('/'), engineRoot());
    for (const Member& member : members)
        list.append(member.info);
}

void MProject::paletteFileList(QMap<unsigned, QString>& palettes) const
{
    // Two values with the same index leave only the later one, and the map orders the files by
    // index.
    for (const Member& member : paletteMembers(*mainDocument(), *archive(), absolutePath() + QLatin1Char('/')))
        palettes.insert(member.value->index(), member.info.name);
}

QString MProject::engineRoot() const
{
    const QString path = enginePath();
    // An empty path stays empty instead of becoming "/", so resolveMotifFile() can tell that there
    // is no root and skips it.
    return path.isEmpty() ? path : path + QLatin1Char('/');
}

QString MProject::enginePath() const
{
    // Climbs until a folder holds "data": from "/mugen/chars/kfm" it tries
    // "/mugen/chars/kfm/data", "/mugen/chars/data" and "/mugen/data", and returns "/mugen". At the
    // top path() gives back its own input, which ends the climb with an empty result. The test is
    // made on the disk, not in the archive.
    QString path = absolutePath();
    while (path.contains(QLatin1Char('/'))) {
        if (QFileInfo::exists(path + QStringLiteral("/data")))
            return path;
        const QString above = QFileInfo(path).path();
        if (above == path)
            return QString();
        path = above;
    }
    return QString();
}

// Files outside the project's folder are stored first, since that settles the new names for the
// definition. A plain save then puts the changed lines into the document before the base writes
// it; a copy leaves the open document alone, lets the base write it as it is and replaces the
// definition in the target afterwards.
bool MProject::saveAll(KV::Archive& target, const QString& folder, bool copy, QStringList* saved)
{
    if (target.isReadOnly())
        return false;
    bool written = true;
    QStringList lines = definitionLines();
    const bool rewritten = renameOutsideMembers(target, folder, copy, lines, written);
    if (!copy && rewritten)
        takeLines(lines);
    // The call stands before the && so that an earlier failure does not keep the rest from being
    // saved; the steps below are written the same way.
    written = KV::Project::saveAll(target, folder, copy, saved) && written;
    if (!copy)
        return written;
    QString destination = folder;
    if (!destination.endsWith(QLatin1Char('/')))
        destination += QLatin1Char('/');
    if (!basePath().isEmpty())
        destination += basePath() + QLatin1Char('/');
    // Unchanged, the definition is already copied as it is.
    if (rewritten)
        written = writeDefinitionCopy(target, destination + QFileInfo(fileName()).fileName(),
                                      lines.join(QLatin1Char('\n'))) && written;
    written = copyPaletteFiles(target, destination) && written;
    return savePalettes(target, destination) && written;
}

bool MProject::copyPaletteFiles(KV::Archive& target, const QString& folder) const
{
    // A copy holds every file the definition names: the palette files too, which are no
    // members; those the sprites keep in memory are then written over them.
    QMap<unsigned, QString> palettes;
    paletteFileList(palettes);
    const QString root = absolutePath() + QLatin1Char('/');
    bool copied = true;
    for (const QString& name : QSet<QString>(palettes.cbegin(), palettes.cend())) {
        if (name.startsWith(QLatin1String("../")) || !archive()->fileExists(root + name))
            continue;
        // When the copy goes to the project's own folder the palette is already there, and copying
        // it would read and write the same file.
        const QString stored = target.absoluteFileName(folder + name);
        if (&target == archive() && stored == archive()->absoluteFileName(root + name))
            continue;
        copied = KV::copyFile(*archive(), root + name, target, stored) && copied;
    }
    return copied;
}

// One entry for each text block, in order, so that a value's lineNo() can index the list;
// nameMember() and takeLines() depend on it.
QStringList MProject::definitionLines() const
{
    QStringList lines;
    for (QTextBlock block = mainDocument()->begin(); block.isValid(); block = block.next())
        lines.append(block.text());
    return lines;
}

bool MProject::renameOutsideMembers(KV::Archive& target, const QString& folder, bool copy, QStringList& lines,
                                    bool& written)
{
    QString destination = folder;
    if (!destination.endsWith(QLatin1Char('/')))
        destination += QLatin1Char('/');
    const QString root = absolutePath() + QLatin1Char('/');
    QMap<QString, QString> renamed;
    bool rewritten = false;
    // Every value is asked for, so that two keys naming the same outside file are both rewritten,
    // while the map has the file stored just once. With "../common/x.cns" named twice, one "x.cns"
    // is stored and both lines change to it.
    for (const Member& member : resolveMembers(*mainDocument(), type(), *archive(), root, engineRoot(), true)) {
        const QString path = member.info.name;
        if (!path.startsWith(QLatin1String("../")))
            continue;
        if (!renamed.contains(path))
            renamed.insert(path, storeOutsideMember(target, destination, path, copy, written));
        rewritten = nameMember(lines, member.value, renamed.value(path)) || rewritten;
    }
    return rewritten;
}

// Unlike saveAll(), this stores every member straight in folder, without its subfolders, and does
// not touch the open document. Each file is put in created even when writing it failed, which lets
// the caller clear away a half-done copy.
bool MProject::saveRunCopy(KV::Archive& target, const QString& folder, const QString& mainName, QStringList& created)
{
    QString destination = folder;
    if (!destination.endsWith(QLatin1Char('/')))
        destination += QLatin1Char('/');
    const QString root = absolutePath() + QLatin1Char('/');
    QStringList lines = definitionLines();
    QMap<QString, QString> stored;
    QList<Member> members = resolveMembers(*mainDocument(), type(), *archive(), root, engineRoot(), true);
    // The engine draws a character in the colours of the palette files its definition names.
    if (type() == Character)
        members += paletteMembers(*mainDocument(), *archive(), root);
    for (const Member& member : qAsConst(members)) {
        const QString path = member.info.name;
        if (!stored.contains(path)) {
            bool written = true;
            const QString name = storeOutsideMember(target, destination, path, true, written);
            created.append(destination + name);
            if (!written)
                return false;
            stored.insert(path, name);
        }
        // A stage's "stages/bg/kfm.sff" is stored as "kfm.sff", and the line then reads
        // "stages/kfm.sff"; had the target folder held that name already, it would be
        // "stages/_kfm.sff". A member stored under its old relative path needs no change.
        if (stored.value(path) != path)
            nameMember(lines, member.value, writtenPrefix(type(), member.value) + stored.value(path));
    }
    created.append(destination + mainName);
    // Written last, when every new name is known. The lines come from the open document, so
    // unsaved edits are part of the run.
    return writeDefinitionCopy(target, destination + mainName, lines.join(QLatin1Char('\n')));
}

bool MProject::nameMember(QStringList& lines, const MValue* value, const QString& name)
{
    // Only the value of the member's own key line changes.
    const int number = value->lineNo();
    int start = 0;
    int end = 0;
    // A line number outside the list or a line without "=" leaves the text as it is and returns
    // false. Otherwise key and comment stay: "spr = old/kfm.sff ; main" with the name "kfm.sff"
    // becomes "spr = kfm.sff ; main".
    if (number < 0 || number >= lines.size() || !valueRange(lines.at(number), start, end))
        return false;
    lines[number].replace(start, end - start, name);
    return true;
}

// Only ever clears written, so the caller sets it to true first. The name is returned even after a
// failure.
QString MProject::storeOutsideMember(KV::Archive& target, const QString& destination, const QString& path,
                                     bool copy, bool& written)
{
    QString name = QFileInfo(path).fileName();
    // Keeps files already in the target: with "kfm.sff" and "_kfm.sff" there, the name becomes
    // "__kfm.sff".
    while (target.fileExists(destination + name))
        name.prepend(QLatin1Char('_'));
    const QString source = archive()->absoluteFileName(absolutePath() + QLatin1Char('/') + path);
    const QString stored = destination + name;
    bool saved = false;
    // An open member is written from memory, so its unsaved edits come along; a file that no open
    // member can save is copied from the project's archive instead.
    for (KV::ProjectFile* file : files()) {
        if (file->fileName() != source || !file->canSave())
            continue;
        saved = true;
        if (!file->toFile(target, stored, copy ? unsigned(KV::ProjectFile::CopyFlag) : 0u, nullptr))
            written = false;
    }
    if (!saved && source != target.absoluteFileName(stored) && !KV::copyFile(*archive(), source, target, stored))
        written = false;
    return name;
}

void MProject::takeLines(const QStringList& wanted)
{
    MCodeDocument* main = mainDocument();
    // Only the lines that differ are written, as one undo step.
    main->beginChange();
    int line = 0;
    for (QTextBlock block = main->begin(); block.isValid() && line < wanted.size(); block = block.next(), ++line) {
        if (block.text() == wanted.at(line))
            continue;
        QTextCursor cursor(block);
        // The selection stops before the line's end mark, so each replacement keeps the number of
        // blocks and the lines after it stay in step with wanted.
        cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        cursor.insertText(wanted.at(line));
    }
    main->endChange();
}

bool MProject::writeDefinitionCopy(KV::Archive& target, const QString& name, const QString& text) const
{
    QIODevice* device = target.openFile(name, QIODevice::WriteOnly);
    if (!device)
        return false;
    const QByteArray bytes = mainDocument()->textToData(text);
    // A short write is given up with discardFile(); only a full one goes through closeFile(),
    // whose result still decides whether the copy succeeded.
    if (device->write(bytes) != bytes.size()) {
        target.discardFile(device);
        return false;
    }
    return target.closeFile(device);
}

bool MProject::savePalettes(KV::Archive& target, const QString& folder) const
{
    auto* sprites = dynamic_cast<MSprites*>(file(SpriteFile));
    // No sprite member, or one without a file, has nothing to store and counts as success.
    return !sprites || !sprites->fileExists() || sprites->savePalettes(target, folder);
}
