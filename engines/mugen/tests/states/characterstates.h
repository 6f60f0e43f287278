#pragma once

#include <string>
#include <vector>

namespace StateTest {

// A character's state files compiled in the character loader's order and context (its
// mugenversion, localcoord and command names): every message of the game error log, and
// whether every file compiled.
struct CharacterStates
{
    // One state file in the order read: its path and the messages its compilation gave.
    struct File
    {
        std::string path;
        std::vector<std::string> messages;
    };
    std::string defPath;
    std::vector<std::string> messages;
    std::vector<File> files;
    bool compiled = true;
    unsigned statedefs = 0;
    unsigned expressions = 0;
};

CharacterStates compileCharacterStates(const std::string& defPath);

// The character definition files of both fixture sets (a character folder's .def files that
// have a [Files] section naming a cmd).
std::vector<std::string> characterDefinitions();

} // namespace StateTest
