/*
 * Fills the parameter table in layers: a common set first, then additions for the element's type.
 * The additions overlap, so a normal or a parallax element collects three of them and a dummy
 * none. The version decides a single entry, the record for "trans"; the others are entered
 * whatever the version.
 */
#include "bggroup.h"

#include "parser/mparaminfo.h"

using namespace MDescriptorIds;

BGGroup::BGGroup(Element::Type type, MCodeFile::Version version)
{
    for (uint key : {Key::Id, Key::PositionLink, Key::LayerNo})
        params.insert(key, &MParamInfo::intParam);
    for (uint key : {Key::Delta, Key::Start, Key::Velocity, Key::WindowDelta})
        params.insert(key, &MParamInfo::float2Param);
    params.insert(Key::SinX, &MParamInfo::float3Param);
    params.insert(Key::SinY, &MParamInfo::float3Param);
    params.insert(Key::ZoomDelta, &MParamInfo::floatParam11);
    params.insert(Key::ScaleStart, &MParamInfo::float2Param11);
    params.insert(Key::ScaleDelta, &MParamInfo::float2Param11);
    params.insert(Key::Window, &MParamInfo::int4Param);
    params.insert(Key::MaskWindow, &MParamInfo::int4Param11);
    // A dummy ends with the common set, without mask or tiling.
    if (type != Element::Dummy) {
        params.insert(Key::Mask, &MParamInfo::intParam);
        params.insert(Key::Tile, &MParamInfo::int2ParamOpt);
    }
    if (type == Element::Anim || type == Element::Normal) {
        // "Default" is a word of version 1.0 on
        params.insert(Key::Trans, version > MCodeFile::WinBeta ? &MParamInfo::transParam10
                                                               : &MParamInfo::transParam);
        params.insert(Key::Alpha, &MParamInfo::int2Param10);
        params.insert(Key::TileSpacing, &MParamInfo::int2ParamOpt);
    }
    // A parallax element skipped the block above, so it has sprite and action numbers but no
    // "trans", alpha or tile spacing.
    if (type == Element::Normal || type == Element::Parallax) {
        params.insert(Key::SpriteNo, &MParamInfo::int2Param);
        params.insert(Key::ActionNo, &MParamInfo::intParam);
    }
    // Both width keys take two integers.
    if (type == Element::Parallax) {
        params.insert(Key::Width, &MParamInfo::int2Param);
        params.insert(Key::ParalWidth, &MParamInfo::int2Param);
        params.insert(Key::YScaleStart, &MParamInfo::floatParam);
        params.insert(Key::YScaleDelta, &MParamInfo::floatParam);
        params.insert(Key::XScale, &MParamInfo::float2Param);
    }
}
