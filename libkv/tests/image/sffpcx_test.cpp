#include "support/kvtest.h"
#include "image/sffsprites.h"

#include "kv/image/pcx.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// ImageMagick's reading of a PCX file as RGB bytes, or empty when it fails.
QByteArray magickRGB(const QString& convert, const QString& path)
{
    QProcess process;
    process.start(convert, {path, "-depth", "8", "rgb:-"});
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return {};
    return process.readAllStandardOutput();
}

QByteArray ourRGB(const QImage& image)
{
    QByteArray out;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            out += char(qRed(c));
            out += char(qGreen(c));
            out += char(qBlue(c));
        }
    return out;
}

} // namespace

TEST(SFFv1, PCXSpritesDecodeLikeImageMagick)
{
    const QString convert = QStandardPaths::findExecutable("convert");
    const char* files[] = {"chars/raptor/raptor.sff", "stages/pacman.sff", "data/fightfx.sff",
                           "data/3S/system.sff"};
    QTemporaryDir dir;
    int compared = 0;
    for (const char* name : files) {
        const QByteArray sff = KVTest::readFile(KVTest::fixturePath(name));
        ASSERT_FALSE(sff.isEmpty()) << name;
        const auto sprites = ImageTest::pcxSprites(sff);
        ASSERT_FALSE(sprites.isEmpty()) << name;
        int index = 0;
        for (const auto& sprite : sprites) {
            QByteArray data = sprite.data;
            QBuffer buffer(&data);
            buffer.open(QIODevice::ReadOnly);
            QImage image;
            bool own = false;
            ASSERT_TRUE(KV::loadPCX(image, &buffer, &own)) << name << " sprite " << index;
            // Sprites that share the previous palette carry none; compare the ones with their
            // own, and only a sample of each file to keep the run short.
            if (!convert.isEmpty() && own && index % 3 == 0) {
                const QString path = dir.filePath(QString("s%1.pcx").arg(compared));
                QFile file(path);
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                file.write(sprite.data);
                file.close();
                const QByteArray theirs = magickRGB(convert, path);
                ASSERT_FALSE(theirs.isEmpty()) << name << " sprite " << index;
                ASSERT_EQ(ourRGB(image), theirs) << name << " sprite " << index;
                ++compared;
            }
            ++index;
        }
    }
    if (convert.isEmpty())
        KVTest::machineLacks("ImageMagick's convert (Debian package imagemagick): the sprites were decoded, not compared");
    EXPECT_GT(compared, 10);
}

TEST(SFFv1, PCXSpritesRoundTrip)
{
    const QByteArray sff = KVTest::readFile(KVTest::fixturePath("chars/raptor/raptor.sff"));
    for (const auto& sprite : ImageTest::pcxSprites(sff)) {
        QByteArray data = sprite.data;
        QBuffer in(&data);
        QImage image;
        ASSERT_TRUE(KV::loadPCX(image, &in, nullptr));
        QByteArray encoded;
        QBuffer out(&encoded);
        ASSERT_TRUE(KV::savePCX(image, &out));
        out.close();
        QBuffer again(&encoded);
        QImage back;
        ASSERT_TRUE(KV::loadPCX(back, &again, nullptr));
        ASSERT_EQ(back, image);
    }
}
