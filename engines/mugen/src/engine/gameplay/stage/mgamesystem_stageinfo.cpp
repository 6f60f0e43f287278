// The select screen's stage names, read from each stage's [Info].
#include "engine/flow/mgamesystem.h"

#include "engine/platform/mfile.h"
#include "engine/platform/mtextfile.h"
#include "engine/screens/mselectinfo.h"

namespace Engine {

bool MGameSystem::loadStageInfo(MSelectStage& stage) const
{
    MFile file;
    MTextFile text;
    if (!file.open(stage.fileName.constData(), "r") || !text.load(file, 0) || !text.selectSection("Info"))
        return false;
    const char* key = text.findParameter("displayname") >= 0 ? "displayname" : "name";
    // The engine keeps the name in 80 bytes.
    char name[80];
    if (!text.parameterValueAsQuotedString(key, name, sizeof name, true)) {
        error("Error reading %s\n", stage.fileName.constData());
        return false;
    }
    stage.displayName = name;
    return true;
}

} // namespace Engine
