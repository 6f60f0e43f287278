#pragma once

#include "mugenglobal.h"

#include <QByteArray>

namespace KV {
class Project;
}

namespace Engine {

class MTextFile;

// What a match takes from the character project being run: its palettes and files as its
// definition says, read from the editor's text of the definition.
struct MProjectCharacter
{
    int palDefaults[4];
    // The palette of each button a, b, c, x, y, z, a2 .. z2.
    int keymap[12];
    // Bit v - 1 for palette v.
    unsigned availablePalettes;
    // The definition's base name without extension, and its absolute folder.
    QByteArray defFile;
    QByteArray folder;

    // False after reporting what is missing.
    bool read(const KV::Project& project);
    bool read(MTextFile& text, const char* fileName);

    // The project's main definition in its own encoding, as a memory file loads it.
    static QByteArray mainText(const KV::Project& project);
};

} // namespace Engine
