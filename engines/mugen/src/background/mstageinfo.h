#pragma once

class MCodeDocument;
struct MStageSettings;

// What the background preview knows of the stage it shows: the stage settings it draws by
// and the stage's own z offset and player starts, kept current by a listener.
class MStageInfo
{
public:
    virtual ~MStageInfo();

    // Follows `document`, writing into `settings` (neither owned); null for both stops.
    virtual void setDocument(MCodeDocument* document, MStageSettings* settings) = 0;

    MCodeDocument* document = nullptr;
    MStageSettings* stageSettings = nullptr;
    int zOffset = 0;
    int zOffsetLink = -1;
    int p1StartX = 0;
    int p1StartY = 0;
    int p2StartX = 0;
    int p2StartY = 0;
    // Called after every change, with `changedCallbackData`.
    void (*changedCallback)(void*) = nullptr;
    void* changedCallbackData = nullptr;

protected:
    void notifyChanged();
};
