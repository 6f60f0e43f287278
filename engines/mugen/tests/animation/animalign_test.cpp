// The alignment tool on the frames of an AIR document: its five operations and the row it
// starts on.
#include "animation/airdocument.h"

#include "kv/animeditor/animalign.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QListView>
#include <QPushButton>
#include <QSpinBox>

#include <gtest/gtest.h>

namespace {

// One frame with both box kinds and a zero axis, so the text after Apply shows whether the axis or
// the box edges moved.
const QString text = QStringLiteral("[Begin Action 0]\nClsn1: 1\n  Clsn1[0] = -10, -20, 10, 0\n"
                                    "Clsn2: 1\n  Clsn2[0] = -7, -33, 5, -1\n0,0, 0,0, 5\n");

struct AlignCase
{
    int operation;
    // Offsets for the first four operations, percentages for ScaleBoxes.
    int x, y;
    const char* frame; // the frame's lines after Apply
};

// Scaling truncates toward zero: -10.5 gives -10, -10.89 gives -10.
TEST(AnimAlign, EachOperationRewritesEveryFrame)
{
    // ResizeTopLeft subtracts the values and ResizeBottomRight adds them, so positive values grow
    // the box either way. The scaled row fits position and size being scaled, not the right and
    // bottom edges: -7..5 is 13 wide, 13 * 1.5 gives 19, and from -10 that ends at 8. Likewise
    // height 21 * 0.33 gives 6, so -6 ends at -1.
    const AlignCase cases[] = {
        {AnimAlign::OffsetAxis, 3, -7, "Clsn1: 1\n  Clsn1[0] = -10, -20, 10, 0\nClsn2: 1\n  Clsn2[0] = -7, -33, 5, -1\n0,0, 3,-7, 5\n"},
        {AnimAlign::OffsetBoxes, 3, -7, "Clsn1: 1\n  Clsn1[0] = -7, -27, 13, -7\nClsn2: 1\n  Clsn2[0] = -4, -40, 8, -8\n0,0, 0,0, 5\n"},
        {AnimAlign::ResizeTopLeft, 3, -7, "Clsn1: 1\n  Clsn1[0] = -13, -13, 10, 0\nClsn2: 1\n  Clsn2[0] = -10, -26, 5, -1\n0,0, 0,0, 5\n"},
        {AnimAlign::ResizeBottomRight, 3, -7, "Clsn1: 1\n  Clsn1[0] = -10, -20, 13, -7\nClsn2: 1\n  Clsn2[0] = -7, -33, 8, -8\n0,0, 0,0, 5\n"},
        {AnimAlign::ScaleBoxes, 150, 33, "Clsn1: 1\n  Clsn1[0] = -15, -6, 15, -1\nClsn2: 1\n  Clsn2[0] = -10, -10, 8, -1\n0,0, 0,0, 5\n"},
    };
    for (const AlignCase& c : cases) {
        AirTest::AirDocument air(text);
        AnimAlign dialog(nullptr, &air.animations(), 0);
        // The operation doubles as the combo box index, so the entries must keep the order of the
        // enum. The widgets are found by object name, and a renamed one would give null here.
        dialog.findChild<QComboBox*>(QStringLiteral("mode"))->setCurrentIndex(c.operation);
        dialog.findChild<QSpinBox*>(QStringLiteral("xVal"))->setValue(c.x);
        dialog.findChild<QSpinBox*>(QStringLiteral("yVal"))->setValue(c.y);
        dialog.findChild<QPushButton*>(QStringLiteral("pushButton"))->click();
        EXPECT_EQ(air.text().toStdString(), "[Begin Action 0]\n" + std::string(c.frame)) << c.operation;
        // One Apply is one undo step.
        air.document().undo();
        EXPECT_EQ(air.text(), text) << c.operation;
    }
}

// The current animation is selected and scrolled to the top of the list.
TEST(AnimAlign, PreselectsTheCurrentAnimationAtTheTop)
{
    QString many;
    for (int action = 0; action < 60; ++action)
        many += QStringLiteral("[Begin Action %1]\n0,0, 0,0, 5\n").arg(action);
    AirTest::AirDocument air(many);
    AnimAlign dialog(nullptr, &air.animations(), 40);
    dialog.show();
    // The list needs its layout and scroll position before indexAt() can be asked.
    QCoreApplication::processEvents();
    auto* list = dialog.findChild<QListView*>(QStringLiteral("list"));
    const QModelIndexList selected = list->selectionModel()->selectedIndexes();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected.first().row(), 40);
    // A point just inside the corner hits the topmost visible row. The 19 rows after row 40 leave
    // room to scroll it up there.
    EXPECT_EQ(list->indexAt(QPoint(2, 2)).row(), 40);
}

} // namespace
