// The animated GIF of an engine animation: the pictures handed to the writer, the file it
// leaves and the new-animation dialog of the same editor.
#include "animeditor/addanim.h"
#include "animeditor/fileeditorrig.h"
#include "animeditor/mgifframes.h"

#include "kv/code/animations.h"
#include "kv/image/gifimage.h"
#include "kv/media/sprite.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>

using AnimEditorTest::FileEditorRig;

namespace {

// Every test starts from the opened sonic character and builds its animations as text. The lines
// made by `line` go to `rig.append`, whose returned row leads back to the parsed animation that is
// then exported.
class EngineAnimationGIF : public ::testing::Test
{
public:
    // Picks the two frames that the tests write their lines from. The fatal assertions here keep a
    // test body from running with null frames, so the tests use `first` and `second` unchecked.
    void SetUp() override
    {
        ASSERT_TRUE(rig.open(QStringLiteral("chars/sonic/sonic.def")));
        ASSERT_TRUE(folder.isValid());
        // Two sprites of different palettes and one of the first one's palette.
        for (unsigned a = 0; a < rig.list()->count() && !second; ++a) {
            // The inner loop is not cut short once `second` is set. It ends as the last frame of
            // that animation whose palette differs from that of `first`.
            for (unsigned f = 0; f < rig.animation(a)->frameCount(); ++f) {
                KV::Sprite* sprite = rig.frame(a, f)->sprite();
                if (!sprite)
                    continue;
                if (!first)
                    first = rig.frame(a, f);
                else if (sprite->palette() != first->sprite()->palette())
                    second = rig.frame(a, f);
            }
        }
        ASSERT_TRUE(first && second);
    }

    // The frame line of `frame`'s sprite with its own offset, time and flip.
    static QString line(const MFrame* frame, QPoint offset, int ticks, const char* flip = "")
    {
        // `flip` must bring its own leading comma, since nothing separates it from the time.
        // Sprite 5,2 with offset (7, -2), 4 ticks and ", H" gives "5,2, 7,-2, 4, H"; the default
        // leaves the line ending at the time.
        return QStringLiteral("%1,%2, %3,%4, %5%6")
            .arg(frame->properties().group)
            .arg(frame->properties().index)
            .arg(offset.x())
            .arg(offset.y())
            .arg(ticks)
            .arg(QLatin1String(flip));
    }
    QString path(const char* name) const { return folder.filePath(QLatin1String(name)); }

    FileEditorRig rig;
    QTemporaryDir folder;
    // Borrowed from the animations of `rig`, not owned here; null until `SetUp` finds them.
    const MFrame* first = nullptr;
    const MFrame* second = nullptr;
};

QByteArray contents(const QString& path)
{
    // A file that can't be opened gives the same empty array as an empty file, so callers compare
    // with text that is not empty.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST_F(EngineAnimationGIF, PicturesAreAnchoredAtTheAxisAsTheFrameFlipsThem)
{
    KV::Sprite* sprite = first->sprite();
    // Width, height and both offsets are all different, so a mixed-up axis or side shows in the
    // anchors below. The colour table is taken from the old image to keep the palette.
    QImage wide(40, 20, QImage::Format_Indexed8);
    wide.setColorTable(sprite->image().colorTable());
    wide.fill(1);
    sprite->setImage(wide, KV::NoShare);
    sprite->setOffset(QPoint(10, 4));
    ASSERT_EQ(sprite->imageInformation().width, 40);
    // The three frames differ only in their flip, so any difference between their anchors comes
    // from it.
    const unsigned row = rig.append(9900, line(first, QPoint(7, -2), 4, ", H") + QLatin1Char('\n')
                                              + line(first, QPoint(7, -2), 4, ", V") + QLatin1Char('\n')
                                              + line(first, QPoint(7, -2), 4));
    const MGIFFrames pictures(*rig.animation(row));
    ASSERT_EQ(pictures.frames.size(), 3);
    // Mirrored horizontally, the axis lies 40 - 10 = 30 from the left edge. The frame offset is
    // then subtracted: 30 - 7 = 23 and 4 - (-2) = 6.
    EXPECT_EQ(pictures.frames.at(0).anchor, QPoint(30 - 7, 4 + 2));
    // Mirrored vertically, the axis lies 20 - 4 = 16 from the top, giving (3, 18). Without a flip
    // the sprite's own offset counts, giving (3, 6).
    EXPECT_EQ(pictures.frames.at(1).anchor, QPoint(10 - 7, 20 - 4 + 2));
    EXPECT_EQ(pictures.frames.at(2).anchor, QPoint(10 - 7, 4 + 2));
    EXPECT_EQ(pictures.frames.at(0).image, sprite->image().mirrored(true, false));
    EXPECT_TRUE(pictures.samePalette);
}

TEST_F(EngineAnimationGIF, LoopingAndSharedPalette)
{
    const QString a = line(first, QPoint(), 5);
    const QString b = line(second, QPoint(), 5);
    // Sprite -1,-1 stands for a frame that shows nothing but still takes its 5 ticks.
    const QString none = QStringLiteral("-1,-1, 0,0, 5");
    const struct
    {
        // The last frame decides about looping: a time of -1 or 0 there ends the animation, while
        // a positive one lets it start over.
        QString frames;
        bool looping;
        bool samePalette;
    } cases[] = {
        {a + QStringLiteral("\n") + a, true, true},
        {a + QStringLiteral("\n") + line(first, QPoint(), -1), false, true},
        {a + QStringLiteral("\n") + line(first, QPoint(), 0), false, true},
        {a + QStringLiteral("\n") + b, true, false},
        // A sprite after only sprite-less frames has no palette before it to share.
        {none + QStringLiteral("\n") + a, true, false},
    };
    // Raised before use, so the cases get the numbers 9911 to 9915 and none repeats.
    int number = 9910;
    for (const auto& c : cases) {
        const unsigned row = rig.append(++number, c.frames);
        const MGIFFrames pictures(*rig.animation(row));
        EXPECT_EQ(pictures.looping, c.looping) << c.frames.toStdString();
        EXPECT_EQ(pictures.samePalette, c.samePalette) << c.frames.toStdString();
    }
}

TEST_F(EngineAnimationGIF, TheFileReadsBackWithItsFramesAndDelays)
{
    // At 60 ticks a second these last 5, 11.67, 20 and 10 hundredths of a second, the unit of GIF
    // delays. The 7 is the one that does not convert evenly.
    const int ticks[] = {3, 7, 12, 6};
    QString frames;
    for (int t : ticks)
        frames += line(first, QPoint(t, 0), t) + QLatin1Char('\n');
    frames += QStringLiteral("-1,-1, 0,0, 9\n");
    const unsigned row = rig.append(9920, frames);
    const QString target = path("anim.gif");
    ASSERT_TRUE(rig.editor->saveGIF(rig.list()->at(row), 1.0f, 1.0f, target));
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    KV::GIFImage gif;
    ASSERT_TRUE(gif.load(&file));
    // The sprite-less frame is left out.
    ASSERT_EQ(gif.frames.size(), 4);
    EXPECT_EQ(gif.loop, 1);
    float total = 0;
    float expected = 0;
    for (int i = 0; i < 4; ++i) {
        total += gif.frames.at(i).delay;
        expected += ticks[i] * 100.0f / 60.0f;
        // A single delay may be rounded either way, hence the tolerance of one hundredth.
        EXPECT_LE(std::fabs(gif.frames.at(i).delay - ticks[i] * 100.0f / 60.0f), 1.0f) << i;
    }
    // The sum has no tolerance: 28 ticks are 46.67 hundredths, so the whole delays must add up to
    // 46. Rounding each frame to nearest by itself would give 5 + 12 + 20 + 10 = 47 and let the
    // animation drift. The 9 ticks of the omitted frame are not counted.
    EXPECT_EQ(total, std::floor(expected));

    // An endless frame: no loop.
    const unsigned endless = rig.append(9921, line(first, QPoint(), 4) + QStringLiteral("\n") + line(second, QPoint(), -1));
    // Goes over the file just read, so the second save must replace an existing target.
    ASSERT_TRUE(MAnimFileEditor::saveGIF(rig.animation(endless), 2.0f, 1.0f, target));
    QFile again(target);
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    // Loaded into the same object as before; the count of 2 below also shows that the four earlier
    // frames are gone.
    ASSERT_TRUE(gif.load(&again));
    EXPECT_EQ(gif.loop, 0);
    EXPECT_EQ(gif.frames.size(), 2);
}

// The target is checked before it is touched: a refused animation or a failing write
// leaves the old file whole.
TEST_F(EngineAnimationGIF, ARefusedAnimationLeavesTheTargetAsItWas)
{
    const QString target = path("kept.gif");
    {
        // The inner scope closes the file, so its text is on disk before the first save is tried.
        QFile old(target);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old content");
    }
    const unsigned empty = rig.append(9930, QString());
    ASSERT_EQ(rig.animation(empty)->frameCount(), 0u);
    EXPECT_FALSE(rig.editor->saveGIF(rig.list()->at(empty), 1.0f, 1.0f, target));
    // The cast gives the null pointer a type and so picks the overload that takes an `MAnimation`.
    EXPECT_FALSE(MAnimFileEditor::saveGIF(static_cast<const MAnimation*>(nullptr), 1.0f, 1.0f, target));
    // Only sprite-less frames: the writer finds nothing to draw.
    const unsigned blank = rig.append(9931, QStringLiteral("-1,-1, 0,0, 5"));
    // Either answer is accepted, but it must match the file: false with the old text intact, or
    // true with a GIF in its place.
    if (!MAnimFileEditor::saveGIF(rig.animation(blank), 1.0f, 1.0f, target))
        EXPECT_EQ(contents(target), QByteArray("old content"));
    else
        EXPECT_TRUE(contents(target).startsWith("GIF"));
    // The exact list also catches a temporary file left beside the target.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList({"kept.gif"}));
    // A folder cannot be written as a file.
    const unsigned row = rig.append(9932, line(first, QPoint(), 5));
    EXPECT_FALSE(MAnimFileEditor::saveGIF(rig.animation(row), 1.0f, 1.0f, folder.path()));
}

namespace {

// Fills the new-animation dialog once it runs, then presses OK or Cancel.
void answerAddAnim(const QString& name, int number, int time, bool accept)
{
    // Must be called before the dialog is opened: the modal call blocks the test, and the timer
    // fires inside the dialog's own event loop. The lambda copies its values because this function
    // has returned by then.
    QTimer::singleShot(0, [=] {
        auto* dialog = qobject_cast<AddAnim*>(QApplication::activeModalWidget());
        // A failure here leaves only the lambda, not the test that queued it.
        ASSERT_NE(dialog, nullptr);
        dialog->findChild<QLineEdit*>(QStringLiteral("name"))->setText(name);
        dialog->findChild<QSpinBox*>(QStringLiteral("number"))->setValue(number);
        dialog->findChild<QSpinBox*>(QStringLiteral("time"))->setValue(time);
        auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        buttons->button(accept ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
    });
}

} // namespace

TEST(AddAnimDialog, AnswersAndTheirLimits)
{
    {
        AddAnim dialog(nullptr);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Add animation"));
        EXPECT_EQ(dialog.minimumSize(), QSize(271, 133));
        EXPECT_EQ(dialog.name(), QString());
        EXPECT_EQ(dialog.identifier(), QStringLiteral("0"));
        EXPECT_EQ(dialog.delay(), 0);
    }
    FileEditorRig rig;
    // These start values differ from the dialog's defaults and from the answers, so a value that
    // was not written back stands out.
    QString identifier = QStringLiteral("kept");
    QString name = QStringLiteral("kept");
    int delay = 11;
    const struct
    {
        int number;
        // The number field clamps at 300000 either way: 400000 comes back as "300000", while -5 is
        // in range and passes unchanged.
        const char* identifier;
    } cases[] = {{-5, "-5"}, {400000, "300000"}, {-400000, "-300000"}};
    for (const auto& c : cases) {
        answerAddAnim(QStringLiteral("Walk"), c.number, 7, true);
        ASSERT_TRUE(rig.editor->newAnimationInformation(identifier, name, delay));
        EXPECT_EQ(identifier, QLatin1String(c.identifier)) << c.number;
        EXPECT_EQ(name, QStringLiteral("Walk"));
        EXPECT_EQ(delay, 7);
    }
    // Cancel must leave all three outputs alone. They still hold the last accepted answer,
    // -300000, Walk and 7, and nothing of Run, 12 and 3.
    answerAddAnim(QStringLiteral("Run"), 12, 3, false);
    EXPECT_FALSE(rig.editor->newAnimationInformation(identifier, name, delay));
    EXPECT_EQ(identifier, QStringLiteral("-300000"));
    EXPECT_EQ(name, QStringLiteral("Walk"));
    EXPECT_EQ(delay, 7);
}
