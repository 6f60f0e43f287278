// Contact boxes of an AIR document edited in the graphics renderer and written back.
#include "support/enginedocument.h"
#include "animation/mclsnlist.h"

#include "support/spriterenderer.h"

#include <QTextBlock>

#include <gtest/gtest.h>

TEST(ContactBoxEditing, TwoMovedBoxesAreOneUndoStep)
{
    EngineDocument document(MCodeFile::AnimationFile);
    document.fromString(QStringLiteral("[Begin Action 0]\nClsn2: 2\nClsn2[0] = 0, 0, 29, 29\n"
                                       "Clsn2[1] = 40, 0, 69, 29\n0,0, 0,0, 5\n"));
    const QString before = document.toPlainText();
    auto* list = dynamic_cast<MCLSNList*>(document.nodeInBlock(document.findBlockByNumber(1)));
    ASSERT_TRUE(list);
    ASSERT_EQ(list->count(), 2u);

    KVTest::SpriteRenderer renderer;
    renderer.sizeChanged(400, 300);
    renderer.setVisibility(false, false, false, true, true, false, false);
    KV::GraphicsRenderer::setOrigin(QPoint(100, 100));
    renderer.setContactBoxes(KV::ContactBoxCode::Attack, nullptr);
    renderer.setContactBoxes(KV::ContactBoxCode::Collision, list);
    renderer.mousePressed(QPoint(110, 110), Qt::LeftButton, Qt::NoModifier);
    renderer.mouseReleased(QPoint(110, 110), Qt::LeftButton, Qt::NoModifier);
    renderer.mousePressed(QPoint(150, 110), Qt::LeftButton, Qt::ShiftModifier);
    renderer.mouseReleased(QPoint(150, 110), Qt::LeftButton, Qt::ShiftModifier);
    ASSERT_EQ(renderer.selectedContactBoxes().size(), 2);
    renderer.keyPressed(Qt::Key_Right, Qt::NoModifier);
    renderer.keyPressed(Qt::Key_Up, Qt::NoModifier);
    renderer.updateSelectedBoxes();
    KV::GraphicsRenderer::setOrigin(QPoint());

    auto* moved = dynamic_cast<MCLSNList*>(document.nodeInBlock(document.findBlockByNumber(1)));
    ASSERT_TRUE(moved);
    ASSERT_EQ(moved->count(), 2u);
    EXPECT_EQ(moved->at(0)->rect(), QRect(QPoint(1, -1), QPoint(30, 28)));
    EXPECT_EQ(moved->at(1)->rect(), QRect(QPoint(41, -1), QPoint(70, 28)));
    document.undo();
    EXPECT_EQ(document.toPlainText(), before);
}
