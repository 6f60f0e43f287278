#include "mparaminfo.h"

namespace {

MParamInfo record(quint16 type, bool required = false, quint32 flags = 0,
                  std::initializer_list<MOptionalValue> optional = {},
                  QVector<uint> list = {}, quint32 minver = 0, quint32 deprecated = 0x05000000)
{
    MParamInfo info;
    info.type = type;
    info.required = required;
    info.flags = flags;
    int i = 0;
    for (MOptionalValue mode : optional)
        info.optional[i++] = mode;
    info.list = list;
    info.minver = minver;
    info.deprecated = deprecated;
    return info;
}

quint32 maxValues(quint32 count)
{
    return MParamInfo::MaxFlag | (count << 8);
}

// The version a record of a later engine belongs to, kept in the flag word.
const quint32 Version10 = 0x02000000;
const quint32 Version11 = 0x03000000;

const MOptionalValue Req = MOptionalValue::Required;
const MOptionalValue Def = MOptionalValue::Default;
const MOptionalValue Prev = MOptionalValue::Previous;

} // namespace

MParamInfo MParamInfo::typeParam = record(7, true);
MParamInfo MParamInfo::versionParam = record(20, true);
MParamInfo MParamInfo::lcParam = record(21, false, Version10);
MParamInfo MParamInfo::fileParam = record(5);
MParamInfo MParamInfo::strParam = record(3);
MParamInfo MParamInfo::dateParam = record(6);
MParamInfo MParamInfo::intParam = record(14);
MParamInfo MParamInfo::int2Param = record(15);
MParamInfo MParamInfo::int2ParamOpt = record(15, false, 0, {Req, Def});
// "window" of backgrounds: completion offers it from no version; parsing does not check.
MParamInfo MParamInfo::int4Param = record(17, false, 0, {}, {}, 0, 0x03000000);
MParamInfo MParamInfo::floatParam = record(9);
MParamInfo MParamInfo::float2Param = record(10, false, 0, {Req, Def});
MParamInfo MParamInfo::float3Param = record(11, false, 0, {Req, Req, Def});
MParamInfo MParamInfo::int2Param10 = record(15, false, Version10);
MParamInfo MParamInfo::int4Param11 = record(17, false, Version11);
MParamInfo MParamInfo::floatParam11 = record(9, false, Version11);
MParamInfo MParamInfo::float2Param11 = record(10, false, Version11);
MParamInfo MParamInfo::expParam = record(22);
MParamInfo MParamInfo::ctrlIDParam = record(18, false, maxValues(10));
MParamInfo MParamInfo::palDefParam = record(18, false, maxValues(12));
MParamInfo MParamInfo::timeParam = record(16, false, 0, {Req, Prev, Def});
MParamInfo MParamInfo::transParam = record(7, false, 0, {}, {132, 133, 134, 135, 136});
MParamInfo MParamInfo::transParam10 = record(7, false, 0, {}, {131, 132, 133, 134, 135, 136});
MParamInfo MParamInfo::cmdParam = record(41);
MParamInfo MParamInfo::charParam = record(45);
