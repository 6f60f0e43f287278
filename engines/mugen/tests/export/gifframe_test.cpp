#include "export/gifframe.h"

#include "kv/image/gifimage.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

namespace {

constexpr QRgb Background = 0xff000000;

// A 64 x 48 capture: black, with the boxes filled in their colours.
QImage capture(const QVector<QPair<QRect, QRgb>>& boxes)
{
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Background);
    QPainter painter(&image);
    for (const auto& box : boxes)
        painter.fillRect(box.first, QColor::fromRgb(box.second));
    return image;
}

QImage box(QRect rect, QRgb colour = 0xffff0000)
{
    return capture({{rect, colour}});
}

struct GifCase
{
    const char* name;
    QVector<QImage> captures;
    float delay;
    bool shared;
    bool crop;
    bool written;
    QSize size;               // of the file's screen
    QVector<int> delays;      // written per frame, in hundredths
};

void PrintTo(const GifCase& c, std::ostream* out)
{
    *out << c.name;
}

QVector<QImage> repeated(const QImage& image, int times)
{
    return QVector<QImage>(times, image);
}

QImage oneByteChanged(QImage image)
{
    image.bits()[5] ^= 1;
    return image;
}

QVector<QImage> distinct(int count)
{
    QVector<QImage> out;
    for (int i = 0; i < count; ++i)
        out.append(box(QRect(i % 40, 10, 8, 8)));
    return out;
}

QVector<int> thirtyFps()
{
    // 100 / 30 per capture, the fraction carried on.
    QVector<int> out;
    for (int i = 0; i < 10; ++i)
        out << 3 << 3 << 4;
    return out;
}

class GenerateGif : public testing::TestWithParam<GifCase>
{
protected:
    QTemporaryDir dir;
};

const GifCase Cases[] = {
    {"identical captures are one frame", repeated(box(QRect(4, 4, 10, 10)), 60), 100.0f / 60.0f, true, false, true,
     QSize(64, 48), {100}},
    {"one byte apart are two frames", {box(QRect(4, 4, 10, 10)), oneByteChanged(box(QRect(4, 4, 10, 10)))}, 5.0f,
     false, false, true, QSize(64, 48), {5, 5}},
    {"moving content crops to the union", {box(QRect(10, 10, 10, 10)), box(QRect(30, 5, 10, 10))}, 10.0f, true, true,
     true, QSize(30, 15), {10, 10}},
    {"no content writes nothing", repeated(capture({}), 3), 10.0f, true, true, false, QSize(), {}},
    {"delays at 30 fps add up", distinct(30), 100.0f / 30.0f, false, false, true, QSize(64, 48), thirtyFps()},
};

INSTANTIATE_TEST_SUITE_P(Recordings, GenerateGif, testing::ValuesIn(Cases));

TEST_P(GenerateGif, WritesTheRecordingAsALoopingFile)
{
    const GifCase& c = GetParam();
    QVector<GIFFrame> frames;
    for (const QImage& image : c.captures)
        appendFrame(frames, image);
    const QString path = dir.filePath(QStringLiteral("out.gif"));
    ASSERT_EQ(generateGif(path, frames, c.delay, c.shared, c.crop), c.written);
    ASSERT_EQ(QFile::exists(path), c.written);
    if (!c.written)
        return;

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    KV::GIFImage gif;
    ASSERT_TRUE(gif.load(&file));
    EXPECT_EQ(gif.loop, 1);
    EXPECT_EQ(QSize(gif.width, gif.height), c.size);
    QVector<int> delays;
    for (const KV::GIFImage::SubImage& sub : gif.frames) {
        delays.append(int(sub.delay));
        EXPECT_EQ(QPoint(sub.left, sub.top), QPoint(0, 0));
        EXPECT_EQ(sub.image.size(), c.size);
        EXPECT_EQ(sub.transparent, -1);
        // A shared table is the file's only one; otherwise each frame has its own.
        EXPECT_EQ(sub.palette.size(), c.shared ? 0 : 256);
    }
    EXPECT_EQ(gif.palette.size(), c.shared ? 256 : 0);
    EXPECT_EQ(delays, c.delays);
    const float requested = std::accumulate(c.captures.begin(), c.captures.end(), 0.0f,
                                            [&c](float sum, const QImage&) { return sum + c.delay; });
    EXPECT_EQ(std::accumulate(delays.begin(), delays.end(), 0), std::lround(requested));
}

// The cut frames keep their pictures: the red box of each capture is where it was.
TEST(GenerateGifPixels, CroppedFramesShowTheirContentInPlace)
{
    QTemporaryDir dir;
    QVector<GIFFrame> frames;
    appendFrame(frames, box(QRect(10, 10, 10, 10)));
    appendFrame(frames, box(QRect(30, 5, 10, 10), 0xff00ff00));
    const QString path = dir.filePath(QStringLiteral("cut.gif"));
    ASSERT_TRUE(generateGif(path, frames, 4.0f, false, true));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    KV::GIFImage gif;
    ASSERT_TRUE(gif.load(&file));
    ASSERT_EQ(gif.frames.size(), 2);
    auto colourAt = [&gif](int frame, int x, int y) {
        const KV::GIFImage::SubImage& sub = gif.frames.at(frame);
        return sub.palette.at(sub.image.pixelIndex(x, y));
    };
    EXPECT_EQ(colourAt(0, 0, 5), KV::RGB(255, 0, 0));
    EXPECT_EQ(colourAt(0, 20, 5), KV::RGB(0, 0, 0));
    EXPECT_EQ(colourAt(1, 20, 0), KV::RGB(0, 255, 0));
    EXPECT_EQ(colourAt(1, 0, 14), KV::RGB(0, 0, 0));
}

TEST(GenerateGifFailures, AnUnwritableFileOrNoFramesGiveFalse)
{
    QVector<GIFFrame> frames;
    EXPECT_FALSE(generateGif(QStringLiteral("/nonexistent-folder/x.gif"), frames, 1.0f, true, false));
    appendFrame(frames, box(QRect(1, 1, 4, 4)));
    EXPECT_FALSE(generateGif(QStringLiteral("/nonexistent-folder/x.gif"), frames, 1.0f, true, false));
}

// Only the last capture stays as it was taken, in memory; the packed ones go to the spill
// file, or stay in memory compressed when it cannot be made, and decode to the same bytes.
TEST(AppendFrame, EarlierFramesArePackedAndDecodeUnchanged)
{
    const QByteArray temporary = qgetenv("TMPDIR");
    QTemporaryFile notAFolder;
    ASSERT_TRUE(notAFolder.open());
    for (const bool spillFails : {false, true}) {
        if (spillFails)
            qputenv("TMPDIR", QFile::encodeName(notAFolder.fileName()));
        QVector<GIFFrame> frames;
        const QVector<QImage> captures = distinct(3);
        for (const QImage& image : captures)
            appendFrame(frames, image);
        appendFrame(frames, captures.last());
        ASSERT_EQ(frames.size(), 3);
        EXPECT_TRUE(frames[0].isPacked());
        EXPECT_TRUE(frames[1].isPacked());
        EXPECT_FALSE(frames[2].isPacked());
        EXPECT_EQ(frames[2].count, 2);
        EXPECT_EQ(frames[2].keptBytes(), captures[2].sizeInBytes());
        if (spillFails) {
            EXPECT_GT(frames[0].keptBytes(), 0);
            EXPECT_LT(frames[0].keptBytes(), captures[0].sizeInBytes() / 10);
        } else {
            EXPECT_EQ(frames[0].keptBytes(), 0);
        }
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(frames[i].image(), captures[i]) << i << (spillFails ? " in memory" : " spilled");
    }
    if (temporary.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", temporary);
}

} // namespace

// A stored frame whose bytes changed in the spill file decodes to nothing rather than to
// another picture, whichever byte it is.
TEST(AppendFrame, AChangedSpillByteNeverDecodesToAnotherPicture)
{
    const QByteArray temporary = qgetenv("TMPDIR");
    const QVector<QImage> captures = distinct(3);
    int refused = 0;
    for (qint64 at = 0;; ++at) {
        // A folder of its own each round: the last round's packing task may hold its spill
        // open for a moment after its frames are gone.
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        qputenv("TMPDIR", QFile::encodeName(folder.path()));
        QVector<GIFFrame> frames;
        for (const QImage& image : captures)
            appendFrame(frames, image);
        // Both packed frames are in the spill, and no packing task opens a spill after the round.
        frames[0].waitPacked();
        frames[1].waitPacked();
        // The spill file may have no name in the folder: it is reached through its descriptor.
        QStringList spills;
        for (const QFileInfo& fd : QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::Files | QDir::System))
            if (fd.symLinkTarget().startsWith(folder.path()))
                spills.append(fd.filePath());
        ASSERT_EQ(spills.size(), 1);
        QFile spill(spills.first());
        ASSERT_TRUE(spill.open(QIODevice::ReadWrite));
        if (at >= spill.size())
            break;
        ASSERT_TRUE(spill.seek(at));
        char byte = 0;
        ASSERT_TRUE(spill.getChar(&byte));
        ASSERT_TRUE(spill.seek(at));
        ASSERT_TRUE(spill.putChar(char(byte ^ 0x10)));
        spill.close();
        const QImage decoded = frames[0].image();
        if (decoded.isNull())
            ++refused;
        else
            EXPECT_EQ(decoded, captures[0]) << "byte " << at;
    }
    EXPECT_GT(refused, 0);
    if (temporary.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", temporary);
}

// A 64 x 48 capture of many colours: a gradient on black, and a box that has moved by `step`.
QImage shaded(int step)
{
    QImage image = capture({});
    for (int y = 6; y < 40; ++y)
        for (int x = 8 + step; x < 50; ++x)
            image.setPixel(x, y, qRgb(x * 4, y * 5, (x * y + step) % 256));
    QPainter painter(&image);
    painter.fillRect(QRect(3 * step, 20, 12, 9), QColor(250, 30, 10));
    return image;
}

// The file's bytes as the writer has always written them: a change of speed changes none.
TEST(GenerateGifBytes, TheFileKeepsItsBytes)
{
    const struct
    {
        bool shared;
        bool crop;
        const char* sha1;
    } cases[] = {
        {true, false, "a44303f340ff8c5879fd82d4e5482998bf4f90d3"},
        {false, false, "8078504a37421ef58bd6c9d7df28c5151fb858f7"},
        {true, true, "c5a45bd4c084c2de1f356db0e0dcd2a0090eb8e7"},
        {false, true, "08db83b6913bf7aef109f3ca647a54fe60a78b4f"},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        QVector<GIFFrame> frames;
        for (int step : {0, 1, 2, 2, 5})
            appendFrame(frames, shaded(step));
        const QString path = dir.filePath(QStringLiteral("bytes.gif"));
        ASSERT_TRUE(generateGif(path, frames, 4.0f, c.shared, c.crop));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1).toHex().toStdString(), c.sha1)
            << "shared " << c.shared << ", crop " << c.crop;
    }
}
