#pragma once

#include "background/mstageinfo.h"
#include "document/mcodedocument.h"

// Keeps a stage info current with the Camera, StageInfo and PlayerInfo lines of a stage
// (the Info "localcoord" of a screenpack) as they are read, changed and removed.
class MStageInfoListener : public MStageInfo
{
public:
    MStageInfoListener() = default;
    ~MStageInfoListener() override;
    MStageInfoListener(const MStageInfoListener&) = delete;
    MStageInfoListener& operator=(const MStageInfoListener&) = delete;

    // Starts from the stage's own defaults (z offset 190, no link, starts at 0), then
    // takes every followed line the document has.
    void setDocument(MCodeDocument* document, MStageSettings* settings) override;
    // One followed line came, changed or (reason 0) went.
    void valueChanged(MCodeDocument::ChangeReason reason, const MSingletonGroup* group, const MValue* value);

private:
    static bool follows(quint32 group, quint32 key);
    void apply(quint32 group, quint32 key, const MValue* value);
};
