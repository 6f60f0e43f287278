#pragma once

#include "kv/kvglobal.h"

#include <QtGlobal>

// Identity hashes of cached data. Both are the reflected CRC with an all-ones start and
// no final inversion; a length of 0 (or less) gives the start value.
KV_EXPORT quint32 CRC32(const void* data, qint32 length);
KV_EXPORT quint64 CRC64(const void* data, qint32 length);
