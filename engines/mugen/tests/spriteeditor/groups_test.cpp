/*
 * Covers work on whole groups of sprites: deleting and renaming them, exporting them on a common
 * canvas, and listing and saving them as thumbnails. The group tests compare the ordered list from
 * identifiers() before and after, so a changed position shows as well as a changed name. The
 * export and save tests write into a temporary folder and provoke failures with a plain file
 * placed where a folder is needed. In the thumbnail tests the editor gets its archive through
 * setFiles() and its widgets through the interface object.
 */
#include "spriteeditor/alignedexport.h"
#include "spriteeditor/mthumbnailseditor.h"
#include "spriteeditor/spritegroups.h"
#include "spriteeditor/spritesfixture.h"
#include "support/editorinterface.h"
#include "support/modalscript.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QListView>
#include <QMessageBox>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace SpriteEditorTest;

namespace {

// Sprites (3,3) to (3,10) and (4,5).
void fillGroups(MSprites& sprites)
{
    addPalette(sprites);
    for (int index = 3; index <= 10; ++index)
        addSprite(sprites, 3, index, {}, indexedImage({2, 2}, QRect(0, 0, 2, 2)));
    addSprite(sprites, 4, 5, {}, indexedImage({2, 2}, QRect(0, 0, 2, 2)));
}

QStringList identifiers(const MSprites& sprites)
{
    QStringList out;
    for (unsigned i = 0; i < sprites.count(); ++i)
        out << sprites.sprite(i)->property(QStringLiteral("Identifier")).toString();
    return out;
}

// Opened without text mode, so line endings reach the caller as they are on disk. A file that
// cannot be opened reads as empty.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(SpriteGroups, DeleteAnIntervalOrTheGroupAsOneStep)
{
    MSprites sprites(10);
    fillGroups(sprites);
    const QStringList before = identifiers(sprites);
    // The fields are group, first index, last index and whole group. Both ends count, so 5 to 9
    // removes five sprites, and (4,5) stays because its group differs.
    EXPECT_EQ(deleteSpriteGroup(sprites, {3, 5, 9, false}), 5);
    EXPECT_EQ(identifiers(sprites), (QStringList{"3,3", "3,4", "3,10", "4,5"}));
    sprites.undo();
    EXPECT_EQ(identifiers(sprites), before);
    // With the last field true the interval is ignored: 0 to 0 would match nothing, yet all eight
    // sprites go.
    EXPECT_EQ(deleteSpriteGroup(sprites, {3, 0, 0, true}), 8);
    EXPECT_EQ(identifiers(sprites), QStringList{"4,5"});
}

TEST(SpriteGroups, RenameKeepsPositionsAndIndexes)
{
    MSprites sprites(10);
    fillGroups(sprites);
    EXPECT_EQ(renameSpriteGroup(sprites, {3, 4, 0, 0, true}), 8);
    const QStringList renamed = identifiers(sprites);
    EXPECT_EQ(renamed.first(), "4,3");
    // Duplicate identifiers come without a question.
    EXPECT_EQ(renamed.count("4,5"), 2);
    sprites.undo();
    EXPECT_EQ(identifiers(sprites).first(), "3,3");
}

TEST(AlignedExport, FilesShareTheCanvasAndTheAxisText)
{
    QTemporaryDir dir;
    MSprites sprites(10);
    addPalette(sprites);
    addSprite(sprites, 0, 0, {10, 20}, indexedImage({12, 30}, QRect(0, 0, 12, 30)));
    addSprite(sprites, 0, 1, {2, 5}, indexedImage({8, 8}, QRect(0, 0, 8, 8)));
    addSprite(sprites, 1, 0, {40, 95}, indexedImage({4, 4}, QRect(0, 0, 4, 4)));
    SaveItemInfo group0;
    group0.range = 2;
    QPoint axis;
    EXPECT_TRUE(exportAligned(sprites, nullptr, group0, dir.filePath("char.png"), nullptr, &axis).isEmpty());
    // The common axis is the largest x and y among the exported sprites. The third sprite's (40,
    // 95) does not count, as it is in group 1.
    EXPECT_EQ(axis, QPoint(10, 20));
    const QImage first(dir.filePath("char_0-0.png"));
    const QImage second(dir.filePath("char_0-1.png"));
    // Left of and above the axis the canvas needs 10 and 20. Right of it the sprites need 12 - 10
    // = 2 and 8 - 2 = 6, below it 30 - 20 = 10 and 8 - 5 = 3, and the larger of each wins, giving
    // 16 x 30.
    EXPECT_EQ(first.size(), QSize(10 + 6, 20 + 10));
    EXPECT_EQ(second.size(), first.size());
    EXPECT_FALSE(QFile::exists(dir.filePath("char_1-0.png")));
    ASSERT_TRUE(writeAxisText(dir.path(), QPoint(40, 95)));
    EXPECT_EQ(readAll(dir.filePath("axis.txt")), QByteArray("X axis: 40\r\nY axis: 95"));
}

TEST(AlignedExport, UnwritableFilesAreNamed)
{
    QTemporaryDir dir;
    // This fails for every user, even one whom file permissions would not stop.
    QFile blocker(dir.filePath("blocked"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    MSprites sprites(10);
    addPalette(sprites);
    addSprite(sprites, 0, 0, {1, 1}, indexedImage({2, 2}, QRect(0, 0, 2, 2)));
    SaveItemInfo all;
    all.range = 1;
    // A folder path through a plain file cannot be made.
    const QString target = dir.filePath("blocked/out.png");
    const QStringList failed = exportAligned(sprites, nullptr, all, target, nullptr, nullptr);
    EXPECT_EQ(failed, QStringList{dir.filePath("blocked/out_0-0.png")});
    EXPECT_FALSE(writeAxisText(dir.filePath("blocked"), QPoint()));
}

TEST(MThumbnailsEditor, GroupsListNumericallyAndAreRememberedPerArchive)
{
    AnimEditorTest::EditorInterface ui;
    MThumbnailsEditor editor(ui);
    auto* groups = ui.widget<QComboBox>("thumb_grp_list");
    ASSERT_TRUE(groups);
    MSprites a(10);
    addPalette(a);
    // Out of order and with 2 twice, to show sorting and merging: sorted as text the list would be
    // 10, 100, 2. The current count serves as index, which keeps the identifiers distinct.
    for (int group : {10, 2, 100, 2})
        addSprite(a, group, a.count(), {}, indexedImage({10, 20}, QRect(0, 0, 10, 20)));
    QAction* none[4] = {};
    editor.setFiles(&a, none);
    QStringList texts;
    for (int i = 0; i < groups->count(); ++i)
        texts << groups->itemText(i);
    EXPECT_EQ(texts, (QStringList{"2", "10", "100"}));
    // No group 0: nothing current, nothing shown.
    EXPECT_EQ(groups->currentIndex(), -1);
    EXPECT_TRUE(editor.all().isEmpty());
    groups->setCurrentIndex(1);
    EXPECT_EQ(editor.all().size(), 1);
    MSprites b(10);
    editor.setFiles(&b, none);
    EXPECT_EQ(groups->count(), 0);
    // Coming back to the first archive restores the group chosen above, although the list was
    // emptied in between.
    editor.setFiles(&a, none);
    EXPECT_EQ(groups->currentText(), "10");
}

TEST(MThumbnailsEditor, ThumbnailsFitTheSizeInTwoSteps)
{
    const QImage tall(10, 20, QImage::Format_ARGB32);
    // The longer side is brought to 64 and the other follows: 10 x 20 grows by 3.2 to 32 x 64, and
    // 640 x 480 shrinks to a tenth, 64 x 48.
    EXPECT_EQ(MThumbnailsEditor::generateThumbnail(tall, 64).size(), QSize(32, 64));
    const QImage wide(640, 480, QImage::Format_ARGB32);
    EXPECT_EQ(MThumbnailsEditor::generateThumbnail(wide, 64).size(), QSize(64, 48));
    EXPECT_TRUE(MThumbnailsEditor::generateThumbnail(QImage(), 64).isNull());
}

TEST(MThumbnailsEditor, SaveShowsInBothEditorsAndNamesUnwritableFiles)
{
    AnimEditorTest::EditorInterface ui;
    MThumbnailsEditor editor(ui);
    EXPECT_EQ(ui.actionEditors.value("thumb_save"), (QStringList{"sprites", "animations"}));
    MSprites sprites(10);
    addPalette(sprites);
    addSprite(sprites, 0, 4, {}, indexedImage({4, 4}, QRect(0, 0, 4, 4)));
    QAction* none[4] = {};
    editor.setFiles(&sprites, none);
    auto* view = ui.widget<QListView>("thumb_view");
    ASSERT_TRUE(view);
    ASSERT_EQ(view->model()->rowCount(), 1);
    view->selectionModel()->select(view->model()->index(0, 0), QItemSelectionModel::Select);
    QTemporaryDir dir;
    QFile blocker(dir.filePath("blocked"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // A path in a folder that cannot be made.
    MugenTest::ModalScript script;
    // The steps follow the order of the dialogs: first the file choice, then the message about the
    // failure.
    script.pick({dir.filePath("blocked/thumb.png")}).press(QMessageBox::Ok);
    ui.action("thumb_save")->trigger();
    EXPECT_TRUE(script.done());
    EXPECT_TRUE(script.unexpected.isEmpty());
    ASSERT_EQ(script.texts.size(), 2);
    // The message gives the name of the file that was to be written, the chosen base plus the
    // sprite's index 4, and not the name picked in the dialog.
    EXPECT_TRUE(script.texts.last().contains(QStringLiteral("thumb_4.png"))) << script.texts.last().toStdString();
}

TEST(MThumbnailsEditor, SavedFilesAreNamedAfterTheBaseAndTheCaption)
{
    AnimEditorTest::EditorInterface ui;
    MThumbnailsEditor editor(ui);
    MSprites sprites(10);
    addPalette(sprites);
    addSprite(sprites, 0, 0, {}, indexedImage({4, 4}, QRect(0, 0, 4, 4)));
    QAction* none[4] = {};
    editor.setFiles(&sprites, none);
    auto* view = ui.widget<QListView>("thumb_view");
    ASSERT_TRUE(view);
    view->selectionModel()->select(view->model()->index(0, 0), QItemSelectionModel::Select);
    QTemporaryDir dir;
    MugenTest::ModalScript script;
    script.pick({dir.filePath("img.png")});
    ui.action("thumb_save")->trigger();
    EXPECT_TRUE(script.done());
    EXPECT_TRUE(script.unexpected.isEmpty());
    EXPECT_TRUE(QFile::exists(dir.filePath("img_0.png")));
    // The archive is declared after the editor and is destroyed first, so it is detached here
    // while both still exist.
    editor.setFiles(nullptr, none);
}
