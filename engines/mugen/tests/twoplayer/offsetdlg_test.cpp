/*
 * Tests the dialog that places two characters at an offset from each other. The tests open it on
 * two loaded projects, change it through its widgets or the renderer's signal, and compare the
 * crosses in the view with the offset fields. At the opening resolution the crosses are twice the
 * offset apart: 100 in the field puts them at -100 and 100.
 */
#include "twoplayer/offsetdlg.h"
#include "twoplayer/toolrig.h"

#include "support/spriterecords.h"

#include <QComboBox>
#include <QDoubleSpinBox>

#include <gtest/gtest.h>

namespace {

using KV::GraphicsRenderer;

struct OffsetViewer : ::testing::Test
{
    void SetUp() override
    {
        // Both projects are needed: one test switches player 2 to the second. A failed ASSERT here
        // keeps the test body from running.
        ASSERT_TRUE(ui.open(QStringLiteral("chars/ryuu/ryuu.def")));
        ASSERT_TRUE(ui.open(QStringLiteral("chars/sonic/sonic.def")));
    }
    QPointF cross(OffsetDlg& dialog, GraphicsRenderer::ItemType type)
    {
        return dialog.view().renderer().itemPosition(type, 0);
    }
    double field(OffsetDlg& dialog, const char* name)
    {
        // The name must be the object name of a spin box in the dialog, since the result is used
        // at once.
        return dialog.findChild<QDoubleSpinBox*>(QLatin1String(name))->value();
    }

    // Declared before ui and therefore destroyed after it, so the shared view settings are put
    // back when the tool interface is gone.
    KVTest::ResetView reset;
    TwoPlayerTest::ToolInterface ui;
};

TEST_F(OffsetViewer, OpensWithBothPlayersAroundTheOrigin)
{
    OffsetDlg dialog(&ui);
    EXPECT_EQ(cross(dialog, GraphicsRenderer::MainCrossItem), QPointF(-100, 0));
    EXPECT_EQ(cross(dialog, GraphicsRenderer::SecondaryCrossItem), QPointF(100, 0));
    EXPECT_EQ(field(dialog, "xoff"), 100);
    EXPECT_EQ(field(dialog, "yoff"), 0);
    EXPECT_EQ(GraphicsRenderer::origin(), QPoint(320, 340));
    // Record 1 of the provider is player 2; its lowest flip bit turns it around.
    const auto& p2 = dialog.view().provider().get(1);
    EXPECT_TRUE(p2.sprite);
    EXPECT_EQ(p2.flipFlags & 1, 1) << "player 2 faces player 1";
}

TEST_F(OffsetViewer, AResolutionScalesTheCrossesNotTheOffset)
{
    OffsetDlg dialog(&ui);
    auto* res = dialog.findChild<QComboBox*>(QStringLiteral("res"));
    // Half the scale: the crosses go from 100 to 50 and the origin from 320,340 to 160,170, while
    // the offset keeps its value.
    res->setCurrentIndex(0);
    EXPECT_EQ(cross(dialog, GraphicsRenderer::MainCrossItem), QPointF(-50, 0));
    EXPECT_EQ(cross(dialog, GraphicsRenderer::SecondaryCrossItem), QPointF(50, 0));
    EXPECT_EQ(field(dialog, "xoff"), 100);
    EXPECT_EQ(GraphicsRenderer::origin(), QPoint(160, 170));
    res->setCurrentIndex(1);
    EXPECT_EQ(cross(dialog, GraphicsRenderer::SecondaryCrossItem), QPointF(100, 0));
}

TEST_F(OffsetViewer, DraggingAndTypingMoveTheSameCross)
{
    OffsetDlg dialog(&ui);
    // Stands in for a mouse drag. With player 1 at -100, a cross at 110 is 210 away, and half of
    // that is the 105 expected below.
    emit dialog.view().renderer().itemMoved(GraphicsRenderer::SecondaryCrossItem, 0, QPoint(110, 0));
    EXPECT_EQ(field(dialog, "xoff"), 105);
    dialog.findChild<QDoubleSpinBox*>(QStringLiteral("xoff"))->setValue(60);
    // The way back: -100 + 2 * 60 = 20.
    EXPECT_EQ(cross(dialog, GraphicsRenderer::SecondaryCrossItem), QPointF(20, 0));
    EXPECT_EQ(field(dialog, "xoff"), 60);
}

TEST_F(OffsetViewer, AnotherCharacterAsPlayerTwoKeepsTheCrosses)
{
    OffsetDlg dialog(&ui);
    dialog.findChild<QComboBox*>(QStringLiteral("projs"))->setCurrentIndex(1);
    // The new project must reach the record that is drawn and refill the animation list, without
    // moving what the user has placed.
    EXPECT_EQ(dialog.view().provider().items[1].project, ui.projects.at(1));
    EXPECT_GT(dialog.findChild<QComboBox*>(QStringLiteral("anim2"))->count(), 0);
    EXPECT_EQ(cross(dialog, GraphicsRenderer::SecondaryCrossItem), QPointF(100, 0));
    EXPECT_EQ(field(dialog, "xoff"), 100);
}

TEST_F(OffsetViewer, ClosingRestoresTheSharedOrigin)
{
    // A value unlike the dialog's own origin, set before it opens, so that the dialog has
    // something to save. The inner scope destroys the dialog before the last check.
    GraphicsRenderer::setOrigin(QPoint(7, 9));
    {
        OffsetDlg dialog(&ui);
        EXPECT_NE(GraphicsRenderer::origin(), QPoint(7, 9));
    }
    EXPECT_EQ(GraphicsRenderer::origin(), QPoint(7, 9));
}

} // namespace

TEST_F(OffsetViewer, ShowsBothPlayersInItsPreview)
{
    OffsetDlg dialog(&ui);
    // The checks on the picture are in the helper; this supplies the dialog, its view and the
    // image name.
    TwoPlayerTest::expectPlayersShown(dialog, dialog.view(), QStringLiteral("offset_viewer.png"));
}
