/*
 * Builds and tears down the game block behind g_system, and works out folders, file names, view
 * scale and AI level for it. fromProject turns a project into a game folder, start flags and first
 * screen; initialize takes the folder and flags, reads the configuration, starts input, sound and
 * graphics, then loads what the flags ask for. The order matters: configured sizes feed the
 * graphics and tables, and options precede the screenpack. changeResolution sets gameCoord and
 * calls resized for the view. release ends the run and deletes the block, so its pointer is dead
 * afterwards.
 */
#include "engine/flow/mgamesystem.h"

#include "engine/platform/mfile.h"
#include "engine/platform/mfont.h"
#include "engine/platform/mgraphicssystem.h"
#include "engine/platform/minputsystem.h"
#include "engine/platform/mprioritysprites.h"
#include "engine/platform/msoundsystem.h"
#include "engine/platform/msprites.h"
#include "engine/platform/truetypefont.h"
#include "engine/support/criticalerror.h"
#include "engine/support/merrorclipboard.h"
#include "engine/support/mlogger.h"
#include "engine/support/mmemory.h"
#include "kv/core/interface.h"
#include "kv/project/project.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <new>

namespace Engine {

MGameSystem* g_system = nullptr;
QList<QByteArray> g_fontsPath;
QByteArray g_configFile;
char g_language[8] = {};
int g_channelOrder = 1;
bool g_quit = false;
MStartOptions* g_startOptions = nullptr;

namespace {

// Set at the end of initialize and cleared by release. g_system is assigned much earlier, so a
// start that fails midway can leave g_system non-null while this is still false.
bool s_initied = false;

// Player 1 on the letters, player 2 on the arrows and digits, entries 1..11.
constexpr int c_defaultKeys[2][13] = {
    {0, Qt::Key_W, Qt::Key_D, Qt::Key_S, Qt::Key_A, Qt::Key_F, Qt::Key_G, Qt::Key_H, Qt::Key_R, Qt::Key_T,
     Qt::Key_Y, Qt::Key_U, 0},
    {0, Qt::Key_Up, Qt::Key_Right, Qt::Key_Down, Qt::Key_Left, Qt::Key_4, Qt::Key_5, Qt::Key_6, Qt::Key_7,
     Qt::Key_8, Qt::Key_9, Qt::Key_0, 0},
};

// Reports go to the ring once the block and its ring exist, and to stderr before that and after
// the ring is released. The ring path cuts a message at 8095 characters, because vsnprintf keeps
// one byte for the terminator.
void vaReport(const char* format, va_list arguments)
{
    if (g_system && g_system->errorRing) {
        char text[8096];
        std::vsnprintf(text, sizeof text, format, arguments);
        g_system->errorRing->append(text);
        return;
    }
    std::vfprintf(stderr, format, arguments);
}

// The folder of parts 0..count - 1, each followed by '/'.
QString joinedParts(const QStringList& parts, int count)
{
    QString folder;
    for (int i = 0; i < count; ++i)
        folder += parts[i] + QLatin1Char('/');
    return folder;
}

// Tries the DEF first and the FNT second. When neither loads, the error code is set and the
// message reported before criticalError ends the run, so a caller that gets control back has a
// font.
void loadSystemFont(MFont*& font, const char* definition, const char* bitmap, const char* message)
{
    font = MFont::load(definition, 0);
    if (!font)
        font = MFont::load(bitmap, 0);
    if (font)
        return;
    g_errorCode = 1;
    MGameSystem::error("%s", message);
    criticalError();
}

void fillSystemFontsPath()
{
    // Emptied first, so a second run does not list the same folders twice.
    g_fontsPath.clear();
    for (const QString& folder : QStandardPaths::standardLocations(QStandardPaths::FontsLocation))
        g_fontsPath.append(QFile::encodeName(folder));
}

} // namespace

QString MGameSystem::defaultGameFolder()
{
    // Without an interface instance the process's current folder stands in for the resource path.
    const KV::Interface* interface = KV::Interface::instance();
    return (interface ? interface->resourcePath() : QDir::currentPath()) + QStringLiteral("/engines/mugen/simul/");
}

// Interpolates in integers, multiplying before dividing so that small slopes survive. From offset
// 0 at match 2 to offset 4 at match 10, match 5 gives 4 * 3 / 8 = 1, where dividing first would
// give 0. The two early returns also keep the divisor positive, even for a ramp whose end is not
// after its start.
int MAIRamp::offsetAt(int match) const
{
    if (match <= startMatch)
        return startOffset;
    if (match >= endMatch)
        return endOffset;
    return startOffset + (endOffset - startOffset) * (match - startMatch) / (endMatch - startMatch);
}

// 320 by 240 gives the centre 159, 119. Both sizes must be at least 1, since 0 - 1 wraps around in
// unsigned arithmetic; changeResolution replaces a zero result with the configured size.
void MGameCoord::set(unsigned w, unsigned h)
{
    width = w;
    height = h;
    centerX = (w - 1) / 2;
    centerY = (h - 1) / 2;
}

bool MGameSystem::isGameFolder(const QString& folder)
{
    // A folder that does not exist lists no entries and so fails the first test. The name filter
    // ignores case, as QDir does by default.
    const QDir dir(folder);
    // Files only, whatever their permissions.
    if (dir.entryList({QStringLiteral("*mugen*")}, QDir::Files | QDir::Hidden, QDir::Unsorted).isEmpty())
        return false;
    for (const char* sub : {"chars", "data", "font", "stages"}) {
        if (dir.exists(QLatin1String(sub)))
            return true;
    }
    return false;
}

// A null project clears gameDir but leaves flags and screen as the caller set them. Some cases
// below also write one of the two, so the caller must give both a starting value.
void MGameSystem::fromProject(const KV::Project* project, int runType, QString& gameDir, unsigned& flags,
                              MCommonLoop::ID& screen)
{
    gameDir.clear();
    if (!project)
        return;
    const QStringList parts = QString(project->fileName()).replace(QLatin1Char('\\'), QLatin1Char('/')).split(QLatin1Char('/'));
    // Searches from the end of the path, so the game folder nearest the project wins. For
    // "/g/chars/x/x.def" the match is at k = 2 and the candidate is "/g/". Index 0 is left out
    // because nothing would stand before it.
    for (int k = parts.size() - 1; k >= 1; --k) {
        const QString& part = parts[k];
        if (part.compare(QLatin1String("chars"), Qt::CaseInsensitive) != 0
            && part.compare(QLatin1String("stages"), Qt::CaseInsensitive) != 0
            && part.compare(QLatin1String("data"), Qt::CaseInsensitive) != 0)
            continue;
        const QString candidate = joinedParts(parts, k);
        if (isGameFolder(candidate)) {
            gameDir = candidate;
            break;
        }
    }
    switch (project->type()) {
    case 0: // character
    case 1: // stage
    case 6: // fight screen
        // The four low flags together: system fonts, options, screenpack and player explods.
        flags = 0xF;
        screen = MCommonLoop::Match;
        break;
    case 2: // storyboard
        // Options alone: with no screenpack loaded, initialize uses the game's own size and a
        // scale of 1.
        flags = 0x2;
        screen = MCommonLoop::Storyboard;
        break;
    case 3: { // screenpack
        // Indexed by runType. The first two rows leave out the player explods flag; 2 gives 0xF
        // and the continue screen. An index outside 0..5 keeps the caller's screen.
        static constexpr struct { unsigned flags; MCommonLoop::ID screen; } c_motifRuns[6] = {
            {0x7, MCommonLoop::ModeSelect}, {0x7, MCommonLoop::Versus}, {0xF, MCommonLoop::Continue},
            {0xF, MCommonLoop::Victory},    {0xF, MCommonLoop::Win},    {0xF, MCommonLoop::Result},
        };
        if (runType >= 0 && runType < 6) {
            flags = c_motifRuns[runType].flags;
            screen = c_motifRuns[runType].screen;
        } else {
            flags = 0x7;
        }
        break;
    }
    case 5: // select
        flags = 0x7;
        screen = MCommonLoop::CharSelect;
        break;
    default: // a font and anything else starts no screen
        screen = MCommonLoop::None;
        break;
    }
}

bool MGameSystem::initied()
{
    return s_initied;
}

// Each step relies on those before it, so keep the order. A failure leaves by a throw, either here
// or through criticalError, and nothing built so far is freed on the way out.
void MGameSystem::initialize(QString gameDir, unsigned flags, const KV::Project* project)
{
    if (gameDir.isEmpty())
        gameDir = defaultGameFolder();
    MLogger::log("Allocating game variables\n");
    g_system = new (std::nothrow) MGameSystem();
    if (!g_system)
        throw "Can't allocate game variables.";
    MGameSystem& s = *g_system;
    // The screenpack's files are read from the project's own documents while the block is built.
    s.project = project;
    s.errorRing = MErrorClipboard::create(32, 1024, true);
    if (!s.errorRing)
        throw "Can't allocate error clipboard.";
    // gamePath joins the folder and a relative name with nothing between them, so the folder must
    // end in a separator.
    if (!gameDir.endsWith(QLatin1Char('/')) && !gameDir.endsWith(QLatin1Char('\\')))
        gameDir += QLatin1Char('/');
    s.gameFolder = gameDir.toLocal8Bit();

    // Read before sound, graphics and initGameVariables, which take their settings from members
    // such as channels, gameSize and helperMax.
    MLogger::log("Reading configuration file...");
    if (!s.loadConfiguration()) {
        error("Error reading %s\n", g_configFile.constData());
        criticalError();
    }
    MLogger::log("OK\n");
    if (!MFile::initializeFS(nullptr, s.gameFolder.constData())) {
        error("Can't initialize file system.\n");
        criticalError();
    }
    s.joystickDisabled = true;
    // 0 is a usable position, so the zeroed entries have to become -1 to mean no override.
    for (auto& overrides : s.startOverride) {
        for (int& value : overrides)
            value = -1;
    }
    MLogger::log("Initializing keyboard...");
    MInputSystem::initKeyboard();
    MLogger::log("configuring...");
    MLogger::log("OK\n");
    MLogger::log("Initializing input engine...");
    // Filled whatever the flags are, so a run without StartOptions still has keys for both
    // players.
    s.setupDefaultKeys();
    if (!MInputSystem::initInput())
        fatalError("Can't init input\n");
    MLogger::log("OK\n");
    s.initializeSound(flags);

    MLogger::log("Initializing graphics...");
    MLogger::log("gameCoord %ix%i...", s.gameSize[0], s.gameSize[1]);
    MGraphicsSystem::setResolution(MSize{s.gameSize[0], s.gameSize[1]});
    MLogger::log("success...");
    MLogger::log("Initializing font...");
    if (!initFont()) {
        MLogger::log("failed. ");
        criticalError();
    }
    fillSystemFontsPath();
    MLogger::log("OK\n");
    MLogger::log("Initializing game variables...");
    if (!s.initGameVariables())
        criticalError();
    MLogger::log("OK\n");
    MLogger::log("Session RNG seed is %u\n", unsigned(s.runSeed));

    if (flags & StartSystemFonts) {
        MLogger::log("Loading system fonts...");
        loadSystemFont(s.font4x6, "font/f-4x6.def", "font/f-4x6.fnt", "Error loading f-4x6.def\n");
        loadSystemFont(s.font6x9, "font/f-6x9.def", "font/f-6x9.fnt", "Error loading f-6x9.def\n");
        MLogger::log("OK\n");
    }
    // Options come before the screenpack, and both after initGameVariables, which sets the default
    // screenpack file and folder.
    if (flags & StartOptions) {
        MLogger::log("Loading options...\n");
        s.loadDefaultOptions();
        s.loadOptions();
        MLogger::log("Options loaded OK\n");
    }
    if (flags & StartMotif) {
        MLogger::log("Loading system...\n");
        if (!s.loadMotif())
            fatalError("Error loading system data: %s%s\n", s.motifFolder.constData(), s.motifFile.constData());
    } else {
        // Gives changeResolution below a valid coordinate space when no screenpack was read.
        s.motifLocalCoord.width = s.gameSize[0];
        s.motifLocalCoord.height = s.gameSize[1];
        s.motifScale = 1.0f;
    }
    MLogger::log("Allocating explods...");
    s.createExplodPools(flags & StartPlayerExplods);
    MLogger::log("OK\n");
    if (flags & StartMotif)
        MLogger::log("System loaded OK\n");
    s.changeResolution(unsigned(s.motifLocalCoord.width), unsigned(s.motifLocalCoord.height), s.systemFit);

    s.debugInfoLevel = 2;
    s.loop.ended = true;
    s.drawBackgrounds = !(flags & StartNoBackgrounds);
    s.drawShadows = !(flags & StartNoShadows);
    s.showPlayer1 = !(flags & StartHidePlayer1);
    s.showPlayer2 = !(flags & StartHidePlayer2);
    // Needs both hide bits: flags 0x40 hides player 1 alone and leaves this false, 0xC0 makes it
    // true.
    s.noPlayers = (flags & (StartHidePlayer1 | StartHidePlayer2)) == (StartHidePlayer1 | StartHidePlayer2);
    s.noFades = flags & StartNoFades;
    s_initied = true;
}

// Sound is optional, so failures are logged and remembered in soundOn and bgmFailed instead of
// ending the run. Sound switched off skips the music too, but a mixer that fails to start does
// not: the music is still tried.
void MGameSystem::initializeSound(unsigned flags)
{
    MLogger::log("Initializing sound...");
    if (flags & StartSoundOff) {
        soundOn = false;
        MLogger::log("sound is disabled\n");
    }
    if (!soundOn)
        return;
    if (MSoundSystem::initMixer(channels, bufferSize, bitDepth, wavChannels, sampleRate, sfxResampleMethod,
                                sfxResampleQuality)) {
        MLogger::log("OK\n");
    } else {
        soundOn = false;
        MLogger::log("Could not initialize sound mixer.\n");
    }
    if (bgmFailed)
        return;
    MLogger::log("Initializing BGM...  ");
    // Both volumes are percentages, so 50 under a master of 80 passes 40.
    if (MSoundSystem::initBGM(bgmResampleMethod, bgmResampleQuality, float(bgmVolume * masterVolume / 100.0))) {
        MLogger::log("OK\n");
    } else {
        MLogger::log("Could not initialize BGM.\n");
        bgmFailed = true;
    }
}

// Allocates the run's tables and sets its counters. On false, what was already made stays in the
// block; the pointers are left for releaseGameVariables, and initialize ends the run.
bool MGameSystem::initGameVariables()
{
    matchMode = 0;
    // Asked of the folder's rights, not by a test file: a run writes nothing into the
    // installed resources or the user's content.
    gameDirWritable = QFileInfo(QFile::decodeName(gameFolder)).isWritable();
    // The setting counts units of 1024 bytes.
    if (!MSprites::initializeSprites(unsigned(spriteDecompressionBufferSize) * 1024)) {
        error("Can't allocate sprite decompression buffer.\n");
        return false;
    }
    prioritySprites = MPrioritySprites::create(unsigned(layeredSpriteMax));
    if (!prioritySprites) {
        error("Can't create priority sprites.\n");
        return false;
    }
    if (!createPersistAnims()) {
        error("Can't create persistent animation array.\n");
        return false;
    }
    if (!createAfterImages()) {
        error("Can't init afterimages.\n");
        return false;
    }
    palGroups = new (std::nothrow) PalGroups();
    if (!palGroups) {
        error("Can't create palgroup array.\n");
        return false;
    }
    if (!createMatchRecords()) {
        error("Can't create match records.\n");
        return false;
    }
    inputRing = static_cast<int*>(MMemory::allocArray(32, sizeof(int)));
    if (!inputRing) {
        error("Can't allocate input array.\n");
        return false;
    }
    // Must match the count allocated above.
    inputCapacity = 32;
    fightShow = true;
    // The four player slots come on top of the helpers: 56 helpers make a table of 60.
    playerCapacity = helperMax + 4;
    helperCount = helperMax;
    playerCount = 4;
    lastPlayerSlot = -1;
    slotStart[0] = 1;
    slotStart[1] = 1;
    afterMatchValues[0] = 0;
    afterMatchValues[1] = 1;
    gameTick = 0;
    const std::time_t now = std::time(nullptr);
    std::srand(unsigned(now));
    // The same clock value seeds the C library's generator and the game's own. seedFor replaces
    // the values that would stick the latter at 0, and runSeed keeps the result for the log.
    runSeed = MGameRandom::seedFor(std::int64_t(now));
    rng.seed(runSeed);
    // Obtained from the logger and, unlike errorRing, not released in releaseGameVariables.
    logRing = MLogger::clipboard();
    logRingLines = 16;
    debugLineNumbers = true;
    // Appended, not assigned, so this method may run once per block.
    motifFile += "system.def";
    motifFolder += "data/";
    // Bound last, when the tables and records exist; releaseGameVariables unbinds before it frees
    // them.
    bindStateLanguage(true);
    bindGraphics(true);
    return true;
}

// Keeps the configured width and fits the height to the given shape: with a game width of 1280,
// 320 by 240 gives 1280 by 960. Without fit, or with a zero size, h stays 0 and the configured
// size is used.
void MGameSystem::changeResolution(unsigned width, unsigned height, bool fit)
{
    unsigned w = unsigned(gameSize[0]);
    unsigned h = 0;
    if (width && height && fit) {
        const double ratio = double(width) / double(height);
        h = unsigned(std::floor(w / ratio + 0.5));
        // A very tall shape is capped at 4096 and the width is derived from that instead. With a
        // width of 640 and a shape of 10 by 100, the height 6400 becomes 4096 and the width 410.
        if (h > 4096) {
            h = 4096;
            w = unsigned(std::floor(ratio * 4096 + 0.5));
        }
    }
    if (!w || !h) {
        w = unsigned(gameSize[0]);
        h = unsigned(gameSize[1]);
    }
    MLogger::log("Setting game resolution %ix%i...", int(w), int(h));
    gameCoord.set(w, h);
    // Comes after gameCoord is set, because the view's aspect is computed from it.
    resized();
}

// Derives the view scale and clip rectangle from the screen size and gameCoord. On a 1200 by 600
// screen with keepAspect and a 480 by 320 game, full width would need 800 rows, so the view
// narrows to 900, the scale is 0.75 and the clip's bottom row is 600 / 0.75 - 1 = 799.
void MGameSystem::resized()
{
    const int sw = MGraphicsSystem::m_screenSize.width;
    const int sh = MGraphicsSystem::m_screenSize.height;
    // Leaves the view untouched until both sizes are known; a zero would otherwise reach the
    // divisions below.
    if (sw <= 0 || sh <= 0 || gameCoord.height <= 0)
        return;
    int viewWidth = sw;
    int viewHeight = sh;
    if (keepAspect) {
        const double aspect = gameCoord.width / gameCoord.height;
        const int fh = int(std::floor(sw / aspect + 0.5));
        if (fh > sh)
            viewWidth = int(sh * aspect);
        else
            viewHeight = fh < sw ? fh : sh;
    }
    const float scale = float(viewWidth) / float(sw);
    MGraphicsSystem::m_viewOffset = MPointF{0, 0};
    MGraphicsSystem::m_viewScale = MPointF{scale, scale};
    MGraphicsSystem::setBaseClipRect(MRect{0, 0, sw - 1, int(viewHeight / scale) - 1});
    // The picture fills its view, keeping the game's aspect.
    if (MGraphicsSystem::m_size.width > 0 && MGraphicsSystem::m_size.height > 0)
        g_sys.zoomFit();
}

// Adds a ramp's offset to a base level. Survival starts from 4 and follows the round number; other
// matches with a human start from the options' level and follow the match counter, on the team or
// arcade ramp.
int MGameSystem::difficulty() const
{
    int base;
    int n;
    const MAIRamp* ramp;
    if (survivalSide) {
        base = 4;
        n = roundNumber;
        ramp = &survivalAIRamp;
    } else {
        base = options.difficulty;
        if (!humanSide)
            return base;
        n = matchCounter;
        ramp = humanTeamPlaysTeamMode() ? &teamAIRamp : &arcadeAIRamp;
    }
    // The clamp turns 4 + 6 into 8 and 4 - 5 into 1.
    const int d = base + ramp->offsetAt(n);
    if (d <= 0)
        return 1;
    return d >= 9 ? 8 : d;
}

void MGameSystem::setupDefaultKeys()
{
    for (int player = 0; player < 2; ++player) {
        for (int entry = 0; entry < 13; ++entry) {
            // The stored and the active table start equal, unused entries included.
            keys[player][entry] = c_defaultKeys[player][entry];
            activeKeys[player][entry] = c_defaultKeys[player][entry];
        }
    }
}

void MGameSystem::error(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    vaReport(format, arguments);
    va_end(arguments);
}

// criticalError must not return, since this method is declared noreturn; the argument list is
// therefore closed before the call.
void MGameSystem::fatalError(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    vaReport(format, arguments);
    va_end(arguments);
    criticalError();
}

// Reports and returns, so the caller still has to handle the failed allocation. The 13 is the
// length of the text without its terminator.
void MGameSystem::outOfMemory()
{
    if (g_system && g_system->errorRing)
        MLogger::log(g_system->errorRing, "%s", "Out of memory");
    else
        std::fwrite("Out of memory", 1, 13, stderr);
}

QByteArray MGameSystem::gamePath(const QByteArray& path) const
{
    // A leading slash or backslash, or a colon in second place as in "c:/x", marks an absolute
    // path.
    const bool absolute = path.startsWith('/') || path.startsWith('\\') || (path.size() > 1 && path[1] == ':');
    return absolute ? path : gameFolder + path;
}

// For "font/a.def" with the base "chars/x/" it tries chars/x/font/a.def, the screenpack folder,
// font/a.def and data/font/a.def. When none exists, out and folderOut keep their old values.
bool MGameSystem::absoluteFileName(QByteArray& out, const char* name, QByteArray* folderOut, const char* baseFolder)
{
    QByteArray folder;
    QByteArray file;
    splitFileName(name, &folder, &file);
    const bool rooted = folder.startsWith('/') || folder.startsWith('\\');
    // "./" and "data/" are the game's own folders: relative names never depend on the
    // process's current folder, which is the editor's.
    const QByteArray prefixes[4] = {rooted || !baseFolder ? QByteArray() : QByteArray(baseFolder), motifBase(),
                                    QByteArray(), QByteArrayLiteral("data/")};
    for (const QByteArray& prefix : prefixes) {
        QByteArray candidate = prefix + folder + file;
        const bool relative = !candidate.startsWith('/') && !candidate.startsWith('\\')
                              && !(candidate.size() > 1 && candidate[1] == ':');
        if (relative)
            candidate.replace('\\', '/');
        candidate = gamePath(candidate);
        if (!MFile::exists(candidate.constData()))
            continue;
        out = candidate;
        // Taken from the path found, so it includes the game folder and can serve as the base for
        // names inside that file.
        if (folderOut)
            splitFileName(candidate.constData(), folderOut, nullptr);
        return true;
    }
    error("Can't find file %s\n", name);
    return false;
}

// The folder keeps its separator, so folder + name restores the path: "data/a.def" splits into
// "data/" and "a.def". With no separator the index is -1, which gives an empty folder and the
// whole text as name. Either output may be null.
void MGameSystem::splitFileName(const char* path, QByteArray* folder, QByteArray* name)
{
    const QByteArray text(path);
    const int slash = qMax(text.lastIndexOf('/'), text.lastIndexOf('\\'));
    if (folder)
        *folder = text.left(slash + 1);
    if (name)
        *name = text.mid(slash + 1);
}

// Match assets, characters and screens go first, while the block, file system and graphics they
// may use still exist; the services follow.
void MGameSystem::release()
{
    releaseMatchAssets();
    MLogger::log("Clearing player cache...");
    releaseChars();
    while (MSprites::processEvent()) {
    }
    MLogger::log("OK\n");
    MLogger::log("Freeing character info...");
    releaseCharacterTable();
    MLogger::log("OK\n");
    MLogger::log("Freeing select screen...");
    releaseStageList();
    MLogger::log("OK\n");
    MLogger::log("Freeing fight data...");
    releaseFightScreen();
    releaseExplodPools();
    MLogger::log("OK\n");
    MLogger::log("Freeing system data...");
    releaseSelectData();
    releaseMotif();
    MLogger::log("OK\n");
    MLogger::log("Freeing game variables...");
    releaseGameVariables();
    MFile::releaseFS();
    // From here on only static calls and globals may be used, because the object is gone. g_system
    // is cleared at once so that later reports do not reach through it.
    delete this;
    g_system = nullptr;
    MLogger::log("OK\n");
    MLogger::log("Deinitializing input...");
    MInputSystem::release();
    MLogger::log("pad...");
    MInputSystem::releaseJoystick();
    MLogger::log("keyboard...");
    MInputSystem::releaseKeyboard();
    MLogger::log("OK\n");
    deinitFont();
    MLogger::log("Deinitializing graphics...");
    MSprites::releaseSprites();
    MGraphicsSystem::release();
    MLogger::log("OK\n");
    MLogger::log("Deinitializing BGM...");
    MSoundSystem::releaseBGM();
    MLogger::log("OK\n");
    MLogger::log("Deinitializing sound...");
    MSoundSystem::releaseMixer();
    MLogger::log("OK\n");
    MEvents::deinit();
    s_initied = false;
    // Reset so that a failed run's code does not carry over into the next.
    g_errorCode = 0;
}

void MGameSystem::releaseGameVariables()
{
    // Detached before anything is freed, so neither the state language nor the graphics system
    // keeps hold of a block being emptied.
    bindGraphics(false);
    bindStateLanguage(false);
    MMemory::free(gameVars);
    MMemory::free(gameFVars);
    gameVars = nullptr;
    gameFVars = nullptr;
    // optionsFont can be the same object as font6x9, which is released just below; the comparison
    // prevents a double release.
    if (optionsFont && optionsFont != font6x9)
        optionsFont->release();
    if (font6x9)
        font6x9->release();
    if (font4x6)
        font4x6->release();
    optionsFont = font6x9 = font4x6 = nullptr;
    MMemory::free(inputRing);
    inputRing = nullptr;
    delete palGroups;
    palGroups = nullptr;
    releaseMatchRecords();
    releaseAfterImages();
    releasePersistAnims();
    if (prioritySprites)
        prioritySprites->release();
    prioritySprites = nullptr;
    if (errorRing)
        errorRing->release();
    // Must be null while g_system still points to the block, or error() would write into the
    // released ring.
    errorRing = nullptr;
    g_fontsPath.clear();
}

// Made on the first call and shared by later ones until release; a call after that makes a fresh
// object.
MStartOptions* MStartOptions::init()
{
    if (!g_startOptions)
        g_startOptions = new MStartOptions();
    return g_startOptions;
}

void MStartOptions::release()
{
    delete g_startOptions;
    g_startOptions = nullptr;
}

} // namespace Engine
