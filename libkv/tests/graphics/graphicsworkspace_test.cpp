// The graphics pane: view actions, options in and out, the render target and the
// extra-cross dialog.
#include "graphics/graphicstestsupport.h"
#include "graphics/workspaceinterface.h"
#include "support/glsupport.h"

#include "kv/graphics/exaxisdlg.h"
#include "kv/graphics/graphicsworkspace.h"
#include "kv/graphics/timelinewidget.h"
#include "kv/render/glrenderwidget.h"
#include "kv/render/renderwidget.h"

#include <QApplication>
#include <QSignalSpy>
#include <QSpinBox>
#include <QToolBar>

#include <gtest/gtest.h>

using KV::GraphicsRenderer;

namespace {

// The view origin lives in static state of GraphicsRenderer, so it outlasts a test's renderers.
// Resetting before and after a test keeps an origin or zoom setting from leaking into the next
// one, whatever order they run in. The interface is a member so that it outlives the workspace the
// test body builds on it.
class GraphicsPane : public ::testing::Test
{
protected:
    void SetUp() override { KVTest::resetSharedView(); }
    void TearDown() override { KVTest::resetSharedView(); }

    // The empty name matches any child, so only the type T selects. Null means that the pane has
    // no render widget of that type at the moment; deeper descendants are not searched.
    template <typename T>
    T* target(KV::GraphicsWorkspace& workspace) const
    {
        return workspace.widget()->findChild<T*>(QString(), Qt::FindDirectChildrenOnly);
    }

    KVTest::WorkspaceInterface interface;
};

} // namespace

TEST_F(GraphicsPane, ActionsControlsAndParts)
{
    KV::GraphicsWorkspace workspace(interface);
    EXPECT_STREQ(workspace.name(), "graphics");
    for (const char* name : {"view_center_origin", "view_main_cross", "view_secondary_cross", "view_extra_cross",
                             "view_rulers", "view_guide_lines", "view_attack_box", "view_collision_box"})
        ASSERT_NE(interface.actions.value(QString::fromLatin1(name)), nullptr) << name;
    EXPECT_FALSE(interface.actions.value(QStringLiteral("view_center_origin"))->isCheckable());
    // QStringList compares by order too, so the sequence of registration counts. The main and
    // secondary cross have actions but no control here.
    EXPECT_EQ(interface.controls,
              QStringList({QStringLiteral("view_center_origin"), QStringLiteral("view_extra_cross"),
                           QStringLiteral("view_rulers"), QStringLiteral("view_guide_lines"),
                           QStringLiteral("view_attack_box"), QStringLiteral("view_collision_box")}));
    // Having the menu as its QObject parent does not put an action into it, so the 16 entries are
    // those the workspace added itself.
    EXPECT_EQ(interface.view.actions().size(), 16);
    EXPECT_EQ(workspace.toolBar()->parent(), workspace.widget());
    EXPECT_EQ(workspace.timeLine()->parent(), workspace.widget());
    // Nothing installed: the zoom operations do nothing.
    workspace.zoomIn();
    workspace.zoomFit();
    interface.actions.value(QStringLiteral("view_center_origin"))->trigger();
}

TEST_F(GraphicsPane, OptionsInAndOut)
{
    KV::GraphicsWorkspace workspace(interface);
    workspace.activate();
    workspace.deactivate();
    // The option map started out empty. One round of activate and deactivate has to leave explicit
    // values in it, since a key that is still missing would read as an invalid QVariant.
    for (const char* key : {"show_rulers", "show_guides", "show_cross1", "show_cross2", "show_attack_box",
                            "show_collision_box"})
        EXPECT_EQ(interface.options.value(QString::fromLatin1(key)), QVariant(false)) << key;
    EXPECT_EQ(interface.options.value(QStringLiteral("origin_x")), QVariant(0));

    interface.options.insert(QStringLiteral("show_rulers"), true);
    // Only x is given. The missing origin_y falls back to 0, hence the origin (33, 0) below.
    interface.options.insert(QStringLiteral("origin_x"), 33);
    interface.options.insert(QStringLiteral("zoom_level"), 5);
    interface.options.insert(QStringLiteral("zoom_center"), 5);
    interface.options.insert(QStringLiteral("background_type"), 1);
    workspace.reconfig();
    workspace.activate();
    EXPECT_EQ(GraphicsRenderer::origin(), QPoint(33, 0));
    KVTest::TestRenderer renderer;
    workspace.setRenderer(&renderer);
    // A renderer handed over after activate() takes its zoom level from the options: the stored 5
    // arrives here, addZoom() makes it 6, and the map holds 6 once the renderer has been taken
    // away.
    EXPECT_EQ(renderer.zoomLevel(), 5);
    renderer.addZoom();
    workspace.setRenderer(nullptr);
    EXPECT_EQ(interface.options.value(QStringLiteral("zoom_level")).toInt(), 6);
    EXPECT_TRUE(interface.options.value(QStringLiteral("show_rulers")).toBool());
}

TEST_F(GraphicsPane, ZoomCentreIsClamped)
{
    KV::GraphicsWorkspace workspace(interface);
    KVTest::TestRenderer renderer;
    renderer.sizeChanged(200, 200);
    // Neither 5 nor -3 is used as it stands: the high value behaves like zooming around the
    // centre, the low one like zooming around the origin. The renderer is not handed to the
    // workspace, so reconfig() has to reach it through state that renderers share.
    for (int value : {5, -3}) {
        interface.options.insert(QStringLiteral("zoom_center"), value);
        workspace.reconfig();
        GraphicsRenderer::setOrigin(QPoint(200, 100));
        // The second pass starts with the renderer left at level 5. Going back to 3 first makes
        // the step to 5 a real change again.
        renderer.setZoomLevel(3);
        renderer.setZoomLevel(5);
        // Around the centre (100, 100) the origin moves; around the origin it stays.
        EXPECT_EQ(GraphicsRenderer::origin().x(), value > 0 ? 300 : 200) << value;
    }
}

TEST_F(GraphicsPane, DisabledCrossIsHidden)
{
    KV::GraphicsWorkspace workspace(interface);
    interface.options.insert(QStringLiteral("show_cross1"), true);
    workspace.activate();
    workspace.enableCross(KV::GraphicsWorkspace::MainCross, false);
    // The call with 7 comes after the main cross was disabled, and the main cross must still be
    // hidden afterwards.
    workspace.enableCross(KV::GraphicsWorkspace::Cross(7), false);
    KVTest::TestRenderer renderer;
    workspace.setRenderer(&renderer);
    // The main cross at the origin is not hit while hidden: a press there pans.
    renderer.sizeChanged(200, 200);
    GraphicsRenderer::setOrigin(QPoint(100, 100));
    renderer.setItemPositionMode(GraphicsRenderer::MainCrossItem, 1 | 0x04 | 0x08, 0, 0);
    renderer.mousePressed(QPoint(100, 100), Qt::LeftButton, Qt::NoModifier);
    renderer.mouseMoved(QPoint(110, 100), Qt::NoModifier);
    renderer.mouseReleased(QPoint(110, 100), Qt::LeftButton, Qt::NoModifier);
    // The pan adds the mouse movement to the origin: 100 + (110 - 100) = 110, with y unchanged.
    EXPECT_EQ(GraphicsRenderer::origin(), QPoint(110, 100));
    // The renderer is declared after the workspace and is therefore destroyed first. Detaching it
    // here keeps the workspace from holding a pointer to a dead object while it is torn down.
    workspace.setRenderer(nullptr);
}

TEST_F(GraphicsPane, ExtraCrossDialog)
{
    KV::GraphicsWorkspace workspace(interface);
    KVTest::TestRenderer renderer;
    workspace.activate();
    workspace.setRenderer(&renderer);
    QAction* extra = interface.actions.value(QStringLiteral("view_extra_cross"));
    extra->setChecked(true);
    ExAxisDlg* shown = nullptr;
    // The dialog is a window of its own, not a child to look up in the pane, so the search goes
    // over the top-level widgets. The visibility check passes over a dialog that is merely hidden.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* candidate = qobject_cast<ExAxisDlg*>(top); candidate && candidate->isVisible())
            shown = candidate;
    ASSERT_NE(shown, nullptr);
    QSignalSpy changed(&workspace, &KV::GraphicsWorkspace::extraAxisChanged);
    // Setting the axis from code is silent; only an edit in the dialog emits the signal. The value
    // still reaches the dialog: editing x to 9 reports (9, 5), with the 5 coming from this call.
    workspace.setExtraAxis(QPoint(4, 5));
    EXPECT_EQ(changed.count(), 0);
    shown->findChild<QSpinBox*>(QStringLiteral("xVal"))->setValue(9);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toPoint(), QPoint(9, 5));
    // Taking the renderer away hides the dialog; closing it unchecks the action.
    shown->move(40, 50);
    workspace.setRenderer(nullptr);
    EXPECT_FALSE(shown->isVisible());
    // The action stayed checked while there was no renderer, so handing one over brings the same
    // dialog back.
    workspace.setRenderer(&renderer);
    EXPECT_TRUE(shown->isVisible());
    shown->close();
    EXPECT_FALSE(extra->isChecked());
    workspace.setRenderer(nullptr);
}

TEST_F(GraphicsPane, RenderTargetFollowsNativePainting)
{
    KVTest::TexturesOn on;
    KV::GraphicsWorkspace workspace(interface);
    KVTest::TestRenderer renderer;
    workspace.setRenderer(&renderer);
    // Without OpenGL the pane paints, whatever the option says.
    const bool gl = KVTest::openGLAvailable();
    // Exactly one of the two render widgets exists, and which one depends on whether OpenGL is
    // available.
    EXPECT_EQ(target<KV::GLRenderWidget>(workspace) != nullptr, gl);
    EXPECT_EQ(target<KV::RenderWidget>(workspace) != nullptr, !gl);
    interface.options.insert(QStringLiteral("native_painting"), true);
    workspace.reconfig();
    KV::RenderWidget* painter = target<KV::RenderWidget>(workspace);
    ASSERT_NE(painter, nullptr);
    // Switching to the painter must carry the current renderer over, as setRenderer() is not
    // called again.
    EXPECT_EQ(painter->renderer(), &renderer);
    workspace.reconfig();
    // The same pointer means that a reconfig() without a change of the option keeps the widget
    // instead of building a new one.
    EXPECT_EQ(target<KV::RenderWidget>(workspace), painter);
    workspace.setRenderer(nullptr);
}
