/*
 * Defines the parameter records that built-in rules share, all built by one helper from a value
 * type and optional settings. The flag word does double duty: its low bits are flags, and its
 * upper bytes hold either a largest count or an engine version.
 */
#include "mparaminfo.h"

namespace {

using namespace MDescriptorIds;

// What a caller leaves out gives an optional parameter with no flags, no keyword list and a lowest
// version of 0.
MParamInfo record(quint16 type, bool required = false, quint32 flags = 0,
                  std::initializer_list<MOptionalValue> optional = {},
                  QVector<uint> list = {}, quint32 minver = 0, quint32 deprecated = 0x05000000)
{
    MParamInfo info;
    info.type = type;
    info.required = required;
    info.flags = flags;
    // Modes fill the slots from the first value on, four at most, the size of the array; slots not
    // named keep their zero value.
    int i = 0;
    for (MOptionalValue mode : optional)
        info.optional[i++] = mode;
    info.list = list;
    info.minver = minver;
    info.deprecated = deprecated;
    return info;
}

// The count starts at bit 8, above the flag bits: 10 gives 0xA01. It shares those bits with the
// version constants below, so one record can carry a count or a version, not both.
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

// This record and the version record are the only ones here marked required.
MParamInfo MParamInfo::typeParam = record(ValueType::Keyword, true);
MParamInfo MParamInfo::versionParam = record(ValueType::Version, true);
MParamInfo MParamInfo::lcParam = record(ValueType::LocalCoord, false, Version10);
MParamInfo MParamInfo::fileParam = record(ValueType::File);
MParamInfo MParamInfo::strParam = record(ValueType::String);
MParamInfo MParamInfo::dateParam = record(ValueType::Date);
MParamInfo MParamInfo::intParam = record(ValueType::Int);
MParamInfo MParamInfo::int2Param = record(ValueType::Int2);
MParamInfo MParamInfo::int2ParamOpt = record(ValueType::Int2, false, 0, {Req, Def});
// "window" of backgrounds: completion offers it from no version; parsing does not check.
MParamInfo MParamInfo::int4Param = record(ValueType::Int4, false, 0, {}, {}, 0, 0x03000000);
MParamInfo MParamInfo::floatParam = record(ValueType::Float);
// The modes go by position: the first float is required, the second may fall back to its default.
MParamInfo MParamInfo::float2Param = record(ValueType::Float2, false, 0, {Req, Def});
MParamInfo MParamInfo::float3Param = record(ValueType::Float3, false, 0, {Req, Req, Def});
MParamInfo MParamInfo::int2Param10 = record(ValueType::Int2, false, Version10);
MParamInfo MParamInfo::int4Param11 = record(ValueType::Int4, false, Version11);
MParamInfo MParamInfo::floatParam11 = record(ValueType::Float, false, Version11);
MParamInfo MParamInfo::float2Param11 = record(ValueType::Float2, false, Version11);
MParamInfo MParamInfo::expParam = record(ValueType::ExpB);
MParamInfo MParamInfo::ctrlIDParam = record(ValueType::IntVec, false, maxValues(10));
MParamInfo MParamInfo::palDefParam = record(ValueType::IntVec, false, maxValues(12));
// Of the three integers, the first is required, the second is marked to follow the previous one
// and the third to take its default.
MParamInfo MParamInfo::timeParam = record(ValueType::Int3, false, 0, {Req, Prev, Def});
MParamInfo MParamInfo::transParam =
    record(ValueType::Keyword, false, 0, {}, {Word::None, Word::Add, Word::Add1, Word::AddAlpha, Word::Sub});
// Differs from the record above only by also accepting the word Default.
MParamInfo MParamInfo::transParam10 = record(ValueType::Keyword, false, 0, {},
                                             {Word::Default, Word::None, Word::Add, Word::Add1, Word::AddAlpha, Word::Sub});
MParamInfo MParamInfo::cmdParam = record(ValueType::KeySeq);
MParamInfo MParamInfo::charParam = record(ValueType::CharEntry);
