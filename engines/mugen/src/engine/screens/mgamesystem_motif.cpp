// The screenpack: its definition, archives, fonts, screen records, backgrounds and the
// fight screen.
#include "engine/flow/mgamesystem.h"

#include "engine/platform/filefromproject.h"
#include "engine/platform/mfile.h"
#include "engine/platform/mfont.h"
#include "engine/platform/msounds.h"
#include "engine/platform/msprites.h"
#include "engine/platform/mtextfile.h"
#include "engine/screens/mmotif.h"
#include "engine/screens/mselectinfo.h"
#include "engine/support/mlogger.h"
#include "engine/support/version.h"

#include "kv/media/sprites.h"
#include "kv/project/project.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <new>

namespace Engine {

namespace {

constexpr int c_screenpackProject = 3;
constexpr int c_spriteFileType = 1;

// Returns the project only when it is a screenpack, else null. Callers take null as the sign to
// work from the configured folder and files on disk.
const KV::Project* screenpackProject(const KV::Project* project)
{
    return project && project->type() == c_screenpackProject ? project : nullptr;
}

// The screen sections read through one record each.
template <typename Record>
bool readScreen(MTextFile& text, const char* name, Record& record, bool required)
{
    // Selecting the section also positions the text for record.parse, which reads from the current
    // section. A missing section is an error only for a required screen; for an optional one the
    // record is left untouched and the result is still true.
    if (!text.selectSectionLocalized(name)) {
        if (required)
            MGameSystem::error("Can't access [%s]\n", name);
        return !required;
    }
    MLogger::log("  Load [%s]...", name);
    record.parse(text);
    MLogger::log("OK\n");
    return true;
}

} // namespace

// Opens the definition named by motifFolder and motifFile, for the first load and for a reload
// alike. The path is filled in before the open is tried, so the caller can name the file in its
// error message.
bool MGameSystem::openMotifText(MFile& file, MTextFile& text, QByteArray& path)
{
    path = motifFolder;
    if (!path.isEmpty() && !path.endsWith('/') && !path.endsWith('\\'))
        path += '/';
    path = gamePath(path + motifFile);
    return file.open(path.constData(), "r") && text.load(file, 0);
}

// Loads the whole screenpack. The steps depend on each other: the info gives the version, the
// files section loads the sprites and animations that the backgrounds take and names the select
// and fight files that later steps open. The chain stops at the first failure and leaves motif
// allocated with whatever was loaded, which releaseMotif can free.
bool MGameSystem::loadMotif()
{
    if (!motif) {
        motif = new (std::nothrow) MMotif();
        if (!motif) {
            outOfMemory();
            return false;
        }
    }
    // A screenpack project shows its own definition wherever it lies, not the configuration's.
    if (const KV::Project* pack = screenpackProject(project))
        splitFileName(QFile::encodeName(QFileInfo(pack->fileName()).absoluteFilePath()).constData(), &motifFolder,
                      &motifFile);
    // By now motifFolder and motifFile may have been replaced by the project's own location. Every
    // later lookup that goes through motifBase or gamePath(motifFolder) follows that change.
    MLogger::log("  Load system file %s...", motifFile.constData());
    MFile file;
    MTextFile text;
    QByteArray path;
    if (!openMotifText(file, text, path)) {
        error("Can't open %s\n", path.constData());
        return false;
    }
    MLogger::log("OK\n");
    readMotifInfo(text);
    return readMotifFiles(text) && readMotifScreens(text) && loadMotifBackgrounds(text, false)
           && loadFightScreen(text);
}

// Sets the screenpack's coordinate space and version. Without an [Info] section it returns early
// and all these members keep their earlier values.
void MGameSystem::readMotifInfo(MTextFile& text)
{
    if (!text.selectSectionLocalized("Info"))
        return;
    int width = 320;
    int height = 240;
    text.parameterVariadicValue("localcoord", "%i,%i", &width, &height);
    // At least 1 in each direction, which also keeps the division for motifScale below from
    // dividing by zero.
    width = width < 1 ? 1 : width;
    height = height < 1 ? 1 : height;
    motifLocalCoord.width = width;
    motifLocalCoord.height = height;
    // The centre is a zero-based pixel position: 320 by 240 gives (319 / 2, 239 / 2) = (159, 119).
    motifLocalCoord.centerX = (width - 1) / 2;
    motifLocalCoord.centerY = (height - 1) / 2;
    motifScale = float(gameCoord.width / width);
    // The mere presence of localcoord sets a provisional version; an explicit mugenversion then
    // overrides it.
    motif->version = text.parameterValue("localcoord") ? 0x1000000 : 0;
    if (const char* version = text.parameterValue("mugenversion"))
        motif->version = std::int32_t(parseVersion(version));
}

// A screenpack project is searched first, so its own sprites win over a file of the same name on
// disk. When the project has no such entry, or no screenpack project is open, the name is resolved
// against the screenpack folder; null means it could not be resolved or loaded.
MSprites* MGameSystem::loadMotifSprites(const char* name)
{
    if (const KV::Project* pack = screenpackProject(project)) {
        if (KV::ProjectFile* sprites = fileFromProject(const_cast<KV::Project*>(pack), name, c_spriteFileType))
            return MSprites::fromProject(dynamic_cast<const KV::Sprites*>(sprites));
    }
    QByteArray resolved;
    if (!absoluteFileName(resolved, name, nullptr, motifBase().constData()))
        return nullptr;
    return MSprites::fromFile(resolved.constData(), nullptr);
}

// The screenpack folder with a trailing separator, as the base for resolving names. An empty
// folder stays empty, since adding a slash would turn it into the root directory.
QByteArray MGameSystem::motifBase() const
{
    QByteArray base = motifFolder;
    if (!base.isEmpty() && !base.endsWith('/') && !base.endsWith('\\'))
        base += '/';
    return base;
}

// Loads what [Files] names and fails without a sprite file, a select file or a fight file. The
// select and fight names are only stored here; readSelectInfo and loadFightScreen use them later.
bool MGameSystem::readMotifFiles(MTextFile& text)
{
    if (!text.selectSectionLocalized("Files")) {
        error("%s", "Can't access [Files]\n");
        return false;
    }
    MLogger::log("  Load system spr...");
    const char* spr = text.parameterValue("spr");
    if (!spr) {
        error("%s", "Missing spr entry in [Files]\n");
        return false;
    }
    motifSprites = loadMotifSprites(spr);
    if (!motifSprites) {
        error("Can't load %s\n", spr);
        return false;
    }
    // Kept so that reloadMotif can load the sprites again after unloadMotif has released them,
    // without reading this section a second time.
    motif->spriteFile = spr;
    MLogger::log("OK\n");
    // With sound off nothing is loaded and soundFile is not set here, and reloadMotif skips the
    // sounds when that name is empty.
    if (soundOn && !loadMotifSounds(text))
        return false;
    const char* select = text.parameterValue("select");
    const char* fight = text.parameterValue("fight");
    if (!select || !*select || !fight || !*fight)
        return false;
    selectFile = select;
    fightFile = fight;
    if (const char* logo = text.parameterValue("logo.storyboard"))
        motif->logoStoryboard = logo;
    if (const char* intro = text.parameterValue("intro.storyboard"))
        motif->introStoryboard = intro;
    MLogger::log("  Load system fonts...");
    // These arrays are named locals because the folder list below holds raw pointers into them,
    // which must stay valid until MFont::load returns.
    const QByteArray data = gameFolder + "data/";
    const QByteArray folder = gamePath(motifFolder);
    const QByteArray fonts = gamePath("font/");
    const char* const folders[] = {folder.constData(), gameFolder.constData(), data.constData(), fonts.constData(),
                                   nullptr};
    MFont::load(text, folders, motifFonts);
    MLogger::log("OK\n");
    // Animations are optional: a definition without actions leaves motifAnimations as it is, and
    // the backgrounds are loaded with that value.
    if (MFightScreen::hasActions(text)) {
        MLogger::log("  Load system anim...");
        motifAnimations = loadAnimations(&text, motif->isVel());
        if (!motifAnimations) {
            error("%s", "Error loading anim\n");
            return false;
        }
        MLogger::log("OK\n");
    }
    // Must follow the font loading, because the info box falls back on a loaded font. It also
    // selects other sections, so nothing from [Files] can be read after it.
    readMotifMusicAndInfoBox(text);
    return true;
}

// A missing snd entry counts as success, since a screenpack may be silent. An entry that can't be
// resolved or loaded fails the whole screenpack.
bool MGameSystem::loadMotifSounds(MTextFile& text)
{
    const char* snd = text.parameterValue("snd");
    if (!snd)
        return true;
    MLogger::log("  Load system snd...");
    QByteArray resolved;
    if (!absoluteFileName(resolved, snd, nullptr, motifBase().constData()))
        return false;
    motifSounds = MSounds::fromFile(resolved.constData());
    if (!motifSounds) {
        error("Can't load %s\n", snd);
        return false;
    }
    motif->soundFile = snd;
    MLogger::log("OK\n");
    return true;
}

void MGameSystem::readMotifMusicAndInfoBox(MTextFile& text)
{
    if (text.selectSectionLocalized("Music")) {
        motif->titleBGM = parseMusic(text, "title.bgm");
        motif->versusBGM = parseMusic(text, "vs.bgm");
        motif->victoryBGM = parseMusic(text, "victory.bgm");
        motif->selectBGM = parseMusic(text, "select.bgm");
    }
    // The defaults go in first, so a missing section or a missing size key leaves 600 by 400.
    motif->infoBoxSize[0] = 600;
    motif->infoBoxSize[1] = 400;
    MFontItem& font = motif->infoBoxFont;
    if (text.selectSectionLocalized("Infobox")) {
        font.parse(text, "text.font");
        text.parameterVariadicValue("size", "%i,%i", &motif->infoBoxSize[0], &motif->infoBoxSize[1]);
    } else {
        font.reset();
        // Counting down makes the lowest loaded slot win: with slots 2 and 5 loaded, font becomes
        // 5 and then 2. With no font loaded it keeps the -1 from reset.
        for (int i = 9; i >= 0; --i)
            font.font = motifFonts[i] ? i : font.font;
        font.alignment = 1;
        font.red = font.green = font.blue = 255;
    }
    if (!text.selectSectionLocalized("Infobox Text"))
        return;
    motif->infoBoxText.clear();
    while (const char* line = text.nextParameter()) {
        // A line holding just an underscore stands for an empty one, so "Hello", "_", "Bye"
        // becomes "Hello\n\nBye\n".
        if (qstrcmp(line, "_") != 0)
            motif->infoBoxText += line;
        motif->infoBoxText += '\n';
    }
    motif->infoBoxText.truncate(4095);
}

// Title, option, select and versus sections are mandatory; the rest are optional, apart from the
// victory screen in the case below. This has to run before the backgrounds are loaded, as that
// step looks at victoryScreen.enabled.
bool MGameSystem::readMotifScreens(MTextFile& text)
{
    MMotif& m = *motif;
    if (!readScreen(text, "Title Info", m.titleScreen, true) || !readScreen(text, "Option Info", m.optionScreen, true))
        return false;
    if (!text.selectSectionLocalized("Select Info")) {
        error("%s", "Can't access [Select Info]\n");
        return false;
    }
    MLogger::log("  Load [Select Info]...");
    if (!readSelectInfo(text))
        return false;
    MLogger::log("OK\n");
    if (!readScreen(text, "VS Screen", m.versusScreen, true))
        return false;
    // The victory section is demanded only when isOneX holds. The optional read that follows
    // selects the section again, so this test needs to leave nothing behind.
    if (!text.selectSectionLocalized("Victory Screen") && m.isOneX()) {
        error("%s", "Can't access [Victory Screen]\n");
        return false;
    }
    readScreen(text, "Victory Screen", m.victoryScreen, false);
    // Set before the read so that a screenpack without a [Demo Mode] section ends up with -1.
    m.demoMode.titleWaitTime = -1;
    readScreen(text, "Demo Mode", m.demoMode, false);
    readScreen(text, "Continue Screen", m.continueScreen, false);
    readScreen(text, "Game Over Screen", m.gameOverScreen, false);
    readScreen(text, "Win Screen", m.winScreen, false);
    readScreen(text, "Survival Results Screen", m.survivalScreen, false);
    readScreen(text, "Default Ending", m.defaultEnding, false);
    readScreen(text, "End Credits", m.endCredits, false);
    return true;
}

MBGDef* MGameSystem::loadMotifBackground(MTextFile& text, const char* prefix)
{
    return loadBackground(text, prefix, gamePath(motifFolder).constData(), motif->isVel(), motifSprites, motifAnimations,
                          screenpackProject(project));
}

// The five backgrounds; a reload reads only the missing ones and fails fatally.
bool MGameSystem::loadMotifBackgrounds(MTextFile& text, bool reload)
{
    MMotif& m = *motif;
    struct Background
    {
        const char* prefix;
        MBGDef** slot;
        const char* log;
    };
    const Background backgrounds[5] = {
        {"TitleBG", &m.titleBG, "  Load TitleBG..."}, {"VersusBG", &m.versusBG, "  VersusBG..."},
        {"VictoryBG", &m.victoryBG, "  VictoryBG..."}, {"SelectBG", &m.selectBG, "  SelectBG..."},
        {"OptionBG", &m.optionBG, "  OptionBG..."},
    };
    for (const Background& bg : backgrounds) {
        // The victory background is the one exception in this loop, recognised by its slot's
        // address. When isOneX is false, a first load skips it if its screen is disabled, and
        // failing to load it is tolerated on first load and reload alike.
        const bool victory = bg.slot == &m.victoryBG;
        if (victory && !m.isOneX() && !m.victoryScreen.enabled && !reload)
            continue;
        if (reload && *bg.slot)
            continue;
        if (!reload)
            MLogger::log("%s", bg.log);
        *bg.slot = loadMotifBackground(text, bg.prefix);
        if (*bg.slot || (victory && !m.isOneX()))
            continue;
        if (reload)
            fatalError("Error reloading %s\n", bg.prefix);
        error("Error loading %s\n", bg.prefix);
        return false;
    }
    // This flag pairs unloadMotif with reloadMotif: the first does nothing unless it is set, the
    // second nothing unless it is clear. It is set only once the loop has got through all the
    // slots.
    m.loaded = true;
    MLogger::log("OK\n");
    return true;
}

// Resolves the fight file against the screenpack folder, so it must come after readMotifFiles has
// set fightFile. The text parameter is unused because the fight screen has a definition file of
// its own.
bool MGameSystem::loadFightScreen(MTextFile&)
{
    MLogger::log("  Loading fight data\n");
    QByteArray resolved;
    if (!absoluteFileName(resolved, fightFile.constData(), nullptr, motifBase().constData()))
        return false;
    if (!motif->fightScreen.fromFile(resolved.constData(), motif->isVel())) {
        error("Error loading fight data: %s\n", resolved.constData());
        return false;
    }
    // This points into the motif object and owns nothing, so it must be cleared before motif is
    // deleted.
    fightScreen = &motif->fightScreen;
    MLogger::log("  Fight data loaded OK\n");
    return true;
}

// Frees just the backgrounds and sprites; sounds, fonts, animations and the parsed screen records
// stay, so reloadMotif has little to restore.
void MGameSystem::unloadMotif()
{
    if (!motif || !motif->loaded)
        return;
    MLogger::log("Unloading system background data...");
    // The loop goes over the addresses of the members in order to null them. The reload decides
    // what to load by testing those pointers for null.
    for (MBGDef** bg : {&motif->versusBG, &motif->victoryBG, &motif->titleBG, &motif->selectBG, &motif->optionBG}) {
        releaseBackground(*bg);
        *bg = nullptr;
    }
    MLogger::log("sprite data...");
    if (motifSprites)
        motifSprites->release();
    motifSprites = nullptr;
    MLogger::log("OK\n");
    motif->loaded = false;
}

// Restores what is missing after unloadMotif, using the file names remembered at the first load.
// Failures go to fatalError instead of a return value, so callers get no result to test.
void MGameSystem::reloadMotif()
{
    if (!motif || motif->loaded)
        return;
    if (!motifSprites && !motif->spriteFile.isEmpty()) {
        MLogger::log("Reloading system sprite data...");
        motifSprites = loadMotifSprites(motif->spriteFile.constData());
        if (!motifSprites)
            fatalError("Out of memory loading system file %s\n", motif->spriteFile.constData());
    }
    if (!motifSounds && !motif->soundFile.isEmpty()) {
        MLogger::log("Reloading system sound data...");
        QByteArray resolved;
        if (absoluteFileName(resolved, motif->soundFile.constData(), nullptr, motifBase().constData()))
            motifSounds = MSounds::fromFile(resolved.constData());
        if (!motifSounds)
            fatalError("Out of memory loading system file %s\n", motif->soundFile.constData());
    }
    MMotif& m = *motif;
    // With all five backgrounds present the definition need not be opened again. A missing victory
    // background, which may be legitimate, leads to the longer path and another attempt at loading
    // it.
    if (m.versusBG && m.victoryBG && m.titleBG && m.selectBG && m.optionBG) {
        m.loaded = true;
        return;
    }
    MLogger::log("Reloading system background data...");
    MFile file;
    MTextFile text;
    QByteArray path;
    if (!openMotifText(file, text, path))
        fatalError("Out of memory loading system file %s\n", motifFile.constData());
    loadMotifBackgrounds(text, true);
}

// Expects the caller to have selected [Select Info] already. An existing object is parsed into
// again, so pointers to selectInfo survive a second load; it belongs to the game system and is
// freed by releaseSelectData, not by releaseMotif.
bool MGameSystem::readSelectInfo(MTextFile& text)
{
    if (!selectInfo) {
        selectInfo = new (std::nothrow) MSelectInfo();
        if (!selectInfo) {
            outOfMemory();
            return false;
        }
    }
    selectInfo->selectFile = selectFile;
    return selectInfo->parse(text);
}

void MGameSystem::releaseSelectData()
{
    delete selectInfo;
    selectInfo = nullptr;
}

// Calls destroy and not delete, because the fight screen is a member of the motif object and its
// memory goes with that object.
void MGameSystem::releaseFightScreen()
{
    if (fightScreen)
        fightScreen->destroy();
    fightScreen = nullptr;
}

// Full teardown, also after a load that failed halfway. It can be called repeatedly, since motif
// is null after the first time.
void MGameSystem::releaseMotif()
{
    if (!motif)
        return;
    // Does nothing when loaded is false, so the code below releases again whatever a partial load
    // left. After a real unload those pointers are already null, so nothing is freed twice.
    unloadMotif();
    for (MBGDef* bg : {motif->versusBG, motif->victoryBG, motif->titleBG, motif->selectBG, motif->optionBG})
        releaseBackground(bg);
    for (MBGM* music : {motif->titleBGM, motif->versusBGM, motif->victoryBGM, motif->selectBGM})
        releaseMusic(music);
    // Has to precede the delete of motif, which contains the fight screen.
    releaseFightScreen();
    if (motifSprites)
        motifSprites->release();
    if (motifSounds)
        motifSounds->release();
    releaseAnimations(motifAnimations);
    for (MFont*& font : motifFonts) {
        if (font)
            font->release();
        font = nullptr;
    }
    motifSprites = nullptr;
    motifSounds = nullptr;
    motifAnimations = nullptr;
    delete motif;
    motif = nullptr;
}

} // namespace Engine
