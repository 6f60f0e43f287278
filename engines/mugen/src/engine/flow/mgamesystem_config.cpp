// The engine configuration, "mugen.cfg".
#include "engine/flow/mgamesystem.h"

#include "engine/platform/mfile.h"
#include "engine/platform/mtextfile.h"
#include "engine/support/mlogger.h"
#include "engine/support/mmemory.h"
#include "kv/code/codedocument.h"
#include "kv/code/codedocumentroot.h"
#include "kv/project/project.h"

#include <QtGlobal>

#include <cctype>
#include <cstring>

namespace Engine {

namespace {

// The first of the sections that exists becomes current.
bool selectFirst(MTextFile& text, std::initializer_list<const char*> names)
{
    // Order in the list is the priority: the loop stops at the first name that selects, so later
    // names are only fallbacks. The selection stays in the text object, and the parameter reads
    // that follow depend on it.
    for (const char* name : names) {
        if (text.selectSectionLocalized(name))
            return true;
    }
    return false;
}

// Wraps selectFirst for sections the load can't do without. A false return is meant to be passed
// straight up, which ends loadConfiguration.
bool selectRequired(MTextFile& text, std::initializer_list<const char*> names, const char* message)
{
    if (selectFirst(text, names))
        return true;
    // The message goes through "%s" so that a percent sign in it is not taken as a format
    // specifier.
    MGameSystem::error("%s", message);
    return false;
}

// 0 versus, 1 mugen, 2 pve-survival, 3 pve-team; -1 for anything else.
int gameTypeOf(const char* value)
{
    // The cast to unsigned char is needed because tolower is undefined for negative values other
    // than EOF, which a plain char above 127 could give.
    const char first = char(std::tolower(static_cast<unsigned char>(value[0])));
    // One letter decides here, so "Versus" and "v" both give 0. An empty value has '\0' as its
    // first character, matches nothing and ends at -1.
    if (first == 'v')
        return 0;
    if (first == 'm')
        return 1;
    if (qstrnicmp(value, "pve-", 4) == 0) {
        // Index 4 is readable because the four-character prefix has matched. For a bare "pve-" it
        // is the terminator, which gives -1.
        const char fifth = char(std::tolower(static_cast<unsigned char>(value[4])));
        if (fifth == 't')
            return 3;
        if (fifth == 's')
            return 2;
    }
    return -1;
}

int atLeast(int value, int minimum)
{
    return value < minimum ? minimum : value;
}

// Both numbers come from one "a,b" value. The callers pass the address of a ramp's first field, so
// the second number lands in the int right after it; the field order of the ramp types matters
// here.
void readRamp(MTextFile& text, const char* key, int* pair)
{
    text.parameterVariadicValue(key, "%i,%i", &pair[0], &pair[1]);
}

// The project wants the "win" game size: an engine before 2.0, or a 4:3 local space.
bool prefersWindowedSize(const KV::Project* project)
{
    if (!project)
        return false;
    // The cast gives null when the main file is of another kind or absent; the version test is
    // then skipped and the local space alone decides.
    const auto* document = dynamic_cast<const KV::CodeDocument*>(project->mainFile());
    if (document && document->root().version() < 0x2000000)
        return true;
    const QPair<qint32, qint32> coord = project->localCoord();
    // The zero test guards the division. 320 by 240 gives 1.333 * 3 = 4 and matches, while 1280 by
    // 720 gives about 5.33 and does not.
    return coord.second != 0 && float(coord.first) / float(coord.second) * 3.0f == 4.0f;
}

int explodVersionOfKind(int kind)
{
    static constexpr int c_versions[4] = {0x10, 0x1000, 0x1000000, 0x1010000};
    return c_versions[kind];
}

// A [Behavior] "explod" value; false for one that names no behaviour.
bool explodVersionOf(const char* value, int& version)
{
    // Names are compared whole and without regard to case. On no match the output is left
    // untouched, so a caller can preload it with a default.
    static constexpr struct { const char* name; int version; } c_behaviours[] = {
        {"1.1", 0x1010000}, {"1.0", 0x1000000}, {"Win", 0x1000}, {"DOS", 0x10}, {"Player", 0},
        {"Next", int(0xE0000100u)},
    };
    for (const auto& behaviour : c_behaviours) {
        if (qstricmp(value, behaviour.name) == 0) {
            version = behaviour.version;
            return true;
        }
    }
    return false;
}

} // namespace

bool MGameSystem::loadConfiguration()
{
    g_configFile = "mugen.cfg";
    if (!MFile::exists((gameFolder + g_configFile).constData()))
        g_configFile = "data/mugen.cfg";
    // The names are joined without a separator, so a non-empty gameFolder has to end in one. The
    // full path is fixed here, before readConfig may replace gameFolder.
    g_configFile = gameFolder + g_configFile;
    MFile file;
    MTextFile text;
    if (!file.open(g_configFile.constData(), "r") || !text.load(file, 0)) {
        error("Can't open config file %s.\n", g_configFile.constData());
        return false;
    }
    // The chain stops at the first reader that fails. Order matters: readRules sets gameType
    // before readConfig uses it to allocate the variables, and readDebugAndVideo may override the
    // game size that readConfig set.
    return readRules(text) && readConfig(text) && readDebugAndVideo(text) && readSound(text)
           && readArcadeAndInput(text) && readBehaviour(text);
}

bool MGameSystem::readRules(MTextFile& text)
{
    if (!selectRequired(text, {"rules"}, "Can't access [Rules]\n"))
        return false;
    // A missing key keeps the current gameType, while an unknown value fails the whole load.
    if (const char* value = text.parameterValue("gametype")) {
        const int type = gameTypeOf(value);
        if (type < 0) {
            error("Invalid gametype: %s\n", value);
            return false;
        }
        gameType = type;
    }
    attackLifeToPowerMul = text.parameterValueAsFloat("default.attack.lifetopowermul", 3.0f);
    getHitLifeToPowerMul = text.parameterValueAsFloat("default.gethit.lifetopowermul", 2.0f);
    superTargetDefenceMul = text.parameterValueAsFloat("super.targetdefencemul", 1.0f);
    return true;
}

bool MGameSystem::readConfig(MTextFile& text)
{
    if (!selectRequired(text, {"config"}, "Can't access [Config]\n"))
        return false;
    char language[256] = {};
    text.parameterValueAsQuotedString("language", language, sizeof language, false);
    MLogger::log("Setting language \"%s\".\n", language);
    if (language[0]) {
        // At most three characters are copied, and strncpy adds no terminator when the value has
        // three or more. Clearing the buffer first removes what is left of a longer earlier value.
        std::memset(g_language, 0, sizeof g_language);
        std::strncpy(g_language, language, 3);
    }
    const bool windowed = prefersWindowedSize(project);
    gameSize[0] = text.parameterValueAsInt("gamewidth", 640);
    gameSize[1] = text.parameterValueAsInt("gameheight", 480);
    // These reads target the same two slots, so they have to come after the general sizes and
    // before setGameCoord.
    if (windowed) {
        text.parameterValueAsInt("gamewidthwin", &gameSize[0]);
        text.parameterValueAsInt("gameheightwin", &gameSize[1]);
    }
    setGameCoord(gameSize[0], gameSize[1]);
    if (!allocateGameVars(text))
        return false;
    gameSpeed = text.parameterValueAsInt("gamespeed", 60);
    shadowsOn = text.parameterValueAsBool("drawshadow", true);
    const int images = text.parameterValueAsInt("afterimagemax");
    // Zero and negative values become 1, so the limit is at least one.
    afterImageMax = images > 0 ? images : 1;
    layeredSpriteMax = atLeast(text.parameterValueAsInt("layeredspritemax"), 32);
    spriteDecompressionBufferSize = atLeast(text.parameterValueAsInt("spritedecompressionbuffersize"), 128);
    explodMax = atLeast(text.parameterValueAsInt("explodmax"), 8);
    sysExplodMax = atLeast(text.parameterValueAsInt("sysexplodmax"), 8);
    // Clamped at both ends: 0 becomes 4 and 100 becomes 56.
    helperMax = qBound(4, text.parameterValueAsInt("helpermax"), 56);
    playerProjectileMax = atLeast(text.parameterValueAsInt("playerprojectilemax"), 5);
    if (const char* folder = text.parameterValue("contentdir"))
        gameFolder = folder;
    return true;
}

// The centre is the midpoint between the first and last pixel index, hence the minus one: 640 by
// 480 computes 319.5 and 239.5.
void MGameSystem::setGameCoord(int width, int height)
{
    gameCoord.width = width;
    gameCoord.height = height;
    gameCoord.centerX = (width - 1) * 0.5;
    gameCoord.centerY = (height - 1) * 0.5;
}

bool MGameSystem::allocateGameVars(MTextFile& text)
{
    // Type 1 is mugen: both counts become zero and nothing is allocated, so the pointers are not
    // set here.
    if (gameType == 1) {
        gameVarCount = gameFVarCount = 0;
        return true;
    }
    // Negative counts are raised to zero, since the conversion to size_t below would turn them
    // into huge sizes.
    gameVarCount = qMax(0, text.parameterValueAsInt("gamevarcount"));
    gameFVarCount = qMax(0, text.parameterValueAsInt("gamefvarcount"));
    gameVars = static_cast<int*>(MMemory::allocArray(std::size_t(gameVarCount), sizeof(int)));
    gameFVars = static_cast<float*>(MMemory::allocArray(std::size_t(gameFVarCount), sizeof(float)));
    if (!gameVars || !gameFVars) {
        error("Failed to allocate GameVars\n");
        return false;
    }
    return true;
}

bool MGameSystem::readDebugAndVideo(MTextFile& text)
{
    // This section is optional, unlike the video one below, so its absence is no error.
    if (text.selectSectionLocalized("debug")) {
        if (const char* stageName = text.parameterValue("startstage"))
            startStage = stageName;
    }
    if (!selectRequired(text, {"video", "video win", "video linux"}, "Can't access [Video]\n"))
        return false;
    keepAspect = text.parameterValueAsBool("keepaspect", true);
    forcePot = text.parameterValueAsBool("forcepot", false);
    stageFit = text.parameterValueAsBool("stagefit", false);
    systemFit = text.parameterValueAsBool("systemfit", false);
    // The presence of the key matters, not its value: even "stretch = 0" takes this branch. It has
    // to follow the reads above because it overrides them, with keepAspect the inverse of stretch.
    // Width and height from this section also replace the size from readConfig, so the coordinates
    // are computed again.
    if (text.parameterValue("stretch")) {
        keepAspect = !text.parameterValueAsBool("stretch", true);
        stageFit = true;
        systemFit = true;
        gameSize[0] = text.parameterValueAsInt("width", 640);
        gameSize[1] = text.parameterValueAsInt("height", 480);
        setGameCoord(gameSize[0], gameSize[1]);
        motifLocalCoord = gameCoord;
    }
    return true;
}

bool MGameSystem::readSound(MTextFile& text)
{
    if (!selectRequired(text, {"sound", "sound win", "sound linux"}, "Can't access [Sound]\n"))
        return false;
    soundOn = text.parameterValueAsBool("sound", true);
    g_channelOrder = text.parameterValueAsBool("reversestereo", false) ? -1 : 1;
    const char* sfxMethod = text.parameterValue("SFXResampleMethod");
    // The two resample methods differ when the key is missing: effects get 0 here, music gets 1
    // below. For both, "libresample" in any case gives 1 and other names give 0.
    sfxResampleMethod = sfxMethod && qstricmp(sfxMethod, "libresample") == 0 ? 1 : 0;
    sfxResampleQuality = text.parameterValueAsInt("SFXResampleQuality");
    const char* bgmMethod = text.parameterValue("BGMResampleMethod");
    bgmResampleMethod = !bgmMethod || qstricmp(bgmMethod, "libresample") == 0 ? 1 : 0;
    bgmResampleQuality = text.parameterValueAsInt("BGMResampleQuality");
    masterVolume = text.parameterValueAsDouble("mastervolume", 100.0);
    wavVolume = text.parameterValueAsDouble("wavvolume", 100.0);
    bgmVolume = text.parameterValueAsDouble("bgmvolume", 100.0);
    sampleRate = text.parameterValueAsInt("samplerate", 44100);
    channels = text.parameterValueAsInt("channels", 2);
    bitDepth = text.parameterValueAsInt("bitdepth", 16);
    bufferSize = text.parameterValueAsInt("buffersize", 11);
    wavChannels = text.parameterValueAsInt("wavchannels");
    return true;
}

bool MGameSystem::readArcadeAndInput(MTextFile& text)
{
    if (!selectRequired(text, {"misc"}, "Can't access [Misc]\n"))
        return false;
    // Has to be read before the next selection, which makes another section current.
    forceStageZoomOut = text.parameterValueAsBool("forcestagezoomout") ? 1.0f : 0.0f;
    if (!selectRequired(text, {"arcade"}, "Can't access [Arcade]\n"))
        return false;
    aiRandomColor = text.parameterValueAsBool("ai.randomcolor") ? 1 : 0;
    aiCheat = text.parameterValueAsBool("ai.cheat") ? 1 : 0;
    readRamp(text, "arcade.airamp.start", &arcadeAIRamp.startMatch);
    readRamp(text, "arcade.airamp.end", &arcadeAIRamp.endMatch);
    readRamp(text, "team.airamp.start", &teamAIRamp.startMatch);
    readRamp(text, "team.airamp.end", &teamAIRamp.endMatch);
    readRamp(text, "survival.airamp.start", &survivalAIRamp.startMatch);
    readRamp(text, "survival.airamp.end", &survivalAIRamp.endMatch);
    if (!selectRequired(text, {"input"}, "Can't access [Input]\n"))
        return false;
    inputDirMode = text.parameterValueAsInt("inputdirmode");
    return true;
}

// Deduces a default explod version from which keys the file contains, then lets an explicit
// setting replace it.
bool MGameSystem::readBehaviour(MTextFile& text)
{
    int kind = 2;
    // Selected again because the earlier readers left another section current.
    text.selectSectionLocalized("config");
    // The first match wins: HelperFrameEffects gives 0; a section with none of gamewidth,
    // gameheight and language gives 1; safemode in the video section gives 3. Otherwise kind stays
    // 2, so a file with gamewidth but no safemode gets 0x1000000. The video test comes last
    // because it moves the selection away from the config section.
    if (text.parameterValue("HelperFrameEffects"))
        kind = 0;
    else if (!text.parameterValue("gamewidth") && !text.parameterValue("gameheight") && !text.parameterValue("language"))
        kind = 1;
    else if (selectFirst(text, {"video"}) && text.parameterValue("safemode"))
        kind = 3;
    explodVersion = explodVersionOfKind(kind);
    if (text.selectSectionLocalized("behavior")) {
        // The result can be ignored: an unknown name leaves the deduced version in place.
        if (const char* value = text.parameterValue("explod"))
            explodVersionOf(value, explodVersion);
    }
    return true;
}

} // namespace Engine
