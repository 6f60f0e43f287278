// The names the select screen shows for its stages: the display name, else the name, of a
// stage's [Info]; a stage it cannot read is left out, and a name it cannot read is reported.
#include "engine/flow/mgamesystem.h"
#include "engine/screens/mselectinfo.h"

#include "match/stagerig.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A null text means that the file is never written, and an empty message that nothing at all may
// be reported.
struct NameCase
{
    const char* file;
    const char* text;
    bool read;
    const char* name;
    const char* message;
};

// The path is relative to the game folder, which is the current folder only while a StageRig
// lives, so a caller needs a rig first.
bool loadName(const char* file, Engine::MSelectStage& stage)
{
    stage.fileName = QByteArray("stages/") + file;
    return Engine::g_system->loadStageInfo(stage);
}

TEST(StageNames, TakesTheDisplayNameElseTheName)
{
    // Two failures are silent, a file without [Info] and a file that does not exist. The other
    // two, a name without quotes and an [Info] without a name, are reported with the file's path.
    const NameCase cases[] = {
        {"both.def", "[Info]\nname = \"Plain\"\ndisplayname = \"Shown\"\n", true, "Shown", ""},
        {"name.def", "[Info]\nname = \"Plain\"\n", true, "Plain", ""},
        {"noinfo.def", "[Camera]\nstartx = 0\n", false, "", ""},
        {"unquoted.def", "[Info]\nname = Plain\n", false, "", "Error reading stages/unquoted.def"},
        {"nokey.def", "[Info]\nauthor = \"Someone\"\n", false, "", "Error reading stages/nokey.def"},
        {"missing.def", nullptr, false, "", ""},
    };
    for (const NameCase& c : cases) {
        StageRig rig;
        if (c.text)
            rig.write(QString::fromLatin1(c.file), c.text);
        Engine::MSelectStage stage;
        EXPECT_EQ(loadName(c.file, stage), c.read) << c.file;
        // On a failed read this expects the empty display name of a fresh stage, so a failure must
        // not leave half a result.
        EXPECT_EQ(stage.displayName.toStdString(), c.name) << c.file;
        if (*c.message)
            EXPECT_NE(rig.errors().find(c.message), std::string::npos) << c.file << ": " << rig.errors();
        else
            EXPECT_EQ(rig.errors(), "") << c.file;
    }
}

TEST(StageNames, ReadsTheFixtureStagesNames)
{
    const struct
    {
        const char* file;
        const char* name;
    } cases[] = {{"pacman.def", "Pac-Man"}, {"mrhodesert.def", "Mrho Desert"}, {"The_walls.def", "The Walls REMIX"}};
    StageRig rig;
    for (const auto& c : cases) {
        Engine::MSelectStage stage;
        EXPECT_TRUE(loadName(c.file, stage)) << c.file << ": " << rig.errors();
        EXPECT_EQ(stage.displayName.toStdString(), c.name);
    }
}

} // namespace
