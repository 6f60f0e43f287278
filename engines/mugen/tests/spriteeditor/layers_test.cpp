// The core sprite editor's layer and set commands, through the engine's editor in image mode.
#include "spriteeditor/spriterig.h"
#include "spriteeditor/spritesfixture.h"
#include "support/modalscript.h"

#include "kv/imageeditor/imagecanvas.h"
#include "kv/imageeditor/imagelayer.h"
#include "kv/imageeditor/imagerenderer.h"

#include <QFile>
#include <QListView>
#include <QMessageBox>
#include <QSpinBox>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace SpriteEditorTest;

namespace {

int indexAt(const QImage& image, int x, int y)
{
    // Reads one byte per pixel, so the image must be 8-bit indexed; the result is the palette
    // index and not a colour.
    return image.constScanLine(y)[x];
}

KV::ImageCanvas& canvasOf(const SpriteRig& rig)
{
    // A reference to the editor's live canvas, so what a test writes through it is what the
    // commands then work on.
    return rig.editor->imageRenderer().canvas();
}

// A rig in image mode on sprite `position` of `sprites`.
void editImage(SpriteRig& rig, MSprites& sprites, int position)
{
    // The sprite is selected before the mode changes, so image mode starts with that sprite on the
    // canvas.
    rig.show(&sprites);
    rig.select(position);
    rig.setImageMode(true);
}

} // namespace

TEST(SpriteEditorLayers, MergeAllDropsHiddenLayersAndMergeVisibleKeepsThem)
{
    MSprites sprites(10);
    addPalette(sprites);
    // Only the pixel at (0, 0) holds index 3; the others are 0, so a stray pixel from another
    // layer would stand out.
    addSprite(sprites, 0, 0, {2, 2}, indexedImage({4, 4}, QRect(0, 0, 1, 1), 3));
    SpriteRig rig;
    editImage(rig, sprites, 0);
    KV::ImageCanvas& canvas = canvasOf(rig);
    rig.action("spr_layer_add")->trigger();
    ASSERT_EQ(canvas.layers().count(), 2u);
    // The new top layer holds a pixel and is hidden.
    KV::ImageLayer* hidden = canvas.layers().at(0);
    hidden->image.scanLine(3)[3] = 9;
    hidden->setVisible(false);
    rig.action("spr_layer_mergevis")->trigger();
    // Only one layer is visible, so merging the visible ones still leaves two, and the hidden
    // layer is now at position 1.
    ASSERT_EQ(canvas.layers().count(), 2u);
    EXPECT_FALSE(canvas.layers().at(1)->visible);
    rig.action("spr_layer_mergeall")->trigger();
    ASSERT_EQ(canvas.layers().count(), 1u);
    const QImage merged = canvas.layers().at(0)->image;
    EXPECT_EQ(indexAt(merged, 0, 0), 3);
    EXPECT_EQ(indexAt(merged, 3, 3), 0) << "the hidden layer's pixel is gone";
    EXPECT_TRUE(canvas.layers().at(0)->visible);
    // One undo step brings both layers back.
    canvas.undoStack().undo();
    ASSERT_EQ(canvas.layers().count(), 2u);
    // Checks the pixel as well as the count: the hidden layer has to come back with its content.
    EXPECT_EQ(indexAt(canvas.layers().at(0)->image, 3, 3), 9);
}

TEST(SpriteEditorLayers, SavingLayersMarksCleanOnlyWhenEverythingWasWritten)
{
    MSprites sprites(10);
    addPalette(sprites);
    addSprite(sprites, 0, 0, {2, 2}, indexedImage({4, 4}, QRect(0, 0, 1, 1), 3));
    SpriteRig rig;
    editImage(rig, sprites, 0);
    KV::ImageCanvas& canvas = canvasOf(rig);
    // At this point layer 0 is the sprite's own layer. After the next command the new layer takes
    // position 0, so the layer hidden below is the new one and not the one holding this pixel.
    canvas.layers().at(0)->image.scanLine(1)[1] = 5;
    rig.action("spr_layer_add")->trigger();
    canvas.layers().at(0)->setVisible(false);
    rig.action("spr_layer_save")->trigger();
    // Saving writes the visible layer into the sprite; NoPalette is used so that the raw index can
    // be compared.
    EXPECT_EQ(indexAt(sprites.sprite(0)->image(MSprite::NoPalette), 1, 1), 5);
    EXPECT_EQ(canvas.layers().count(), 1u);
    // The hidden layer was not written into any sprite.
    EXPECT_FALSE(canvas.undoStack().isClean());
    MugenTest::ModalScript script;
    // The second save, with the hidden layer's content still unwritten, asks a question. Only
    // after Yes does the undo stack count as clean.
    script.press(QMessageBox::Yes);
    rig.action("spr_layer_save")->trigger();
    EXPECT_TRUE(canvas.undoStack().isClean());
}

TEST(SpriteEditorLayers, SpritesComeInAsLayersPlainOrAligned)
{
    MSprites sprites(10);
    addPalette(sprites);
    // The canvas sprite: 20 x 10 with axis (10, 10); the others of group 0.
    addSprite(sprites, 0, 0, {10, 10}, indexedImage({20, 10}, QRect(0, 0, 20, 10), 1));
    // Taller than the canvas and narrower, with a single marked pixel in its top left corner, so
    // one lookup shows where the corner was placed.
    addSprite(sprites, 0, 1, {3, 4}, indexedImage({10, 20}, QRect(0, 0, 1, 1), 2));
    SpriteRig rig;
    editImage(rig, sprites, 0);
    KV::ImageCanvas& canvas = canvasOf(rig);
    auto* view = rig.widget<QListView>("thumb_view");
    ASSERT_TRUE(view);
    ASSERT_EQ(view->model()->rowCount(), 2);
    // Row 1 of the thumbnails is sprite 0,1; row 0 is the sprite already on the canvas.
    view->selectionModel()->select(view->model()->index(1, 0), QItemSelectionModel::Select);
    rig.action("spr_thumb_add_aligned")->trigger();
    ASSERT_EQ(canvas.layers().count(), 2u);
    const QImage aligned = canvas.layers().at(1)->image;
    // The sprite's axis (3, 4) lands on the canvas axis (10, 10): its corner at (7, 6).
    EXPECT_EQ(indexAt(aligned, 7, 6), 2);
    // The pixel just left of the corner is empty, which pins the horizontal offset to exactly 10 -
    // 3 = 7.
    EXPECT_EQ(indexAt(aligned, 6, 6), 0);
    // The plain add below is measured against a 20 x 10 canvas, so undo has to restore the size as
    // well as the layers.
    rig.editor->undo();
    ASSERT_EQ(canvas.layers().count(), 1u);
    EXPECT_EQ(canvas.size(), QSize(20, 10));
    rig.action("spr_thumb_add")->trigger();
    // A 10 x 20 image on the 20 x 10 canvas: 20 x 20, the old content centred down by 5.
    EXPECT_EQ(canvas.size(), QSize(20, 20));
    // Ten rows were added, half of them above, so the old row 0 is now row 5. The new layer starts
    // at the top left corner and is not centred across the width.
    EXPECT_EQ(indexAt(canvas.layers().at(0)->image, 0, 5), 1);
    EXPECT_EQ(indexAt(canvas.layers().at(1)->image, 0, 0), 2);
}

TEST(SpriteEditorSet, AddSkipsTheDiscardedFileAndAddsTheOthers)
{
    QTemporaryDir dir;
    const QString a = dir.filePath("a.png");
    const QString b = dir.filePath("b.png");
    QImage image(6, 4, QImage::Format_ARGB32);
    image.fill(qRgba(1, 2, 3, 255));
    ASSERT_TRUE(image.save(a));
    ASSERT_TRUE(image.save(b));
    MSprites sprites(10);
    addPalette(sprites);
    addSprite(sprites, 0, 0, {}, indexedImage({2, 2}, QRect(0, 0, 2, 2)));
    SpriteRig rig;
    rig.show(&sprites);
    rig.select(0);
    MugenTest::ModalScript script;
    // The answers are used in the order the dialogs appear: file choice, identifiers, then one
    // conflict per file. Discarding the first file does not advance the identifier, so the second
    // meets the same existing sprite; No lets it in with the identifier unchanged.
    script.pick({a, b}).accept().press(QMessageBox::Discard).press(QMessageBox::No);
    rig.action("spr_add")->trigger();
    EXPECT_TRUE(script.done());
    EXPECT_TRUE(script.unexpected.isEmpty());
    ASSERT_EQ(sprites.count(), 2u);
    EXPECT_EQ(sprites.sprite(1)->properties().group, 0);
    EXPECT_EQ(sprites.sprite(1)->image().size(), QSize(6, 4));
    // The selection follows the file that was added, although it was the second one chosen.
    EXPECT_EQ(sprites.selected(), 1);
}

TEST(SpriteEditorSet, ChangingSpriteAfterAnEditAsksOnceAndNoStays)
{
    MSprites sprites(10);
    addPalette(sprites);
    addSprite(sprites, 0, 0, {}, indexedImage({2, 2}, QRect(0, 0, 2, 2)));
    addSprite(sprites, 0, 1, {}, indexedImage({3, 3}, QRect(0, 0, 3, 3)));
    SpriteRig rig;
    editImage(rig, sprites, 0);
    // An added layer is enough of an edit to make leaving the sprite raise the question.
    rig.action("spr_layer_add")->trigger();
    MugenTest::ModalScript script;
    // Only one answer is scripted, so a repeated question would show up in `unexpected` or as a
    // second title.
    script.press(QMessageBox::No);
    rig.select(1);
    EXPECT_TRUE(script.done());
    EXPECT_TRUE(script.unexpected.isEmpty());
    EXPECT_EQ(script.titles, QStringList{QStringLiteral("Discard changes?")});
    // The selector has already moved to 1 when the question appears, so No has to bring it back to
    // 0 as well as keep the current sprite.
    EXPECT_EQ(rig.widget<QScrollBar>("spr_sel")->value(), 0);
    EXPECT_EQ(rig.editor->currentSprite(), sprites.sprite(0));
}

TEST(SpriteEditorSet, AnUndecodableFileIsNamedAndTheOthersAreAdded)
{
    QTemporaryDir dir;
    const QString junk = dir.filePath("junk.png");
    QFile file(junk);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not an image at all");
    file.close();
    const QString good = dir.filePath("good.png");
    QImage image(3, 3, QImage::Format_ARGB32);
    image.fill(qRgba(9, 8, 7, 255));
    ASSERT_TRUE(image.save(good));
    MSprites sprites(10);
    addPalette(sprites);
    SpriteRig rig;
    rig.show(&sprites);
    MugenTest::ModalScript script;
    // The last step closes the message about the file that could not be read. It is the third
    // dialog, so its text is at index 2 below.
    script.pick({junk, good}).accept().press(QMessageBox::Ok);
    rig.action("spr_add")->trigger();
    EXPECT_TRUE(script.done());
    ASSERT_EQ(script.texts.size(), 3);
    EXPECT_TRUE(script.texts.at(2).contains(junk)) << script.texts.at(2).toStdString();
    // The set started empty, so this one sprite can only be the good file, even though the bad one
    // came first.
    ASSERT_EQ(sprites.count(), 1u);
    EXPECT_EQ(sprites.sprite(0)->image().size(), QSize(3, 3));
}
