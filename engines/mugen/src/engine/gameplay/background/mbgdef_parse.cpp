// The background reader: the definition section, the elements and the controllers.
#include "mbgdef.h"

#include "engine/flow/mgamesystem.h"
#include "engine/gameplay/animation/manimations.h"
#include "engine/gameplay/animation/manimationstate.h"
#include "engine/gameplay/background/parseblend.h"
#include "engine/platform/filefromproject.h"
#include "engine/platform/mfile.h"
#include "engine/platform/msprites.h"
#include "engine/platform/mtextfile.h"
#include "engine/support/criticalerror.h"
#include "engine/support/mlogger.h"
#include "engine/support/mstring.h"

#include "kv/media/sprites.h"
#include "kv/project/project.h"
#include "kv/project/projectfile.h"

#include <QFile>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

namespace Engine {

namespace {

constexpr unsigned ErrorLevel = 3;
constexpr int SpriteFileType = 1;
constexpr std::size_t PathSize = 1024;
constexpr std::size_t KeySize = 80;

// The header's text after "[" and the prefix, leading spaces skipped, up to "]".
std::string sectionName(const char* header, std::size_t prefixLength)
{
    // With the prefix "BG", "[BG Sky]" gives "Sky" and "[BG]" gives an empty name. A header
    // without "]" gives everything after the prefix.
    const char* begin = header + 1 + prefixLength;
    while (*begin == ' ')
        ++begin;
    const char* end = std::strchr(begin, ']');
    return end ? std::string(begin, end) : std::string(begin);
}

// Whether the header names a section of the prefix followed by "]" or white space.
bool continuesWithEnd(const char* header, std::size_t prefixLength)
{
    // With the prefix "BG" this accepts "[BG]" and "[BG 1]" and keeps out "[BGDef]" and "[BGCtrl
    // 1]", which start with the same letters but are not elements.
    const char next = header[1 + prefixLength];
    return next == ']' || next == ' ' || next == '\t';
}

std::string joined(const char* prefix, const char* suffix)
{
    return std::string(prefix) + suffix;
}

// Up to ten ids of "ctrlid", ended by -1; false without the key.
bool readControllerIds(MTextFile* text, int* ids)
{
    // The count of values read is also the index of the terminator, so "ctrlid = 4,7" gives 4, 7,
    // -1. Ten values put the terminator at index 10, so a caller's array needs at least eleven
    // entries.
    const int read = text->parameterVariadicValue("ctrlid", "%i,%i,%i,%i,%i,%i,%i,%i,%i,%i", &ids[0], &ids[1],
                                                  &ids[2], &ids[3], &ids[4], &ids[5], &ids[6], &ids[7], &ids[8],
                                                  &ids[9]);
    ids[read] = -1;
    return text->parameterValue("ctrlid") != nullptr;
}

struct ControllerWord
{
    const char* word;
    MBGCtrl::Type type;
};

constexpr ControllerWord ControllerWords[] = {
    {"visible", MBGCtrl::Visible}, {"enable", MBGCtrl::Enable}, {"velset", MBGCtrl::VelSet},
    {"veladd", MBGCtrl::VelAdd},   {"posset", MBGCtrl::PosSet}, {"posadd", MBGCtrl::PosAdd},
    {"anim", MBGCtrl::Anim},       {"sinx", MBGCtrl::SinX},     {"siny", MBGCtrl::SinY},
    {"null", MBGCtrl::Null},       {"modifybg", MBGCtrl::ModifyBG}, {"dummy", MBGCtrl::Dummy},
};

// The type a word names, or -1; ModifyBG only with an execution context.
int controllerType(const char* word, bool withContext)
{
    // strcmp_ci is true on a match, the reverse of the result of strcmp. Refusing ModifyBG here
    // makes parseController report it as an invalid type, which ends the load.
    for (const ControllerWord& entry : ControllerWords)
        if (strcmp_ci(word, entry.word))
            return entry.type == MBGCtrl::ModifyBG && !withContext ? -1 : entry.type;
    return -1;
}

// The kind of an element from the first letter of its type, or -1.
int elementType(const char* value)
{
    // Only the first letter counts, so "parallax" and "p" are the same kind. An empty value
    // reaches the default through its terminating zero. The cast is needed because std::tolower is
    // undefined for negative char values.
    switch (std::tolower(static_cast<unsigned char>(value[0]))) {
    case 'a':
        return MBG::Anim;
    case 'd':
        return MBG::Dummy;
    case 'h':
        return MBG::H;
    case 'n':
        return MBG::Normal;
    case 'p':
        return MBG::Parallax;
    default:
        return -1;
    }
}

// Settles sprite against action by kind (the dropped one becomes -1); false when the element
// has no picture.
bool settlePicture(MBG& element, int& group)
{
    // Here -1 means "not given" for both numbers. A normal element prefers its sprite and an
    // animated one its action. A lone number of the other sort changes the kind instead: type
    // normal with only actionno 5 becomes Anim, and type anim with only a sprite becomes Normal.
    // Parallax prefers the action too, but keeps its kind with either.
    const bool hasSprite = group != -1;
    const bool hasAction = element.actionNo != -1;
    switch (element.type) {
    case MBG::Normal:
        if (hasSprite)
            element.actionNo = -1;
        else if (hasAction)
            element.type = MBG::Anim;
        return hasSprite || hasAction;
    case MBG::Parallax:
    case MBG::Anim:
        if (hasAction)
            group = -1;
        else if (hasSprite && element.type == MBG::Anim)
            element.type = MBG::Normal;
        return hasSprite || hasAction;
    case MBG::Dummy:
        element.actionNo = -1;
        group = -1;
        return true;
    // MBG::H ends here: it needs no picture, and both numbers stay as read.
    default:
        return true;
    }
}

} // namespace

// What the current controller definition gives the controllers after it.
struct MBGDef::ControllerDefaults
{
    // The leading -1 makes the list empty, so a controller that stands before the first definition
    // section starts without target ids.
    int ids[MBGCtrl::MaxIds + 1] = {-1};
    int eventId = -1;
    int loopTime = -1;
};

// Gives the set up through its own release() instead of delete, in a form that a smart pointer can
// take as its deleter.
void MBGDef::SpritesRelease::operator()(MSprites* set) const
{
    set->release();
}

// Builds the definition in stages that depend on each other: the map is sized from the section
// count, then sprites and animations are loaded, then the elements look their pictures up in them,
// and the controllers come last. A failing stage returns null, and the unique_ptr destroys what
// was built so far.
std::unique_ptr<MBGDef> MBGDef::parse(MExecContextInfo* context, MTextFile* text, const char* prefix,
                                      const char* folder, bool depthFlag, MSprites* sprites,
                                      MAnimations* animations, const KV::Project* project)
{
    // The two spellings are counted apart, "[BG 1]" through "BG " and "[BG]" through "BG]", so
    // that "[BGDef]" and the controller sections do not count as elements. The sum is the capacity
    // of the element map.
    const unsigned count = text->sectionCount(joined(prefix, " ").c_str(), false)
                           + text->sectionCount(joined(prefix, "]").c_str(), false);
    if (count == 0) {
        MLogger::log(ErrorLevel, "Need at least one [%s] type bg\n", prefix);
        return nullptr;
    }
    std::unique_ptr<MBGDef> definition(new MBGDef);
    definition->elements = std::make_unique<MDebugGroupedMap<MBG>>(count, 0);
    if (!definition->elements->isValid())
        return nullptr;
    char section[KeySize];
    // The prefix "BG" gives "BGDef". Cutting the prefix at 63 characters leaves room for "Def" and
    // the terminator in the 80 bytes. The section has to be selected before loadSprites and the
    // colour keys below, as they read from the current section.
    std::snprintf(section, sizeof section, "%.63sDef", prefix);
    if (!text->selectSectionLocalized(section)) {
        MLogger::log(ErrorLevel, "Can't access group %s\n", section);
        return nullptr;
    }
    if (!definition->loadSprites(text, folder, sprites, project))
        return nullptr;
    // "bgclearcolor" is read only when "debugbg" is absent. A nonzero "debugbg" sets 255,0,255
    // whatever else the section says.
    const char* debug = text->parameterValue("debugbg");
    if (!debug) {
        int* color = definition->bgClearColor;
        text->parameterVariadicValue("bgclearcolor", "%i,%i,%i", &color[0], &color[1], &color[2]);
    } else if (std::atoi(debug) != 0) {
        definition->bgClearColor[0] = 255;
        definition->bgClearColor[1] = 0;
        definition->bgClearColor[2] = 255;
    }
    // Animations come before elements because attachPicture needs them to create the state of an
    // element with an action. The short circuit stops at the first stage that fails.
    if (!definition->loadAnimations(text, depthFlag, animations)
        || !definition->parseElements(text, prefix)
        || !definition->parseControllers(context, text, prefix))
        return nullptr;
    definition->copyClearColor();
    return definition;
}

// Sets the sprites pointer that the rest of the class reads. Without "spr" it borrows the caller's
// set, and with none given the load fails. With "spr" the first source that works wins: the
// project's files, then the path relative to folder, then the path relative to the project's
// folder. A set loaded here is held by m_ownedSprites, a borrowed one is not.
bool MBGDef::loadSprites(MTextFile* text, const char* folder, MSprites* given, const KV::Project* project)
{
    const char* name = text->parameterValue("spr");
    if (!name) {
        if (!given)
            MLogger::log(ErrorLevel, "Error: sff file must be specified\n");
        sprites = given;
        return given != nullptr;
    }
    if (project) {
        // The lookup only reads the project's files.
        KV::Project* files = const_cast<KV::Project*>(project);
        KV::ProjectFile* file = fileFromProject(files, name, SpriteFileType);
        // A name such as "stages/foo.sff" is tried again as "foo.sff". The comparison covers the
        // six letters and the skip of seven takes the separator along. The length test makes sure
        // that something is left after it.
        if (!file && strncmp_ci(name, "stages", 6) && std::strlen(name) > 7)
            file = fileFromProject(files, name + 7, SpriteFileType);
        // The cast gives null both for a file that was not found and for one of another class, so
        // either case goes on to the search on disk.
        if (const auto* model = dynamic_cast<const KV::Sprites*>(file))
            m_ownedSprites.reset(MSprites::fromProject(model));
    }
    char path[PathSize];
    // Cleared so that the report below cannot quote a message left over from an earlier failure.
    g_lastError[0] = 0;
    if (!m_ownedSprites && MFile::absoluteFileName(path, sizeof path, name, folder ? folder : ""))
        m_ownedSprites.reset(MSprites::fromFile(path, nullptr));
    if (!m_ownedSprites && project) {
        // Kept in a variable because constData() points into the array and has to stay valid
        // during the call below.
        const QByteArray projectFolder = QFile::encodeName(project->absolutePath());
        if (MFile::absoluteFileName(path, sizeof path, name, projectFolder.constData()))
            m_ownedSprites.reset(MSprites::fromFile(path, nullptr));
    }
    if (!m_ownedSprites) {
        MLogger::log(ErrorLevel, "Error reading sprite %s\n", name);
        // The run's error names the archive and why, not only the definition that uses it.
        MGameSystem::error(g_lastError[0] ? "Can't read file %s: %s\n" : "Can't read file %s\n", name, g_lastError);
        return false;
    }
    sprites = m_ownedSprites.get();
    return true;
}

// The caller's animations take precedence over actions in the text. A text without any "begin
// action" section succeeds and leaves the animations pointer as it was, so it is an element with
// an action that fails later, in attachPicture. Actions that are there but cannot be parsed fail
// the load here.
bool MBGDef::loadAnimations(MTextFile* text, bool depthFlag, MAnimations* given)
{
    if (given) {
        animations = given;
        return true;
    }
    if (text->sectionCount("begin action ", false) == 0)
        return true;
    m_ownedAnimations = MAnimations::parse(text, depthFlag, nullptr);
    animations = m_ownedAnimations.get();
    return animations != nullptr;
}

bool MBGDef::parseElements(MTextFile* text, const char* prefix)
{
    const std::size_t prefixLength = std::strlen(prefix);
    // Restarts the walk from the top, since the definition section was selected before. Each step
    // of nextSection also makes the found section current, which is what parseElement reads from.
    text->setCurrentSection(-1);
    int index = 0;
    while (const char* header = text->nextSection(prefix)) {
        if (!continuesWithEnd(header, prefixLength))
            continue;
        // The index advances only for accepted headers, so elements are numbered from 0 without
        // gaps in the order of the text. One bad element fails the whole definition.
        if (!parseElement(text, prefix, header, index++))
            return false;
    }
    return true;
}

namespace {

// "type", "actionno" and "spriteno", settled by kind; false (logged) when any is wrong.
bool readKind(MTextFile* text, const char* header, MBG& element, int& group, int& image)
{
    const char* value = text->parameterValue("type");
    if (!value) {
        MLogger::log(ErrorLevel, "Missing type in %s\n", header);
        return false;
    }
    const int type = elementType(value);
    if (type < 0) {
        MLogger::log(ErrorLevel, "Invalid type: %s in %s\n", value, header);
        return false;
    }
    element.type = type;
    element.actionNo = text->parameterValueAsInt("actionno", -1);
    group = -1;
    image = -1;
    const int read = text->parameterVariadicValue("spriteno", "%i,%i", &group, &image);
    // A sprite needs group and image together. No value means that the key is absent, and group
    // stays -1; a lone "spriteno = 5" reads one value and is refused.
    if (read != 0 && read != 2) {
        MLogger::log(ErrorLevel, "Invalid number of args for spriteno in %s\n", header);
        return false;
    }
    // This has to wait until both numbers are read, because the choice between them can change the
    // element's type and clear either one.
    if (!settlePicture(element, group)) {
        MLogger::log(ErrorLevel, "Either spriteno or actionno must be specified in %s\n", header);
        return false;
    }
    return true;
}

// "trans", "alpha" and "mask"; false (logged) for an unknown "trans".
bool readBlend(MTextFile* text, const char* header, MBG& element)
{
    // The mask follows the blend mode unless the text says otherwise: modes 2 and 3 turn it on by
    // default, and an explicit "mask" key overrides that either way.
    bool maskDefault = false;
    if (const char* trans = text->parameterValue("trans")) {
        // parseBlend returns -2 for a word it does not know, and it may also fill the two alpha
        // values. "alpha" is therefore read afterwards, so that explicit numbers win. Without
        // "trans" the "alpha" key is not looked at.
        element.trans = parseBlend(trans, element.alphaSource, element.alphaDest);
        if (element.trans == -2) {
            MLogger::log(ErrorLevel, "Invalid argument: trans = %s in %s", trans, header);
            return false;
        }
        text->parameterVariadicValue("alpha", "%i,%i", &element.alphaSource, &element.alphaDest);
        maskDefault = element.trans == 2 || element.trans == 3;
    }
    element.mask = text->parameterValueAsBool("mask", maskDefault);
    return true;
}

void readPoint(MTextFile* text, const char* key, MPointF& point)
{
    text->parameterVariadicValue(key, "%f,%f", &point.x, &point.y);
}

// Reads the keys that need no checking. The integer keys fall back to 0 when absent.
void readMotion(MTextFile* text, MBG& element)
{
    readPoint(text, "scalestart", element.scaleStart);
    readPoint(text, "scaledelta", element.scaleDelta);
    text->parameterVariadicValue("zoomdelta", "%f", &element.zoomDelta);
    readPoint(text, "velocity", element.velocity);
    element.layerNo = text->parameterValueAsInt("layerno", 0);
    element.id = text->parameterValueAsInt("id", 0);
    element.positionLink = text->parameterValueAsInt("positionlink", 0);
}

// "window" (ordered, right and bottom made exclusive), then "maskwindow" as written.
void readWindow(MTextFile* text, MBG& element)
{
    MRect& w = element.window;
    MRect given;
    // All four numbers are needed, otherwise the key has no effect. The corners may come in any
    // order and are inclusive: 319,239,0,0 becomes x 0 to 320 and y 0 to 240.
    if (text->parameterVariadicValue("window", "%i,%i,%i,%i", &given.x1, &given.y1, &given.x2, &given.y2) == 4) {
        element.windowOn = true;
        element.absoluteWindow = true;
        w.x1 = std::min(given.x1, given.x2);
        w.x2 = std::max(given.x1, given.x2) + 1;
        w.y1 = std::min(given.y1, given.y2);
        w.y2 = std::max(given.y1, given.y2) + 1;
    }
    if (text->parameterVariadicValue("maskwindow", "%i,%i,%i,%i", &given.x1, &given.y1, &given.x2, &given.y2)
        == 4) {
        // Read second, so a full "maskwindow" replaces a "window" in the same section. Clearing
        // absoluteWindow makes render() shift the rectangle by half the screen width.
        element.windowOn = true;
        element.absoluteWindow = false;
        w = given;
    }
    readPoint(text, "windowdelta", element.windowDelta);
    text->parameterVariadicValue("sin.x", "%f,%f,%f", &element.sinAmplitude.x, &element.sinPeriod.x,
                                 &element.sinPhase.x);
    text->parameterVariadicValue("sin.y", "%f,%f,%f", &element.sinAmplitude.y, &element.sinPeriod.y,
                                 &element.sinPhase.y);
}

// The parallax widths and vertical scaling; false (logged) without usable widths.
bool readParallax(MTextFile* text, const char* header, MBG& element)
{
    // The width keys are tried in the order "paralwidth", "width", "xscale", and the first with
    // two values wins. Only the first two set widthGiven, which drawParallax uses to choose its
    // warp.
    float top = 0;
    float bottom = 0;
    if (text->parameterVariadicValue("paralwidth", "%f,%f", &top, &bottom) == 2) {
        element.widthGiven = true;
        element.centeredWarp = false;
    } else if (text->parameterVariadicValue("width", "%f,%f", &top, &bottom) == 2) {
        element.widthGiven = true;
    } else if (text->parameterVariadicValue("xscale", "%f,%f", &top, &bottom) != 2) {
        MLogger::log(ErrorLevel, "Missing or invalid width or xscale for parallax in %s.\n", header);
        return false;
    } else if (element.spriteIndex < 0) {
        MLogger::log(ErrorLevel, "Animated parallax not supported when using xscale parameter in %s.\n", header);
        return false;
    } else {
        // "xscale" is relative to the picture: 1,2 on a sprite 240 wide gives widths 240 and 480.
        // It needs the spriteSize and spriteIndex that attachPicture filled in, which is why an
        // animated element is refused above.
        top *= element.spriteSize.x;
        bottom *= element.spriteSize.x;
    }
    element.topWidth = top;
    element.bottomWidth = bottom;
    // Both values are percentages: a "yscalestart" of 100 becomes 1. The delta also changes sign,
    // so 0.5 becomes -0.005.
    element.yScaleStart = text->parameterValueAsFloat("yscalestart", 100.0f) * 0.01f;
    element.yScaleDelta = text->parameterValueAsFloat("yscaledelta", 0.0f) * -0.01f;
    // From here on this is the top width and no longer the sprite's own width, so it must stay
    // after the "xscale" multiplication. Horizontal tiling shrinks to a flag, with a tile of 5
    // becoming 1, and vertical tiling is dropped.
    element.spriteSize.x = top;
    if (element.tile.x != 0)
        element.tile.x = 1;
    element.tile.y = 0;
    // A top width of 0 has no ratio; drawing then leaves the element unwarped.
    element.widthRatio = top != 0 ? bottom / top : 1;
    return true;
}

} // namespace

// Fills a local element and moves it into the map only when every part was read. The order
// matters: attachPicture can clear the tile values read before it, and readParallax needs the
// sprite size that attachPicture stores.
bool MBGDef::parseElement(MTextFile* text, const char* prefix, const char* header, int index)
{
    MBG element;
    element.name = sectionName(header, std::strlen(prefix));
    int group = -1;
    int image = -1;
    if (!readKind(text, header, element, group, image) || !readBlend(text, header, element))
        return false;
    readPoint(text, "start", element.start);
    readPoint(text, "delta", element.delta);
    text->parameterVariadicValue("tile", "%i,%i", &element.tile.x, &element.tile.y);
    readPoint(text, "tilespacing", element.tileSpacing);
    if (!attachPicture(element, group, image, header))
        return false;
    readMotion(text, element);
    readWindow(text, element);
    if (element.type == MBG::Parallax && !readParallax(text, header, element))
        return false;
    // Copied first because the element is moved from in the next statement, and the error messages
    // still need the number.
    const int action = element.actionNo;
    const int slot = elements->emplace(0, index, std::move(element));
    if (slot < 0) {
        if (action != -1)
            MLogger::log(ErrorLevel, "Error adding BG anim %i for %s\n", action, header);
        else
            MLogger::log(ErrorLevel, "Error adding BG sprite %i,%i for %s\n", group, image, header);
        return false;
    }
    elements->itemAdded(int(elements->count()) - 1, slot, 1);
    return true;
}

// Connects the element to its action or its sprite, as settled by readKind. The sprites pointer is
// set by then, because parse() stops when loadSprites fails.
bool MBGDef::attachPicture(MBG& element, int group, int image, const char* header)
{
    if (element.actionNo != -1) {
        if (animations)
            element.animState.reset(MAnimationState::create(animations, sprites, nullptr));
        // A missing animation set and a failed create both leave animState null, and the short
        // circuit keeps change() from being called on it.
        if (!element.animState || !element.animState->change(element.actionNo, true)) {
            MLogger::log(ErrorLevel, "Error adding BG anim %i for %s\n", element.actionNo, header);
            return false;
        }
        // This path stores no sprite size, so the spacing alone has to carry the tiling step. A
        // spacing below 1 turns tiling off on that axis.
        if (element.tileSpacing.x < 1)
            element.tile.x = 0;
        if (element.tileSpacing.y < 1)
            element.tile.y = 0;
        return true;
    }
    // Neither an action nor a sprite: a dummy, or an MBG::H element without numbers, is complete
    // without a picture.
    if (group == -1)
        return true;
    element.spriteIndex = sprites->m_sprites->find(group, image);
    const MSprite* sprite = sprites->m_sprites->itemAt(element.spriteIndex);
    if (element.spriteIndex < 0 || !sprite) {
        MLogger::log(ErrorLevel, "Sprite doesn't exist: %i,%i\n", group, image);
        MLogger::log(ErrorLevel, "Error adding BG sprite %i,%i for %s\n", group, image, header);
        return false;
    }
    // The size in pixels is used twice: for the step between copies in renderTiled and for the
    // "xscale" widths in readParallax.
    element.spriteSize = {float(sprite->m_width), float(sprite->m_height)};
    return true;
}

namespace {

// "time" as start, end and loop; end = start with fewer than two values.
void readControllerTime(MTextFile* text, MBGCtrl& controller, int loopTime)
{
    // "time = 10" gives start 10 and end 10, while "time = 10,20" gives 10 to 20. In both cases
    // the loop time stays the one passed in from the controller definition; only a third value
    // replaces it.
    int start = 0;
    int end = 0;
    int loop = loopTime;
    if (text->parameterVariadicValue("time", "%i,%i,%i", &start, &end, &loop) < 2)
        end = start;
    controller.startTime = start;
    controller.endTime = end;
    controller.loopTime = loop;
}

void readControllerValues(MTextFile* text, MBGCtrl& controller)
{
    switch (controller.type) {
    case MBGCtrl::Visible:
    case MBGCtrl::Enable:
    case MBGCtrl::Anim:
        controller.value = text->parameterValueAsInt("value", 0);
        break;
    case MBGCtrl::PosSet:
    case MBGCtrl::VelSet:
    case MBGCtrl::PosAdd:
    case MBGCtrl::VelAdd:
        // The marker is set before reading so that an axis missing from the text can be told apart
        // from one written as 0.
        controller.values[0] = MBGCtrl::notGiven();
        controller.values[1] = MBGCtrl::notGiven();
        text->parameterValueAsFloat("x", &controller.values[0]);
        text->parameterValueAsFloat("y", &controller.values[1]);
        break;
    case MBGCtrl::SinX:
    case MBGCtrl::SinY:
        text->parameterVariadicValue("value", "%f,%f,%f", &controller.values[0], &controller.values[1],
                                     &controller.values[2]);
        break;
    // The remaining types take no value here. ModifyBG gets its parameters from the script in
    // parseController.
    default:
        break;
    }
}

} // namespace

// Walks the controller sections in text order. A definition section only updates the current
// defaults, and each controller after it takes them over until the next definition section
// replaces them.
bool MBGDef::parseControllers(MExecContextInfo* context, MTextFile* text, const char* prefix)
{
    const std::string ctrlPrefix = joined(prefix, "ctrl");
    const unsigned definitions = text->sectionCount(joined(prefix, "ctrldef").c_str(), false);
    const unsigned all = text->sectionCount(ctrlPrefix.c_str(), false);
    // The prefix "BGCtrl" also matches "[BGCtrlDef]", so these are taken off: seven matches with
    // two definition sections leave five controllers to allocate.
    const unsigned count = all - definitions;
    if (count == 0)
        return true;
    if (!controllers.alloc(count))
        return false;
    const std::size_t length = ctrlPrefix.size();
    ControllerDefaults current;
    unsigned index = 0;
    text->setCurrentSection(-1);
    while (const char* header = text->nextSection(ctrlPrefix.c_str())) {
        const char* rest = header + 1 + length;
        // strncmp_ci is true when the letters match. The fourth character is then checked so that
        // a longer word beginning with "def" is not taken for a definition section.
        if (strncmp_ci(rest, "def", 3) && (rest[3] == ']' || rest[3] == ' ')) {
            if (!readControllerIds(text, current.ids))
                current.ids[0] = -1;
            // All three defaults are set anew, with -1 for an absent key, so nothing carries over
            // from the previous definition section.
            current.eventId = text->parameterValueAsInt("eventid", -1);
            current.loopTime = text->parameterValueAsInt("looptime", -1);
        } else if ((rest[0] == ']' || rest[0] == ' ') && index < count) {
            if (!parseController(context, text, header, length, current, index, count))
                return false;
            ++index;
        }
    }
    controllers.addAll();
    return true;
}

bool MBGDef::parseController(MExecContextInfo* context, MTextFile* text, const char* header,
                             std::size_t prefixLength, const ControllerDefaults& current, unsigned index,
                             unsigned count)
{
    MBGCtrl& controller = controllers[index];
    // Starts with the ids of the definition section, terminator included. The event id comes from
    // there too, and nothing below changes it.
    std::copy(std::begin(current.ids), std::end(current.ids), controller.ctrlIds);
    controller.eventId = current.eventId;
    controller.name = sectionName(header, prefixLength);
    const char* word = text->parameterValue("type");
    if (!word) {
        MLogger::log(ErrorLevel, "%i/%i %s: Missing \"type\" parameter.\n", int(index), int(count), header);
        return false;
    }
    const int type = controllerType(word, context != nullptr);
    if (type < 0) {
        MLogger::log(ErrorLevel, "Invalid ctrl type: %s\n", word);
        return false;
    }
    controller.type = type;
    int ids[MBGCtrl::MaxIds + 1];
    // The controller's own list replaces the inherited one as a whole: inherited 1,2 with "ctrlid
    // = 7" leaves only 7. A missing key, or a list that starts with -1, keeps the inherited ids.
    if (readControllerIds(text, ids) && ids[0] != -1)
        std::copy(std::begin(ids), std::end(ids), controller.ctrlIds);
    readControllerTime(text, controller, current.loopTime);
    readControllerValues(text, controller);
    // The context cannot be null here, because controllerType refuses ModifyBG without one.
    if (type == MBGCtrl::ModifyBG && !controller.script.parseModifyBG(context, text)) {
        MLogger::log(ErrorLevel, "Error parsing ModifyBG controller");
        return false;
    }
    // Without a context the triggers are not read and the controller is accepted as it is.
    return !context || controller.script.parseTriggers(context, text);
}

} // namespace Engine
