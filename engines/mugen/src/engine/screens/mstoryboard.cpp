/*
 * Loads a cut-scene from a definition text, on disk or held by a project, then plays it scene by
 * scene. Loading builds the shared resources first, then the scenes, then one animation state per
 * layer, and a failing step leaves its reason in g_lastError and gives null. During play, tick()
 * picks the scene, starts what is due and advances m_sceneTime, while fade() and render() only
 * read that state. Because the time has already moved on when they run, the first frame of a scene
 * has time 1, and the fade and typing formulas subtract that 1 again.
 */
#include "engine/screens/mstoryboard.h"

#include "engine/flow/mcommonloop.h"
#include "engine/flow/mgamesystem.h"
#include "engine/flow/mprojectcharacter.h"
#include "engine/gameplay/animation/manimations.h"
#include "engine/gameplay/animation/manimationstate.h"
#include "engine/gameplay/background/mbgdef.h"
#include "engine/platform/filefromproject.h"
#include "engine/platform/mfile.h"
#include "engine/platform/mfont.h"
#include "engine/platform/mgraphicssystem.h"
#include "engine/platform/mrenderpacket.h"
#include "engine/platform/msounds.h"
#include "engine/platform/msoundsystem.h"
#include "engine/platform/msprites.h"
#include "engine/platform/mtextfile.h"
#include "engine/support/criticalerror.h"
#include "engine/support/mmemory.h"

#include "kv/media/sprites.h"
#include "kv/project/project.h"

#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace Engine {

namespace {

constexpr int c_escapeKey = 0x01000000;
constexpr int c_spriteFileType = 1;
// A typed-out text is drawn from a buffer of this size.
constexpr int c_textBuffer = 4096;

// Appends instead of overwriting, so the reason written by an inner step stays in front and each
// caller adds its context behind it. snprintf cuts the text to the room left and keeps it
// terminated.
void appendError(const char* text, const char* name)
{
    const std::size_t used = std::strlen(g_lastError);
    std::snprintf(g_lastError + used, sizeof g_lastError - used, "%s%s", text, name);
}

// The byte length of the first `count` UTF-8 characters; an ideographic space rides along
// with the character before it.
int prefixBytes(const QByteArray& text, int count)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.constData());
    const int size = text.size();
    int i = 0;
    // With the text "é", an ideographic space and "b", and a count of 1, i goes to 1, to 2 over
    // the continuation byte and to 5 over the space, so "b" stays hidden.
    for (int shown = 0; i < size && shown < count; ++shown) {
        ++i;
        // UTF-8 continuation bytes have the form 10xxxxxx; stepping over them keeps the cut
        // between characters.
        while (i < size && (bytes[i] & 0xC0) == 0x80)
            ++i;
        // E3 80 80 is the ideographic space. It does not raise the count, so typing does not pause
        // on blanks.
        while (i + 2 < size && bytes[i] == 0xE3 && bytes[i + 1] == 0x80 && bytes[i + 2] == 0x80)
            i += 3;
    }
    // One byte is left for the terminating zero.
    return std::min(i, c_textBuffer - 1);
}

int clampColor(int value)
{
    return std::min(value, 255);
}

// The in-memory counterpart of fromFile(): both end in loadScene() and report failures in the same
// words, but here the folder is given and the project is passed on so that sprites can come from
// it.
std::unique_ptr<MStoryboard> loadFromBytes(const QByteArray& bytes, const char* folder, const KV::Project* project,
                                           const char* name)
{
    MFile file;
    MTextFile text;
    void* copy = bytes.isEmpty() ? nullptr : MMemory::alloc(std::size_t(bytes.size()));
    if (copy) {
        std::memcpy(copy, bytes.constData(), std::size_t(bytes.size()));
        file.open(copy, std::size_t(bytes.size()), true);
    }
    // An empty text and a failed allocation both leave copy null and are reported like a text that
    // does not parse.
    if (!copy || !text.load(file, 0)) {
        appendError("\nTXTPARSE error opening ", name);
        return nullptr;
    }
    auto storyboard = MStoryboard::loadScene(text, folder, project);
    if (!storyboard)
        appendError("\nCutscene error reading ", name);
    return storyboard;
}

} // namespace

// These resources are given back through release() and not with delete, so each unique_ptr needs
// its own deleter. unique_ptr does not call a deleter for a null pointer, so no test is needed
// here.
void MStoryboard::SpritesRelease::operator()(MSprites* sprites) const
{
    sprites->release();
}

void MStoryboard::SoundsRelease::operator()(MSounds* sounds) const
{
    sounds->release();
}

void MStoryboard::StateRelease::operator()(MAnimationState* state) const
{
    state->release();
}

// Defined here and not in the header because the unique_ptr to MAnimations needs the complete
// type, which the header only forward declares.
MStoryboard::MStoryboard() = default;

// The fonts are plain pointers and must be released by hand; empty slots are null. The other
// members follow in reverse order of declaration, so the layer states go before the animations and
// sprites they were created with. Keep that order when adding members.
MStoryboard::~MStoryboard()
{
    for (MFont* font : m_fonts)
        if (font)
            font->release();
}

std::unique_ptr<MStoryboard> MStoryboard::fromFile(const char* path)
{
    MFile file;
    MTextFile text;
    if (!file.open(path, "r") || !text.load(file, 0)) {
        appendError("\nTXTPARSE error opening ", path);
        return nullptr;
    }
    // Either kind of separator may end the folder, and the later one in the path counts. A bare
    // file name leaves the folder empty.
    const char* slash = std::max(std::strrchr(path, '/'), std::strrchr(path, '\\'));
    char folder[512] = {};
    if (slash && slash != path)
        std::snprintf(folder, sizeof folder, "%.*s", int(slash - path), path);
    auto storyboard = loadScene(text, folder, nullptr);
    if (!storyboard)
        appendError("\nCutscene error reading ", path);
    return storyboard;
}

std::unique_ptr<MStoryboard> MStoryboard::fromProject(const KV::Project* project)
{
    if (!project)
        return nullptr;
    // The encoded name and folder are kept in locals because loadFromBytes() receives only
    // pointers into them.
    const QByteArray name = QFile::encodeName(project->fileName());
    const QByteArray folder = QFile::encodeName(QFileInfo(project->fileName()).absolutePath());
    return loadFromBytes(MProjectCharacter::mainText(*project), folder.constData(), project, name.constData());
}

std::unique_ptr<MStoryboard> MStoryboard::loadScene(MTextFile& text, const char* folder, const KV::Project* project)
{
    // The order matters: scene backgrounds are parsed with the sprites and animations that
    // readDefinition() loads, and the layer states are created from the same two. On failure the
    // unique_ptr frees whatever was already built.
    std::unique_ptr<MStoryboard> storyboard(new MStoryboard());
    if (!storyboard->readDefinition(text, folder, project) || !storyboard->readScenes(text, folder, project)
        || !storyboard->makeLayerStates())
        return nullptr;
    storyboard->m_currentScene = storyboard->m_startScene;
    // Reached only after a complete load, so a storyboard that fails to load does not stop the
    // music that is playing.
    MSoundSystem::BGMStopAndClose();
    return storyboard;
}

bool MStoryboard::readDefinition(MTextFile& text, const char* folder, const KV::Project* project)
{
    if (!text.selectSectionLocalized("scenedef")) {
        std::snprintf(g_lastError, sizeof g_lastError, "Can't access group scenedef");
        return false;
    }
    char spr[512] = {};
    if (!text.parameterValueAsString("spr", spr, sizeof spr)) {
        std::snprintf(g_lastError, sizeof g_lastError, "Error: sff file must be specified");
        return false;
    }
    char path[512];
    if (project) {
        // The sprite file of the project is preferred. If it is not found there, has another type
        // or gives no sprites, m_sprites stays null and the file on disk is tried next.
        KV::ProjectFile* file = fileFromProject(const_cast<KV::Project*>(project), spr, c_spriteFileType);
        if (const auto* model = dynamic_cast<const KV::Sprites*>(file))
            m_sprites.reset(MSprites::fromProject(model));
    }
    if (!m_sprites && MFile::absoluteFileName(path, sizeof path, spr, folder))
        m_sprites.reset(MSprites::fromFile(path, nullptr));
    if (!m_sprites) {
        std::snprintf(g_lastError, sizeof g_lastError, "Error reading sprite %s", spr);
        return false;
    }
    // Sound is optional: without a "snd" value m_sounds stays null and playCues() does nothing. A
    // file that is named must load, though, or the whole storyboard is refused.
    char snd[512] = {};
    if (text.parameterValueAsString("snd", snd, sizeof snd) && snd[0]) {
        if (MFile::absoluteFileName(path, sizeof path, snd, folder))
            m_sounds.reset(MSounds::fromFile(path));
        if (!m_sounds) {
            std::snprintf(g_lastError, sizeof g_lastError, "Error reading sound %s", snd);
            return false;
        }
    }
    // The array must outlive the load call, as the folder list below holds a pointer into it. The
    // list is ended by a null pointer.
    const QByteArray fontFolder = g_system ? g_system->gamePath("font/") : QByteArray("font/");
    const char* const folders[] = {folder, fontFolder.constData(), nullptr};
    // The outcome is not checked here; renderLayer() tests the font slot before it draws a text.
    MFont::load(text, folders, m_fonts);
    m_startScene = text.parameterValueAsInt("startscene", 0);
    // A storyboard without actions is valid. m_animations then stays null, and tickLayers() and
    // renderLayer() pass over the animation layers.
    if (text.sectionCount("begin action ", false)) {
        m_animations = MAnimations::parse(&text, false, nullptr);
        if (!m_animations) {
            appendError("\nError loading anim.", "");
            return false;
        }
    }
    return true;
}

bool MStoryboard::readScenes(MTextFile& text, const char* folder, const KV::Project* project)
{
    if (text.sectionCount("scene ", false) + text.sectionCount("scene]", false) == 0) {
        std::snprintf(g_lastError, sizeof g_lastError, "Need at least one [%s] type act", "scene");
        return false;
    }
    // The names are gathered in a first pass because parsing a scene selects sections itself,
    // which would disturb a walk through the headers.
    std::vector<QByteArray> names;
    text.setCurrentSection(-1);
    while (const char* header = text.nextSection("scene")) {
        // The header starts with '[', so index 6 is the character after "[scene". A ']' or a space
        // there accepts "[scene]" and "[scene 1]", while the 'd' of "[scenedef]" is passed over.
        if (header[6] != ']' && header[6] != ' ')
            continue;
        QByteArray name(header + 1);
        const int close = name.lastIndexOf(']');
        // Takes the text between the brackets, at most 255 bytes, also when the closing bracket is
        // missing.
        names.push_back(name.left(close < 0 ? 255 : std::min(close, 255)));
    }
    m_scenes.reserve(names.size());
    for (const QByteArray& name : names) {
        MStoryboardScene scene;
        // Clear colour, window and layer position carry over from scene to scene, so they must be
        // copied before parse() overwrites those the section gives. The other fields start from
        // their defaults.
        if (!m_scenes.empty()) {
            const MStoryboardScene& previous = m_scenes.back();
            std::copy(std::begin(previous.clearColor), std::end(previous.clearColor), scene.clearColor);
            std::copy(std::begin(previous.window), std::end(previous.window), scene.window);
            scene.layerAllPos = previous.layerAllPos;
        }
        text.selectSectionLocalized(name.constData());
        if (!scene.parse(text, name.constData(), folder, m_sprites.get(), m_animations.get(), project))
            return false;
        m_scenes.push_back(std::move(scene));
    }
    return true;
}

bool MStoryboard::makeLayerStates()
{
    for (auto& state : m_layerStates) {
        state.reset(MAnimationState::create(m_animations.get(), m_sprites.get(), nullptr));
        if (!state) {
            std::snprintf(g_lastError, sizeof g_lastError, "Out of memory");
            return false;
        }
    }
    return true;
}

// Fits the storyboard's coordinate space into the screen without distortion and centres it.
// Without a text or an [Info] section the size is 320x240, and the screen is also 320x240 when the
// motif gives no width.
void MStoryboard::infoFromText(MTextFile* text, MSize& size, MPoint& offset, double& scale)
{
    int w = 320;
    int h = 240;
    if (text && text->selectSectionLocalized("Info")) {
        text->parameterVariadicValue("localcoord", "%i,%i", &w, &h);
        w = std::max(w, 1);
        h = std::max(h, 1);
    }
    size = MSize{w, h};
    int screenW = 320;
    int screenH = 240;
    if (g_system && g_system->motifLocalCoord.width > 0) {
        screenW = int(g_system->motifLocalCoord.width);
        screenH = int(g_system->motifLocalCoord.height);
    }
    // The products compare the two aspect ratios without dividing, and the tighter side sets the
    // scale. For 1280x720 on 320x240, 307200 > 230400 picks the width: the ratio is 4, the scale
    // 0.25, the picture 320x180 and the offset (0, 30).
    const double ratio = double(w) * screenH > double(h) * screenW ? double(w) / screenW : double(h) / screenH;
    scale = 1.0 / ratio;
    offset = MPoint{(screenW - int(w * scale)) / 2, (screenH - int(h * scale)) / 2};
}

// Null for an index out of range. After the last scene m_currentScene equals the scene count, so
// this null is also how the end is recognised.
const MStoryboardScene* MStoryboard::scene(int index) const
{
    return index >= 0 && index < sceneCount() ? &m_scenes[std::size_t(index)] : nullptr;
}

bool MStoryboard::tick()
{
    if (!scene(m_currentScene))
        return true;
    // An end time of 10 gives ten ticks, at times 0 to 9, before the next scene takes over. With
    // -1 the scene never ends by itself.
    if (m_sceneTime >= m_scenes[std::size_t(m_currentScene)].endTime
        && m_scenes[std::size_t(m_currentScene)].endTime != -1) {
        // At most one scene is left per tick, so the scene moved to runs for at least one tick,
        // even with an end time of 0.
        ++m_currentScene;
        if (!scene(m_currentScene))
            return true;
        m_sceneTime = 0;
    }
    MStoryboardScene& current = m_scenes[std::size_t(m_currentScene)];
    // Must come before the layers, background and sounds are advanced, because it resets their
    // state and they may start at time 0 as well.
    if (m_sceneTime == 0)
        startScene(current);
    tickLayers(current);
    if (current.bg)
        current.bg->tick();
    playCues(current);
    ++m_sceneTime;
    return false;
}

void MStoryboard::startScene(MStoryboardScene& scene)
{
    if (m_animations)
        std::fill(std::begin(m_layerPlaying), std::end(m_layerPlaying), false);
    if (scene.bg)
        scene.bg->reset();
    // A scene without a bgm entry lets the music of the scene before it play on.
    if (scene.bgmGiven) {
        MSoundSystem::BGMStopAndClose();
        MSoundSystem::BGMLoadAndStart(scene.bgm);
    }
}

void MStoryboard::tickLayers(const MStoryboardScene& scene)
{
    if (!m_animations)
        return;
    for (int i = 0; i < MStoryboardScene::LayerCount; ++i) {
        const MStoryboardLayer& layer = scene.layers[i];
        if (layer.kind != MStoryboardLayer::Animation)
            continue;
        // The start is an exact match with the scene time, so a layer starts once per scene. The
        // result of change() decides whether the layer counts as playing.
        if (m_sceneTime == layer.startTime && layer.anim >= 0)
            m_layerPlaying[i] = m_layerStates[i]->change(layer.anim, true);
        // Checked after the start, so a layer whose end is not later than its start is switched
        // off in the same tick. A negative end time lets it run until the scene changes.
        if (m_sceneTime >= layer.endTime && layer.endTime >= 0)
            m_layerPlaying[i] = false;
        else if (m_layerPlaying[i])
            m_layerStates[i]->tick();
    }
}

void MStoryboard::playCues(const MStoryboardScene& scene) const
{
    if (!m_sounds || !MSoundSystem::isSoundEnabled())
        return;
    // The times are compared for equality and each value passes once per scene, so a cue sounds
    // once, and one set at or after the scene's end stays silent.
    for (const auto& cue : scene.soundCues)
        if (cue.second.startTime == m_sceneTime)
            MSoundSystem::play(m_sounds.get(), cue.second.group, cue.second.index, float(cue.second.volumeScale),
                               float(cue.second.pan), false);
}

// Works out the strength v of the fade, where 0 is fully faded and values near 256 leave the
// picture almost as it is. Outside both fades it returns without touching the palette effect. It
// belongs after tick(), as t counts from 1.
void MStoryboard::fade()
{
    const MStoryboardScene* current = scene(m_currentScene);
    if (!current)
        return;
    const int t = m_sceneTime;
    int v = 0;
    int color = 0;
    if (t <= current->fadeInTime) {
        // As t is at least 1 after a tick, getting here means fadeInTime is at least 1 too. A fade
        // of 4 gives v = 0, 64, 128 and 192 for t = 1 to 4.
        v = (t - 1) * 256 / current->fadeInTime;
        color = current->fadeInColor;
    } else {
        // Counts the frames left, this one included. With an end time of 100 and a fade of 4, t =
        // 97 to 100 gives rest 4 to 1 and v = 192, 128, 64 and 0, so the last frame is fully
        // faded.
        const int rest = current->endTime - (t - 1);
        if (rest > current->fadeOutTime || current->fadeOutTime <= 0)
            return;
        v = (rest * 256 - 256) / current->fadeOutTime;
        color = current->fadeOutColor;
    }
    if (v > 255)
        return;
    v = std::max(v, 0);
    // The colour only selects the direction: from 128 up the picture is brightened by adding,
    // below that it is darkened by multiplying.
    if (color >= 128)
        MGraphicsSystem::m_palFX.add(unsigned(256 - v), unsigned(256 - v), unsigned(256 - v));
    else
        MGraphicsSystem::m_palFX.mul(unsigned(v), unsigned(v), unsigned(v));
    // A palette effect set by the user is combined with the fade instead of being replaced by it.
    MGraphicsSystem::m_drawPalFX = MGraphicsSystem::m_userPalFX
                                       ? MGraphicsSystem::m_palFX.combined(*MGraphicsSystem::m_userPalFX)
                                       : MGraphicsSystem::m_palFX;
}

void MStoryboard::render()
{
    const MStoryboardScene* current = scene(m_currentScene);
    if (!current)
        return;
    // The offset is in screen units but is added to storyboard coordinates that get scaled later,
    // so it is divided by the scale first: 30 at scale 0.25 becomes 120.
    const float ox = offset.x / scale.x;
    const float oy = offset.y / scale.y;
    // A first component of -1 means that the scene does not clear the screen.
    if (current->clearColor[0] != -1)
        MGraphicsSystem::clearScreen(mColor(unsigned(clampColor(current->clearColor[0])),
                                            unsigned(clampColor(current->clearColor[1])),
                                            unsigned(clampColor(current->clearColor[2]))));
    // Kept so that the scene's window does not limit what is drawn after the storyboard.
    const MRect keptClip = MGraphicsSystem::m_clipRect;
    if (current->windowOn) {
        const int* w = current->window;
        MGraphicsSystem::setClipRectScaled(MRectF{w[0] + ox, w[1] + oy, w[2] + ox, w[3] + oy}, scale);
    }
    // The background is drawn in two passes around the layers: pass 0 lies behind them and pass 1
    // in front. Both lie within the scene's window. Among the layers, a higher number covers a
    // lower one.
    if (current->bg) {
        current->bg->setScale(scale);
        current->bg->update(MPointF{0, 0}, MPointF{0, oy}, 1.0f, MPointF{0, 0});
        current->bg->render(0);
    }
    for (int i = 0; i < MStoryboardScene::LayerCount; ++i)
        renderLayer(*current, i);
    if (current->bg)
        current->bg->render(1);
    if (current->windowOn)
        MGraphicsSystem::setClipRect(keptClip);
}

void MStoryboard::renderLayer(const MStoryboardScene& scene, int i) const
{
    const MStoryboardLayer& layer = scene.layers[i];
    // The scene's common position and the layer's own offset are in storyboard units and get
    // scaled; the storyboard's offset is already in screen units and is added last.
    const MPointF at{(scene.layerAllPos.x + layer.offset.x) * scale.x + offset.x,
                     (scene.layerAllPos.y + layer.offset.y) * scale.y + offset.y};
    if (layer.kind == MStoryboardLayer::Animation) {
        if (!m_animations || !m_layerPlaying[i])
            return;
        MRenderPacket packet;
        packet.posX = at.x;
        packet.posY = at.y;
        packet.scaleX = scale.x;
        packet.scaleY = scale.y;
        packet.flags = 9;
        m_layerStates[i]->draw(packet, MPointF{1, 1});
        return;
    }
    // A result of -1 means the whole text and must pass the test below, which stops only at 0.
    const int shown = layer.visibleCharacters(m_sceneTime);
    if (!shown || layer.text.isEmpty() || layer.font < 0 || layer.font > 9 || !m_fonts[layer.font])
        return;
    const MColor color = mColor(unsigned(clampColor(layer.color[0])), unsigned(clampColor(layer.color[1])),
                                unsigned(clampColor(layer.color[2])));
    const QByteArray text = shown < 0 ? layer.text : layer.text.left(prefixBytes(layer.text, shown));
    MGraphicsSystem::drawText(at, MPointF{1, 1}, m_fonts[layer.font], layer.bank, layer.alignment, color,
                              text.constData());
}

// The first press only marks the loop as ended and starts a countdown of 5 together with a fade of
// the same length, and still returns false. While the countdown is above 0 the calls return true.
// It is not lowered here, except that Escape or g_quit sets it to 0 at once.
bool MStoryboard::postInput(MCommonLoop* loop)
{
    if (loop->ended) {
        if (loop->endCountdown <= 0)
            return false;
        if (loop->keyboardKey == c_escapeKey || g_quit)
            loop->endCountdown = 0;
        return true;
    }
    // Input is ignored while the match is paused, but an ending that has already begun is handled
    // above and goes on.
    if (g_system && g_system->matchPaused)
        return false;
    if (loop->escape || (loop->buttons & 0xFF0)) {
        loop->ended = true;
        loop->endCountdown = 5;
        if (g_system)
            g_system->fade(true, 5);
    }
    return false;
}

} // namespace Engine
