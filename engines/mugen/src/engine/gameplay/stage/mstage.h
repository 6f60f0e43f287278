#pragma once

#include "mugenglobal.h"

#include "engine/gameplay/background/mbgm.h"
#include "engine/states/mexeccontextinfo.h"

#include <cstdint>
#include <memory>

namespace KV {
class Project;
}

namespace Engine {

class MBGDef;
class MTextFile;

// The stage of a match: camera limits, start places, bounds, local coordinates, shadow,
// music and backgrounds. It is the execution context of its background controllers.
class MStage : public MExecContextInfo
{
public:
    static constexpr int NameSize = 48;
    static constexpr int FileNameSize = 512;

    MStage();
    ~MStage() override;
    MStage(const MStage&) = delete;
    MStage& operator=(const MStage&) = delete;

    // The match's stage (the project's text for a stage project); the outcome is `loaded`.
    void load();
    // Reads an open definition; false, after error() said why, leaves `loaded` false.
    bool load(MTextFile* text, const KV::Project* project);
    void unload();
    // Resolution, ground line, active background and music for the run.
    bool prepareForRun();

    char name[NameSize];
    char displayName[NameSize];
    char author[NameSize];
    double localWidth;
    double localHeight;
    double localCenterX;
    double localCenterY;
    std::uint32_t mugenVersion;
    bool loaded;
    char fileName[FileNameSize];
    bool resetBG;
    std::int32_t startX, startY;
    std::int32_t boundLeft, boundRight, boundHigh, boundLow;
    std::int32_t cutHigh, cutLow;
    std::int32_t overdrawHigh, overdrawLow, overdrawLeft, overdrawRight;
    float verticalFollow;
    std::int32_t tension, tensionHigh, tensionLow, floorTension;
    float zoomOut, zoomIn, startZoom;
    std::int32_t topZ, botZ;
    float topScale, botScale;
    std::int32_t zOffset;
    std::int32_t zOffsetLink;
    std::int32_t startPosX[4], startPosY[4], startPosZ[4], startFacing[4];
    std::int32_t leftBound, rightBound;
    bool autoTurn;
    float xScale, yScale;
    bool hires;
    std::int32_t screenRight, screenLeft;
    std::int32_t shadowIntensity;
    std::uint8_t shadowColor[4];
    float shadowYScale;
    float shadowXShear;
    std::int32_t shadowFadeRange[2];
    std::int32_t reflectionIntensity;
    std::unique_ptr<MBGDef> bgDef;
    MBGM music;

private:
    // Every field back to its unloaded value.
    void clear();
    bool isPreOne() const { return mugenVersion <= 0xFFFFFF; }
    void readInfo(MTextFile* text);
    bool readScaling(MTextFile* text);
    bool readCamera(MTextFile* text);
    bool readPlayerInfo(MTextFile* text);
    bool readBound(MTextFile* text);
    bool readStageInfo(MTextFile* text);
    void readShadowAndMusic(MTextFile* text);
    bool readBackground(MTextFile* text, const KV::Project* project);
    void adjustWindows();
    // Whether the file gave a zoom: set by the camera section.
    bool m_zoomGiven;
};

} // namespace Engine
