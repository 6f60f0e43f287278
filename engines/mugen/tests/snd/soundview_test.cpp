/*
 * Drives the shared sound pane with sounds from SND archives and checks what the audio widget
 * holds and paints. The tests load an MSounds archive, take KV::SoundSample values out of it, hand
 * them to a KV::SoundWorkspace and then inspect the AudioSampleWidget obtained from that
 * workspace. ProgressiveDeleter::deleteAll follows the deletion of an archive. The widget is
 * resized and shown before a sound is set, since column counts and grabbed images depend on its
 * size.
 */
#include "media/msound.h"
#include "media/msounds.h"

#include "kv/archive/filesystemarchive.h"
#include "kv/core/progressivedeleter.h"
#include "kv/sound_editor/widgets/audiosamplewidget.h"
#include "kv/sound_editor/widgets/soundworkspace.h"
#include "support/kvtest.h"
#include "support/nullinterface.h"

#include <QDirIterator>
#include <QImage>

#include <gtest/gtest.h>

namespace {

// The paths are sorted because QDirIterator promises no order, so failures come in the same
// sequence on different machines. A folder without matches gives an empty list, which the caller
// has to reject.
QStringList fixtureArchives()
{
    QStringList paths;
    QDirIterator it(KVTest::fixturePath(QString()), {QStringLiteral("*.snd")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        paths << it.next();
    paths.sort();
    return paths;
}

KV::SoundSample sampleOf(const MSound& sound)
{
    KV::SoundSample sample;
    sample.info = sound.sampleInformation();
    sample.data = sound.sampleData();
    return sample;
}

} // namespace

// Every sound of the fixtures in the shared sound pane: fitted into at most one column a
// pixel, and a deletion undone gives the exact bytes back.
TEST(SoundView, EveryFixtureSoundShowsAndUndoesExactly)
{
    KVTest::NullInterface iface;
    KV::SoundWorkspace workspace(iface);
    // The cast is unchecked and relies on the workspace's widget being an AudioSampleWidget.
    auto* widget = static_cast<KV::AudioSampleWidget*>(workspace.widget());
    widget->resize(800, 300);
    widget->show();
    const QStringList archives = fixtureArchives();
    ASSERT_FALSE(archives.isEmpty());
    int shown = 0;
    for (const QString& path : archives) {
        auto* sounds = new MSounds(100);
        ASSERT_TRUE(sounds->fromFile(*KV::FileSystemArchive::instance(), path, 0, nullptr)) << qPrintable(path);
        for (unsigned i = 0; i < sounds->count(); ++i) {
            const KV::SoundSample sample = sampleOf(*sounds->at(i));
            // An empty sample has nothing to select or delete, and skipping it also keeps it out
            // of the shown count.
            if (sample.data.isEmpty())
                continue;
            workspace.setSound(sample);
            const unsigned frames = widget->data().frameCount();
            EXPECT_LE(widget->waveform().columnCount(), 800u) << qPrintable(path) << " #" << i;
            // The expected width is frames times zoom, cut to a whole number and capped at the
            // widget's 800 pixels: 300 frames at a zoom of 1 expect 300 columns.
            EXPECT_EQ(widget->waveform().columnCount(), std::min(800u, unsigned(frames * widget->zoomFactor())));
            workspace.select(frames / 4, frames / 2);
            // Undo runs only when the deletion was accepted; otherwise this sound would have no
            // edit to take back.
            if (workspace.changeSelectedSamples(QByteArray())) {
                workspace.undo();
                EXPECT_TRUE(workspace.sound().data == sample.data) << qPrintable(path) << " #" << i;
                EXPECT_EQ(workspace.sound().info, sample.info);
            }
            ++shown;
        }
        delete sounds;
        KV::ProgressiveDeleter::deleteAll();
    }
    EXPECT_GT(shown, 50); // 70 sounds in six archives
}

// A character's longest sound with a selection and the play cursor, grabbed into
// KV_SCREENSHOT_DIR when it is set.
TEST(SoundView, PaintsAFixtureSound)
{
    auto* sounds = new MSounds(100);
    ASSERT_TRUE(sounds->fromFile(*KV::FileSystemArchive::instance(),
                                 KVTest::fixturePath(QStringLiteral("chars/sonic/sonic.snd")), 0, nullptr));
    KV::SoundSample longest;
    for (unsigned i = 0; i < sounds->count(); ++i) {
        const KV::SoundSample sample = sampleOf(*sounds->at(i));
        // Length is compared in bytes and strictly, so the first of equally long sounds wins and
        // an empty one is never picked.
        if (sample.data.size() > longest.data.size())
            longest = sample;
    }
    delete sounds;
    KV::ProgressiveDeleter::deleteAll();
    ASSERT_FALSE(longest.data.isEmpty());

    KVTest::NullInterface iface;
    KV::SoundWorkspace workspace(iface);
    auto* widget = static_cast<KV::AudioSampleWidget*>(workspace.widget());
    widget->resize(900, 320);
    widget->show();
    widget->setForegroundColor(QColor(30, 140, 70));
    workspace.setSound(longest);
    // For 1000 frames the selection call gets 200 and 400, and the cursor goes to 600.
    const unsigned frames = longest.info.numSamples;
    workspace.select(frames / 5, frames * 2 / 5);
    workspace.setCurrentSample(frames * 3 / 5);
    const QImage image = widget->grab().toImage();
    if (!qEnvironmentVariableIsEmpty("KV_SCREENSHOT_DIR"))
        image.save(qEnvironmentVariable("KV_SCREENSHOT_DIR") + QStringLiteral("/sound-sonic.png"));
    // Only pixels of exactly the foreground colour set above count, so blended shades are left
    // out. The bound of 900 asks for more than one such pixel per column on average in a
    // 900-pixel-wide image.
    int curve = 0;
    for (int y = 30; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            curve += image.pixelColor(x, y) == QColor(30, 140, 70);
    EXPECT_GT(curve, 900);
}

// A sound whose sub-file holds leftover bytes after its data chunk ends its waveform where
// the chunk ends; grabbed into KV_SCREENSHOT_DIR when it is set.
TEST(SoundView, AWaveformEndsWithItsDataChunk)
{
    auto* sounds = new MSounds(100);
    ASSERT_TRUE(sounds->fromFile(*KV::FileSystemArchive::instance(),
                                 KVTest::corpusPath(QStringLiteral("chars/2002_rugal/2002_rugal.snd")), 0, nullptr));
    // Index 39 needs at least 40 sounds, so the count is checked before at(39).
    ASSERT_GT(sounds->count(), 39u);
    const KV::SoundSample sample = sampleOf(*sounds->at(39));
    delete sounds;
    KV::ProgressiveDeleter::deleteAll();
    ASSERT_EQ(sample.data.size(), 24090); // the data chunk's length; 30 bytes follow it

    KVTest::NullInterface iface;
    KV::SoundWorkspace workspace(iface);
    auto* widget = static_cast<KV::AudioSampleWidget*>(workspace.widget());
    widget->resize(900, 320);
    widget->show();
    workspace.setSound(sample);
    // With 2-byte frames, for instance, 24090 bytes make 12045 frames; taking in the 30 bytes that
    // follow would give 12060 and fail.
    EXPECT_EQ(widget->data().frameCount(), 24090 / sample.info.frameSize());
    const QImage image = widget->grab().toImage();
    if (!qEnvironmentVariableIsEmpty("KV_SCREENSHOT_DIR"))
        image.save(qEnvironmentVariable("KV_SCREENSHOT_DIR") + QStringLiteral("/sound-rugal-39.png"));
}
