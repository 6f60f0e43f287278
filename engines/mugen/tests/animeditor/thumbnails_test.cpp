// The sprite thumbnails pane, with the thumbnails an engine would build.
#include "animeditor/firstsprites.h"
#include "support/editorinterface.h"

#include "plugin/mengine.h"

#include "kv/archive/filesystemarchive.h"
#include "kv/media/sprite.h"
#include "kv/media/sprites.h"
#include "kv/project/project.h"
#include "kv/thumbnails/thumbnailseditor.h"
#include "support/kvtest.h"

#include <QAction>
#include <QListView>
#include <QToolButton>

#include <gtest/gtest.h>

using AnimEditorTest::FirstSprites;

TEST(ThumbnailsEditor, OwnerButtonsSelectionAndDeactivation)
{
    AnimEditorTest::EditorInterface ui;
    // Set before the pane is built; further down the view's icons are expected to be 32 by 32.
    ui.options.insert(QStringLiteral("thumb_size"), 32);
    FirstSprites thumbnails(ui);
    EXPECT_STREQ(thumbnails.name(), "thumbnails");
    EXPECT_EQ(thumbnails.displayName(), QStringLiteral("Sprite explorer"));
    KV::Project* project = MEngine::instance(QStringLiteral("mugen"))
                               ->createProjectFromFile(nullptr, *KV::FileSystemArchive::instance(),
                                                       KVTest::fixturePath(QStringLiteral("chars/sonic/sonic.def")),
                                                       nullptr, 0x6);
    ASSERT_NE(project, nullptr);
    auto* sprites = dynamic_cast<KV::Sprites*>(project->file(KV::Project::Sprites));
    ASSERT_NE(sprites, nullptr);
    QAction first(QStringLiteral("first"), nullptr);
    QAction second(QStringLiteral("second"), nullptr);
    // One slot per button, so actions[0] belongs to thumb_action1. The two null slots must leave
    // thumb_action3 and thumb_action4 hidden.
    QAction* actions[4] = {&first, &second, nullptr, nullptr};
    thumbnails.setFiles(sprites, actions);
    for (int i = 1; i <= 4; ++i) {
        auto* button = ui.widget<QToolButton>(QStringLiteral("thumb_action%1").arg(i).toLatin1().constData());
        ASSERT_NE(button, nullptr);
        // isVisibleTo asks whether the button would show if the main window did, so the window
        // need not be on screen.
        EXPECT_EQ(button->isVisibleTo(ui.mainWindow()), i <= 2) << i;
    }
    EXPECT_EQ(ui.widget<QToolButton>("thumb_action2")->defaultAction(), &second);
    EXPECT_EQ(thumbnails.all(), QList<KV::Sprite*>({sprites->at(0), sprites->at(1), sprites->at(2)}));
    EXPECT_TRUE(thumbnails.selected().isEmpty());
    auto* view = ui.widget<QListView>("thumb_view");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->iconSize(), QSize(32, 32));
    // Row 2 is selected before row 0 so that the next check can tell selection order from row
    // order: sprites 2, 0 and not 0, 2.
    view->selectionModel()->select(view->model()->index(2, 0), QItemSelectionModel::Select);
    view->selectionModel()->select(view->model()->index(0, 0), QItemSelectionModel::Select);
    EXPECT_EQ(thumbnails.selected(), QList<KV::Sprite*>({sprites->at(2), sprites->at(0)}));
    QAction* save = ui.action("thumb_save");
    ASSERT_NE(save, nullptr);
    EXPECT_TRUE(save->isEnabled());
    // Deactivating has to empty the list, disable saving and hide the owner's button while the
    // project is still alive.
    thumbnails.deactivate();
    EXPECT_TRUE(thumbnails.all().isEmpty());
    EXPECT_FALSE(save->isEnabled());
    EXPECT_FALSE(ui.widget<QToolButton>("thumb_action1")->isVisibleTo(ui.mainWindow()));
    // Released last, since the sprites compared above come from the project.
    project->release();
}
