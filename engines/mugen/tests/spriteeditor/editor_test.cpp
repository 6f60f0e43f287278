/*
 * Tests the sprite editor as a whole through SpriteRig, which supplies its widgets, actions,
 * options and status texts. A test fills an archive, shows it in the rig, then acts through a
 * widget, an action or a method and checks both the visible text and the sprites. Each test
 * declares its main archive before the rig, so that it outlives the editor showing it. Questions
 * that block are answered by a ModalScript, which has to be set up before the call that opens
 * them.
 */
#include "spriteeditor/spriterig.h"
#include "spriteeditor/spritesfixture.h"
#include "support/modalscript.h"

#include "kv/imageeditor/imagecanvas.h"
#include "kv/imageeditor/imagelayer.h"
#include "kv/imageeditor/imagerenderer.h"
#include "kv/core/regexp.h"
#include "kv/project/searchableprojectfile.h"
#include "kv/media/palettes.h"

#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSpinBox>

#include <gtest/gtest.h>

using namespace SpriteEditorTest;

namespace {

// Three sprites: (0,0) and (0,1) sharing a 64 x 32 indexed image with axis (10, 20), and a
// 32-bit (5,0).
void fill(MSprites& sprites)
{
    addPalette(sprites);
    const QImage indexed = indexedImage({64, 32}, QRect(4, 4, 8, 8));
    addSprite(sprites, 0, 0, {10, 20}, indexed, KV::Share);
    addSprite(sprites, 0, 1, {10, 20}, indexed, KV::Share);
    QImage argb(16, 8, QImage::Format_ARGB32);
    argb.fill(qRgba(10, 20, 30, 128));
    addSprite(sprites, 5, 0, {1, 2}, argb);
}

// A missing label gives an empty string, so the comparison in the test fails instead of the test
// crashing.
QString labelText(const SpriteRig& rig, const char* name)
{
    const auto* label = rig.widget<QLabel>(name);
    return label ? label->text() : QString();
}

} // namespace

TEST(MSpriteFileEditor, FieldsShowTheSelectedSprite)
{
    MSprites sprites(10);
    fill(sprites);
    SpriteRig rig;
    rig.show(&sprites);
    rig.select(0);
    EXPECT_EQ(labelText(rig, "spr_info_lb"), QStringLiteral("64 x 32 px (8 bit) - shared"));
    EXPECT_EQ(rig.widget<QSpinBox>("spr_xaxis")->value(), 10);
    EXPECT_EQ(rig.widget<QSpinBox>("spr_yaxis")->value(), 20);
    EXPECT_EQ(labelText(rig, "spr_sel_lb"), QStringLiteral("1 / 3"));
    rig.select(2);
    EXPECT_EQ(labelText(rig, "spr_info_lb"), QStringLiteral("16 x 8 px (32 bit) - unique"));
    EXPECT_EQ(rig.widget<QSpinBox>("spr_grp")->value(), 5);
    // Typing an axis writes it into the sprite, one undo step.
    rig.widget<QSpinBox>("spr_xaxis")->setValue(7);
    EXPECT_EQ(sprites.sprite(2)->offset(), QPoint(7, 2));
    // With this option the field shows the axis with its sign turned: 7 appears as -7, and typing
    // -15 stores 15.
    rig.ui.options.insert(QStringLiteral("reverse_spr_axis"), true);
    rig.editor->refreshSprite();
    EXPECT_EQ(rig.widget<QSpinBox>("spr_xaxis")->value(), -7);
    rig.widget<QSpinBox>("spr_xaxis")->setValue(-15);
    EXPECT_EQ(sprites.sprite(2)->offset(), QPoint(15, 2));
    rig.editor->undo();
    EXPECT_EQ(sprites.sprite(2)->offset(), QPoint(7, 2));
}

TEST(MSpriteFileEditor, StatusTextsAndNudges)
{
    MSprites sprites(10);
    fill(sprites);
    SpriteRig rig;
    // The status text reads the word byte by byte from the top: 01, 00, 01, 00 gives 1.0.1.0.
    sprites.setVersionWord(0x01000100);
    rig.show(&sprites);
    rig.select(0);
    // The point's x places the vertical guide and its y the horizontal one, so the status text
    // names them in the opposite order.
    rig.editor->spriteView().setGuideLines(QPoint(40, 100));
    rig.editor->cursorChanged(QPoint(3, -4));
    EXPECT_EQ(rig.ui.status.value(0), QStringLiteral("Position: 3, -4"));
    EXPECT_EQ(rig.ui.status.value(1), QStringLiteral("Horizontal guide: 100, Vertical guide: 40"));
    EXPECT_EQ(rig.ui.status.value(2), QStringLiteral("Version: 1.0.1.0"));
    // The axis moves against the picture: a nudge to the left raises x from 10 to 11, and a nudge
    // down lowers y from 20 to 19.
    rig.action("spr_pos_left")->trigger();
    EXPECT_EQ(sprites.sprite(0)->offset(), QPoint(11, 20));
    rig.action("spr_pos_down")->trigger();
    EXPECT_EQ(sprites.sprite(0)->offset(), QPoint(11, 19));
    // The guides at (5, 10) on the 64 x 32 image.
    rig.editor->spriteView().setGuideLines(QPoint(5, 10));
    // The new axis is the chosen point of the image minus the guides, whatever the axis was
    // before: x is 64 / 2 - 5 = 27 and y is 32 - 10 = 22. For the top left corner it is (0, 0) -
    // (5, 10).
    rig.action("spr_align_bottomcenter")->trigger();
    EXPECT_EQ(sprites.sprite(0)->offset(), QPoint(27, 22));
    rig.action("spr_align_topleft")->trigger();
    EXPECT_EQ(sprites.sprite(0)->offset(), QPoint(-5, -10));
}

TEST(MSpriteFileEditor, OnionRangeAndText)
{
    MSprites sprites(10);
    fill(sprites);
    SpriteRig rig;
    rig.show(&sprites);
    // The scroll bar counts from 0, so three sprites give a maximum of 2, while the label counts
    // from 1.
    EXPECT_EQ(rig.widget<QScrollBar>("spr_onion_sel")->maximum(), 2);
    rig.widget<QScrollBar>("spr_onion_sel")->setValue(2);
    EXPECT_EQ(labelText(rig, "spr_onion_lb"), QStringLiteral("3 / 3 (5, 0)"));
    MSprites empty(10);
    rig.show(&empty);
    // The empty archive is declared after the rig and is destroyed before it. The guard is
    // declared later still, so it runs first and detaches the archive from the editor.
    const auto hide = qScopeGuard([&rig] { rig.show(nullptr); });
    EXPECT_EQ(rig.widget<QScrollBar>("spr_onion_sel")->maximum(), 0);
    EXPECT_EQ(labelText(rig, "spr_onion_lb"), QStringLiteral("0 / 0"));
    EXPECT_EQ(labelText(rig, "spr_sel_lb"), QStringLiteral("0 / 0"));
    EXPECT_EQ(labelText(rig, "spr_info_lb"), QStringLiteral("No image"));
    EXPECT_FALSE(rig.action("spr_delete")->isEnabled());
}

TEST(MSpriteFileEditor, ImageModeLoadsTheCanvasAndUndoReachesTheSetOnlyWithoutCanvasHistory)
{
    MSprites sprites(10);
    fill(sprites);
    SpriteRig rig;
    rig.show(&sprites);
    rig.select(0);
    // This edit puts one step into the archive's history, which the undo calls below either reach
    // or must leave alone.
    rig.widget<QSpinBox>("spr_xaxis")->setValue(12);
    ASSERT_EQ(sprites.sprite(0)->offset(), QPoint(12, 20));
    rig.setImageMode(true);
    ASSERT_TRUE(rig.editor->imageMode());
    // A reference, so the layer counts below follow the live canvas.
    const KV::ImageCanvas& canvas = rig.editor->imageRenderer().canvas();
    ASSERT_EQ(canvas.layers().count(), 1u);
    EXPECT_EQ(canvas.size(), QSize(64, 32));
    EXPECT_EQ(canvas.format(), KV::ImageCanvas::Indexed);
    EXPECT_EQ(canvas.layers().at(0)->name, QStringLiteral("0,0"));
    // No canvas history: undo goes to the archive.
    rig.editor->undo();
    EXPECT_EQ(sprites.sprite(0)->offset(), QPoint(10, 20));
    rig.editor->redo();
    EXPECT_EQ(sprites.sprite(0)->offset(), QPoint(12, 20));
    rig.action("spr_layer_add")->trigger();
    ASSERT_EQ(canvas.layers().count(), 2u);
    rig.editor->undo();
    EXPECT_EQ(canvas.layers().count(), 1u);
    // The canvas still has redo history: the archive is left alone.
    rig.editor->undo();
    EXPECT_EQ(sprites.sprite(0)->offset(), QPoint(12, 20));
    // A flip moves the axis across the 64 pixels.
    rig.action("spr_image_fliph")->trigger();
    EXPECT_EQ(sprites.sprite(0)->offset(), QPoint(64 - 12 - 1, 20));
}

TEST(MSpriteFileEditor, LeavingImageModeWithEditsAsksAndKeepsTheModeOnNo)
{
    MSprites sprites(10);
    fill(sprites);
    SpriteRig rig;
    rig.show(&sprites);
    rig.select(0);
    rig.setImageMode(true);
    // The added layer is the unsaved edit that makes leaving the mode ask.
    rig.action("spr_layer_add")->trigger();
    MugenTest::ModalScript script;
    script.press(QMessageBox::No);
    rig.setImageMode(false);
    EXPECT_TRUE(script.done());
    EXPECT_EQ(script.titles.value(0), QStringLiteral("Discard changes?"));
    EXPECT_TRUE(rig.editor->imageMode());
}

TEST(MSpriteFileEditor, VersionChangeDeclinedKeepsTheVersionAndLetsSaveAsGoOn)
{
    MSprites sprites(10);
    fill(sprites);
    SpriteRig rig;
    rig.show(&sprites);
    // Makes a script step that checks the named radio button, if the window has it, and accepts
    // the dialog. The name is captured as a pointer, which holds because string literals live as
    // long as the program.
    const auto choose = [](const char* button) {
        return [button](QWidget* window) {
            if (auto* radio = window->findChild<QRadioButton*>(QLatin1String(button)))
                radio->setChecked(true);
            if (auto* dialog = qobject_cast<QDialog*>(window))
                dialog->accept();
        };
    };
    MugenTest::ModalScript script;
    // The first step answers the version dialog and the second the question about conversion,
    // which comes up because the sprite (5,0) is 32-bit.
    script.then(choose("mugen10")).press(QMessageBox::No);
    EXPECT_TRUE(rig.editor->changeVersion()) << "a Save As then saves the true-colour sprites as they are";
    EXPECT_TRUE(script.done());
    EXPECT_EQ(script.titles.value(1), QStringLiteral("Convert sprites to 8-bit"));
    EXPECT_EQ(sprites.version(), 0x02000100u);
    // The first script is ended before the second one takes over answering the dialogs.
    script.stop();
    MugenTest::ModalScript yes;
    yes.then(choose("mugen10")).press(QMessageBox::Yes);
    EXPECT_TRUE(rig.editor->changeVersion());
    EXPECT_EQ(sprites.version(), 0x02000000u);
    EXPECT_EQ(sprites.sprite(2)->image().format(), QImage::Format_Indexed8);
}

TEST(MSpriteFileEditor, FindMovesToTheHitAndReplaceFillsTheCaptures)
{
    MSprites sprites(10);
    fill(sprites);
    SpriteRig rig;
    rig.show(&sprites);
    rig.select(0);
    EXPECT_TRUE(rig.editor->find(KV::RegExp(QRegularExpression(QString())), 0).isEmpty());
    const KV::RegExp pattern(QRegularExpression(QStringLiteral("(\\d+),(\\d+)")));
    const QList<KV::SearchResult> all = rig.editor->find(pattern, KV::SearchableProjectFile::FindAll);
    ASSERT_EQ(all.size(), 3);
    // FindAll only collects the hits: the selection stays on the first sprite.
    EXPECT_EQ(rig.widget<QScrollBar>("spr_sel")->value(), 0);
    // The captures are swapped, so 0,1 becomes 1,0 and 5,0 becomes 0,5, while 0,0 stays the same.
    rig.editor->replace(all, QStringLiteral("%2,%1"));
    EXPECT_EQ(sprites.sprite(1)->properties().group, 1);
    EXPECT_EQ(sprites.sprite(1)->properties().index, 0);
    EXPECT_EQ(sprites.sprite(2)->properties().group, 0);
    EXPECT_EQ(sprites.sprite(2)->properties().index, 5);
    // Several results are one undo step.
    rig.editor->undo();
    EXPECT_EQ(sprites.sprite(2)->properties().group, 5);
}
