/*
 * Joins the plug-in to the host program through a single engine object, which createEngine() hands
 * out. The host asks it for strings, filters and tools, lets it fill the editor lists, and has it
 * make projects and files, which the MProject code then builds. Search and repair are a pair:
 * customSearch() finds abbreviated values and tags each hit with the pattern that found it, and
 * customReplace() reads the tag to choose the full word. Tools, searches and type names are
 * addressed by plain indexes, so the methods that answer for the same index have to agree.
 */
#include "mengine.h"

#include "animeditor/manimfileeditor.h"
#include "document/mcodedocument.h"
#include "codeeditors/mcmdfileeditor.h"
#include "codeeditors/mdeffileeditor.h"
#include "codeeditors/mstfileeditor.h"
#include "debugger/memulator.h"
#include "emulatoreditor/memulatoreditor.h"
#include "export/exphtmldlg.h"
#include "parser/mdocslink.h"
#include "project/mparentproject.h"
#include "project/mproject.h"
#include "soundeditor/msoundfileeditor.h"
#include "spriteeditor/mpaletteeditor.h"
#include "spriteeditor/mspritefileeditor.h"
#include "spriteeditor/mthumbnailseditor.h"
#include "stage/mbackgroundeditor.h"
#include "stage/mcontrollereditor.h"
#include "stage/mstageeditor.h"
#include "widgets/texttooltip.h"

#include "kv/archive/archive.h"
#include "kv/archive/filesystemarchive.h"
#include "kv/code/codedocument.h"
#include "kv/core/interface.h"
#include "kv/core/regexp.h"
#include "kv/editor/codeworkspace.h"
#include "kv/graphics/graphicsworkspace.h"
#include "kv/script/luastate.h"
#include "kv/sound_editor/widgets/soundworkspace.h"

#include <QCoreApplication>
#include <QTextBlock>
#include <QTextCursor>

#include <iterator>
#include <utility>

namespace {

QString trEngine(const char* text)
{
    return QCoreApplication::translate("MEngine", text);
}

// Indexed by queryString(ProjectTypeName, index), so the order is part of the interface: 3 gives
// "System screens", and 7 is past the end and gives an empty string. The macro only marks the
// texts for translation; trEngine() translates them when they are asked for.
const char* const projectTypeNames[] = {
    QT_TRANSLATE_NOOP("MEngine", "Character"),
    QT_TRANSLATE_NOOP("MEngine", "Stage"),
    QT_TRANSLATE_NOOP("MEngine", "Storyboard"),
    QT_TRANSLATE_NOOP("MEngine", "System screens"),
    QT_TRANSLATE_NOOP("MEngine", "Font"),
    QT_TRANSLATE_NOOP("MEngine", "Select screen"),
    QT_TRANSLATE_NOOP("MEngine", "Fight HUD & effects"),
};

// Which pattern found a hit. The number travels in the hit's data pointer, which is never
// dereferenced here, and AnimTypeHit is 0, so a null data pointer reads as that kind.
enum LazyTag : quint64 { AnimTypeHit = 0, HitTypeHit = 1 };

const KV::RegExp& animTypePattern()
{
    static const KV::RegExp animType(QStringLiteral("\\banimtype\\s*=\\s*([a-z]+)\\b"),
                                     QRegularExpression::CaseInsensitiveOption);
    return animType;
}

const KV::RegExp& hitTypePattern()
{
    static const KV::RegExp ground_air_Type(QStringLiteral("(ground|air)\\.type\\s*=\\s*([a-z]+)\\b"),
                                            QRegularExpression::CaseInsensitiveOption);
    return ground_air_Type;
}

// Strict order by line, then by column. Of two hits at the same place neither precedes the other,
// which insertSorted() uses to keep the older one in front.
bool precedes(const KV::ProjectFile::SearchResult& a, const KV::ProjectFile::SearchResult& b)
{
    return a.line < b.line || (a.line == b.line && a.start < b.start);
}

// Merges the hits (in document order) into `results` (in document order) in one pass; a
// hit goes behind the existing hits at its own place.
void insertSorted(QList<KV::ProjectFile::SearchResult>& results, QList<KV::ProjectFile::SearchResult> hits,
                  quint64 tag)
{
    if (hits.isEmpty())
        return;
    // Both lists have to be sorted already, or the merge leaves them out of order.
    QList<KV::ProjectFile::SearchResult> merged;
    merged.reserve(results.size() + hits.size());
    int old = 0;
    for (KV::ProjectFile::SearchResult& hit : hits) {
        hit.data = reinterpret_cast<void*>(tag);
        while (old < results.size() && !precedes(hit, results.at(old)))
            merged.append(results.at(old++));
        merged.append(std::move(hit));
    }
    while (old < results.size())
        merged.append(results.at(old++));
    results.swap(merged);
}

// The word an abbreviated value stands for, chosen by its first letter; empty when the
// value is already that word or no word starts so.
QString fullWord(const QString& value, const std::initializer_list<std::pair<char, const char*>>& words)
{
    if (value.isEmpty())
        return QString();
    const char first = value.at(0).toLower().toLatin1();
    // Only the first letter decides, so "d" and "diag" both give "DiagUp" from the animation list.
    // "light" has no entry there, gives an empty string and stays as written.
    for (const auto& word : words) {
        if (word.first != first)
            continue;
        const QString full = QLatin1String(word.second);
        return value.compare(full, Qt::CaseInsensitive) == 0 ? QString() : full;
    }
    return QString();
}

// Builds the text for the whole match, key included, so a repair also evens out the blanks and the
// case of the key: "AnimType=m" becomes "animtype = Medium" and "Ground.Type=t" becomes
// "ground.type = Trip". An empty result tells customReplace() to leave the hit alone.
QString lazyReplacement(const KV::ProjectFile::SearchResult& hit)
{
    const quint64 tag = reinterpret_cast<quint64>(hit.data);
    if (tag == AnimTypeHit && !hit.captures.isEmpty()) {
        const QString word = fullWord(hit.captures.at(0),
                                      {{'b', "Back"}, {'d', "DiagUp"}, {'h', "Hard"}, {'m', "Medium"}, {'u', "Up"}});
        return word.isEmpty() ? word : QStringLiteral("animtype = ") + word;
    }
    if (tag == HitTypeHit && hit.captures.size() == 2) {
        const QString word = fullWord(hit.captures.at(1), {{'h', "High"}, {'l', "Low"}, {'n', "None"}, {'t', "Trip"}});
        return word.isEmpty() ? word : hit.captures.at(0).toLower() + QStringLiteral(".type = ") + word;
    }
    return QString();
}

// Kind flags of createProjectFromFile().
enum LoadFlag : unsigned { PassedToLoad = 1, HighlightFlag = 2, ModelFlag = 4 };

} // namespace

KV_ENTRY_POINT KV::Engine* createEngine(const QString& folderName)
{
    return MEngine::instance(folderName);
}

MEngine::MEngine(const QString& name) : KV::Engine(name), m_engineOptions(*this)
{
    MDocsLink::setPageViewer(&TextToolTip::showPage);
}

MEngine::~MEngine()
{
    MEmulator::instance()->shutDown();
}

MEngine* MEngine::instance(const QString& name)
{
    static MEngine s_engine(name);
    return &s_engine;
}

QMap<QString, QString> MEngine::parameterTemplates() const
{
    // "%0" stands for the current project; MParentProject::saveToRun() puts the name of its run
    // copy there, so "%0 kfm" becomes "kvs_0 kfm" for a character copied as kvs_0. The keys are
    // translated, so the order of the map follows the language.
    return {
        {trEngine("Current char vs current char"), QStringLiteral("%0 %0")},
        {trEngine("Current char vs current char AI"), QStringLiteral("%0 %0 -p2.ai 1")},
        {trEngine("Current char vs KFM"), QStringLiteral("%0 kfm")},
        {trEngine("Current char vs KFM AI"), QStringLiteral("%0 kfm -p2.ai 1")},
        {trEngine("KFM vs KFM on current Stage"), QStringLiteral("kfm kfm -s %0")},
        {trEngine("Current motif"), QStringLiteral("-r %0")},
        {trEngine("KFM vs KFM on current motif"), QStringLiteral("kfm kfm -r %0")},
    };
}

unsigned short MEngine::APIVersion() const
{
    return 0x100;
}

void MEngine::registerCustomOptions(QWidget* page)
{
    m_engineOptions.registerCustomOptions(page);
}

KV::EnginePrivate::SearchInfo MEngine::searchInfo() const
{
    SearchInfo info;
    // The position in this list is the index that customSearch() and customReplace() work with;
    // both know 0 only.
    info.customSearches << trEngine("Lazy syntax fix");
    info.symbolKinds << trEngine("Block header") << trEngine("Parameter") << trEngine("Animation")
                     << trEngine("Frame");
    info.filePatterns << trEngine("*.def, *.cmd, *.cns, *.st");
    return info;
}

void MEngine::customSearch(unsigned index, const KV::ProjectFile* file,
                           QList<KV::ProjectFile::SearchResult>& results) const
{
    // A null file, or one that is no code document, ends here with the results untouched;
    // customReplace() relies on this, since it searches before it checks its own cast.
    const auto* document = dynamic_cast<const KV::CodeDocument*>(file);
    if (index != 0 || !document)
        return;
    enum { WholeDocument = 8 };
    // Two passes over the document, each merged into place, so the hits of both patterns come out
    // in document order and not one pattern after the other.
    insertSorted(results, document->search(animTypePattern(), WholeDocument), AnimTypeHit);
    insertSorted(results, document->search(hitTypePattern(), WholeDocument), HitTypeHit);
}

void MEngine::customReplace(unsigned index, KV::ProjectFile* file) const
{
    auto* document = dynamic_cast<KV::CodeDocument*>(file);
    QList<KV::ProjectFile::SearchResult> hits;
    customSearch(index, file, hits);
    if (!document || hits.isEmpty())
        return;
    document->beginChange();
    QTextCursor cursor(document);
    // From the last hit back, so that no repair moves a hit still to come.
    for (int i = hits.size() - 1; i >= 0; --i) {
        const KV::ProjectFile::SearchResult& hit = hits.at(i);
        const QString replacement = lazyReplacement(hit);
        if (replacement.isEmpty())
            continue;
        // The hit stores a line and a column; the document position is worked out just before the
        // hit is replaced. On a line with two hits, the one at column 30 goes first, and the one
        // at column 5 still stands where it was found.
        const int start = document->findBlockByNumber(int(hit.line)).position() + hit.start;
        cursor.setPosition(start);
        cursor.setPosition(start + hit.length, QTextCursor::KeepAnchor);
        cursor.insertText(replacement);
    }
    document->endChange();
}

void MEngine::symbolSearch(const QString&, unsigned, const KV::CodeDocument*,
                           QList<KV::ProjectFile::SearchResult>&) const
{
}

void MEngine::initializeInterface(QVector<KV::Editor*>& editors, QVector<KV::ExtraEditor*>& extraEditors,
                                  QVector<KV::Workspace*>&) const
{
    KV::Interface* interface = KV::Interface::instance();
    const auto workspace = [interface](KV::Interface::DefaultWorkspaces kind) {
        return interface ? interface->defaultWorkspace(kind) : nullptr;
    };
    auto* code = qobject_cast<KV::CodeWorkspace*>(workspace(KV::Interface::WorkspaceCode));
    auto* graphics = qobject_cast<KV::GraphicsWorkspace*>(workspace(KV::Interface::WorkspaceGraphics));
    auto* sound = qobject_cast<KV::SoundWorkspace*>(workspace(KV::Interface::WorkspaceSound));
    // An editor whose workspace is missing has nothing to show itself in and is left out.
    if (code)
        editors << new MDefFileEditor(code, *interface);
    // Made ahead of the graphics editors, which take them in their constructors. A graphics
    // workspace implies an interface, so inside that branch both pointers are set.
    MThumbnailsEditor* thumbnails = interface ? new MThumbnailsEditor(*interface) : nullptr;
    MPaletteEditor* palettes = interface ? new MPaletteEditor : nullptr;
    if (interface)
        extraEditors << thumbnails << palettes;
    auto* controllers = new MControllerEditor;
    extraEditors << controllers;
    if (graphics) {
        editors << new MSpriteFileEditor(graphics, palettes, thumbnails);
        if (code)
            editors << new MAnimFileEditor(code, graphics, thumbnails);
        editors << new MBackgroundEditor(graphics, controllers);
    }
    if (code)
        editors << new MCmdFileEditor(code) << new MStFileEditor(code);
    if (sound)
        editors << new MSoundFileEditor(sound);
    if (graphics)
        editors << new MEmulatorEditor(graphics);
    extraEditors << new MStageEditor;
}

KV::Emulator* MEngine::emulator() const
{
    return MEmulator::instance();
}

void MEngine::registerScriptClasses(KV::LuaState& lua)
{
    lua.globals().table("MUGEN").setEnumeration(
        "ProjectType", {{"Character", MProject::Character},
                        {"Stage", MProject::Stage},
                        {"Storyboard", MProject::Storyboard},
                        {"Motif", MProject::Motif},
                        {"Font", MProject::Font},
                        {"Select", MProject::Select},
                        {"Fight", MProject::Fight}});
}

QString MEngine::fileFromArchive(const KV::Archive& archive) const
{
    // Three searches in falling order of preference: a top-level file whose name ends in the
    // archive's name and ".def", any top-level ".def", then the first kind again one folder down.
    // Only the ending is tested, so "kfm.def" and "evilkfm.def" both fit an archive named "kfm".
    // Without sorting, the first fit in the archive's own order wins.
    const QString named = archive.name() + QStringLiteral(".def");
    const QStringList files = archive.entries(QString(), QDir::Files, QDir::NoSort);
    for (const QString& entry : files)
        if (entry.endsWith(named, Qt::CaseInsensitive))
            return entry;
    for (const QString& entry : files)
        if (entry.endsWith(QLatin1String(".def"), Qt::CaseInsensitive))
            return entry;
    // One folder level down only the file named after the archive counts.
    const QStringList folders = archive.entries(QString(), QDir::Dirs, QDir::NoSort);
    for (const QString& folder : folders) {
        const QStringList inside = archive.entries(folder + QLatin1Char('/'), QDir::Files, QDir::NoSort);
        for (const QString& entry : inside)
            if (entry.endsWith(named, Qt::CaseInsensitive))
                return folder + QLatin1Char('/') + entry;
    }
    return QString();
}

KV::Project* MEngine::createProject(KV::ParentProject* parent, int type, unsigned flags) const
{
    // A project asked for without a parent gets a fresh one on the file system archive, so
    // MProject is not built with a null parent here.
    if (!parent)
        parent = new MParentProject(QString(), *KV::FileSystemArchive::instance());
    return new MProject(parent, type, flags);
}

KV::Project* MEngine::createProjectFromFile(KV::ParentProject* parent, KV::Archive& archive,
                                            const QString& path, KV::JobStats* job, unsigned flags) const
{
    auto* document = new MCodeDocument(MCodeFile::NoFile);
    document->setOption(QStringLiteral("parseCode"), true);
    document->setOption(QStringLiteral("modelCode"), flags & ModelFlag);
    document->setSyntaxHighlight(flags & HighlightFlag);
    if (!document->fromFile(archive, path, flags & PassedToLoad, nullptr)) {
        // Counted: released, never deleted.
        document->release();
        return nullptr;
    }
    if (!parent)
        parent = new MParentProject(archive.absoluteFilePath(path), *document->archive());
    // The project takes over the reference made with new above, so there is no release on this
    // path. The whole of flags goes along, as MProject reads further bits of its own from it.
    return new MProject(parent, document, job, flags);
}

unsigned MEngine::toolCount() const
{
    // The one tool has index 0; executeTool() and the ToolName and ToolIcon strings of
    // queryString() follow this count and have to grow with it.
    return 1;
}

void MEngine::executeTool(unsigned index, KV::Project* project) const
{
    if (index != 0)
        return;
    const QString title = queryString(ToolName, 0);
    if (!project) {
        KV::Interface::askUser(KV::Interface::Warning, title, trEngine("No project to export!"),
                               KV::Interface::Ok, KV::Interface::Ok);
        return;
    }
    // Relies on the order of the project types: Motif and every type numbered after it are
    // refused.
    if (project->type() >= MProject::Motif) {
        KV::Interface::askUser(KV::Interface::Question, title,
                               trEngine("This project doesn't support HTML exporting!"), KV::Interface::Ok,
                               KV::Interface::Ok);
        return;
    }
    const KV::Interface* interface = KV::Interface::instance();
    // The cast is unchecked, so the project has to be one this engine made. exec() keeps control
    // until the dialog is closed, and the dialog may stand without a parent window.
    ExpHtmlDlg dialog(interface ? interface->mainWindow() : nullptr, static_cast<MProject*>(project));
    dialog.exec();
}

QString MEngine::queryString(StringType type, unsigned index) const
{
    switch (type) {
    case CommentToken:
        return QStringLiteral(";");
    case EngineName:
        return QStringLiteral("Velmora");
    case ExecutableName:
        return QStringLiteral("mugen.exe");
    case ProjectFilter:
        return QStringLiteral("*.def");
    case ProjectTypeName:
        return index < std::size(projectTypeNames) ? trEngine(projectTypeNames[index]) : QString();
    case ToolName:
        return index == 0 ? trEngine("Export to HTML") : QString();
    case ToolIcon:
        return index == 0 ? QStringLiteral("tool_export_html") : QString();
    }
    return QString();
}

QMap<int, QString> MEngine::singleFileFilters() const
{
    return {
        {MProject::MainFile, QStringLiteral("*.def")},      {MProject::SpriteFile, QStringLiteral("*.sff")},
        {MProject::SoundFile, QStringLiteral("*.snd")},     {MProject::AnimationFile, QStringLiteral("*.air")},
        {MProject::StateFile, QStringLiteral("*.cns *.st *.*")}, {MProject::CommandFile, QStringLiteral("*.cmd *.*")},
    };
}

KV::ProjectFile* MEngine::createFile(int fileType, KV::Project* project)
{
    // The project of a stray file holds its main document without listing it.
    KV::ProjectFile* mainFile = project ? project->file(MProject::MainFile) : nullptr;
    if (project && !mainFile)
        mainFile = project->mainFile();
    // The cast gives null without a project, and MProject::createFile() then makes the file with
    // no version or undo limit to copy.
    return MProject::createFile(fileType, dynamic_cast<MCodeDocument*>(mainFile));
}
