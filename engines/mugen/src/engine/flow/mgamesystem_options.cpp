// The options: defaults, the configuration's [Options] and saving them back.
#include "engine/flow/mgamesystem.h"

#include "engine/platform/mfile.h"
#include "engine/platform/minputsystem.h"
#include "engine/platform/msoundsystem.h"
#include "engine/platform/mtextfile.h"

#include <cmath>

namespace Engine {

namespace {

// The keys of a key section and the table entries they write.
constexpr struct { const char* key; int entry; } c_keyEntries[11] = {
    {"Jump", 1}, {"Crouch", 3}, {"Left", 4}, {"Right", 2}, {"A", 5}, {"B", 6},
    {"C", 7},    {"X", 8},      {"Y", 9},    {"Z", 10},    {"Start", 11},
};

// Rounds to the nearest whole percent: 74.4 gives 74 and 74.5 gives 75.
int percentOf(double volume)
{
    return int(volume + 0.5);
}

// The volume a percent saves as: 101 is 100, -1 is 0, others keep the old fraction.
double savedVolume(int percent, double old)
{
    if (percent == 101)
        return 100.0;
    if (percent == -1)
        return 0.0;
    // Puts back the fraction that percentOf rounded away. An old volume of 74.6 shows as 75 and
    // its fraction is -0.4, so an unchanged 75 saves as 74.6 and a new 80 as 79.6.
    return percent + (old - std::floor(old + 0.5));
}

// On success the file is still open in the caller's MFile, so a caller that writes to the same
// path has to close it first.
bool loadConfigText(MFile& file, MTextFile& text, int flags)
{
    return file.openPhysical(g_configFile.constData(), "r") && text.load(file, flags);
}

} // namespace

// The volume percents have no fixed default here: they follow the current volumes. Key tables and
// inputValues are left alone.
void MGameSystem::loadDefaultOptions()
{
    options.difficulty = 4;
    options.lifePercent = 100;
    options.timeLimit = 99;
    options.speed = 0;
    options.team1VS2Life = 200;
    options.teamLoseOnKO = 0;
    setVolumePercents();
}

// The percents are rounded copies for the options; the volume fields keep the fractions, which
// savedVolume needs later.
void MGameSystem::setVolumePercents()
{
    options.masterPercent = percentOf(masterVolume);
    options.wavPercent = percentOf(wavVolume);
    options.bgmPercent = percentOf(bgmVolume);
}

// Each present value is passed as the fallback for its key, so a key missing from the section
// leaves the option as it was. A config file that cannot be loaded is fatal.
void MGameSystem::loadOptions()
{
    MFile file;
    MTextFile text;
    if (!loadConfigText(file, text, 0))
        fatalError("Can't open config file %s.\n", g_configFile.constData());
    if (text.selectSectionLocalized("Options")) {
        options.difficulty = text.parameterValueAsInt("Difficulty", options.difficulty);
        options.lifePercent = text.parameterValueAsInt("Life", options.lifePercent);
        options.timeLimit = text.parameterValueAsInt("Time", options.timeLimit);
        options.speed = text.parameterValueAsInt("GameSpeed", options.speed);
        options.team1VS2Life = text.parameterValueAsInt("Team.1VS2Life", options.team1VS2Life);
        options.teamLoseOnKO = text.parameterValueAsInt("Team.LoseOnKO", options.teamLoseOnKO);
        char motif[512] = {};
        text.parameterValueAsQuotedString("motif", motif, sizeof motif, false);
        optionsMotif = motif[0] ? QByteArray(motif) : QByteArray("data\\system.def");
        splitFileName(optionsMotif.constData(), &motifFolder, &motifFile);
    }
    // The section is only looked for; the percents come from the volume fields and not from this
    // text.
    if (selectSoundSection(text))
        setVolumePercents();
    optionsLoaded = true;
}

// Leaves the first section found selected, and saveVolumes writes into that one. The plain name
// wins over those with a platform in them.
bool MGameSystem::selectSoundSection(MTextFile& text)
{
    return text.selectSectionLocalized("Sound") || text.selectSectionLocalized("Sound Win")
           || text.selectSectionLocalized("Sound Linux");
}

// Loads the existing file, changes values in it and writes the whole text back. A section that the
// file lacks is skipped, so its settings are not saved.
void MGameSystem::saveOptions()
{
    MFile file;
    MTextFile text;
    if (!loadConfigText(file, text, MTextFile::KeepRawLines))
        fatalError("Can't open config file %s.\n", g_configFile.constData());
    // Closed before the save at the end, which writes to the same path.
    file.close();
    if (text.selectSectionLocalized("Options")) {
        text.setParameterValue("Difficulty", "%i", options.difficulty);
        text.setParameterValue("Life", "%i", options.lifePercent);
        text.setParameterValue("Time", "%i", options.timeLimit);
        text.setParameterValue("GameSpeed", "%i", options.speed);
        text.setParameterValue("Team.1VS2Life", "%i", options.team1VS2Life);
        text.setParameterValue("Team.LoseOnKO", "%i", options.teamLoseOnKO);
    }
    if (selectSoundSection(text))
        saveVolumes(text);
    if (text.selectSectionLocalized("Input")) {
        // Only item 1 of each player's input values, the joystick type, is stored.
        text.setParameterValue("p1.joystick.type", "%i", options.inputValues[0][1]);
        text.setParameterValue("p2.joystick.type", "%i", options.inputValues[1][1]);
    }
    static constexpr const char* c_keySections[2] = {"p1 keys", "p2 keys"};
    static constexpr const char* c_joySections[2] = {"p1 joystick", "p2 joystick"};
    for (int player = 0; player < 2; ++player) {
        if (text.selectSectionLocalized(c_keySections[player]))
            setKeys(keys[player], text);
        if (text.selectSectionLocalized(c_joySections[player]))
            setJoy(joyKeys[player], text);
    }
    if (!text.save(g_configFile.constData()))
        fatalError("Error saving %s", g_configFile.constData());
}

void MGameSystem::saveVolumes(MTextFile& text)
{
    // Taken before the volumes change, to tell below whether the music needs a new level.
    const double oldMusic = masterVolume * bgmVolume;
    masterVolume = savedVolume(options.masterPercent, masterVolume);
    wavVolume = savedVolume(options.wavPercent, wavVolume);
    bgmVolume = savedVolume(options.bgmPercent, bgmVolume);
    text.setParameterValue("MasterVolume", "%g", masterVolume);
    text.setParameterValue("WavVolume", "%g", wavVolume);
    text.setParameterValue("BGMVolume", "%g", bgmVolume);
    // Both factors are percents, so the product is divided by 100: master 50 and music 80 give 40.
    const double music = masterVolume * bgmVolume / 100.0;
    if (music != oldMusic / 100.0)
        MSoundSystem::BGMSetVolume(float(music));
}

void MGameSystem::setKeys(const int* table, MTextFile& file)
{
    for (const auto& item : c_keyEntries)
        file.setParameterValue(item.key, "\"%s\"", keyName(table[item.entry]));
}

// An entry holds joystick and button in one number, 27 to a joystick: 30 gives 30 / 27 + 1 = 2 and
// 30 % 27 = 3, written as J2 with the fourth button name.
void MGameSystem::setJoy(const int* table, MTextFile& file)
{
    for (const auto& item : c_keyEntries) {
        // 0x80 and negative entries are written as 0, the first button name of J1; a negative
        // value would otherwise index before the name table.
        const int value = (table[item.entry] == 0x80 || table[item.entry] < 0) ? 0 : table[item.entry];
        file.setParameterValue(item.key, "\"J%d-%s\"", value / 27 + 1, c_joyKeyNames[value % 27]);
    }
}

} // namespace Engine
