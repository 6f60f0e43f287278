/*
 * Runs the sound editor on the .snd fixtures, from opening an archive to painting, editing and
 * saving its sounds. SoundRig ties together the editor, its list of sounds and the workspace that
 * holds the waveform being edited. An edit changes only the workspace until snd_save_changes
 * writes it into the list, and toFile() then carries the list to disk. The tests therefore compare
 * the shown bytes, the list and the reloaded file as separate stages.
 */
#include "soundeditor/soundrig.h"

#include "media/msound.h"
#include "media/msounds.h"

#include "kv/archive/filesystemarchive.h"
#include "kv/core/progressivedeleter.h"
#include "kv/sound_editor/audiowaveform.h"
#include "kv/sound_editor/widgets/audiosamplewidget.h"
#include "support/kvtest.h"

#include <QDir>
#include <QDirIterator>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QSpinBox>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using SoundEditorTest::sampleOf;
using SoundEditorTest::SoundRig;

namespace {

// The archives below the content fixtures, relative to them.
QStringList fixtureArchives()
{
    const QDir root(KVTest::fixturePath(QString()));
    QStringList paths;
    QDirIterator it(root.path(), {QStringLiteral("*.snd")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        paths << root.relativeFilePath(it.next());
    // QDirIterator promises no order, so sorting keeps the run and its failure output the same
    // everywhere.
    paths.sort();
    return paths;
}

QString informationOf(const KV::SampleInfo& info)
{
    const double duration = info.rate ? double(info.numSamples) / info.rate : 0.0;
    return QStringLiteral("Channels: %1 (%2)\nSample rate: %3 Hz\nBits per sample: %4 bits\nDuration: %5 seconds\n"
                          "Tick count: %6 at 60Hz")
        .arg(info.channels)
        .arg(info.channels < 2 ? QStringLiteral("Mono") : QStringLiteral("Stereo"))
        .arg(info.rate)
        .arg(info.bits)
        .arg(QString::number(duration, 'g', 6))
        .arg(qint64(std::floor(duration * 60)));
}

struct Edit
{
    // Labels a failure and also serves as the key by which checkEditsUndoExactly() recognises the
    // paste, so renaming "paste" here needs the same change there.
    const char* name;
    std::function<void(SoundRig&)> run;
};

// Each edit of a quarter of the sound is one step: one undo gives the exact bytes back.
void checkEditsUndoExactly(SoundRig& rig, const QString& where)
{
    const Edit edits[] = {
        {"silence", [](SoundRig& r) { r.action("snd_fill_silence")->trigger(); }},
        {"fade in", [](SoundRig& r) { r.action("snd_fade_in")->trigger(); }},
        {"fade out", [](SoundRig& r) { r.action("snd_fade_out")->trigger(); }},
        {"cut", [](SoundRig& r) { r.editor->cut(); }},
        {"paste", [](SoundRig& r) { r.editor->paste(); }},
    };
    const QByteArray original = rig.shownBytes();
    // Read once for all edits, which holds because each undo must restore the full length before
    // the next edit starts.
    const unsigned frames = rig.workspace.sound().info.numSamples;
    for (const Edit& edit : edits) {
        // Selected anew in each round, since an edit such as cut moves the selection. With 100
        // frames this is 25 to 50; with 4, the smallest count the caller lets through, it is the
        // single frame 1.
        rig.workspace.select(frames / 4, frames / 2);
        // Paste gets its clipboard from this very selection, so it does not depend on what an
        // earlier edit or another program left there, and no format conversion comes into play.
        if (QLatin1String(edit.name) == QLatin1String("paste"))
            rig.editor->copy();
        edit.run(rig);
        rig.editor->undo();
        EXPECT_EQ(rig.shownBytes(), original) << qPrintable(where) << ' ' << edit.name;
        // Equal bytes are not enough: the undo must also bring the workspace back to its
        // unmodified state, or the user would be asked about changes that are gone.
        EXPECT_FALSE(rig.workspace.isModified()) << qPrintable(where) << ' ' << edit.name;
    }
}

} // namespace

// Every sound of the fixtures in the editor: its information text, at most one waveform
// column a pixel, and every edit one step that undoes exactly.
TEST(SoundEditorContent, EveryFixtureSoundShowsAndUndoesEachEdit)
{
    const QStringList archives = fixtureArchives();
    ASSERT_FALSE(archives.isEmpty());
    SoundRig rig;
    // The widget's width in pixels is the upper limit for the waveform's columns, however long the
    // sound is.
    const unsigned width = unsigned(rig.widget()->width());
    int edited = 0;
    for (const QString& archive : archives) {
        ASSERT_TRUE(rig.open(archive)) << qPrintable(archive);
        for (unsigned i = 0; i < rig.list()->count(); ++i) {
            const QString where = archive + QStringLiteral(" #%1").arg(i);
            rig.select(int(i));
            const KV::SampleInfo info = rig.list()->at(i)->sampleInformation();
            EXPECT_EQ(rig.label("snd_info_lb"), informationOf(info)) << qPrintable(where);
            EXPECT_LE(rig.widget()->waveform().columnCount(), width) << qPrintable(where);
            // Sounds too short for a quarter selection, or with a format that gives no frame size,
            // are still checked for their text and columns but not edited.
            if (info.numSamples < 4 || info.frameSize() == 0)
                continue;
            checkEditsUndoExactly(rig, where);
            ++edited;
        }
    }
    // Guards against a pass in which nearly all sounds were skipped and no edit was really tried.
    EXPECT_GT(edited, 50); // 70 sounds in six archives
}

// Edits saved into a sound reach the archive's file; every other sound comes back
// byte-identical.
TEST(SoundEditorContent, SavedEditsReloadWithTheOtherSoundsUnchanged)
{
    SoundRig rig;
    ASSERT_TRUE(rig.open(QStringLiteral("chars/sonic/sonic.snd")));
    const unsigned count = rig.list()->count();
    ASSERT_GT(count, 2u);
    QList<KV::SoundSample> before;
    // Taken before the edit, as the reference for every sound after the reload.
    for (unsigned i = 0; i < count; ++i)
        before << sampleOf(*rig.list()->at(i));
    rig.select(1);
    const unsigned frames = before.at(1).info.numSamples;
    // The fade covers only part of the sound, so frames outside the selection have to survive the
    // save as well.
    rig.workspace.select(frames / 3, frames / 2);
    rig.action("snd_fade_out")->trigger();
    rig.action("snd_save_changes")->trigger();
    const QByteArray edited = rig.shownBytes();
    // If the fade had changed nothing, the comparison after the reload could not tell a saved edit
    // from a lost one.
    ASSERT_NE(edited, before.at(1).data);

    QTemporaryDir folder;
    const QString saved = folder.filePath(QStringLiteral("saved.snd"));
    ASSERT_TRUE(rig.list()->toFile(*KV::FileSystemArchive::instance(), saved, KV::ProjectFile::CopyFlag, nullptr));
    // A second, separate list reads the file, so nothing held in memory by the first one can hide
    // a fault in what was written.
    auto* reloaded = new MSounds(10);
    ASSERT_TRUE(reloaded->fromFile(*KV::FileSystemArchive::instance(), saved, 0, nullptr));
    ASSERT_EQ(reloaded->count(), count);
    for (unsigned i = 0; i < count; ++i) {
        const KV::SoundSample sample = sampleOf(*reloaded->at(i));
        // The format and length must match for the edited sound too, because a fade scales samples
        // without adding or removing frames.
        EXPECT_EQ(sample.info, before.at(int(i)).info) << i;
        EXPECT_EQ(sample.data, i == 1 ? edited : before.at(int(i)).data) << i;
    }
    delete reloaded;
    KV::ProgressiveDeleter::deleteAll();
}

// The editor's panel and waveform on a character's longest sound, with a selection and the
// play cursor, grabbed into KV_SCREENSHOT_DIR when it is set.
TEST(SoundEditorContent, PaintsTheEditorOnAFixtureSound)
{
    SoundRig rig;
    ASSERT_TRUE(rig.open(QStringLiteral("chars/sonic/sonic.snd")));
    // The strict comparison keeps the first of several equally long sounds.
    unsigned longest = 0;
    for (unsigned i = 1; i < rig.list()->count(); ++i)
        if (rig.list()->at(i)->sampleInformation().numSamples
            > rig.list()->at(longest)->sampleInformation().numSamples)
            longest = i;
    rig.select(int(longest));
    const unsigned frames = rig.workspace.sound().info.numSamples;
    // In a sound of 1000 frames this selects 200 to 400 and puts the cursor at 600, outside the
    // selection, so both can be told apart in the picture.
    rig.workspace.select(frames / 5, frames * 2 / 5);
    rig.workspace.setCurrentSample(frames * 3 / 5);

    QWidget window;
    auto* grid = new QGridLayout(&window);
    int row = 0;
    // Adding a control to the grid makes it a child of the window, which would delete it on
    // leaving the test. This list remembers which ones have to be handed back.
    QList<QWidget*> borrowed;
    for (const char* name : {"snd_sel_lb", "snd_info_lb", "snd_sel_start_lb", "snd_sel_start", "snd_sel_end_lb",
                             "snd_sel_end", "snd_curr_sample_lb", "snd_curr_sample", "snd_sel"}) {
        QWidget* control = rig.ui.controls.value(QLatin1String(name));
        borrowed << control;
        grid->addWidget(control, row++, 0);
    }
    KV::AudioSampleWidget* pane = rig.widget();
    // A colour of its own for the curve, so that its pixels can be counted in the picture below.
    pane->setForegroundColor(QColor(30, 140, 70));
    // By now row is the number of controls, so the pane spans the whole height beside them.
    grid->addWidget(pane, 0, 1, row, 1);
    window.resize(1100, 360);
    window.show();
    const QImage image = window.grab().toImage();
    if (!qEnvironmentVariableIsEmpty("KV_SCREENSHOT_DIR"))
        image.save(qEnvironmentVariable("KV_SCREENSHOT_DIR") + QStringLiteral("/sound-editor.png"));
    // The pane goes back to its workspace and the controls to the interface before the
    // window goes.
    pane->setParent(nullptr);
    for (QWidget* control : borrowed)
        control->setParent(rig.ui.mainWindow());
    // The grabbed image is independent of the widgets, so it can be counted after they have moved
    // back. Only exact matches of the curve colour count; blended edge pixels do not.
    int curve = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            curve += image.pixelColor(x, y) == QColor(30, 140, 70);
    EXPECT_GT(curve, 500);
    EXPECT_TRUE(rig.label("snd_info_lb").startsWith(QStringLiteral("Channels: ")));
}
