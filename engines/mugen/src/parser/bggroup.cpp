#include "bggroup.h"

#include "parser/mparaminfo.h"

BGGroup::BGGroup(MCodeFile::BGType type, MCodeFile::Version version)
{
    // id, positionlink, layerno
    for (uint key : {104u, 105u, 106u})
        params.insert(key, &MParamInfo::intParam);
    // delta, start, velocity, windowdelta
    for (uint key : {113u, 118u, 6u, 109u})
        params.insert(key, &MParamInfo::float2Param);
    params.insert(125, &MParamInfo::float3Param);   // sin.x
    params.insert(126, &MParamInfo::float3Param);   // sin.y
    params.insert(112, &MParamInfo::floatParam11);  // zoomdelta
    params.insert(110, &MParamInfo::float2Param11); // scalestart
    params.insert(111, &MParamInfo::float2Param11); // scaledelta
    params.insert(107, &MParamInfo::int4Param);     // window
    params.insert(108, &MParamInfo::int4Param11);   // maskwindow

    if (type != MCodeFile::DummyBG) {
        params.insert(114, &MParamInfo::intParam);     // mask
        params.insert(115, &MParamInfo::int2ParamOpt); // tile
    }
    if (type == MCodeFile::AnimBG || type == MCodeFile::NormalBG) {
        // trans: "Default" is a word of version 1.0 on
        params.insert(123, version > MCodeFile::WinBeta ? &MParamInfo::transParam10
                                                        : &MParamInfo::transParam);
        params.insert(117, &MParamInfo::int2Param10);  // alpha
        params.insert(116, &MParamInfo::int2ParamOpt); // tilespacing
    }
    if (type == MCodeFile::NormalBG || type == MCodeFile::ParallaxBG) {
        params.insert(119, &MParamInfo::int2Param); // spriteno
        params.insert(120, &MParamInfo::intParam);  // actionno
    }
    if (type == MCodeFile::ParallaxBG) {
        params.insert(131, &MParamInfo::int2Param);   // width
        params.insert(124, &MParamInfo::int2Param);   // paralwidth
        params.insert(121, &MParamInfo::floatParam);  // yscalestart
        params.insert(122, &MParamInfo::floatParam);  // yscaledelta
        params.insert(101, &MParamInfo::float2Param); // xscale
    }
}
