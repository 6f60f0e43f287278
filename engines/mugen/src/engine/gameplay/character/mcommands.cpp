/*
 * Turns the command blocks of a text file into two parallel arrays, the commands and their names.
 * The defaults and the button remap are read first because each later block depends on them; every
 * block then fills the slot at count, and count moves on only when that block is complete. After
 * an error the finished commands therefore stay usable and the half-read slot lies outside the
 * counted range. parse resets neither count nor labelCounter, so an object that has already parsed
 * needs clear before it parses again.
 */
#include "engine/gameplay/character/mcommands.h"

#include "engine/flow/mgamesystem.h"
#include "engine/gameplay/character/mcommandstringreader.h"
#include "engine/platform/mtextfile.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace Engine {

namespace {

constexpr std::int32_t DefaultTime = 15;
constexpr std::int32_t DefaultBufferTime = 1;

struct CommandDefaults
{
    std::int32_t time = DefaultTime;
    std::int32_t bufferTime = DefaultBufferTime;
};

// Settings for blocks that leave their own timing out. The time is raised to at least 1 and the
// buffer time kept within 1 to 30, so 45 becomes 30 and 0 becomes 1.
CommandDefaults readDefaults(MTextFile* file)
{
    CommandDefaults defaults;
    if (!file->selectSectionLocalized("defaults"))
        return defaults;
    int value = 0;
    if (file->parameterValueAsInt("command.time", &value))
        defaults.time = std::max(value, 1);
    if (file->parameterValueAsInt("command.buffer.time", &value))
        defaults.bufferTime = value > 0 ? std::min(value, MCommand::MaxBufferTime) : 1;
    return defaults;
}

// Starts from the identity mapping, so a missing section or key leaves that button standing for
// itself.
void readRemap(MTextFile* file, std::uint32_t* remap)
{
    for (int i = 0; i < MCommandStringReader::ButtonCount; ++i)
        remap[i] = MCommandStringReader::buttonBit(i);
    if (!file->selectSectionLocalized("remap"))
        return;
    static const char* const keys[] = {"a", "b", "c", "x", "y", "z", "s"};
    for (int i = 0; i < MCommandStringReader::ButtonCount; ++i) {
        const char* value = file->parameterValue(keys[i]);
        if (!value)
            continue;
        const int target = MCommandStringReader::buttonIndex(value[0]);
        // Only the first letter of the value counts. Anything but a button letter maps to bit 1,
        // which lies below the button bits 0x10 to 0x400 and so names none of the seven buttons.
        remap[i] = target < 0 ? 1 : MCommandStringReader::buttonBit(target);
    }
}

// The text between the quotes of a name value, or false when it is not quoted.
bool unquoted(const char* value, const char*& begin, std::size_t& length)
{
    const std::size_t size = std::strlen(value);
    // A lone quote has to fail on its size: it would pass as both the opening and the closing one,
    // and size - 2 would wrap around.
    if (size < 2 || value[0] != '"' || value[size - 1] != '"')
        return false;
    begin = value + 1;
    length = size - 2;
    return true;
}

} // namespace

std::int32_t MCommands::labelOf(const char* name) const
{
    // The search runs backwards below count, so the block being parsed, whose name already sits at
    // names[count], is not compared with itself.
    for (std::uint32_t i = count; i-- > 0;) {
        if (std::strcmp(names[i].text(), name) == 0)
            return commands[i].label;
    }
    return -1;
}

void MCommands::clear()
{
    commands.reset();
    names.reset();
    count = 0;
    // Numbering restarts at 1 because 0 is the label of the recovery command.
    labelCounter = 1;
}

bool MCommands::parse(MTextFile* file)
{
    const CommandDefaults defaults = readDefaults(file);
    std::uint32_t remap[MCommandStringReader::ButtonCount];
    readRemap(file, remap);
    const MCommandStringReader reader(remap);

    const unsigned sections = file->sectionCount("command", false);
    if (sections == 0) {
        MGameSystem::error("Need at least 1 command\n");
        return false;
    }
    commands.reset(new (std::nothrow) MCommand[sections]);
    names.reset(new (std::nothrow) MDebugDynamicString[sections]);
    if (!commands || !names)
        return false;

    // Reading the defaults and the remap moved the current section, so the walk over the blocks is
    // set back to the start.
    file->setCurrentSection(-1);
    while (count < sections && file->nextSection("command")) {
        const int number = int(count) + 1;
        const char* nameValue = file->parameterValue("name");
        if (!nameValue) {
            MGameSystem::error("Command %i missing name parameter\n", number);
            return false;
        }
        const char* nameText = nullptr;
        std::size_t nameLength = 0;
        if (!unquoted(nameValue, nameText, nameLength)) {
            MGameSystem::error("Command %i name not in quotes\n", number);
            return false;
        }
        MDebugDynamicString& name = names[count];
        if (!name.alloc(unsigned(nameLength) + 1))
            return false;
        name.copyFrom(nameText, unsigned(nameLength));

        MCommand& command = commands[count];
        // Compared with its quotes and in exact case. The recovery command keeps the initial label
        // 0 and uses up no number.
        if (std::strcmp(nameValue, "\"recovery\"") == 0) {
            command.type = MCommand::Recovery;
        } else {
            command.type = MCommand::Ordinary;
            // A name seen before takes over the earlier label and leaves the counter alone, so
            // several inputs for one move cost a single label.
            command.label = labelOf(name.text());
            if (command.label < 0) {
                command.label = labelCounter++;
                if (labelCounter == LabelLimit) {
                    MGameSystem::error("Player has too many commands. Only %i unique commands labels allowed.\n",
                                       LabelLimit);
                    return false;
                }
            }
        }

        const char* steps = file->parameterValue("command");
        if (!steps) {
            MGameSystem::error("Command %i \"%s\" missing command parameter\n", number - 1, name.text());
            return false;
        }
        if (!reader.read(steps, command.steps)) {
            MGameSystem::error("Error in command: %s\n", name.text());
            return false;
        }
        command.steps.shrink_to_fit();
        command.time = file->parameterValueAsInt("time", defaults.time);
        // Only the upper bound is applied here, which keeps the value within the byte activeTicks
        // returns. A buffer time of 0 stays 0 and counts as one tick there.
        command.bufferTime = std::min(file->parameterValueAsInt("buffer.time", defaults.bufferTime),
                                      MCommand::MaxBufferTime);
        ++count;
    }
    return true;
}

} // namespace Engine
