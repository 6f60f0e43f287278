#pragma once

#include <QtGlobal>

namespace ParserTest {

// The engine version 1.0 as a definition's version number reads it.
constexpr quint32 V10 = 0x02000000;

} // namespace ParserTest
