#pragma once

#include <set>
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

// The keys of a list in the tests' data folder: lines of keyFields fields and a reason, joined
// by " | "; '#' lines and blank lines are left out, and a line without its reason fails the test.
std::multiset<std::string> listedKeys(const char* dataFile, int keyFields);

// A fixture's path from its set's folder on ("content/…", "corpus/…").
std::string fixtureRelativeName(const std::string& path);

// A message on one line, without the spaces it ends with.
std::string oneLine(std::string text);

} // namespace StateTest
