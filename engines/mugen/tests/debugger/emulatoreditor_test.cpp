// The emulator page, offscreen: its controls as declared, and every change reaching the
// plug-in's emulator.
#include "support/editorinterface.h"

#include "debugger/memulator.h"
#include "emulatoreditor/memulatoreditor.h"

#include "plugin/mengine.h"

#include "kv/graphics/graphicsworkspace.h"
#include "kv/project/project.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Runs the emulator settings page against a test editor interface and compares its controls with
// the emulator behind them. Changing a control writes to MEmulator::instance(), while activate
// goes the other way: it fills the controls from the emulator and enables them by the current
// project's type. deactivate closes each activation. The emulator is shared by the tests and
// outlives the fixture, so a value set in one test is still there in the next; several tests put
// fields back at their end for that reason.
class EmulatorEditorTest : public ::testing::Test
{
protected:
    EmulatorEditorTest()
        : graphics(iface)
        , page(&graphics)
    {
    }

    // A missing combo box gives an empty list, so the comparison fails with the control's name
    // instead of crashing.
    QStringList items(const char* name)
    {
        QStringList texts;
        if (auto* combo = iface.widget<QComboBox>(name))
            for (int i = 0; i < combo->count(); ++i)
                texts << combo->itemText(i);
        return texts;
    }

    // A project of the type as the page's current project, released with the test.
    void makeCurrent(int type)
    {
        // reset also releases the project of an earlier call, so the page should be deactivated
        // before the next one is made.
        project.reset(MEngine::instance(QStringLiteral("mugen"))->createProject(nullptr, type, 0x6));
        iface.projects = {project.get()};
    }
    // The name must be that of a declared control, as the result is used without a null check.
    bool enabled(const char* name) const { return iface.controls.value(QLatin1String(name))->isEnabled(); }

    // Projects are given back through release(), so the unique_ptr must not delete them.
    struct Release
    {
        void operator()(KV::Project* p) const { p->release(); }
    };
    // Declared before iface, which holds a plain pointer to it, and so released after iface is
    // gone.
    std::unique_ptr<KV::Project, Release> project;
    // The order of these three matters: graphics is built from iface and page from graphics, and
    // they are destroyed the other way round.
    AnimEditorTest::EditorInterface iface;
    KV::GraphicsWorkspace graphics;
    MEmulatorEditor page;
};

TEST_F(EmulatorEditorTest, DeclaresItsControlsWithTheirItemsAndRanges)
{
    EXPECT_STREQ(page.name(), "emulator");
    // The order of the items counts as well as their text, because the emulator is set by index:
    // "Far" at index 3 is the value that distance() returns.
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
        // The checks below use the pointer, so a missing spin box has to end the test here.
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
    // The match mode is not stored as its index: index 1, Training, becomes 3. It also switches
    // the training controls on, seen here by the AI level.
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
    // The handler is called directly because the spin box, limited to 8, could not send a 9. The
    // emulator must refuse it and keep 6.
    page.aiLevelChanged(9);
    EXPECT_EQ(emulator.aiLevel(), 6);
}

TEST_F(EmulatorEditorTest, ActivatingWithoutAProjectOnlyShowsThePicture)
{
    MEmulator& emulator = *MEmulator::instance();
    // Set behind the page's back, so the spin box would show 5 only if activate pushed the
    // settings.
    emulator.m_rounds = 5;
    page.activate();
    EXPECT_NE(iface.widget<QSpinBox>("emul_rounds")->value(), 5); // nothing pushed
    EXPECT_EQ(iface.workspaceShown, static_cast<KV::Workspace*>(&graphics));
    page.deactivate();
}

TEST_F(EmulatorEditorTest, ActivatingEnablesTheGroupsByProjectType)
{
    MEmulator& emulator = *MEmulator::instance();
    // Types 0, 1 and 6 open the match group, 3 to 5 the screen choice, and type 2 neither.
    struct Case
    {
        int type;
        bool match;
        bool screen;
    } cases[] = {{0, true, false}, {1, true, false}, {2, false, false}, {3, false, true},
                 {4, false, true}, {5, false, true},  {6, true, false}};
    for (int matchMode : {0, 3}) {
        // Written straight to the field, so activate has to read the mode from the emulator rather
        // than from a change of its combo box.
        emulator.m_matchMode = matchMode;
        for (const Case& c : cases) {
            makeCurrent(c.type);
            ASSERT_TRUE(project) << c.type;
            page.activate();
            for (const char* name : {"emul_match_mode", "emul_enemy", "emul_debug_info", "emul_time", "emul_explod_mode"})
                EXPECT_EQ(enabled(name), c.match) << c.type << " " << name;
            EXPECT_EQ(enabled("emul_screen"), c.screen) << c.type;
            // The game folder and rounds follow the page; the training group the stored mode.
            EXPECT_TRUE(enabled("emul_engine")) << c.type;
            EXPECT_TRUE(enabled("emul_rounds")) << c.type;
            // These follow the stored mode alone: with mode 3 they are enabled even for type 3,
            // where the match mode box itself is disabled.
            for (const char* name : {"emul_dummy_ctrl", "emul_guard_mode", "emul_dummy_mode", "emul_distance",
                                     "emul_button_jam", "emul_ai_level"})
                EXPECT_EQ(enabled(name), matchMode == 3) << c.type << " " << name;
            // The page lets go of this project before the next makeCurrent releases it.
            page.deactivate();
        }
    }
    emulator.m_matchMode = 0;
}

TEST_F(EmulatorEditorTest, ActivatingShowsTheSettingsWithoutWritingThemBack)
{
    MEmulator& emulator = *MEmulator::instance();
    // A round time beyond the spin box's range: the box shows its maximum, the emulator
    // keeps what it had.
    emulator.m_roundTime = 9999;
    emulator.m_matchMode = 3;
    emulator.m_enemy = 1;
    emulator.setDistance(MEmulator::Medium);
    emulator.setAILevel(7);
    makeCurrent(0);
    page.activate();
    EXPECT_EQ(iface.widget<QSpinBox>("emul_time")->value(), 5940);
    EXPECT_EQ(emulator.m_roundTime, 9999);
    // The stored 3 is turned back into index 1, the reverse of what a change of the control does.
    EXPECT_EQ(iface.widget<QComboBox>("emul_match_mode")->currentIndex(), 1);
    EXPECT_EQ(iface.widget<QComboBox>("emul_enemy")->currentIndex(), 1);
    EXPECT_EQ(iface.widget<QComboBox>("emul_distance")->currentIndex(), 2);
    EXPECT_EQ(iface.widget<QSpinBox>("emul_ai_level")->value(), 7);
    EXPECT_EQ(iface.widget<QLineEdit>("emul_engine")->text(), emulator.m_gameDir);
    // After the push the controls write again.
    iface.widget<QSpinBox>("emul_time")->setValue(99);
    EXPECT_EQ(emulator.m_roundTime, 99);
    page.deactivate();
    // Puts the shared emulator back, or 99 and the Training mode would carry over into later
    // tests.
    emulator.m_roundTime = 0;
    emulator.m_matchMode = 0;
    emulator.m_enemy = 0;
}

TEST_F(EmulatorEditorTest, ChoosingTheSameScreenAgainKeepsTheTypedFolder)
{
    MEmulator& emulator = *MEmulator::instance();
    makeCurrent(3);
    page.activate();
    // Activating a screen project has set the game folder; this value is kept to recognise it
    // later.
    const QString derived = emulator.m_gameDir;
    iface.widget<QLineEdit>("emul_engine")->setText(QStringLiteral("/typed"));
    // Reports the screen that is already chosen. Working out the folder again here would wipe what
    // the user typed.
    page.motifModeChanged(0);
    EXPECT_EQ(emulator.m_gameDir, QStringLiteral("/typed"));
    // A real change of screen does work it out again, replacing "/typed", and index 2 selects
    // Continue as the start.
    iface.widget<QComboBox>("emul_screen")->setCurrentIndex(2);
    EXPECT_EQ(emulator.m_gameDir, derived);
    EXPECT_EQ(emulator.m_startId, Engine::MCommonLoop::Continue);
    // Returns to the first screen while the page is still active, so that Continue does not stay
    // in the shared emulator.
    iface.widget<QComboBox>("emul_screen")->setCurrentIndex(0);
    page.deactivate();
}

} // namespace
