/*
 * Reads a stage's text file into plain fields, builds its background and puts both to use in the
 * running game. The public load drops the previous stage, opens the file or the open project's
 * document, and passes the text to the private load, which reads section by section. Later
 * sections use values from earlier ones, so their order matters. loaded turns true only after
 * every required part was read, and prepareForRun relies on those values.
 */
#include "engine/gameplay/stage/mstage.h"

#include "engine/flow/mgamesystem.h"
#include "engine/gameplay/background/mbgdef.h"
#include "engine/gameplay/character/mcharacterloader.h"
#include "engine/gameplay/stage/mcamera.h"
#include "engine/platform/mfile.h"
#include "engine/platform/msoundsystem.h"
#include "engine/platform/mtextfile.h"
#include "engine/support/mlogger.h"
#include "engine/support/version.h"
#include "engine/support/saturated.h"

#include "kv/code/codedocument.h"
#include "kv/project/project.h"

#include <cmath>
#include <cstring>

namespace Engine {

namespace {

// Empty without a running system. readBackground may change matchStage, so the result can differ
// during one load.
const char* stageFile()
{
    return g_system ? g_system->matchStage.constData() : "";
}

// Its constant false lets a reader report and leave in one return. The format takes one %s, the
// stage's path.
bool fail(const char* format)
{
    MGameSystem::error(format, stageFile());
    return false;
}

// A key the section must have; false after the section's message.
bool required(MTextFile* text, const char* key, std::int32_t& field)
{
    int value = 0;
    if (!text->parameterValueAsInt(key, &value))
        return false;
    field = value;
    return true;
}

// A missing key leaves the field alone, so its default must be set before the call.
void optional(MTextFile* text, const char* key, std::int32_t& field)
{
    int value = 0;
    if (text->parameterValueAsInt(key, &value))
        field = value;
}

bool select(MTextFile* text, const char* section)
{
    return text->selectSectionLocalized(section);
}

} // namespace

MStage::MStage()
{
    clear();
}

MStage::~MStage() = default;

// Back to the state of an empty stage. The background is destroyed here, so the system's pointers
// to it must be gone first; unload sees to that.
void MStage::clear()
{
    bgDef.reset();
    std::memset(name, 0, sizeof name);
    std::memset(displayName, 0, sizeof displayName);
    std::memset(author, 0, sizeof author);
    std::memset(fileName, 0, sizeof fileName);
    kind = KindNone;
    coordinateWidth = 320;
    coordinateHeight = 240;
    versionDate = version = triggerLineExpressions = compiledExpressions = 0;
    // A zero width also tells the game system's code that there is no usable stage.
    localWidth = localHeight = localCenterX = localCenterY = 0;
    mugenVersion = 0;
    loaded = resetBG = autoTurn = hires = m_zoomGiven = false;
    startX = startY = boundLeft = boundRight = boundHigh = boundLow = 0;
    cutHigh = cutLow = overdrawHigh = overdrawLow = overdrawLeft = overdrawRight = 0;
    verticalFollow = 0;
    tension = tensionHigh = tensionLow = floorTension = 0;
    zoomOut = zoomIn = startZoom = 0;
    topZ = botZ = 0;
    topScale = botScale = 0;
    zOffset = zOffsetLink = 0;
    for (int i = 0; i < 4; ++i)
        startPosX[i] = startPosY[i] = startPosZ[i] = startFacing[i] = 0;
    leftBound = rightBound = screenRight = screenLeft = 0;
    xScale = yScale = 0;
    shadowIntensity = 0;
    std::memset(shadowColor, 0, sizeof shadowColor);
    shadowYScale = shadowXShear = 0;
    shadowFadeRange[0] = shadowFadeRange[1] = 0;
    reflectionIntensity = 0;
    music = MBGM();
}

void MStage::load()
{
    const KV::Project* project = g_system ? g_system->project : nullptr;
    const bool stageProject = project && project->type() == 1;
    // The same file is not read twice, but with a project open the stage is read anew each time.
    if (!project && loaded && std::strcmp(fileName, stageFile()) == 0) {
        MLogger::log("Stage already loaded: %s\n", stageFile());
        return;
    }
    MLogger::log("Loading stage...\n");
    // unload also detaches the background from the system; a stage that never finished loading
    // needs only its leftovers wiped.
    if (loaded)
        unload();
    else
        clear();
    MFile file;
    MTextFile text;
    if (stageProject) {
        // A main file of another kind yields null and ends in the error below.
        const auto* document = dynamic_cast<const KV::CodeDocument*>(project->mainFile());
        if (!document || !MCharacterLoader::openDocument(file, *document) || !text.load(file, 0)) {
            MGameSystem::error("Can't open stage: %s\n", project->fileName().toLocal8Bit().constData());
            return;
        }
        // The result is dropped; callers learn of a failure from loaded staying false.
        load(&text, project);
        return;
    }
    if (!file.open(stageFile(), "r") || !text.load(file, 0)) {
        MGameSystem::error("Can't open stage: %s\n", stageFile());
        return;
    }
    load(&text, nullptr);
}

bool MStage::load(MTextFile* text, const KV::Project* project)
{
    readInfo(text);
    // readCamera and readPlayerInfo depend on the version from readInfo. readStageInfo completes
    // cutLow and the zoom limits that readCamera left open. The first failure stops the load, with
    // the fields read so far kept and loaded still false.
    if (!readScaling(text) || !readCamera(text) || !readPlayerInfo(text) || !readBound(text) || !readStageInfo(text))
        return false;
    readShadowAndMusic(text);
    if (!readBackground(text, project))
        return false;
    MLogger::log("OK\n");
    // Copies one byte less than the array holds; the zero that clear wrote ends the string. It
    // comes after readBackground because a project changes the path there.
    std::strncpy(fileName, stageFile(), FileNameSize - 1);
    loaded = true;
    if (compiledExpressions || triggerLineExpressions)
        MLogger::log("  %i expressions (%i on trigger lines)\n", int(compiledExpressions), int(triggerLineExpressions));
    MLogger::log("Stage loaded OK\n");
    return true;
}

void MStage::readInfo(MTextFile* text)
{
    if (!select(text, "Info"))
        return;
    if (!text->parameterValueAsQuotedString("name", name, NameSize, true))
        std::strcpy(name, "Undefined");
    // Falls back to the name, which must therefore be read first.
    if (!text->parameterValueAsQuotedString("displayname", displayName, NameSize, false))
        std::strcpy(displayName, name);
    text->parameterValueAsQuotedString("author", author, NameSize, false);
    if (const char* value = text->parameterValue("versiondate"))
        versionDate = parseVersionDate(value);
    // Without this key the version stays 0, which counts as older than the limits tested below.
    if (const char* value = text->parameterValue("mugenversion"))
        mugenVersion = parseVersion(value);
    version = mugenVersion;
    if (isPreOne())
        MLogger::log("Info: stage %s loading in pre-1.0 compatible mode\n", displayName);
}

bool MStage::readScaling(MTextFile* text)
{
    // These defaults hold for a stage without the section. A section that is present must give all
    // four keys, and the fields change only once all have been read.
    topZ = 0;
    botZ = 50;
    topScale = botScale = 1;
    if (!select(text, "Scaling"))
        return true;
    int top = 0;
    int bottom = 0;
    float scaleTop = 0;
    float scaleBottom = 0;
    if (!text->parameterValueAsInt("topz", &top) || !text->parameterValueAsInt("botz", &bottom)
        || !text->parameterValueAsFloat("topscale", &scaleTop) || !text->parameterValueAsFloat("botscale", &scaleBottom))
        return fail("Can't read Scaling info: %s\n");
    topZ = top;
    botZ = bottom;
    topScale = scaleTop;
    botScale = scaleBottom;
    return true;
}

bool MStage::readCamera(MTextFile* text)
{
    if (!select(text, "Camera"))
        return fail("Missing camera info: %s\n");
    startX = text->parameterValueAsInt("startx", 0);
    startY = text->parameterValueAsInt("starty", 0);
    boundLeft = text->parameterValueAsInt("boundleft", -75);
    boundRight = text->parameterValueAsInt("boundright", 75);
    boundHigh = text->parameterValueAsInt("boundhigh", -25);
    boundLow = text->parameterValueAsInt("boundlow", 0);
    cutHigh = text->parameterValueAsInt("cuthigh", 0);
    // -1 stands for a value not given; readStageInfo then works one out from the ground line.
    cutLow = text->parameterValueAsInt("cutlow", -1);
    overdrawHigh = text->parameterValueAsInt("overdrawhigh", 0);
    overdrawLow = text->parameterValueAsInt("overdrawlow", 0);
    overdrawLeft = text->parameterValueAsInt("overdrawleft", 0);
    overdrawRight = text->parameterValueAsInt("overdrawright", 0);
    verticalFollow = text->parameterValueAsFloat("verticalfollow", 0.2f);
    tension = text->parameterValueAsInt("tension", 50);
    tensionHigh = text->parameterValueAsInt("tensionhigh", 0);
    tensionLow = text->parameterValueAsInt("tensionlow", 0);
    // The key's presence alone, even with value 0, selects the camera's two-player vertical mode,
    // overriding any verticalfollow.
    if (text->findParameter("tensionlow") >= 0)
        verticalFollow = -1;
    floorTension = text->parameterValueAsInt("floortension", 0);
    zoomOut = zoomIn = startZoom = 1;
    // Stages below this version keep every zoom at 1 and count as having given none.
    if (mugenVersion >= 0x1010000) {
        m_zoomGiven = text->findParameter("zoomout") >= 0 || text->findParameter("zoomin") >= 0;
        // The camera divides the screen width by both values: the floor avoids zero, and zoomIn
        // not below zoomOut keeps the smallest view no wider than the largest.
        zoomOut = std::max(0.001f, text->parameterValueAsFloat("zoomout", 1));
        zoomIn = std::max(zoomOut, text->parameterValueAsFloat("zoomin", 1));
        startZoom = text->parameterValueAsFloat("startzoom", 1);
    }
    return true;
}

bool MStage::readPlayerInfo(MTextFile* text)
{
    if (!select(text, "PlayerInfo"))
        return fail("Missing player info: %s\n");
    if (!required(text, "rightbound", rightBound) || !required(text, "leftbound", leftBound)
        || !required(text, "p1startx", startPosX[0]) || !required(text, "p2startx", startPosX[1])
        || !required(text, "p1starty", startPosY[0]) || !required(text, "p2starty", startPosY[1])
        || !required(text, "p1facing", startFacing[0]) || !required(text, "p2facing", startFacing[1]))
        return fail("Can't read player info: %s\n");
    // Replaces the bounds just read, though the keys are still required.
    if (isPreOne()) {
        leftBound = -1000;
        rightBound = 1000;
    }
    // Players 3 and 4 start 25 units outside their partners unless the file says otherwise: -70
    // gives -95 and 70 gives 95. The sums stop at the ends of the int range.
    startPosX[2] = saturatedDifference(startPosX[0], 25);
    startPosX[3] = saturatedSum(startPosX[1], 25);
    startPosY[2] = startPosY[0];
    startPosY[3] = startPosY[1];
    startFacing[2] = startFacing[0];
    startFacing[3] = startFacing[1];
    for (int i = 0; i < 4; ++i)
        startPosZ[i] = 0;
    optional(text, "p3startx", startPosX[2]);
    optional(text, "p4startx", startPosX[3]);
    optional(text, "p3starty", startPosY[2]);
    optional(text, "p4starty", startPosY[3]);
    optional(text, "p1startz", startPosZ[0]);
    optional(text, "p2startz", startPosZ[1]);
    optional(text, "p3startz", startPosZ[2]);
    optional(text, "p4startz", startPosZ[3]);
    optional(text, "p3facing", startFacing[2]);
    optional(text, "p4facing", startFacing[3]);
    return true;
}

bool MStage::readBound(MTextFile* text)
{
    if (!select(text, "Bound"))
        return fail("Missing bound info: %s\n");
    if (!required(text, "screenleft", screenLeft) || !required(text, "screenright", screenRight))
        return fail("Can't read bound info: %s\n");
    return true;
}

bool MStage::readStageInfo(MTextFile* text)
{
    if (!select(text, "StageInfo"))
        return fail("Missing stage info: %s\n");
    int w = 320;
    int h = 240;
    text->parameterVariadicValue("localcoord", "%i,%i", &w, &h);
    // At least 1, because the width and height serve as divisors elsewhere.
    localWidth = w > 0 ? w : 1;
    localHeight = h > 0 ? h : 1;
    localCenterX = (localWidth - 1) * 0.5;
    localCenterY = (localHeight - 1) * 0.5;
    coordinateWidth = localWidth;
    coordinateHeight = localHeight;
    hires = text->parameterValueAsBool("hires", false);
    const float forced = g_system ? g_system->forceStageZoomOut : 0;
    // A forced zoom applies only when the stage gave no zoom limits; 0 means none is forced. At
    // 0.5 and width 320, d is 160, so bounds of -300 and 300 shrink to -140 and 140. The wider
    // view then still ends where the old one did, at -460 and 460.
    if (!m_zoomGiven && forced != 0) {
        const int d = int((1 / forced - 1) * localWidth * 0.5);
        boundLeft += d;
        boundRight -= d;
        zoomOut = forced;
    }
    zOffset = text->parameterValueAsInt("zoffset", 190);
    zOffsetLink = text->parameterValueAsInt("zoffsetlink", -1);
    if (cutLow < 0) {
        // The rows under the ground line less a twentieth of the height: 240 high with zoffset 190
        // gives 50 - 12 = 38. A linked ground line or a negative result gives 0.
        cutLow = zOffsetLink == -1 ? saturated(std::int64_t(localHeight - zOffset) - std::int64_t(localHeight) / 20) : 0;
        if (cutLow < 0)
            cutLow = 0;
    }
    autoTurn = text->parameterValueAsBool("autoturn", false);
    resetBG = text->parameterValueAsBool("resetbg", true);
    // The default depends on hires, which has to be read before this.
    xScale = text->parameterValueAsFloat("xscale", hires ? 0.5f : 1.0f);
    yScale = text->parameterValueAsFloat("yscale", hires ? 0.5f : 1.0f);
    return true;
}

void MStage::readShadowAndMusic(MTextFile* text)
{
    // Set before the section is looked up, so a stage without one still has a shadow.
    shadowIntensity = 128;
    shadowYScale = 0.4f;
    if (select(text, "Shadow")) {
        int colour[3] = {0, 0, 0};
        // One readable component is enough to set the colour; the others stay 0.
        if (text->parameterVariadicValue("color", "%i,%i,%i", &colour[0], &colour[1], &colour[2]) > 0) {
            for (int i = 0; i < 3; ++i)
                shadowColor[i] = std::uint8_t(colour[i]);
            shadowColor[3] = 255;
        }
        text->parameterVariadicValue("fade.range", "%i,%i", &shadowFadeRange[0], &shadowFadeRange[1]);
        optional(text, "intensity", shadowIntensity);
        text->parameterValueAsFloat("xshear", &shadowXShear);
        text->parameterValueAsFloat("yscale", &shadowYScale);
    }
    if (select(text, "Reflection"))
        optional(text, "intensity", reflectionIntensity);
    if (select(text, "Music"))
        music.parse(text, "bgmusic", "bgmvolume", "bgmloop", "bgmloopstart", "bgmloopend");
}

bool MStage::readBackground(MTextFile* text, const KV::Project* project)
{
    MLogger::log("  Loading BG...");
    if (!text->selectSection("BGDef"))
        return fail("BG error reading %s\n");
    // From here stageFile gives the project's path, so the folder below and the file name stored
    // by load come from it.
    if (project && g_system)
        g_system->matchStage = project->fileName().toLocal8Bit();
    QByteArray folder;
    MGameSystem::splitFileName(stageFile(), &folder, nullptr);
    if (folder.endsWith('/') || folder.endsWith('\\'))
        folder.chop(1);
    // Background controllers take expressions and trigger lines only on the emulator's own versions.
    const bool extended = mugenVersion >= 0xE0000000;
    bgDef = MBGDef::parse(extended ? this : nullptr, text, "BG", folder.constData(), extended, nullptr, nullptr, project);
    if (!bgDef)
        return fail("BG error reading %s\n");
    adjustWindows();
    // Makes updateStageBGs cut the camera's x to whole units for these stages.
    if (isPreOne()) {
        bgDef->integerCameraX = true;
        for (int i = 0; i < int(bgDef->elements->capacity()); ++i) {
            if (MBG* element = bgDef->elements->itemAt(i))
                element->parallaxAxisAdjust = 1;
        }
    }
    return true;
}

void MStage::adjustWindows()
{
    // Absolute windows count x from the left border; taking off half the stage width counts it
    // from the middle. At width 320 and scale 1, 0 to 319 becomes -160 to 159; at scale 0.5 the
    // shift is 320.
    const int d = int(localWidth * 0.5 / xScale);
    for (int i = 0; i < int(bgDef->elements->capacity()); ++i) {
        MBG* element = bgDef->elements->itemAt(i);
        if (!element || !element->windowOn || !element->absoluteWindow)
            continue;
        element->window.x1 -= d;
        element->window.x2 -= d;
        // Cleared so that another pass would not shift the window again.
        element->absoluteWindow = false;
    }
}

void MStage::unload()
{
    MLogger::log("Unloading stage...");
    // The system holds plain pointers to this background, so they are redirected before clear
    // destroys it. stageBG is dropped only if it is this stage's own.
    if (bgDef && g_system) {
        if (g_system->stageBG == bgDef.get())
            g_system->stageBG = nullptr;
        g_system->debugBG = g_system->loop.screenBG;
    }
    clear();
    MLogger::log("OK\n");
}

// Needs a running system and a loaded stage, whose width is a divisor here. Always returns true.
bool MStage::prepareForRun()
{
    MGameSystem& s = *g_system;
    s.changeResolution(unsigned(localWidth), unsigned(localHeight), s.stageFit);
    // Read after changeResolution so that it uses the width then in force: zoffset 190 at 640 over
    // 320 puts the ground at 380.
    const int ground = int(zOffset * (s.gameCoord.width / localWidth));
    // The base that updateStageBGs returns to each frame before adding a linked element's offset.
    s.camera->baseGroundY = ground;
    s.camera->groundY = ground;
    // The stage keeps ownership; unload takes these pointers back.
    s.stageBG = bgDef.get();
    s.debugBG = bgDef.get();
    if (s.soundOn && s.fightMusicWanted()) {
        MSoundSystem::BGMStopAndClose();
        MSoundSystem::BGMLoad(music);
    }
    return true;
}

} // namespace Engine
