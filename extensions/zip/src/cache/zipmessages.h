#pragma once

#include "zipbridgeglobal.h"

class QString;

// The message boxes of the zip cache, over the main window.
class ZipMessages
{
public:
    static void critical(const QString& title, const QString& text);
    static void information(const QString& title, const QString& text);
    // True for Yes.
    static bool question(const QString& title, const QString& text);
};
