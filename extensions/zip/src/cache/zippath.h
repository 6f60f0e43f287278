#pragma once

#include "zipbridgeglobal.h"

#include <QString>

// Entry names of zip files as callers write them: either separator, leading slashes, "..".
class ZipPath
{
public:
    // The entry name of a caller's path: forward slashes, no leading slash, ".." resolved.
    // Null for a path that climbs above the root or stays absolute: such a name would land
    // outside the folder of whoever unpacks the zip.
    static QString fix(const QString& path);
    // The whole normalised path, and its folder part. A ".." with nothing before it stays.
    static QString fileName(const QString& path);
    static QString filePath(const QString& path);
    // A stored name that callers can reach: fix() gives it back unchanged. Others (absolute,
    // climbing, with backslashes) are never listed or opened, but rebuilds keep them.
    static bool isReachable(const QString& name);
};
