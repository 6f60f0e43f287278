/*
 * Runs the sprite editor on real archives found on disk. The first test sends each archive's
 * sprites through the canvas and back, saves the set, loads it again and compares it with a fresh
 * load of the source. The second converts one archive to an older format version, and the third
 * draws the pane in both modes and saves the pictures. The editor is given a null set before a set
 * is saved, so that it no longer works on it.
 */
#include "spriteeditor/spriterig.h"
#include "spriteeditor/spritesfixture.h"
#include "support/modalscript.h"

#include "kv/archive/filesystemarchive.h"
#include "kv/graphics/graphicsrenderer.h"
#include "kv/imageeditor/imagecanvas.h"
#include "kv/imageeditor/imagerenderer.h"
#include "support/kvtest.h"

#include <QAbstractButton>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QMessageBox>
#include <QRadioButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <utility>

using namespace SpriteEditorTest;

namespace {

// Lists the archives under the fixture folder, then those under the corpus folder. A folder that
// does not exist simply adds nothing.
QStringList archivePaths()
{
    QStringList paths;
    for (const QString& root : {KVTest::fixturePath(""), KVTest::corpusPath("")}) {
        QDirIterator it(root, {"*.sff", "*.SFF"}, QDir::Files, QDirIterator::Subdirectories);
        QStringList found;
        while (it.hasNext())
            found << it.next();
        // Directory iteration has no defined order; sorting within each root keeps the order of
        // the run stable.
        found.sort();
        paths << found;
    }
    return paths;
}

// Equal pixels; colour channels of 32-bit pixels with partial alpha within 1.
bool samePixels(const QImage& a, const QImage& b)
{
    // A change of format counts as a difference, even if the colours would look the same.
    if (a.size() != b.size() || a.format() != b.format())
        return false;
    if (a.format() != QImage::Format_ARGB32 && a.format() != QImage::Format_RGB32)
        return a == b;
    for (int y = 0; y < a.height(); ++y) {
        const auto* left = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* right = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = left[x];
            const QRgb q = right[x];
            // Alpha gets no tolerance. Past this point both pixels have the same alpha, so looking
            // at p's alone is enough below.
            if (qAlpha(p) != qAlpha(q))
                return false;
            // Opaque pixels must match exactly, and the colour of fully transparent ones is
            // ignored. With alpha 128, red 100 against 101 passes; with alpha 255 it fails.
            const int tolerance = qAlpha(p) == 255 || qAlpha(p) == 0 ? 0 : 1;
            if (qAlpha(p) != 0 && (std::abs(qRed(p) - qRed(q)) > tolerance || std::abs(qGreen(p) - qGreen(q)) > tolerance
                                   || std::abs(qBlue(p) - qBlue(q)) > tolerance))
                return false;
        }
    }
    return true;
}

} // namespace

// Every archive opens in the editor; in image mode with the sprite palette followed, every
// sprite loads into the canvas, and writing it back unedited, saved and loaded again, keeps
// its palette, axis and pixels.
TEST(SpriteEditorContent, EverySpriteLoadsIntoTheCanvasAndComesBackUnchanged)
{
    const QStringList paths = archivePaths();
    // Without this check an empty list would let the test pass with nothing compared.
    ASSERT_GT(paths.size(), 0);
    KV::FileSystemArchive& fs = *KV::FileSystemArchive::instance();
    QTemporaryDir dir;
    for (const QString& path : paths) {
        SCOPED_TRACE(path.toStdString());
        MSprites sprites(10);
        ASSERT_TRUE(sprites.fromFile(fs, path, 0, nullptr));
        SpriteRig rig;
        // The option and the button are both set before the set is shown, so that the palette is
        // already being followed when the first sprite is selected.
        rig.ui.options.insert(QStringLiteral("switch_to_imgpal"), true);
        rig.widget<QAbstractButton>("spr_switch_pal")->setChecked(true);
        rig.show(&sprites);
        rig.setImageMode(true);
        const KV::ImageCanvas& canvas = rig.editor->imageRenderer().canvas();
        for (unsigned i = 0; i < sprites.count(); ++i) {
            rig.select(int(i));
            const MSprite* sprite = sprites.sprite(i);
            ASSERT_EQ(rig.editor->currentSprite(), sprite) << i;
            // An empty sprite has no pixels to check on the canvas or to write back, but it still
            // counts when the saved set is compared.
            if (sprite->isEmpty())
                continue;
            ASSERT_EQ(canvas.layers().count(), 1u) << i;
            ASSERT_EQ(canvas.size(), sprite->image().size()) << i;
            // Writes the canvas back although nothing was edited; any change found later comes
            // from the round trip itself.
            rig.action("spr_saveimg")->trigger();
        }
        rig.show(nullptr);
        const QString saved = dir.filePath(QStringLiteral("again.sff"));
        ASSERT_TRUE(sprites.toFile(fs, saved, 0, nullptr));
        MSprites again(10);
        ASSERT_TRUE(again.fromFile(fs, saved, 0, nullptr));
        // Loaded afresh from the source, because `sprites` has been written to by the editor and
        // would hide any change it made.
        MSprites original(10);
        ASSERT_TRUE(original.fromFile(fs, path, 0, nullptr));
        // Sprites are compared by position, so the counts must agree before the loop indexes both
        // sets.
        ASSERT_EQ(again.count(), original.count());
        for (unsigned i = 0; i < original.count(); ++i) {
            const MSprite* a = original.sprite(i);
            const MSprite* b = again.sprite(i);
            ASSERT_EQ(a->offset(), b->offset()) << i;
            // The colour table is compared here and the pixels below without a palette, so a
            // failure tells which of the two changed.
            ASSERT_EQ(a->image(MSprite::AssignedPalette).colorTable(), b->image(MSprite::AssignedPalette).colorTable())
                << i;
            const QImage before = a->image(MSprite::NoPalette);
            const QImage after = b->image(MSprite::NoPalette);
            ASSERT_TRUE(samePixels(before, after))
                << i << ": format " << before.format() << " -> " << after.format() << ", " << before.width() << "x"
                << before.height() << " -> " << after.width() << "x" << after.height();
        }
    }
}

// An SFF 2.01 archive with 32-bit sprites goes to 2.00 on Yes and comes back indexed.
TEST(SpriteEditorContent, SyoKirishimaGoesTo200)
{
    KV::FileSystemArchive& fs = *KV::FileSystemArchive::instance();
    MSprites sprites(10);
    ASSERT_TRUE(sprites.fromFile(fs, KVTest::corpusPath("chars/Syo Kirishima/Syo-Kirishima.sff"), 0, nullptr));
    ASSERT_EQ(sprites.version(), 0x02000100u);
    // Together with the version check above, this makes sure the archive still has something to
    // convert.
    ASSERT_TRUE(sprites.hasNonIndexedSprites());
    SpriteRig rig;
    rig.show(&sprites);
    MugenTest::ModalScript script;
    script
        .then([](QWidget* window) {
            // If the button is not there, the dialog is accepted with the choice it already has.
            if (auto* radio = window->findChild<QRadioButton*>(QStringLiteral("mugen10")))
                radio->setChecked(true);
            if (auto* dialog = qobject_cast<QDialog*>(window))
                dialog->accept();
        })
        .press(QMessageBox::Yes);
    // The script has to exist before this call, which opens the dialogs and returns only once they
    // are answered.
    ASSERT_TRUE(rig.editor->changeVersion());
    EXPECT_TRUE(script.done());
    rig.show(nullptr);
    QTemporaryDir dir;
    ASSERT_TRUE(sprites.toFile(fs, dir.filePath("syo.sff"), 0, nullptr));
    MSprites again(10);
    ASSERT_TRUE(again.fromFile(fs, dir.filePath("syo.sff"), 0, nullptr));
    // Checked on the reloaded file, so the test covers what was written and not just the state in
    // memory.
    EXPECT_EQ(again.version(), 0x02000000u);
    EXPECT_FALSE(again.hasNonIndexedSprites());
    // The conversion may change how sprites are stored but must not drop one.
    ASSERT_EQ(again.count(), sprites.count());
}

// Both modes of the pane drawn from a real character; kept for looking at.
TEST(SpriteEditorContent, ThePaneShowsBothModes)
{
    KV::FileSystemArchive& fs = *KV::FileSystemArchive::instance();
    MSprites sprites(10);
    ASSERT_TRUE(sprites.fromFile(fs, KVTest::fixturePath("chars/raptor/raptor.sff"), 0x400, nullptr));
    SpriteRig rig;
    rig.ui.options.insert(QStringLiteral("switch_to_imgpal"), true);
    rig.widget<QAbstractButton>("spr_switch_pal")->setChecked(true);
    rig.show(&sprites);
    QWidget* pane = rig.graphics.widget();
    pane->resize(640, 480);
    // The origin is set through the class and not through this rig. With a pane of 640 x 480,
    // (320, 400) is the middle of the width and near the bottom.
    KV::GraphicsRenderer::setOrigin(QPoint(320, 400));
    rig.editor->spriteView().zoomActual();
    rig.select(0);
    // Renders the widget into an image, so the pane need not be visible on the screen.
    const QImage spriteMode = pane->grab().toImage();
    rig.setImageMode(true);
    rig.editor->imageRenderer().zoomActual();
    const QImage imageMode = pane->grab().toImage();
    // The only check on the content is that the two modes differ; how they look is left to whoever
    // opens the saved files.
    EXPECT_NE(spriteMode, imageMode);
    for (const auto& shot : {std::make_pair(spriteMode, "engine-sprite-pane.png"),
                             std::make_pair(imageMode, "engine-sprite-image-mode.png")}) {
        const QString file = KVTest::outputPath(QLatin1String(shot.second));
        // Saving an image does not create folders, so the output path has to exist first.
        ASSERT_TRUE(QDir().mkpath(QFileInfo(file).absolutePath()));
        EXPECT_TRUE(shot.first.save(file)) << file.toStdString();
    }
}
