#pragma once

#include "mugenglobal.h"

#include "engine/gameplay/background/mbgm.h"
#include "engine/platform/mgeometry.h"

#include <QByteArray>

#include <cstdint>
#include <memory>
#include <vector>

namespace KV {
class Project;
}

namespace Engine {

class MAnimations;
class MAnimationState;
class MBGDef;
class MFont;
class MSounds;
class MSprites;
class MTextFile;
struct MCommonLoop;

// One layer of a scene: an animation or a typed-out text.
struct MStoryboardLayer
{
    enum Kind : std::int32_t { Animation = 0, Text = 1 };

    Kind kind = Animation;
    MPoint offset;
    std::int32_t startTime = 0;
    std::int32_t endTime = 0;
    std::int32_t anim = -1;
    QByteArray text;
    std::int32_t font = -1;
    std::int32_t bank = 0;
    std::int32_t alignment = 0;
    std::int32_t color[3] = {255, 255, 255};
    std::int32_t textDelay = 0;

    // The characters of the text shown at the scene time; -1 all of them, 0 none.
    int visibleCharacters(int sceneTime) const;
};

// A sound a scene plays at its start time.
struct MStoryboardSound
{
    std::int32_t group = 0;
    std::int32_t index = 0;
    double volumeScale = 100;
    std::int32_t pan = 0;
    std::int32_t startTime = 0;
};

struct MStoryboardScene
{
    enum { LayerCount = 10 };

    MBGM bgm;
    bool bgmGiven = false;
    std::int32_t fadeInTime = 0;
    std::int32_t fadeInColor = 0;
    std::int32_t fadeOutTime = 0;
    std::int32_t fadeOutColor = 0;
    std::int32_t clearColor[3] = {-1, 0, 0};
    bool windowOn = false;
    std::int32_t window[4] = {};
    std::unique_ptr<MBGDef> bg;
    MStoryboardLayer layers[LayerCount];
    std::vector<std::pair<int, MStoryboardSound>> soundCues;
    MPoint layerAllPos;
    std::int32_t endTime = 0;

    MStoryboardScene();
    ~MStoryboardScene();
    MStoryboardScene(MStoryboardScene&&) noexcept;
    MStoryboardScene& operator=(MStoryboardScene&&) noexcept;

    // Reads the current section over the values inherited from the previous scene; false
    // after writing the reason to g_lastError.
    bool parse(MTextFile& text, const char* section, const char* folder, MSprites* sprites,
               MAnimations* animations, const KV::Project* project);

private:
    void readFades(MTextFile& text);
    void readLayer(MTextFile& text, int k);
    void readSound(MTextFile& text, int k);
};

// A cut-scene: its scenes in file order, the sprites, sounds, fonts and animations they
// draw with, and one animation state per layer shared by all scenes.
class MStoryboard
{
public:
    ~MStoryboard();
    MStoryboard(const MStoryboard&) = delete;
    MStoryboard& operator=(const MStoryboard&) = delete;

    // Null after writing the reason to g_lastError.
    static std::unique_ptr<MStoryboard> fromFile(const char* path);
    // The project's main file as the editor holds it.
    static std::unique_ptr<MStoryboard> fromProject(const KV::Project* project);
    static std::unique_ptr<MStoryboard> loadScene(MTextFile& text, const char* folder, const KV::Project* project);
    // The storyboard's coordinate size and its placement on the screenpack's screen.
    static void infoFromText(MTextFile* text, MSize& size, MPoint& offset, double& scale);

    // One tick; true when the storyboard has ended.
    bool tick();
    // The scene's fade into the screen's palette effect.
    void fade();
    void render();
    // The loop's input callback: skips to the end with Escape or a button.
    static bool postInput(MCommonLoop* loop);

    int sceneCount() const { return int(m_scenes.size()); }
    const MStoryboardScene* scene(int index) const;
    int currentScene() const { return m_currentScene; }
    int sceneTime() const { return m_sceneTime; }
    bool layerPlaying(int layer) const { return m_layerPlaying[layer]; }
    MFont* font(int index) const { return m_fonts[index]; }

    MPoint offset;
    MPointF scale{1.0f, 1.0f};

private:
    MStoryboard();
    bool readDefinition(MTextFile& text, const char* folder, const KV::Project* project);
    bool readScenes(MTextFile& text, const char* folder, const KV::Project* project);
    bool makeLayerStates();
    void startScene(MStoryboardScene& scene);
    void tickLayers(const MStoryboardScene& scene);
    void playCues(const MStoryboardScene& scene) const;
    void renderLayer(const MStoryboardScene& scene, int i) const;

    struct SpritesRelease
    {
        void operator()(MSprites* sprites) const;
    };
    struct SoundsRelease
    {
        void operator()(MSounds* sounds) const;
    };
    struct StateRelease
    {
        void operator()(MAnimationState* state) const;
    };

    std::vector<MStoryboardScene> m_scenes;
    std::unique_ptr<MSprites, SpritesRelease> m_sprites;
    std::unique_ptr<MSounds, SoundsRelease> m_sounds;
    MFont* m_fonts[10] = {};
    std::unique_ptr<MAnimations> m_animations;
    std::unique_ptr<MAnimationState, StateRelease> m_layerStates[MStoryboardScene::LayerCount];
    bool m_layerPlaying[MStoryboardScene::LayerCount] = {};
    int m_sceneTime = 0;
    int m_currentScene = 0;
    int m_startScene = 0;
};

} // namespace Engine
