// Options read from and written back into the configuration file.
#include "support/gamefolder.h"

#include "engine/flow/mgamesystem.h"

#include <gtest/gtest.h>

namespace {

using Engine::MGameSystem;

// Brings a block to the state in which its options can be read or saved, using a configuration
// file on disk that the test can read back.
struct OptionsScope
{
    explicit OptionsScope(const QByteArray& text)
        : folder(text)
        , scope(folder.path())
    {
        // The order matters: the defaults come before loadOptions, so that a value found in the
        // file replaces its default and a missing one keeps it.
        block().loadConfiguration();
        block().setupDefaultKeys();
        block().loadDefaultOptions();
        block().loadOptions();
    }
    MGameSystem& block() const { return scope.block(); }
    QByteArray saved() const { return folder.read(QStringLiteral("data/mugen.cfg")); }

    // Members are built in the order of their declaration, and scope needs the path of folder, so
    // folder has to stay first.
    FlowTest::GameFolder folder;
    FlowTest::BlockScope scope;
};

TEST(Options, LoadReadsTheOptionsSectionOverTheDefaults)
{
    // The Life line is removed, so the 100 expected below can only come from the defaults, while
    // Difficulty shows a value from the file replacing one.
    OptionsScope options(FlowTest::configText().replace("Life = 100\n", "").replace("Difficulty = 4", "Difficulty = 7"));
    const MGameSystem& s = options.block();
    EXPECT_EQ(s.options.difficulty, 7);
    EXPECT_EQ(s.options.lifePercent, 100);
    EXPECT_EQ(s.options.timeLimit, 99);
    EXPECT_TRUE(s.optionsLoaded);
    EXPECT_EQ(s.optionsMotif, "data\\system.def");
    EXPECT_EQ(s.motifFolder, "data\\");
    EXPECT_EQ(s.motifFile, "system.def");
}

TEST(Options, TheMotifValueNamesTheScreenpack)
{
    OptionsScope options(FlowTest::configText("[Options]\nmotif = data/3S/system.def"));
    // The separators stay as they were written: this folder keeps its forward slashes, while the
    // default motif keeps its backslash.
    EXPECT_EQ(options.block().motifFolder, "data/3S/");
    EXPECT_EQ(options.block().motifFile, "system.def");
}

TEST(Options, VolumePercentsAreRoundedFromTheConfiguration)
{
    OptionsScope options(FlowTest::configText().replace("MasterVolume = 100", "MasterVolume = 87.5"));
    // The option is a whole percentage, and the half in 87.5 is rounded up.
    EXPECT_EQ(options.block().options.masterPercent, 88);
}

TEST(Options, SavingWritesTheValuesAndKeepsTheRest)
{
    // The fraction cannot be held in the whole percentage. Loading gives 87, and changing that to
    // 90 adds 3 to the exact value, so 90.3 is saved and is also kept in wavVolume.
    QByteArray text = FlowTest::configText().replace("WavVolume = 100", "WavVolume = 87.3");
    text.prepend("; kept comment\n");
    OptionsScope options(text);
    MGameSystem& s = options.block();
    s.options.difficulty = 6;
    // One step beyond each end of the range: saving writes 101 as 100, and -1 further down as 0.
    s.options.masterPercent = 101;
    s.options.wavPercent = 90;
    s.options.bgmPercent = -1;
    s.options.inputValues[1][1] = 1;
    // The code 0x80 stands for an unassigned button and is written as "Not used" after the
    // joystick's prefix. Setting it for the whole row gives the table known contents before
    // saving.
    for (int entry = 1; entry <= 11; ++entry)
        s.joyKeys[0][entry] = 0x80;
    s.joyKeys[1][2] = 29;
    s.saveOptions();
    const QByteArray saved = options.saved();
    EXPECT_TRUE(saved.contains("Difficulty = 6")) << saved.constData();
    EXPECT_TRUE(saved.contains("MasterVolume = 100\n")) << saved.constData();
    EXPECT_TRUE(saved.contains("WavVolume = 90.3\n"));
    EXPECT_TRUE(saved.contains("BGMVolume = 0\n"));
    EXPECT_TRUE(saved.contains("P2.Joystick.type = 1"));
    EXPECT_TRUE(saved.contains("Jump = \"J1-Not used\""));
    EXPECT_TRUE(saved.contains("Right = \"J2-LStickRight\""));
    // The comment and the sections checked below were not changed by the test, so they must come
    // through the rewrite as they were.
    EXPECT_TRUE(saved.startsWith("; kept comment\n"));
    EXPECT_TRUE(saved.contains("[Rules]\nGameType = VS\n"));
    EXPECT_TRUE(saved.contains("[Config]\nGameWidth = 640\nGameHeight = 480\n"));
    EXPECT_DOUBLE_EQ(s.wavVolume, 90.3);
}

TEST(Options, SavingWithoutChangesKeepsTheFile)
{
    OptionsScope options(FlowTest::configText());
    MGameSystem& s = options.block();
    // Both joystick tables get codes that can be written out, since saving writes the tables
    // whether or not they were changed.
    for (int player = 0; player < 2; ++player) {
        for (int entry = 1; entry <= 11; ++entry)
            s.joyKeys[player][entry] = 0x80;
    }
    const QByteArray before = options.saved();
    s.saveOptions();
    const QByteArray after = options.saved();
    // Only the key and joystick sections are rewritten from the tables.
    const int keys = before.indexOf("[P1 Keys]");
    // The comparison stops at the first key section, because the text from there on may be laid
    // out differently after saving.
    EXPECT_EQ(after.left(keys), before.left(keys));
}

} // namespace
