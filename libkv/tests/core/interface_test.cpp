/*
 * Checks how the global interface pointer is set and cleared, and what the interface builds for
 * its callers. TestInterface has to be published by hand, while PublishedInterface is already the
 * global one once constructed; both record the requests they receive for the tests to compare.
 */
#include "core/testinterface.h"

#include "kv/widgets/itemsdialog.h"
#include "kv/widgets/menu.h"

#include <QAction>
#include <QStandardItemModel>

#include <gtest/gtest.h>

#include <memory>

TEST(Interface, InstanceIsNullUntilPublishedAndAfterTheInterfaceIsGone)
{
    EXPECT_EQ(KV::Interface::instance(), nullptr);
    {
        TestInterface ui;
        EXPECT_EQ(KV::Interface::instance(), nullptr);
        setGlobalInterface(&ui);
        EXPECT_EQ(KV::Interface::instance(), &ui);
    }
    // The destructor has to clear the pointer, or instance() would return a dead object.
    EXPECT_EQ(KV::Interface::instance(), nullptr);
}

TEST(Interface, DestroyingAnUnpublishedInterfaceKeepsThePublishedOne)
{
    PublishedInterface published;
    { TestInterface other; }
    // Destruction may clear the pointer only if it refers to the object being destroyed.
    EXPECT_EQ(KV::Interface::instance(), &published);
}

TEST(Interface, ActionControlAddsTheActionToTheMenuAndDeclaresAToolButton)
{
    TestInterface ui;
    KV::Menu menu;
    QAction action(QStringLiteral("Open"), nullptr);

    ui.actionControl(QStringLiteral("file_open"), &action, &menu);

    EXPECT_EQ(menu.actions(), QList<QAction*>{&action});
    ASSERT_EQ(ui.controls.size(), 1);
    EXPECT_EQ(ui.controlNames.front(), QStringLiteral("file_open"));
    EXPECT_EQ(ui.controls.front().type, KV::Control::ActionButton);
    EXPECT_EQ(ui.controls.front().size, 16);
    EXPECT_EQ(ui.controls.front().action, &action);
}

TEST(Interface, ActionControlWithoutAMenuStillDeclaresTheControl)
{
    TestInterface ui;
    QAction action(nullptr);
    ui.actionControl(QStringLiteral("edit_find"), &action, nullptr);
    // A null menu skips the menu step but not the control.
    EXPECT_EQ(ui.controls.size(), 1);
}

TEST(Interface, ItemsDialogIsMadeWithTheCallersArguments)
{
    PublishedInterface ui;
    QStandardItemModel model(3, 1);
    KV::ItemsDialog* dialog =
        ui.itemsDialog(nullptr, "anim_export", QStringLiteral("Export..."), &model, 1);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Export..."));
    EXPECT_EQ(ui.iconNames, QStringList{QStringLiteral("anim_export")});
    // Row 1 exists in the three-row model, so it arrives preselected.
    ASSERT_EQ(dialog->selected().size(), 1);
    EXPECT_EQ(dialog->selected().front().row(), 1);
    // The dialog was made without a parent, so the test has to free it through release().
    dialog->release();
}
