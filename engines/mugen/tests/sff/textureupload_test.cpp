/*
 * Checks when textures are made and that they follow the pixels and colours of sprites and
 * palettes through loading, edits, undo and switching OpenGL. Most checks run with OpenGL off,
 * where a texture still carries its size and type but has the name 0, so no context is needed. The
 * last two tests turn to the colours behind the textures: one supplied by a signal receiver during
 * loading, the others changed in a palette that two instances share.
 */
#include "media/mpalette.h"
#include "media/mpalettes.h"
#include "media/msprites.h"
#include "media/sfffile.h"

#include "kv/archive/filesystemarchive.h"
#include "support/kvtest.h"
#include "kv/core/rgba.h"
#include "kv/render/texture.h"

#include <QFile>
#include <QTemporaryDir>
#include <QThreadPool>

#include <gtest/gtest.h>

namespace {

// The parameter is the value given to the "texUploadMethod" option. OpenGL is off in each run, so
// the test looks only at sizes, types and whether a texture is still due.
class UploadMethodTest : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override { KV::Texture::setOpenGLEnabled(false); }
    KV::FileSystemArchive& fs = *KV::FileSystemArchive::instance();
};

// With method 1 textures wait for their use; with 0 and 2 they are made while loading and
// after every change of the pixels, at once or on the pool.
TEST_P(UploadMethodTest, TexturesFollowThePixels)
{
    const int method = GetParam();
    MSprites sprites(10);
    sprites.setOption("texUploadMethod", method);
    ASSERT_TRUE(sprites.fromFile(fs, KVTest::fixturePath("font/TIMER.sff"), 0, nullptr));
    ASSERT_GT(sprites.count(), 0u);
    for (unsigned i = 0; i < sprites.count(); ++i) {
        MSprite::Data* data = sprites.sprite(i)->data();
        ASSERT_EQ(data->uploadMethod(), method);
        // This has to be read before texture() is called: the call makes a waiting texture, after
        // which none is due under any of the three methods.
        EXPECT_EQ(data->isTextureDue(), method == 1) << i;
        const KV::ImageInfo info = sprites.sprite(i)->imageInformation();
        EXPECT_EQ(sprites.sprite(i)->texture()->imageSize(), QSize(info.width, info.height)) << i;
        EXPECT_FALSE(data->isTextureDue());
    }

    MSprite* sprite = sprites.sprite(0);
    QImage image(7, 3, QImage::Format_ARGB32);
    image.fill(qRgba(10, 20, 30, 255));
    sprite->setImage(image, KV::NoShare);
    EXPECT_EQ(sprite->data()->isTextureDue(), method == 1);
    EXPECT_EQ(sprite->texture()->imageSize(), QSize(7, 3));
    EXPECT_EQ(sprite->texture()->type(), KV::Texture::RGBA);
    // Undo changes the pixels as well, so method 1 must mark the texture as due again instead of
    // keeping the 7x3 one.
    sprites.undo();
    EXPECT_EQ(sprite->data()->isTextureDue(), method == 1);
    EXPECT_NE(sprite->texture()->imageSize(), QSize(7, 3));
}

INSTANTIATE_TEST_SUITE_P(Methods, UploadMethodTest, ::testing::Values(0, 1, 2));

// Native painting switches OpenGL off; once it is on again, rebuilding the archive's textures
// uploads every palette and sprite.
TEST(TextureUpload, RebuiltWhenOpenGLComesOn)
{
    KV::Texture::setOpenGLEnabled(false);
    MSprites sprites(10);
    sprites.setOption("texUploadMethod", 0);
    ASSERT_TRUE(sprites.fromFile(*KV::FileSystemArchive::instance(), KVTest::fixturePath("font/f-4x6.sff"), 0, nullptr));
    MPalettes* palettes = sprites.paletteList();
    ASSERT_GT(palettes->count(), 0u);
    for (unsigned i = 0; i < palettes->count(); ++i) {
        EXPECT_EQ(palettes->palette(i)->texture()->type(), KV::Texture::Palette);
        EXPECT_EQ(palettes->palette(i)->texture()->textureId(), 0u);
    }

    KV::Texture::setOpenGLEnabled(true);
    sprites.refreshTextures();
    // Without a usable context the names stay 0, so there is nothing to compare.
    if (KV::localGL()->isValid()) {
        for (unsigned i = 0; i < palettes->count(); ++i)
            EXPECT_NE(palettes->palette(i)->texture()->textureId(), 0u) << i;
        for (unsigned i = 0; i < sprites.count(); ++i)
            if (!sprites.sprite(i)->isEmpty())
                EXPECT_NE(sprites.sprite(i)->texture()->textureId(), 0u) << i;
    }
    // Once OpenGL is off again, the same textures must report the name 0, including those uploaded
    // just before.
    KV::Texture::setOpenGLEnabled(false);
    for (unsigned i = 0; i < palettes->count(); ++i)
        EXPECT_EQ(palettes->palette(i)->texture()->textureId(), 0u);
    for (unsigned i = 0; i < sprites.count(); ++i)
        EXPECT_EQ(sprites.sprite(i)->texture()->textureId(), 0u);
}

// A version 1.01 character whose sprite 0,0 brings no colours asks its receivers for them.
TEST(TextureUpload, CharacterPaletteNeededFillsTheCharacterPalette)
{
    SFFFile file;
    file.version = SFFFile::V101;
    SFFFile::Sprite sprite;
    sprite.image = QImage(4, 2, QImage::Format_Indexed8);
    sprite.image.setColorTable(QVector<QRgb>(256, qRgb(1, 2, 3)));
    sprite.image.fill(1);
    file.sprites << sprite;
    QString error;
    QByteArray bytes = file.write(&error);
    ASSERT_FALSE(bytes.isEmpty()) << error.toStdString();
    // Offset 544 is the first byte of the image, behind the 512-byte file header and the 32-byte
    // sub-header. With it overwritten the image cannot be decoded and brings no palette.
    bytes[512 + 32] = 0;  // sprite 0,0 is no PCX any more
    QTemporaryDir dir;
    const QString path = dir.filePath("char.sff");
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    out.close();

    MSprites sprites(10);
    int asked = 0;
    // Connected before loading, because the signal comes while fromFile runs. The receiver fills
    // the array it is handed by reference.
    QObject::connect(&sprites, &MSprites::charPaletteNeeded, [&asked](MSprites::CharacterColours& colours) {
        ++asked;
        colours[1] = KV::RGBA(0xff405060u);
    });
    ASSERT_TRUE(sprites.fromFile(*KV::FileSystemArchive::instance(), path, 0x400, nullptr));
    EXPECT_EQ(asked, 1);
    const int position = sprites.paletteList()->find(0, QVariant::fromValue(KV::SubItem{1, 1}));
    ASSERT_GE(position, 0);
    KV::RGBA colours[256];
    ASSERT_TRUE(sprites.paletteList()->palette(unsigned(position))->colors(colours));
    // Entry 1 was set to 0xff405060, whose green byte is 0x50, so the receiver's colours reached
    // the stored palette.
    EXPECT_EQ(colours[1].green, 0x50);
    EXPECT_EQ(sprites.sprite(0)->palette(), sprites.paletteList()->palette(unsigned(position)));
}

// A colour change puts the new colours into a fresh item and swaps between the items, so the
// old colours stay intact for whoever still holds them; every instance follows.
TEST(TextureUpload, PaletteColourChangesSwapItems)
{
    MSprites sprites(10);
    MPalettes* palettes = sprites.paletteList();
    KV::RGBA colours[256];
    for (int i = 0; i < 256; ++i)
        colours[i] = KV::RGBA(std::uint32_t(0xff000000u | unsigned(i)));
    MPalette* first = palettes->insertAt(0, colours, KV::NoShare, 3, 0);
    auto* second = static_cast<MPalette*>(first->duplicate());
    ASSERT_EQ(first->data(), second->data());
    // Kept to tell a swap from an overwrite: a change must lead to another item, and undo must
    // bring back this very one.
    KV::StreamCache::Item* before = first->data()->item();

    KV::RGBA changed[256];
    std::copy(colours, colours + 256, changed);
    changed[9] = KV::RGBA(0xff123456u);
    // Both instances must still share one data object afterwards. Reading through the second one
    // shows the new red byte, 0x12 of 0xff123456.
    first->setColors(changed, KV::ShareInPlace);
    ASSERT_EQ(first->data(), second->data());
    EXPECT_NE(first->data()->item(), before);
    KV::RGBA read[256];
    ASSERT_TRUE(second->colors(read));
    EXPECT_EQ(read[9].red, 0x12);

    sprites.undo();
    EXPECT_EQ(first->data()->item(), before);
    ASSERT_TRUE(second->colors(read));
    EXPECT_EQ(read[9].blue, 9);
    sprites.redo();
    ASSERT_TRUE(first->colors(read));
    EXPECT_EQ(read[9].red, 0x12);
    // Waits for work still on the global pool before the sprites are destroyed at the end of the
    // scope.
    QThreadPool::globalInstance()->waitForDone();
}

} // namespace
