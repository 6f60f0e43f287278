/*
 * Plays mouse and key events into a renderer, one tool at a time, and checks what they leave
 * behind in the layer's pixels, the selection, the palette and the undo stack. A test picks a tool
 * with use(), then clicks or drags at canvas points that at() turns into widget points, or calls
 * the tool's own keyPressed() where the return value matters. Writes through setIndex() or fill()
 * go straight to the layer's image and prepare a test without an undo step.
 */
#include "imageeditor/rendererfixture.h"

#include "kv/imageeditor/basepentool.h"
#include "kv/imageeditor/magicwandtool.h"
#include "kv/imageeditor/paletteremapwidget.h"
#include "kv/imageeditor/replacetool.h"

#include <QCheckBox>
#include <QSlider>

#include <vector>

namespace {

// Hands a test the strip that holds the replace tool's 32 pairs, so it can set them without a
// click. The cast relies on the renderer keeping a ReplaceTool under that type.
KV::PaletteRemapWidget* remapStrip(KV::ImageRenderer* renderer)
{
    return static_cast<KV::ReplaceTool*>(renderer->tool(KV::ImageTool::Replace))->remapWidget();
}

} // namespace

TEST_F(RendererFixture, PenStrokesAreOneUndoStepEach)
{
    use(KV::ImageTool::Pen);
    palette->fore = 5;
    static_cast<KV::BasePenTool*>(renderer->tool(KV::ImageTool::Pen))->widthSlider()->setValue(2);
    const int steps = canvas().undoStack().count();
    click(at(3, 3));
    // A click at width 2 gives 2 * 2 = 4 pixels. The drag below stamps at columns 10 to 20, and
    // the width adds column 21, so it covers 12 columns by 2 rows.
    EXPECT_EQ(count(5), 4);
    drag(at(10, 10), at(20, 10));
    EXPECT_EQ(count(5), 4 + 2 * 12);
    EXPECT_EQ(canvas().undoStack().count(), steps + 2);
    canvas().undoStack().undo();
    EXPECT_EQ(count(5), 4);

    // Shift-click goes on from where the last stroke ended.
    static_cast<KV::BasePenTool*>(renderer->tool(KV::ImageTool::Pen))->widthSlider()->setValue(1);
    layer->image.fill(0);
    drag(at(1, 1), at(10, 10));
    // The last stroke ended at (10, 10), so the line runs down column 10 and passes (10, 15).
    click(at(10, 20), Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(pixel(10, 15), 5);
    // The right button paints the background.
    palette->back = 7;
    click(at(40, 40), Qt::RightButton);
    EXPECT_EQ(pixel(40, 40), 7);
}

TEST_F(RendererFixture, PenShiftClickBeforeAnyStrokeStartsAtTheOrigin)
{
    use(KV::ImageTool::Pen);
    click(at(0, 4), Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(pixel(0, 2), 255);
    EXPECT_EQ(pixel(0, 0), 255);
}

TEST_F(RendererFixture, PenKeysChangeTheWidthWithinItsRange)
{
    use(KV::ImageTool::Pen);
    QSlider* slider = static_cast<KV::BasePenTool*>(renderer->tool(KV::ImageTool::Pen))->widthSlider();
    // The width starts at its minimum of 1, so minus has nothing to change and the key is reported
    // as not handled.
    EXPECT_FALSE(renderer->tool(KV::ImageTool::Pen)->keyPressed(Qt::NoModifier, Qt::Key_Minus));
    EXPECT_TRUE(renderer->tool(KV::ImageTool::Pen)->keyPressed(Qt::NoModifier, Qt::Key_Plus));
    EXPECT_EQ(slider->value(), 2);
}

TEST_F(RendererFixture, EraserRightButtonReplacesOnlyTheForeground)
{
    // Odd columns hold 255, the palette's foreground here, and the right button turns these into
    // the background 1. The left button then erases everything on its way, the 6s included.
    for (int x = 0; x < 10; ++x)
        setIndex(layer->image, x, 0, x % 2 ? 255 : 6);
    palette->back = 1;
    use(KV::ImageTool::Eraser);
    drag(at(0, 0), at(9, 0), Qt::RightButton);
    for (int x = 0; x < 10; ++x)
        EXPECT_EQ(pixel(x, 0), x % 2 ? 1 : 6);
    drag(at(0, 0), at(9, 0));
    EXPECT_EQ(count(1), 10);
}

TEST_F(RendererFixture, RemapPenMapsPairsInTheirOrder)
{
    struct Case
    {
        unsigned char row;
        unsigned char source;
        unsigned char target;
        Qt::MouseButton button;
        uchar before;
        uchar after;
    };
    // The left button maps source to target and the right button target to source, so the third
    // case turns 9 back into 3. A value that no pair names stays, like the 4. Pair 31 is the last,
    // so nothing after it overrides 0 to 5.
    const std::vector<Case> cases = {
        {0, 3, 9, Qt::LeftButton, 3, 9},
        {0, 3, 9, Qt::LeftButton, 4, 4},
        {0, 3, 9, Qt::RightButton, 9, 3},
        // The unset pairs (0, 0) after pair 0 replace its entry for 0.
        {0, 0, 5, Qt::LeftButton, 0, 0},
        {31, 0, 5, Qt::LeftButton, 0, 5},
    };
    use(KV::ImageTool::Replace);
    KV::PaletteRemapWidget* strip = remapStrip(renderer);
    for (const Case& c : cases) {
        // Resets all pairs, since the one set by the previous case would still apply.
        for (unsigned char row = 0; row < 32; ++row)
            strip->setRow(row, 0, 0);
        strip->setRow(c.row, c.source, c.target);
        layer->image.fill(c.before);
        drag(at(5, 5), at(8, 5), c.button);
        EXPECT_EQ(pixel(6, 5), c.after) << "pair " << int(c.row) << " from " << int(c.before);
    }
}

TEST_F(RendererFixture, RemapPenShiftClickPicksWithoutAnUndoStep)
{
    use(KV::ImageTool::Replace);
    KV::PaletteRemapWidget* strip = remapStrip(renderer);
    strip->setCurrentRow(4);
    setIndex(layer->image, 2, 2, 7);
    const int steps = canvas().undoStack().count();
    // Shift turns a click into a pick for the current pair: left sets its source, right its
    // target.
    click(at(2, 2), Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(strip->source(4), 7);
    click(at(2, 2), Qt::RightButton, Qt::ShiftModifier);
    EXPECT_EQ(strip->target(4), 7);
    EXPECT_EQ(canvas().undoStack().count(), steps);
    EXPECT_EQ(pixel(2, 2), 7);
    // The arrows choose the pair, within 0 to 31.
    EXPECT_TRUE(renderer->tool(KV::ImageTool::Replace)->keyPressed(Qt::NoModifier, Qt::Key_Right));
    EXPECT_EQ(strip->currentRow(), 5);
    strip->setCurrentRow(31);
    EXPECT_FALSE(renderer->tool(KV::ImageTool::Replace)->keyPressed(Qt::NoModifier, Qt::Key_Right));
}

TEST_F(RendererFixture, RectangleSelectionSelectsTheDraggedPixels)
{
    use(KV::ImageTool::RectSel);
    // The end point is left out: dragging from (2, 2) to (6, 5) selects columns 2 to 5 and rows 2
    // to 4.
    drag(at(2, 2), at(6, 5));
    const KV::ImageSelection& selection = canvas().selection();
    EXPECT_TRUE(selection.clipQuery(2, 2));
    EXPECT_TRUE(selection.clipQuery(5, 4));
    EXPECT_FALSE(selection.clipQuery(6, 4));
    EXPECT_FALSE(selection.clipQuery(5, 5));
    // A click without movement drops the rectangle and selects the whole canvas, down to its last
    // pixel (49, 49).
    click(at(9, 9));
    EXPECT_TRUE(selection.clipQuery(49, 49));
}

TEST_F(RendererFixture, MagicWandSelectsWhatAFillWouldCover)
{
    // Two 3-pixel runs of index 4 in row 0, split by a 0.
    for (int x : {0, 1, 2, 4, 5, 6})
        setIndex(layer->image, x, 0, 4);
    use(KV::ImageTool::MagicWand);
    const KV::ImageSelection& selection = canvas().selection();
    // A plain click replaces the selection with the clicked run, Shift adds a run and Alt takes
    // one away.
    click(at(0, 0));
    EXPECT_TRUE(selection.clipQuery(2, 0));
    EXPECT_FALSE(selection.clipQuery(4, 0));
    EXPECT_FALSE(selection.clipQuery(3, 0));
    click(at(4, 0), Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_TRUE(selection.clipQuery(2, 0));
    EXPECT_TRUE(selection.clipQuery(4, 0));
    click(at(0, 0), Qt::LeftButton, Qt::AltModifier);
    EXPECT_FALSE(selection.clipQuery(2, 0));
    EXPECT_TRUE(selection.clipQuery(4, 0));
    // The right button selects everything but the run: (3, 0) was unselected before and is in now.
    click(at(0, 0), Qt::RightButton);
    EXPECT_FALSE(selection.clipQuery(0, 0));
    EXPECT_TRUE(selection.clipQuery(3, 0));
    EXPECT_TRUE(selection.clipQuery(4, 0));

    // Without contiguity one click takes both runs. The wand alters no pixels, so six 4s remain.
    static_cast<KV::MagicWandTool*>(renderer->tool(KV::ImageTool::MagicWand))->contiguousBox()->setChecked(false);
    click(at(0, 0));
    EXPECT_TRUE(selection.clipQuery(6, 0));
    EXPECT_FALSE(selection.clipQuery(3, 0));
    EXPECT_EQ(count(4), 6);
}

TEST_F(RendererFixture, PickerAndBucketUseTheirButtons)
{
    setIndex(layer->image, 1, 1, 9);
    use(KV::ImageTool::Picker);
    click(at(1, 1), Qt::MiddleButton);
    EXPECT_EQ(palette->fore, 255);
    click(at(1, 1));
    EXPECT_EQ(palette->fore, 9);
    click(at(0, 0), Qt::RightButton);
    EXPECT_EQ(palette->back, 0);

    use(KV::ImageTool::FloodFill);
    const int steps = canvas().undoStack().count();
    // The right button fills with the foreground 9 just picked. All 2500 pixels count, as (1, 1)
    // held 9 already.
    click(at(20, 20), Qt::RightButton);
    EXPECT_EQ(count(9), 2500);
    EXPECT_EQ(canvas().undoStack().count(), steps + 1);
}

TEST_F(RendererFixture, SelectionMoverNudgesOnePixelAndOneStepPerKey)
{
    // The background is transparent, as in the sprite editor's palettes.
    palette->table[0].alpha = 0;
    setIndex(layer->image, 5, 5, 3);
    canvas().selection().fromRect(QRect(5, 5, 1, 1));
    use(KV::ImageTool::SelMove);
    const int steps = canvas().undoStack().count();
    renderer->keyPressed(Qt::Key_Right, Qt::NoModifier);
    renderer->keyPressed(Qt::Key_Down, Qt::NoModifier);
    EXPECT_EQ(pixel(6, 6), 3);
    EXPECT_EQ(pixel(5, 5), 0);
    EXPECT_TRUE(canvas().selection().clipQuery(6, 6));
    EXPECT_FALSE(canvas().selection().clipQuery(5, 5));
    EXPECT_EQ(canvas().undoStack().count(), steps + 2);

    // The lift stays as it was taken: an edit made meanwhile is not seen, and the next move
    // goes on from the last one.
    setIndex(layer->image, 20, 20, 8);
    renderer->keyPressed(Qt::Key_Left, Qt::NoModifier);
    EXPECT_EQ(pixel(5, 6), 3);
    EXPECT_EQ(pixel(20, 20), 0);
    // Activated again, the mover lifts what the layer holds now.
    setIndex(layer->image, 20, 20, 8);
    // Switching to the pen and back drops the old lift; without it the 8 at (20, 20) would be lost
    // as before.
    use(KV::ImageTool::Pen);
    use(KV::ImageTool::SelMove);
    renderer->keyPressed(Qt::Key_Left, Qt::NoModifier);
    EXPECT_EQ(pixel(4, 6), 3);
    EXPECT_EQ(pixel(20, 20), 8);
    // Up and right take the pixel from (4, 6) to (5, 5), so the drag of three rows below ends at
    // (5, 8).
    renderer->keyPressed(Qt::Key_Up, Qt::NoModifier);
    renderer->keyPressed(Qt::Key_Right, Qt::NoModifier);
    EXPECT_EQ(pixel(5, 5), 3);

    // A drag moves by the distance in canvas pixels.
    drag(at(0, 0), at(0, 3));
    EXPECT_EQ(pixel(5, 8), 3);
    EXPECT_FALSE(renderer->tool(KV::ImageTool::SelMove)->keyPressed(Qt::NoModifier, Qt::Key_A));
    layer->visible = false;
    EXPECT_FALSE(renderer->tool(KV::ImageTool::SelMove)->keyPressed(Qt::NoModifier, Qt::Key_Left));
}

// Unselected pixels float as the fill value: they cover what lies beneath unless the
// background colour is transparent, and the pixels the selection leaves show the fill.
TEST_F(RendererFixture, SelectionMoverCarriesTheFillOverWhatLiesBeneath)
{
    struct Case
    {
        uchar backgroundAlpha;
        uchar beneath;
    };
    // The float shifts right by one, so the fill 1 lifted at (6, 6) lands on the 8 at (7, 6).
    // Opaque, it covers the 8; with alpha 0 the 8 stays.
    for (const Case& c : {Case{255, 1}, Case{0, 8}}) {
        layer->image.fill(0);
        palette->back = 1;
        palette->table[1].alpha = c.backgroundAlpha;
        setIndex(layer->image, 5, 5, 3);
        setIndex(layer->image, 7, 6, 8);
        canvas().selection().fromRect(QRect(5, 5, 1, 1));
        // Passing through the pen makes the mover lift this round's pixels, not those of the round
        // before.
        use(KV::ImageTool::Pen);
        use(KV::ImageTool::SelMove);
        renderer->keyPressed(Qt::Key_Right, Qt::NoModifier);
        EXPECT_EQ(pixel(6, 5), 3) << "alpha " << int(c.backgroundAlpha);
        EXPECT_EQ(pixel(5, 5), 1) << "alpha " << int(c.backgroundAlpha);
        EXPECT_EQ(pixel(7, 6), c.beneath) << "alpha " << int(c.backgroundAlpha);
    }
}

TEST_F(RendererFixture, ControlDragMovesTheCanvasWhateverTheTool)
{
    use(KV::ImageTool::Pen);
    const QPoint before = canvas().position();
    const int steps = canvas().undoStack().count();
    // Control turns the drag into a pan by (15 - 5, 25 - 5) = (10, 20) at zoom 1, with no paint
    // and no undo step. Afterwards at() no longer matches, as its offset assumes the starting
    // position.
    drag(at(5, 5), at(15, 25), Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(canvas().position(), before + QPoint(10, 20));
    EXPECT_EQ(count(255), 0);
    EXPECT_EQ(canvas().undoStack().count(), steps);
}

TEST_F(RendererFixture, ToolsLeaveHiddenOrMissingLayersAlone)
{
    for (KV::ImageTool::Type type : {KV::ImageTool::Pen, KV::ImageTool::Eraser, KV::ImageTool::Replace,
                                     KV::ImageTool::FloodFill, KV::ImageTool::MagicWand, KV::ImageTool::SelMove}) {
        use(type);
        layer->visible = false;
        drag(at(1, 1), at(5, 5));
        layer->visible = true;
        // The fixture's pointer still reaches the layer while none is active, so it can be made
        // active again and checked for 2500 untouched zeros.
        renderer->setActiveLayer(nullptr);
        drag(at(1, 1), at(5, 5));
        renderer->keyPressed(Qt::Key_Left, Qt::NoModifier);
        renderer->setActiveLayer(layer);
        EXPECT_EQ(count(0), 2500) << "tool " << type;
    }
    // Outside the canvas nothing is written or read.
    for (KV::ImageTool::Type type : {KV::ImageTool::Pen, KV::ImageTool::FloodFill, KV::ImageTool::MagicWand,
                                     KV::ImageTool::Picker, KV::ImageTool::Replace}) {
        use(type);
        // Both points lie in the 400 by 300 view but outside the 50 by 50 canvas, one before its
        // top left corner and one past its bottom right.
        click(at(-20, -20));
        click(at(60, 70));
    }
    use(KV::ImageTool::Replace);
    click(at(60, 70), Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(count(0), 2500);
}
