/*
 * Fills the inherited parameter table: three keys take file names, StartScene an integer, each
 * pointing to a shared MParamInfo.
 */
#include "scenedefgroup.h"

#include "parser/mdescriptorids.h"
#include "parser/mparaminfo.h"

using namespace MDescriptorIds;

SceneDefGroup::SceneDefGroup()
{
    params.insert(Key::Spr, &MParamInfo::fileParam);
    params.insert(Key::Snd, &MParamInfo::fileParam);
    params.insert(Key::FontN, &MParamInfo::fileParam);
    params.insert(Key::StartScene, &MParamInfo::intParam);
}
