#pragma once

#include "mugenglobal.h"

class QByteArray;
class QString;

namespace Engine {

// Finds the file that content means by a name that does not open as written: each
// component of the path that does not exist is matched against the entries of its folder,
// first as UTF-8 ignoring case, then decoded from Shift-JIS, GBK, CP949 and Latin-1
// (ignoring case as well), since content written on other systems names files in those.
class MPathResolver
{
public:
    // The existing path, or an empty text when a component has no match. A name with a
    // drive letter is never found.
    static QString resolve(const QByteArray& path);
    static bool hasDriveLetter(const char* path);
};

} // namespace Engine
