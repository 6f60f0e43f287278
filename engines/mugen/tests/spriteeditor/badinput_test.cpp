// Files the engine's editors cannot take, or barely: each is named and nothing breaks.
#include "spriteeditor/spriterig.h"
#include "spriteeditor/spritesfixture.h"
#include "support/modalscript.h"

#include "kv/imageeditor/imagecanvas.h"
#include "kv/imageeditor/imagerenderer.h"
#include "kv/media/palettes.h"

#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

using namespace SpriteEditorTest;

namespace {

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

// Adds an empty file and a large one together: the refusal of the first must not stop the second.
TEST(MSpriteFileEditor, EmptyAndHugeImageFilesAreNamedOrAdded)
{
    QTemporaryDir dir;
    const QString empty = dir.filePath("1_0.png");
    const QString huge = dir.filePath("1_1.png");
    ASSERT_TRUE(writeBytes(empty, QByteArray()));
    QImage image(4096, 4096, QImage::Format_ARGB32);
    image.fill(qRgba(10, 20, 30, 255));
    ASSERT_TRUE(image.save(huge));
    MSprites sprites(10);
    addPalette(sprites);
    SpriteRig rig;
    rig.show(&sprites);
    MugenTest::ModalScript script;
    // The answers follow the order of the windows: both files picked, the add dialog accepted,
    // then OK for the message about the empty file.
    script.pick({empty, huge}).accept().press(QMessageBox::Ok);
    rig.action("spr_add")->trigger();
    EXPECT_TRUE(script.done());
    EXPECT_TRUE(script.unexpected.isEmpty()) << script.unexpected.join(QLatin1Char('|')).toStdString();
    // Picker, dialog and message leave one text each, so the message is at index 2. The count is
    // asserted first to keep that index valid.
    ASSERT_EQ(script.texts.size(), 3);
    EXPECT_TRUE(script.texts.at(2).contains(empty)) << script.texts.at(2).toStdString();
    ASSERT_EQ(sprites.count(), 1u);
    EXPECT_EQ(sprites.sprite(0)->image().size(), QSize(4096, 4096));
    rig.select(0);
    // The 4096 x 4096 picture must also reach the image editor's canvas at full size, not just the
    // sprite list.
    rig.setImageMode(true);
    EXPECT_EQ(rig.editor->imageRenderer().canvas().size(), QSize(4096, 4096));
}

TEST(MPaletteEditor, AShortPaletteFileIsNamedAndChangesNothing)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("short.act");
    // Three bytes make up one RGB colour, where a full table of 256 colours takes 768.
    ASSERT_TRUE(writeBytes(file, QByteArray("\x01\x02\x03", 3)));
    MSprites sprites(10);
    MPalette* palette = addPalette(sprites);
    addSprite(sprites, 0, 0, {}, indexedImage({2, 2}, QRect(0, 0, 2, 2)));
    // The colours are copied out, so the comparison at the end doesn't depend on the palette
    // object that the actions might alter.
    KV::RGBA before[256];
    ASSERT_TRUE(palette->colors(before));
    SpriteRig rig;
    rig.ui.editors.insert(QStringLiteral("sprites"), rig.editor.get());
    rig.show(&sprites);
    rig.select(0);
    {
        SCOPED_TRACE("add");
        MugenTest::ModalScript script;
        // Adding opens a dialog after the picker, which is accepted; opening, further down, has
        // the picker alone.
        script.pick({file}).accept();
        rig.action("pal_add")->trigger();
        EXPECT_TRUE(script.done()) << script.titles.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(script.unexpected.isEmpty()) << script.unexpected.join(QLatin1Char('|')).toStdString();
        // The one palette is that made by addPalette(), so a refused file must leave no empty
        // entry behind.
        EXPECT_EQ(sprites.paletteList()->count(), 1u);
    }
    {
        SCOPED_TRACE("open");
        MugenTest::ModalScript script;
        script.pick({file});
        rig.action("pal_open")->trigger();
        EXPECT_TRUE(script.done()) << script.titles.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(script.unexpected.isEmpty()) << script.unexpected.join(QLatin1Char('|')).toStdString();
    }
    KV::RGBA after[256];
    ASSERT_TRUE(palette->colors(after));
    EXPECT_TRUE(std::equal(std::begin(before), std::end(before), std::begin(after)));
    QStringList warnings;
    // These refusals arrive through the interface's recorded questions and not as modal windows,
    // which is why the scripts above expect no message. One warning from adding and one from
    // opening make two.
    for (const auto& question : rig.ui.questions)
        if (question.severity == KV::Interface::Warning)
            warnings << question.text;
    ASSERT_EQ(warnings.size(), 2);
    for (const QString& warning : warnings)
        EXPECT_TRUE(warning.contains(file)) << warning.toStdString();
}
