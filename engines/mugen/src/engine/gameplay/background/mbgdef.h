#pragma once

#include "mugenglobal.h"

#include "debugdata/mdebugdatavalue.h"
#include "engine/gameplay/background/mbg.h"
#include "engine/gameplay/background/mbgctrllist.h"
#include "engine/gameplay/background/mdebuggroupedmap.h"
#include "engine/platform/mgeometry.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace KV {
class Project;
} // namespace KV

namespace Engine {

class MAnimations;
class MExecContextInfo;
class MSprites;
class MTextFile;
struct MRenderPacket;
struct MSprite;

// A background of a stage, screen or storyboard scene: its elements, its controllers and the
// sprites and actions they show. The owner ticks it once per game tick, updates it with the
// camera, then renders layer 0 behind and layer 1 in front of its own drawing.
class MBGDef
{
public:
    // Reads the sections named prefix ... of the text: prefix + "Def", the elements and the
    // controllers. Sprites come from the definition's "spr" file (found in the project's
    // documents first, then beside the definition, then in the project's folder) or, without
    // one, the given set, which stays with the caller; so does a given animation set, which
    // replaces the text's own actions. The execution context enables ModifyBG controllers and
    // trigger lines. Null, with the reason logged, when anything is wrong.
    static std::unique_ptr<MBGDef> parse(MExecContextInfo* context, MTextFile* text, const char* prefix,
                                         const char* folder, bool depthFlag, MSprites* sprites,
                                         MAnimations* animations, const KV::Project* project);
    // Reports the elements removed, then frees them and whatever the definition owns.
    ~MBGDef();
    MBGDef(const MBGDef&) = delete;
    MBGDef& operator=(const MBGDef&) = delete;

    void setScale(MPointF scale);
    // Places every element for the camera, the screen offset and the zoom about its centre.
    void update(MPointF cameraPosition, MPointF offset, float zoomFactor, MPointF centre);
    // One game tick: controllers, motion and animations (only animations with motionHeld).
    void tick();
    void executeControllers();
    // Layer 0 clears the screen first unless the clear colour's red is -1.
    void render(int layer);
    void render(const MBG* element);
    // Back to the start: time, controller clocks, element states and actions.
    void reset();

    MPointF camera;
    MPointF zoomCenter;
    float zoom = 1;
    MWatched<std::uint32_t> time{0};
    MAnimations* animations = nullptr;
    MSprites* sprites = nullptr;
    // Set by the versus screen: tick advances element animations only, until reset.
    bool motionHeld = false;
    // The stage rounds the camera x toward zero before update.
    bool integerCameraX = false;
    // Keyed (0, element index) in file order.
    std::unique_ptr<MDebugGroupedMap<MBG>> elements;
    MBGCtrlList controllers;
    std::int32_t bgClearColor[3] = {};
    // Used by layer 0; copied from bgClearColor by reset and tick.
    MWatched<std::int32_t> clearColor[3];

private:
    struct SpritesRelease
    {
        void operator()(MSprites* set) const;
    };

    struct ControllerDefaults;

    MBGDef() = default;

    bool loadSprites(MTextFile* text, const char* folder, MSprites* given, const KV::Project* project);
    bool loadAnimations(MTextFile* text, bool depthFlag, MAnimations* given);
    bool parseElements(MTextFile* text, const char* prefix);
    bool parseElement(MTextFile* text, const char* prefix, const char* header, int index);
    // The element's animation state or sprite slot; false (logged) when it has none.
    bool attachPicture(MBG& element, int group, int image, const char* header);
    bool parseControllers(MExecContextInfo* context, MTextFile* text, const char* prefix);
    bool parseController(MExecContextInfo* context, MTextFile* text, const char* header, std::size_t prefixLength,
                         const ControllerDefaults& current, unsigned index, unsigned count);
    void copyClearColor();
    void applyController(MBGCtrl& controller, MBG& element);
    void drawParallax(const MBG* element, const MRenderPacket& parent);
    void renderTiled(const MBG* element, const MRenderPacket& packet);
    // The element's picture with the packet: its animation, or its sprite.
    void drawPicture(const MBG* element, const MRenderPacket& packet) const;
    void drawSprite(const MSprite* sprite, const MRenderPacket& packet) const;

    std::unique_ptr<MAnimations> m_ownedAnimations;
    std::unique_ptr<MSprites, SpritesRelease> m_ownedSprites;
};

} // namespace Engine
