#pragma once

#include <QtGlobal>

// How a vector component that the text leaves out is filled.
enum class MOptionalValue : quint32 {
    Required = 0,
    Default = 1,
    Previous = 2,
};

// Versions an item of the descriptor is valid and deprecated from.
struct MVersionedInfo
{
    quint32 minver = 0;
    quint32 deprecated = 0x05000000;
};
