// Collision box lists of AIR frames: adding, removing, renumbering, default lists and the
// box exchange text.
#include "animation/airdocument.h"
#include "animation/mclsnbox.h"
#include "animation/mclsnlist.h"
#include "animation/mframe.h"

#include <QCoreApplication>
#include <QTextBlock>
#include <QTextCursor>

#include <gtest/gtest.h>

namespace {

using Box = KV::ContactBoxCode;

// Null when the frame has no list of that kind, which the tests use to check that a list is gone.
MCLSNList* listOf(MFrame* frame, unsigned kind)
{
    return static_cast<MCLSNList*>(frame->contactBoxes(Box::BoxType(kind)));
}

TEST(BoxLists, FirstBoxOfAFrameMakesItsListInOneStep)
{
    const QString text = QStringLiteral("[Begin Action 0]\n0,0, 0,0, 5\n0,1, 0,0, 5\n");
    AirTest::AirDocument air(text);
    // QRect built from two points keeps the second as its right and bottom, so the four numbers
    // reach the text unchanged.
    Box* box = air.frame(0, 1)->appendCLSN2(QRect(QPoint(-10, -20), QPoint(10, 0)), MFrame::FrameList);
    ASSERT_TRUE(box);
    EXPECT_EQ(air.text(), QStringLiteral("[Begin Action 0]\n0,0, 0,0, 5\nClsn2: 1\n  Clsn2[0] = -10, -20, 10, 0\n"
                                         "0,1, 0,0, 5\n"));
    // The returned box must be the node that sits in the tree, not a leftover from before the text
    // was parsed.
    EXPECT_EQ(listOf(air.frame(0, 1), 2)->at(0), box);
    // The new list belongs to the second frame alone, as it stands between the two frame lines.
    EXPECT_FALSE(listOf(air.frame(0, 0), 2));
    air.document().undo();
    EXPECT_EQ(air.text(), text);
}

TEST(BoxLists, AttackBoxesGoAboveTheCollisionList)
{
    AirTest::AirDocument air(QStringLiteral("[Begin Action 0]\nClsn2: 1\n  Clsn2[0] = 1, 2, 3, 4\n0,0, 0,0, 5\n"));
    air.frame(0, 0)->addContactBox(Box::Attack, QRect(QPoint(5, 6), QPoint(7, 8)));
    // Type 6 comes out as a Clsn2Default list. It goes to the top, above the Clsn1 list added
    // before it, and stays apart from the frame's own Clsn2 list.
    air.frame(0, 0)->addContactBox(Box::BoxType(6), QRect(QPoint(0, 0), QPoint(1, 1)));
    EXPECT_EQ(air.text(), QStringLiteral("[Begin Action 0]\nClsn2Default: 1\n  Clsn2[0] = 0, 0, 1, 1\n"
                                         "Clsn1: 1\n  Clsn1[0] = 5, 6, 7, 8\nClsn2: 1\n  Clsn2[0] = 1, 2, 3, 4\n"
                                         "0,0, 0,0, 5\n"));
    EXPECT_EQ(air.tree(), AirTest::freshTree(air));
}

TEST(BoxLists, RemovingRenumbersAndRewritesTheCount)
{
    const QString text = QStringLiteral("[Begin Action 0]\nClsn1: 3\n  Clsn1[0] = 0, 0, 1, 1\n"
                                        "  Clsn1[1] = 0, 0, 2, 2\n  Clsn1[2] = 0, 0, 3, 3\n0,0, 0,0, 5\n");
    AirTest::AirDocument air(text);
    // Boxes 1 and 2 move down to 0 and 1, and the header count drops from 3 to 2.
    listOf(air.frame(0, 0), 1)->removeAt(0);
    EXPECT_EQ(air.text(), QStringLiteral("[Begin Action 0]\nClsn1: 2\n  Clsn1[0] = 0, 0, 2, 2\n"
                                         "  Clsn1[1] = 0, 0, 3, 3\n0,0, 0,0, 5\n"));
    EXPECT_EQ(air.tree(), AirTest::freshTree(air));
    air.document().undo();
    EXPECT_EQ(air.text(), text);
    // The list is fetched again after the undo instead of keeping a pointer. Index 3 is one past
    // the last box and must change nothing.
    listOf(air.frame(0, 0), 1)->removeAt(3);
    EXPECT_EQ(air.text(), text);
}

TEST(BoxLists, TheLastBoxTakesItsHeader)
{
    AirTest::AirDocument air(QStringLiteral("[Begin Action 0]\nClsn2: 1\n  Clsn2[0] = 1, 2, 3, 4\n0,0, 0,0, 5\n"));
    // No header with a count of zero may stay behind, so the list node goes as well.
    listOf(air.frame(0, 0), 2)->at(0)->remove(false);
    EXPECT_EQ(air.text(), QStringLiteral("[Begin Action 0]\n0,0, 0,0, 5\n"));
    EXPECT_FALSE(listOf(air.frame(0, 0), 2));
}

TEST(BoxLists, DefaultStateAndClear)
{
    AirTest::AirDocument air(QStringLiteral("[Begin Action 0]\nClsn1: 2\n  Clsn1[0] = 0, 0, 1, 1\n"
                                            "  Clsn1[1] = 0, 0, 2, 2\n0,0, 0,0, 5\n"));
    // Only the keyword changes; the count and the box lines stay.
    listOf(air.frame(0, 0), 1)->setDefault(true);
    EXPECT_EQ(air.document().findBlockByNumber(1).text(), QStringLiteral("Clsn1Default: 2"));
    const QString once = air.text();
    // Setting the same state again must not add a second "Default" to the header.
    listOf(air.frame(0, 0), 1)->setDefault(true);
    EXPECT_EQ(air.text(), once);
    EXPECT_EQ(listOf(air.frame(0, 0), 1)->parent(), air.frame(0, 0));
    listOf(air.frame(0, 0), 1)->clear();
    EXPECT_EQ(air.text(), QStringLiteral("[Begin Action 0]\n0,0, 0,0, 5\n"));
}

// Deletes line `line` (from 0) with its line break, as typing does.
void deleteLine(AirTest::AirDocument& air, int line)
{
    const QTextBlock block = air.document().findBlockByNumber(line);
    QTextCursor cursor(&air.document());
    cursor.setPosition(block.position());
    // The block length includes the line break, so the selection ends at the start of the next
    // line. For that reason `line` must not be the last one.
    cursor.setPosition(block.position() + block.length(), QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
}

TEST(BoxLists, ARemovedHeaderHandsItsBoxesToTheListAbove)
{
    const QString text = QStringLiteral("[Begin Action 0]\nClsn2: 1\n  Clsn2[0] = 1, 1, 2, 2\nClsn2: 2\n"
                                        "  Clsn2[0] = 3, 3, 4, 4\n  Clsn2[1] = 5, 5, 6, 6\n0,0, 0,0, 5\n");
    const QString merged = QStringLiteral("[Begin Action 0]\nClsn2: 3\n  Clsn2[0] = 1, 1, 2, 2\n"
                                          "  Clsn2[1] = 3, 3, 4, 4\n  Clsn2[2] = 5, 5, 6, 6\n0,0, 0,0, 5\n");
    AirTest::AirDocument air(text);
    deleteLine(air, 3);
    // The renumbering runs from the event loop after the edit, so the text is complete only after
    // this call.
    QCoreApplication::processEvents();
    // In text order, numbered and counted: what the engine and a fresh read see.
    EXPECT_EQ(air.text(), merged);
    EXPECT_EQ(listOf(air.frame(0, 0), 2)->count(), 3u);
    EXPECT_EQ(air.tree(), AirTest::freshTree(air));
    // The deletion and the numbers are one step, and redoing writes nothing more.
    air.document().undo();
    EXPECT_EQ(air.text(), text);
    air.document().redo();
    // Gives a pending renumbering the chance to run. The redo has already restored the right
    // numbers, so there must be nothing left to write.
    QCoreApplication::processEvents();
    EXPECT_EQ(air.text(), merged);
    EXPECT_FALSE(air.document().isRedoAvailable());
    air.document().undo();
    // If the undone text were renumbered now, that would be a new edit and would discard the redo
    // step checked below.
    QCoreApplication::processEvents();
    EXPECT_EQ(air.text(), text);
    EXPECT_TRUE(air.document().isRedoAvailable());
}

TEST(BoxLines, RectsAndDepths)
{
    const QString text = QStringLiteral("[Begin Action 0]\nClsn2: 1\n  Clsn2[0] = 1, 2, 3, 4\n0,0, 0,0, 5\n");
    AirTest::AirDocument air(text);
    auto* box = static_cast<MCLSNBox*>(listOf(air.frame(0, 0), 2)->at(0));
    // The default version has no box depths: modify() drops the depth without touching the line,
    // and setDepth() reports false.
    box->modify(box->rect(), KV::BoxDepth(5, 6));
    EXPECT_EQ(air.text(), text);
    EXPECT_FALSE(box->setDepth(KV::BoxDepth(5, 6)));
    box->setRect(QRect(QPoint(-1, -2), QPoint(3, 4)));
    EXPECT_EQ(air.document().findBlockByNumber(2).text(), QStringLiteral("  Clsn2[0] = -1, -2, 3, 4"));

    // Under this version the same line takes a depth, written as a fifth and sixth number.
    AirTest::AirDocument own(text, 0x04000000);
    auto* deep = static_cast<MCLSNBox*>(listOf(own.frame(0, 0), 2)->at(0));
    EXPECT_TRUE(deep->setDepth(KV::BoxDepth(5, 6)));
    EXPECT_EQ(own.document().findBlockByNumber(2).text(), QStringLiteral("  Clsn2[0] = 1, 2, 3, 4, 5, 6"));
    // Read through a fresh lookup, so that the value comes from the node now in the tree.
    EXPECT_EQ(static_cast<MCLSNBox*>(listOf(own.frame(0, 0), 2)->at(0))->depth(), KV::BoxDepth(5, 6));
}

TEST(BoxExchange, WritesGroupsInKindOrder)
{
    AirTest::AirDocument air(QStringLiteral("[Begin Action 0]\nClsn1Default: 1\n  Clsn1[0] = 1, 2, 3, 4\n"
                                            "Clsn2: 1\n  Clsn2[0] = 5, 6, 7, 8\n0,0, 0,0, 5\n"));
    MFrame* frame = air.frame(0, 0);
    // Given attack box first, as in the frame's text; the output still puts the collision group
    // first.
    const QList<Box*> boxes{listOf(frame, 1)->at(0), listOf(frame, 2)->at(0)};
    EXPECT_EQ(frame->contactBoxToString(boxes),
              QStringLiteral("Clsn2: 1\n  Clsn2[0] = 5, 6, 7, 8\nClsn1Default: 1\n  Clsn1[0] = 1, 2, 3, 4"));
}

TEST(BoxExchange, PastesAsOneStep)
{
    const QString text = QStringLiteral("[Begin Action 0]\n0,0, 0,0, 5\n");
    AirTest::AirDocument air(text);
    // The pasted count 9 and index 7 are ignored and worked out anew, and the keyword may be in
    // lower case. The line with only two numbers is dropped, so the box after it gets index 1 and
    // the Clsn1 header counts 2.
    air.frame(0, 0)->contactBoxFromString(
        QStringLiteral("Clsn2Default: 9\n  Clsn2[7] = 1, 2, 3, 4\nclsn1: 1\n  Clsn1[0] = 5, 6, 7, 8\n"
                       "  Clsn1[1] = 9, 9\n  Clsn1[2] = 0, 0, 1, 1"));
    EXPECT_EQ(air.text(), QStringLiteral("[Begin Action 0]\nClsn2Default: 1\n  Clsn2[0] = 1, 2, 3, 4\n"
                                         "Clsn1: 2\n  Clsn1[0] = 5, 6, 7, 8\n  Clsn1[1] = 0, 0, 1, 1\n"
                                         "0,0, 0,0, 5\n"));
    EXPECT_EQ(air.tree(), AirTest::freshTree(air));
    air.document().undo();
    EXPECT_EQ(air.text(), text);
    // A box line before any header belongs to no list, and a header without boxes makes none, so
    // nothing is inserted.
    air.frame(0, 0)->contactBoxFromString(QStringLiteral("  Clsn2[0] = 1, 2, 3, 4\nClsn2: 1"));
    EXPECT_EQ(air.text(), text);
}

} // namespace
