// The emulator page, offscreen: its controls as declared, and every change reaching the
// plug-in's emulator.
#include "support/editorinterface.h"

#include "debugger/memulator.h"
#include "emulatoreditor/memulatoreditor.h"

#include "kv/graphics/graphicsworkspace.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

#include <gtest/gtest.h>

namespace {

class EmulatorEditorTest : public ::testing::Test
{
protected:
    EmulatorEditorTest()
        : graphics(iface)
        , page(&graphics)
    {
    }

    QStringList items(const char* name)
    {
        QStringList texts;
        if (auto* combo = iface.widget<QComboBox>(name))
            for (int i = 0; i < combo->count(); ++i)
                texts << combo->itemText(i);
        return texts;
    }

    AnimEditorTest::EditorInterface iface;
    KV::GraphicsWorkspace graphics;
    MEmulatorEditor page;
};

TEST_F(EmulatorEditorTest, DeclaresItsControlsWithTheirItemsAndRanges)
{
    EXPECT_STREQ(page.name(), "emulator");
    struct Case
    {
        const char* name;
        QStringList items;
    } combos[] = {
        {"emul_match_mode", {"Versus", "Training"}},
        {"emul_enemy", {"Self", "Random"}},
        {"emul_dummy_ctrl", {"Cooperative", "AI", "Manual"}},
        {"emul_guard_mode", {"None", "Auto"}},
        {"emul_dummy_mode", {"Stand", "Crouch", "Jump", "W Jump"}},
        {"emul_distance", {"Any", "Close", "Medium", "Far"}},
        {"emul_button_jam", {"None", "A", "B", "C", "X", "Y", "Z", "Start"}},
        {"emul_screen", {"Menu", "Versus", "Continue", "Victory", "Win", "Survival Results"}},
        {"emul_explod_mode", {"Engine's default", "M.U.G.E.N. 1.0", "M.U.G.E.N. 1.1", "Velmora", "Player's version"}},
    };
    for (const Case& c : combos)
        EXPECT_EQ(items(c.name), c.items) << c.name;
    struct Range
    {
        const char* name;
        int minimum, maximum;
    } ranges[] = {{"emul_rounds", 0, 99}, {"emul_time", -1, 5940}, {"emul_ai_level", 1, 8}};
    for (const Range& r : ranges) {
        auto* spin = iface.widget<QSpinBox>(r.name);
        ASSERT_NE(spin, nullptr) << r.name;
        EXPECT_EQ(spin->minimum(), r.minimum);
        EXPECT_EQ(spin->maximum(), r.maximum);
    }
    ASSERT_NE(iface.widget<QLabel>("emul_button_jam_lb"), nullptr);
    EXPECT_EQ(iface.widget<QLabel>("emul_button_jam_lb")->text(), QStringLiteral("Buttom Jam:"));
    EXPECT_EQ(iface.widget<QLabel>("emul_engine_lb")->text(), QStringLiteral("Engine directory:"));
    EXPECT_NE(iface.widget<QLineEdit>("emul_engine"), nullptr);
    EXPECT_NE(iface.widget<QCheckBox>("emul_debug_info"), nullptr);
}

TEST_F(EmulatorEditorTest, ChangesReachTheEmulator)
{
    MEmulator& emulator = *MEmulator::instance();
    iface.widget<QComboBox>("emul_match_mode")->setCurrentIndex(1);
    EXPECT_EQ(emulator.m_matchMode, 3);
    EXPECT_TRUE(iface.widget<QSpinBox>("emul_ai_level")->isEnabled());
    iface.widget<QComboBox>("emul_match_mode")->setCurrentIndex(0);
    EXPECT_EQ(emulator.m_matchMode, 0);
    EXPECT_FALSE(iface.widget<QSpinBox>("emul_ai_level")->isEnabled());

    iface.widget<QComboBox>("emul_distance")->setCurrentIndex(3);
    iface.widget<QComboBox>("emul_button_jam")->setCurrentIndex(7);
    iface.widget<QComboBox>("emul_explod_mode")->setCurrentIndex(4);
    iface.widget<QSpinBox>("emul_time")->setValue(-1);
    iface.widget<QSpinBox>("emul_rounds")->setValue(3);
    iface.widget<QLineEdit>("emul_engine")->setText(QStringLiteral("/games/mugen"));
    iface.widget<QCheckBox>("emul_debug_info")->setChecked(true);
    EXPECT_EQ(emulator.distance(), 3);
    EXPECT_EQ(emulator.buttonJam(), 7);
    EXPECT_EQ(emulator.explodMode(), MEmulator::PlayerVersion);
    EXPECT_EQ(emulator.m_roundTime, -1);
    EXPECT_EQ(emulator.m_rounds, 3);
    EXPECT_EQ(emulator.m_gameDir, QStringLiteral("/games/mugen"));
    EXPECT_TRUE(emulator.drawDebugInfo());

    emulator.setAILevel(6);
    page.aiLevelChanged(9);
    EXPECT_EQ(emulator.aiLevel(), 6);
}

TEST_F(EmulatorEditorTest, ActivatingWithoutAProjectOnlyShowsThePicture)
{
    MEmulator& emulator = *MEmulator::instance();
    emulator.m_rounds = 5;
    page.activate();
    EXPECT_NE(iface.widget<QSpinBox>("emul_rounds")->value(), 5); // nothing pushed
    EXPECT_EQ(iface.workspaceShown, static_cast<KV::Workspace*>(&graphics));
    page.deactivate();
}

} // namespace
