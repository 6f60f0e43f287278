#include "scenedefgroup.h"

#include "parser/mparaminfo.h"

SceneDefGroup::SceneDefGroup()
{
    params.insert(76, &MParamInfo::fileParam);  // spr
    params.insert(77, &MParamInfo::fileParam);  // snd
    params.insert(83, &MParamInfo::fileParam);  // font*
    params.insert(194, &MParamInfo::intParam);  // startscene
}
