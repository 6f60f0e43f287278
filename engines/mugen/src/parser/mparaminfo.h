#pragma once

#include "parser/mdescriptorids.h"
#include "parser/mversionedinfo.h"

#include <QVector>

// One parameter of a block: its value type, options and allowed keywords.
struct MParamInfo : MVersionedInfo
{
    enum Flags : quint32 {
        MaxFlag = 0x1,     // bits 8-31: the largest number of vector values
        CharFlag = 0x2,    // bytes 1-3: characters accepted right after "="
        IndexedFlag = 0x4, // the name is followed by an index in parentheses
        NilFlag = 0x8,     // the value may be empty
        InitialFlag = 0x10, // the engine reads a keyword value by its first letter
    };

    quint32 flags = 0;
    quint16 type = 0;
    bool required = false;
    MOptionalValue optional[4] = {};
    QVector<uint> list;
    int refCount = 1;

    // Whether the engine evaluates the value as expressions.
    bool evaluated() const { return MDescriptorIds::isExpressionType(type); }

    // The records of the parameters that built-in rules give their types.
    static MParamInfo typeParam;
    static MParamInfo versionParam;
    static MParamInfo lcParam;
    static MParamInfo fileParam;
    static MParamInfo strParam;
    static MParamInfo dateParam;
    static MParamInfo intParam;
    static MParamInfo int2Param;
    static MParamInfo int2ParamOpt;
    static MParamInfo int4Param;
    static MParamInfo floatParam;
    static MParamInfo float2Param;
    static MParamInfo float3Param;
    static MParamInfo int2Param10;
    static MParamInfo int4Param11;
    static MParamInfo floatParam11;
    static MParamInfo float2Param11;
    static MParamInfo expParam;
    static MParamInfo ctrlIDParam;
    static MParamInfo palDefParam;
    static MParamInfo timeParam;
    static MParamInfo transParam;
    static MParamInfo transParam10;
    static MParamInfo cmdParam;
    static MParamInfo charParam;
};
