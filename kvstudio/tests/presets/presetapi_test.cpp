/*
 * Runs short Lua scripts against the preset layout API and inspects the Qt objects they leave
 * behind. Controls are registered globally by name, a script places them with addControl, and the
 * test then reads the widgets, the script's globals and the destroyer's list. That list holds the
 * layouts a script made, and destroyAll deletes them. The global controls and
 * KVS::orderedWidgets() are shared by the tests, so a test that fills them empties them before it
 * ends.
 */
#include "shell/einterface.h"
#include "managers/presetmanager.h"
#include "managers/toolbaritems.h"

#include "presets/presetscript.h"
#include "presets/testcontrol.h"

#include "kv/section/section.h"

#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// Stands a widget of the test as a placed control.
struct Wrapped : EControl
{
    explicit Wrapped(QWidget* widget) : m_widget(widget) {}
    // Nothing to take back: the widget belongs to the test, and the control neither makes nor
    // deletes it.
    void reset() override {}
    QWidget* widget() const override { return m_widget; }
    // The name is ignored and the same widget is returned each time, unlike a control that builds
    // its widget on set-up.
    QWidget* setup(const QString&) override { return m_widget; }
    QWidget* m_widget;
};

// The preset layout API over a main window.
class PresetApi : public PresetScript
{
protected:
    EInterface window;
};

TEST_F(PresetApi, ALayoutOnAWidgetGoesWithTheWidget)
{
    auto* control = new TestControl;
    KVS::PresetManager::addGlobalControl(QStringLiteral("holder"), control);
    // inner is a Lua global, while holder is the placed control whose widget receives the second
    // layout.
    ASSERT_TRUE(run("local grid = KV.gridLayout()\nlocal holder = grid:addControl('holder', 0, 0)\n"
                    "inner = KV.verticalLayout(holder)\ninner.spacing = 7"));
    // Only the grid is listed for deletion. The inner layout belongs to the holder's widget, and
    // listing it too would mean two owners.
    EXPECT_EQ(destroyer.list.size(), 1);
    QPointer<QLayout> inner = control->widget()->layout();
    ASSERT_TRUE(inner);
    EXPECT_EQ(inner->spacing(), 7);
    // Releasing the control deletes its widget and with it the layout, which clears the QPointer.
    KVS::PresetManager::releaseGlobal();
    EXPECT_FALSE(inner);
}

TEST_F(PresetApi, ToolBarsOfAnEngineNeedACurrentEngine)
{
    // The results are turned into strings because the test compares them as text. 'Start' is asked
    // for as well to show that names are case-sensitive.
    ASSERT_TRUE(run("startFound = tostring(KV.toolBar('start') ~= nil)\n"
                    "mainFound = tostring(KV.toolBar('main') ~= nil)\n"
                    "capitalFound = tostring(KV.toolBar('Start') ~= nil)\n"
                    "panelFound = tostring(KV.panel('sprites') ~= nil)\n"
                    "extraFound = tostring(KV.extraPanel('organizer') ~= nil)"));
    EXPECT_EQ(global("startFound"), QStringLiteral("true"));
    for (const char* name : {"mainFound", "capitalFound", "panelFound", "extraFound"})
        EXPECT_EQ(global(name), QStringLiteral("false")) << name;
    // toolBar gives nil here, so calling a method on it is a script error.
    EXPECT_FALSE(run("KV.toolBar('main'):addSeparator()"));
}

TEST_F(PresetApi, ControlMembersFitTheirWidgetKindAndChain)
{
    QLabel label;
    QToolButton button;
    QSlider slider(Qt::Vertical);
    QFrame frame;
    KVS::PresetManager::addGlobalControl(QStringLiteral("label"), new Wrapped(&label));
    KVS::PresetManager::addGlobalControl(QStringLiteral("button"), new Wrapped(&button));
    KVS::PresetManager::addGlobalControl(QStringLiteral("slider"), new Wrapped(&slider));
    KVS::PresetManager::addGlobalControl(QStringLiteral("frame"), new Wrapped(&frame));
    // Each member returns its control, so calls can be chained. A member that does not fit the
    // widget, such as icon on the label or align on the button, is passed over without an error
    // and the chain goes on.
    ASSERT_TRUE(run("local box = KV.verticalLayout()\n"
                    "local label = box:addControl('label')\nlocal button = box:addControl('button', 2)\n"
                    "local slider = box:addControl('slider')\nlocal frame = box:addControl('frame')\n"
                    "chained = tostring(label:icon(40):flat():align(KV.Align.Right, KV.Align.Top):wordwrap() == label)\n"
                    "button:wordwrap():align(1, 32):icon(40):flat():size(100, 20)\n"
                    "slider:horizontal()\nframe:horizontal()\n"
                    "nilControl = tostring(KV.Control.size(nil, 1, 1) == nil)"));
    EXPECT_EQ(global("chained"), QStringLiteral("true"));
    // Called on nil, as happens when addControl finds no such control, a member gives nil back
    // instead of failing.
    EXPECT_EQ(global("nilControl"), QStringLiteral("true"));
    EXPECT_TRUE(label.wordWrap());
    EXPECT_EQ(label.alignment(), Qt::AlignRight | Qt::AlignTop);
    EXPECT_EQ(button.iconSize(), QSize(40, 40));
    EXPECT_TRUE(button.autoRaise());
    // size sets both the minimum and the maximum, which fixes the button at 100 by 20.
    EXPECT_EQ(button.minimumSize(), QSize(100, 20));
    EXPECT_EQ(button.maximumSize(), QSize(100, 20));
    EXPECT_EQ(slider.orientation(), Qt::Horizontal);
    EXPECT_EQ(frame.frameShape(), QFrame::HLine);
    // Each of the four addControl calls added one widget to the shared list, which is emptied at
    // once because these widgets end with the test.
    EXPECT_EQ(KVS::orderedWidgets().size(), 4);
    KVS::orderedWidgets().clear();
    destroyer.destroyAll();
    KVS::PresetManager::releaseGlobal();
}

TEST_F(PresetApi, GroupBoxesAndSectionsTakeTheLayoutOthersKeepTheirs)
{
    QGroupBox group;
    // The group starts with a layout of its own, since a widget holds only one and the old one
    // must go before the preset's can be set.
    QPointer<QLayout> own = new QVBoxLayout(&group);
    KV::Section section(QString(), 0, true);
    QLabel label;
    KVS::PresetManager::addGlobalControl(QStringLiteral("group"), new Wrapped(&group));
    KVS::PresetManager::addGlobalControl(QStringLiteral("section"), new Wrapped(&section));
    KVS::PresetManager::addGlobalControl(QStringLiteral("label"), new Wrapped(&label));
    KVS::PresetManager::addGlobalControl(QStringLiteral("field"), new TestControl);
    KVS::PresetManager::addGlobalControl(QStringLiteral("other"), new TestControl);
    // Both inner layouts are made without a widget and filled first; layout() then hands them to
    // the group box and the section.
    ASSERT_TRUE(run("local box = KV.verticalLayout()\n"
                    "local inGroup, inSection = KV.gridLayout(nil), KV.verticalLayout(nil)\n"
                    "inGroup:addControl('field', 0, 0)\ninSection:addControl('other')\n"
                    "box:addControl('group'):layout(inGroup)\nbox:addControl('section'):layout(inSection)\n"
                    "box:addControl('label'):layout(KV.gridLayout())"));
    EXPECT_TRUE(boxes.isEmpty()) << qPrintable(boxes.join(QLatin1Char(' ')));
    EXPECT_FALSE(own) << "the group's own layout is deleted";
    ASSERT_TRUE(qobject_cast<QGridLayout*>(group.layout()));
    EXPECT_EQ(group.layout()->itemAt(0)->widget()->parentWidget(), &group);
    const QWidget* other = KVS::PresetManager::globalControl(QStringLiteral("other"))->widget();
    EXPECT_TRUE(section.isAncestorOf(other)) << "the section's content holds the layout";
    EXPECT_NE(other->parentWidget(), &section) << "inside the content area, not beside the header";
    // A label is no container, so the layout offered to it is refused and the label stays without
    // one.
    EXPECT_EQ(label.layout(), nullptr);
    destroyer.destroyAll();
    KVS::PresetManager::releaseGlobal();
}

TEST_F(PresetApi, AGridControlWithFourArgumentsFitsNoForm)
{
    KVS::PresetManager::addGlobalControl(QStringLiteral("edit"), new TestControl);
    // The call names a row, a column and one span; a control takes either no spans or both, so the
    // script fails.
    EXPECT_FALSE(run("KV.gridLayout():addControl('edit', 0, 0, 1)"));
    // The failed script had already made a grid. Deleting it here leaves the next script's grid as
    // the first in the list.
    destroyer.destroyAll();
    EXPECT_TRUE(run("grid = KV.gridLayout()\ngrid:addVerticalSpacer(0, 0)\ngrid:addHorizontalSpacer(1, 1)\n"
                    "local box = KV.horizontalLayout()\nbox:addSpacing(8)\nbox:addVerticalSpacer()\n"
                    "box:addHorizontalSpacer()\ngrid:addLayout(box, 2, 0, 1, 2)\ncount = 0"));
    auto* grid = qobject_cast<QGridLayout*>(destroyer.list.first());
    ASSERT_TRUE(grid);
    // The two spacers and the nested box; a spanning item counts once.
    ASSERT_EQ(grid->count(), 3);
    EXPECT_EQ(grid->itemAtPosition(0, 0)->spacerItem()->sizeHint(), QSize(2, 2));
    EXPECT_EQ(grid->itemAtPosition(0, 0)->spacerItem()->sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
    // The box was put at row 2, column 0 over two columns, so it is found at column 1 as well.
    auto* box = qobject_cast<QBoxLayout*>(grid->itemAtPosition(2, 1)->layout());
    ASSERT_TRUE(box);
    ASSERT_EQ(box->count(), 3);
    // Item 0 is the fixed spacing of 8, so the vertical spacer is item 1 and the horizontal one
    // item 2, with the same two sizes swapped.
    EXPECT_EQ(box->itemAt(1)->spacerItem()->sizeHint(), QSize(20, 40));
    EXPECT_EQ(box->itemAt(2)->spacerItem()->sizeHint(), QSize(40, 20));
    KVS::orderedWidgets().clear();
    KVS::PresetManager::releaseGlobal();
}

} // namespace
