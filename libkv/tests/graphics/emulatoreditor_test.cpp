// The emulator page: the emulator's renderer in the graphics pane while the page is
// active, and its status texts.
#include "graphics/graphicstestsupport.h"
#include "graphics/workspaceinterface.h"
#include "support/nullemulator.h"

#include "kv/core/regexp.h"
#include "kv/graphics/emulatoreditor.h"
#include "kv/graphics/graphicsworkspace.h"
#include "kv/graphics/timelinewidget.h"

#include <QSignalSpy>
#include <QToolBar>

#include <gtest/gtest.h>

namespace {

// Publishes itself and keeps what the page asks of the main window.
class PageInterface : public KVTest::WorkspaceInterface
{
public:
    // The option is set before publishing, so whoever reads the global interface finds it there.
    // The status test expects the native painter's name.
    PageInterface()
    {
        options.insert(QStringLiteral("native_painting"), true);
        setGlobalInterface(this);
    }
    void setStatusText(unsigned field, const QString& text) override { status.insert(field, text); }
    void switchWorkspace(KV::Workspace* workspace) override { current = workspace; }
    void switchExtraEditor(KV::ExtraEditor* editor, unsigned width) override
    {
        // Keeps only whether the call cleared the extra panel, meaning no editor and zero width.
        extraSwitches.append(editor == nullptr && width == 0);
    }
    QAction* editorAction(const QString& icon, const KV::Translator*, unsigned textId) override
    {
        editorActions.append(icon + QLatin1Char('/') + QString::number(textId));
        return nullptr;
    }

    QMap<unsigned, QString> status;
    KV::Workspace* current = nullptr;
    QList<bool> extraSwitches;
    QStringList editorActions;
};

// An emulator that runs nothing and draws through a test renderer.
class StillEmulator : public KVTest::NullEmulator
{
public:
    // The const method has to return a mutable renderer. The cast is well defined because the
    // emulator, and so its drawing member, is not a const object.
    KV::GraphicsRendererBase* renderer() const override { return const_cast<KVTest::TestRenderer*>(&drawing); }

    KVTest::TestRenderer drawing;
};

class Page : public KV::EmulatorEditor
{
public:
    using KV::EmulatorEditor::EmulatorEditor;
    // The tests keep the page on the stack, so release must not delete it.
    void release() override {}
};

class EmulatorPage : public ::testing::Test
{
protected:
    // The view is shared between tests, so it is reset on both sides. The teardown runs while the
    // workspace and interface members still exist.
    void SetUp() override { KVTest::resetSharedView(); }
    void TearDown() override { KVTest::resetSharedView(); }

    // Order matters: the workspace takes a reference to the interface, so the interface is built
    // first and destroyed last.
    PageInterface interface;
    KV::GraphicsWorkspace workspace{interface};
    StillEmulator emulator;
};

} // namespace

TEST_F(EmulatorPage, RendererFollowsTheEmulatorWhileActive)
{
    Page page(&workspace);
    EXPECT_STREQ(page.name(), "emulator");
    // Its run settings sit in the editor panel beside the picture.
    EXPECT_EQ(page.areas(), unsigned(KV::Editor::EditorPanel | KV::Editor::ExtraPanel | KV::Editor::ExtraToolBar));
    page.action();
    EXPECT_EQ(interface.editorActions, QStringList(QStringLiteral("editor_emul/294")));

    // Inactive: the emulator is only stored.
    page.setEmulator(&emulator);
    EXPECT_EQ(workspace.renderer(), nullptr);
    page.activate();
    EXPECT_EQ(workspace.renderer(), emulator.renderer());
    EXPECT_TRUE(workspace.toolBar()->isHidden());
    EXPECT_EQ(interface.current, &workspace);
    // A single true entry: activation cleared the extra panel exactly once.
    EXPECT_EQ(interface.extraSwitches, QList<bool>({true}));

    // While the page is active, a change of emulator reaches the workspace at once, in both
    // directions.
    page.setEmulator(nullptr);
    EXPECT_EQ(workspace.renderer(), nullptr);
    page.setEmulator(&emulator);
    EXPECT_EQ(workspace.renderer(), emulator.renderer());
    // The emulator is still set here, so the renderer goes because of the deactivation alone.
    page.deactivate();
    EXPECT_EQ(workspace.renderer(), nullptr);
    EXPECT_FALSE(page.isActive());
}

TEST_F(EmulatorPage, StatusTextsAndVisibility)
{
    Page page(&workspace);
    // No emulator: no renderer, the texts all the same.
    page.activate();
    EXPECT_EQ(workspace.renderer(), nullptr);
    EXPECT_EQ(interface.status.value(2), QStringLiteral("Renderer: Native painter"));
    // Field 0 has a position before any mouse movement, starting from the origin.
    EXPECT_EQ(interface.status.value(0), QStringLiteral("Position: 0, 0"));
    page.mousePosChanged(QPoint(12, -40));
    EXPECT_EQ(interface.status.value(0), QStringLiteral("Position: 12, -40"));
    page.deactivate();

    // The page is already inactive here, so visibility is passed on as enabled whether or not the
    // page is active.
    QSignalSpy enabled(&page, &KV::EmulatorEditor::enabled);
    emit page.visible(true);
    emit page.visible(false);
    ASSERT_EQ(enabled.size(), 2);
    EXPECT_TRUE(enabled.at(0).at(0).toBool());
    EXPECT_FALSE(enabled.at(1).at(0).toBool());
    // The pattern matches any character, so the empty result comes from the page having nothing to
    // find, not from a failed match.
    EXPECT_TRUE(page.find(KV::RegExp(QRegularExpression(QStringLiteral("."))), 0).isEmpty());
}
