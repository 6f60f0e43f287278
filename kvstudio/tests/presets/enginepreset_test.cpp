/*
 * Runs presets against a real engine whose interface is built over a main window, and follows what
 * happens to its tool bars, side panels and controls. The fixture writes two presets of the same
 * name, one global and one in the engine's folder. PresetManager::apply runs the global one and
 * then the one of the current engine. Controls given to the engine's manager live until the
 * interface is released, or until it is built again if the release came from a closing window.
 */
#include "shell/eengine.h"
#include "shell/einterface.h"
#include "shell/names.h"
#include "widgets/panel.h"
#include "managers/presetmanager.h"
#include "managers/toolbaritems.h"
#include "presets/resourcefolder.h"
#include "presets/testcontrol.h"

#include "support/messageboxcloser.h"

#include <QAction>
#include <QLayout>
#include <QStackedLayout>

#include <gtest/gtest.h>

namespace {

// The engine "presetted" made current over a main window, with its interface built.
class EnginePreset : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here skips the rest of SetUp and the test body but not TearDown, which
        // therefore checks the pointer again.
        ASSERT_TRUE(engine);
        engine->initInterface();
        resources.write(QStringLiteral("presets/Layout.lua"),
                        "function apply() KV.toolBar('start'):addButton('editor_open') end\n");
        resources.write(QStringLiteral("engines/presetted/presets/Layout.lua"),
                        "local main = KV.toolBar('main')\n"
                        "main.iconSize = 32\n"
                        "main:addButton('editor_new')\n"
                        "local grid = KV.gridLayout()\n"
                        "KV.extraPanel('organizer').layout = grid\n"
                        "grid:addControl('organizer_edit', 0, 0)\n");
    }

    void TearDown() override
    {
        if (engine)
            engine->releaseInterface(false);
    }

    KVS::PresetManager* presets() const { return engine->presetManager(); }

    // Members are built in this order, so the window exists when the engine is looked up, and it
    // is destroyed last.
    EInterface window;
    EEngine* engine = EEngine::fromName(QStringLiteral("presetted"));
    ResourceFolder resources;
};

TEST_F(EnginePreset, TheInterfaceRegistersTheMainWindowsSidePanels)
{
    for (const char* name : {"thumbnails", "organizer", "debug"}) {
        KVS::Panel* panel = presets()->extraPanel(QString::fromLatin1(name));
        ASSERT_TRUE(panel) << name;
        // indexOf gives -1 for a widget outside the stack; 0 is refused as well, so the panel must
        // come after the first page.
        EXPECT_GE(window.extraPanelStack()->indexOf(panel), 1) << name;
    }
}

TEST_F(EnginePreset, TheEnginesPresetFollowsTheGlobalOneAndRunsAfreshEachTime)
{
    auto* control = new TestControl;
    presets()->addControl(QStringLiteral("organizer_edit"), control);
    // The static apply takes no engine, so the engine's preset is found only through the current
    // one set here.
    EInterface::CurrentEngineScope current(&window, engine);
    MessageBoxCloser closer;
    KVS::PresetManager::apply(QStringLiteral("Layout"), QString(), QString(), QString());
    // The second run shows that the lists and layouts are emptied first: otherwise each tool bar
    // would hold two actions instead of one.
    KVS::PresetManager::apply(QStringLiteral("Layout"), QString(), QString(), QString());
    EXPECT_TRUE(closer.texts.isEmpty()) << qPrintable(closer.texts.join(QLatin1Char(' ')));

    EXPECT_EQ(KVS::PresetManager::startToolBar()->actions(), QList<QAction*>{window.action(KVS::Names::editorOpen)});
    KVS::ToolBarItems* main = presets()->toolBar(QStringLiteral("main"));
    EXPECT_EQ(main->actions(), QList<QAction*>{window.action(KVS::Names::editorNew)});
    EXPECT_EQ(main->iconSize(), 32);

    KVS::Panel* organizer = presets()->extraPanel(QStringLiteral("organizer"));
    ASSERT_TRUE(organizer->layout());
    EXPECT_EQ(organizer->layout()->count(), 1);
    EXPECT_EQ(organizer->layout()->itemAt(0)->widget(), control->widget());
    EXPECT_EQ(control->resets, 2);
    // The start tool bar is static and outlives the window, whose action it still lists.
    KVS::PresetManager::startToolBar()->clear();
}

TEST_F(EnginePreset, ReleasingTheInterfaceDeletesTheEnginesControls)
{
    bool deleted = false;
    presets()->addControl(QStringLiteral("organizer_edit"), new TestControl(true, &deleted));
    engine->releaseInterface(false);
    EXPECT_TRUE(deleted);
    EXPECT_EQ(presets()->control(QStringLiteral("organizer_edit")), nullptr);
    // Built again so that TearDown has an interface to release.
    engine->initInterface();
}

// The program ends after a closing window: its controls go only if the interface is made again.
TEST_F(EnginePreset, AClosingWindowLeavesTheControlsToTheNextInterface)
{
    bool deleted = false;
    presets()->addControl(QStringLiteral("organizer_edit"), new TestControl(true, &deleted));
    engine->releaseInterface(true);
    EXPECT_FALSE(deleted);
    engine->initInterface();
    EXPECT_TRUE(deleted) << "a new interface starts without the old controls";
}

} // namespace
