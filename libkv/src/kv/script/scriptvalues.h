#pragma once

#include "kv/script/luastate.h"
#include "kv/code/framecode.h"
#include "kv/core/rgba.h"
#include "kv/image/imageinfo.h"

#include <QDir>
#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QSize>
#include <QTextCursor>
#include <QVariant>

// The core's classes that cross to Lua as Lua-owned copies. Those the core registers as
// value usertypes have fields and members; the rest (variants, rectangles, points, sizes,
// images) are opaque: a script holds and hands them back, and reads nothing of them.
namespace KV::LuaDetail {

template <>
struct Value<RGB> : ValueType<RGB>
{
};
template <>
struct Value<RGBA> : ValueType<RGBA>
{
};
template <>
struct Value<FrameCode::Blend> : ValueType<FrameCode::Blend>
{
};
template <>
struct Value<ImageInfo> : ValueType<ImageInfo>
{
};
template <>
struct Value<QTextCursor> : ValueType<QTextCursor>
{
};
template <>
struct Value<QDir::Filters> : ValueType<QDir::Filters>
{
};
template <>
struct Value<QDir::SortFlags> : ValueType<QDir::SortFlags>
{
};
template <>
struct Value<QVariant> : ValueType<QVariant, false>
{
};
template <>
struct Value<QRect> : ValueType<QRect, false>
{
};
template <>
struct Value<QPoint> : ValueType<QPoint, false>
{
};
template <>
struct Value<QPointF> : ValueType<QPointF, false>
{
};
template <>
struct Value<QSize> : ValueType<QSize, false>
{
};
template <>
struct Value<QImage> : ValueType<QImage, false>
{
};

} // namespace KV::LuaDetail
