/*
 * Reads one scene section into its fields, ten possible layers and ten possible sounds, and works
 * out how much of a typed text is visible. The values are read in a fixed order, because layers
 * fall back on the scene's end time and a background definition may leave another section
 * selected. Nothing is drawn or played here; the storyboard uses the results tick by tick.
 */
#include "engine/screens/mstoryboard.h"

#include "engine/gameplay/background/mbgdef.h"
#include "engine/platform/mfile.h"
#include "engine/platform/mtextfile.h"
#include "engine/support/criticalerror.h"

#include <cstdio>
#include <algorithm>
#include <cstring>

namespace Engine {

// Defined where MBGDef is complete, as the unique_ptr in bg needs that to delete it. The moves are
// spelled out because the declared destructor suppresses the implicit ones, and a scene that owns
// bg cannot be copied into a vector.
MStoryboardScene::MStoryboardScene() = default;
MStoryboardScene::~MStoryboardScene() = default;
MStoryboardScene::MStoryboardScene(MStoryboardScene&&) noexcept = default;
MStoryboardScene& MStoryboardScene::operator=(MStoryboardScene&&) noexcept = default;

bool MStoryboardScene::parse(MTextFile& text, const char* section, const char* folder, MSprites* sprites,
                             MAnimations* animations, const KV::Project* project)
{
    // Presence is noted apart from the parse result: the storyboard stops the current music for a
    // scene with a bgm entry, even when that entry does not parse.
    if (text.findParameter("bgm") >= 0) {
        bgmGiven = true;
        if (bgm.parse(&text, "bgm")) {
            // A separate buffer is needed because bgm.file is both the source and the target. If
            // the path is not resolved, the name stays as written.
            char resolved[512];
            if (MFile::absoluteFileName(resolved, sizeof resolved, bgm.file, folder))
                std::snprintf(bgm.file, sizeof bgm.file, "%s", resolved);
        }
    }
    readFades(text);
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    const int windowValues = text.parameterVariadicValue("window", "%i,%i,%i,%i", &x1, &y1, &x2, &y2);
    // Only the values given replace inherited ones: "10,20" changes the first two and leaves the
    // others.
    if (windowValues > 0) {
        const int read[4] = {x1, y1, x2, y2};
        std::memcpy(window, read, sizeof(int) * std::size_t(std::min(windowValues, 4)));
    }
    // Inherited values alone do not switch the window on; the section must give all four itself. A
    // first value of -1 switches it off.
    windowOn = windowValues == 4 && x1 != -1 && x2 >= x1;
    text.parameterVariadicValue("layerall.pos", "%i,%i", &layerAllPos.x, &layerAllPos.y);
    if (!text.parameterValueAsInt("end.time", &endTime)) {
        std::snprintf(g_lastError, sizeof g_lastError, "\nIn %s: end.time not specified.", section);
        return false;
    }
    char bgName[256] = {};
    if (text.parameterValueAsString("bg.name", bgName, sizeof bgName) && bgName[0]) {
        bg = MBGDef::parse(nullptr, &text, bgName, folder, false, sprites, animations, project);
        if (!bg)
            return false;
        // Selected again so that the layer and sound keys below are read from this scene's
        // section.
        text.selectSectionLocalized(section);
    }
    for (int k = 0; k < LayerCount; ++k) {
        readLayer(text, k);
        readSound(text, k);
    }
    return true;
}

void MStoryboardScene::readFades(MTextFile& text)
{
    // Times and colours fall back to 0 and are not inherited, unlike the clear colour, which keeps
    // the previous scene's values when absent.
    fadeInTime = text.parameterValueAsInt("fadein.time", 0);
    fadeInColor = text.parameterValueAsInt("fadein.col", 0);
    fadeOutTime = text.parameterValueAsInt("fadeout.time", 0);
    fadeOutColor = text.parameterValueAsInt("fadeout.col", 0);
    text.parameterVariadicValue("clearcolor", "%i,%i,%i", &clearColor[0], &clearColor[1], &clearColor[2]);
}

void MStoryboardScene::readLayer(MTextFile& text, int k)
{
    char key[64];
    // Builds keys such as "layer3.anim" in one shared buffer, so a key is valid only until the
    // next call.
    const auto keyOf = [&key, k](const char* name) {
        std::snprintf(key, sizeof key, "layer%i.%s", k, name);
        return key;
    };
    MStoryboardLayer& layer = layers[k];
    if (text.parameterValueAsInt(keyOf("anim"), &layer.anim))
        layer.kind = MStoryboardLayer::Animation;
    // Read after "anim", so a layer that has both becomes a text layer.
    if (const char* value = text.parameterValue(keyOf("text"))) {
        // A quoted text loses its quotes and has its escapes expanded; a bare one stays.
        QByteArray copy(value);
        MTextFile::expandEscapedString(copy.data());
        // Building the array again from the C string sets its length to the expanded text, which
        // may be shorter than the copy.
        layer.text = QByteArray(copy.constData());
        layer.kind = MStoryboardLayer::Text;
        text.parameterVariadicValue(keyOf("font"), "%i,%i,%i,%i,%i,%i", &layer.font, &layer.bank, &layer.alignment,
                                    &layer.color[0], &layer.color[1], &layer.color[2]);
        layer.textDelay = text.parameterValueAsInt(keyOf("textdelay"), 0);
    }
    text.parameterVariadicValue(keyOf("offset"), "%i,%i", &layer.offset.x, &layer.offset.y);
    layer.startTime = text.parameterValueAsInt(keyOf("starttime"), 0);
    layer.endTime = text.parameterValueAsInt(keyOf("endtime"), endTime);
}

void MStoryboardScene::readSound(MTextFile& text, int k)
{
    char key[64];
    const auto keyOf = [&key, k](const char* name) {
        std::snprintf(key, sizeof key, "sound%i.%s", k, name);
        return key;
    };
    MStoryboardSound cue;
    // Both numbers are required; otherwise the scene gets no cue for k.
    if (text.parameterVariadicValue(keyOf("value"), "%i,%i", &cue.group, &cue.index) != 2)
        return;
    cue.volumeScale = text.parameterValueAsDouble(keyOf("volumescale"), 100.0);
    cue.pan = text.parameterValueAsInt(keyOf("pan"), 0);
    cue.startTime = text.parameterValueAsInt(keyOf("starttime"), 0);
    soundCues.emplace_back(k, cue);
}

int MStoryboardLayer::visibleCharacters(int sceneTime) const
{
    // The scene time is already one ahead when drawing, so a start time of 10 first shows at 11.
    // An end time of -1 keeps the text until the scene ends.
    if (sceneTime <= startTime || (sceneTime > endTime && endTime != -1))
        return 0;
    if (textDelay <= 0)
        return -1;
    // With a start of 10 and a delay of 3, times 11 to 13 show one character and 14 shows two. The
    // result may exceed the text's length; the cut stops at its end.
    return (sceneTime - 1 - startTime) / textDelay + 1;
}

} // namespace Engine
