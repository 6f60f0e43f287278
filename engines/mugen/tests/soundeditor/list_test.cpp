/*
 * Drives the sound editor as a user would: a test fills the list through SoundRig, queues file
 * names, button answers and dialog choices in a ModalAnswers object, triggers a named action and
 * then checks the list, the selection, the files on disk and the undo state. The queue has to be
 * filled before trigger(), since the checks right after that call already expect the dialogs to be
 * answered. SoundList works on generated sounds and a temporary folder, SoundImport on two fixture
 * projects opened side by side.
 */
#include "soundeditor/soundrig.h"

#include "plugin/mengine.h"
#include "media/msound.h"
#include "media/msounds.h"

#include "kv/archive/filesystemarchive.h"
#include "kv/project/parentproject.h"
#include "kv/project/project.h"
#include "kv/sound_editor/formats/soundfile.h"
#include "kv/sound_editor/editor/resampledlg.h"
#include "support/kvtest.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using SoundEditorTest::ModalAnswers;
using SoundEditorTest::ramp;
using SoundEditorTest::sampleOf;
using SoundEditorTest::SoundRig;

namespace {

QVariant itemId(int group, int number)
{
    return QVariant::fromValue(KV::SubItem{group, number});
}

using SoundTest::writeSound;

// The extension of the path picks the decoder. A file that can't be opened gives a default sample,
// and the result of loadSound() is not looked at, so a failure appears only in the caller's
// comparison.
KV::SoundSample readSound(const QString& path)
{
    QFile file(path);
    KV::SoundSample sample;
    if (file.open(QIODevice::ReadOnly))
        KV::loadSound(&file, KV::fileExtension(path).constData(), sample);
    return sample;
}

// Selects the rows of the dialog's list named "list".
std::function<void(QDialog&)> pickRows(const QList<int>& rows)
{
    return [rows](QDialog& dialog) {
        auto* list = dialog.findChild<QListView*>(QStringLiteral("list"));
        list->selectionModel()->clear();
        for (int row : rows)
            list->selectionModel()->select(list->model()->index(row, 0), QItemSelectionModel::Select);
    };
}

class SoundList : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        // The add dialog resolves bare names such as a.wav against this option, which keeps the
        // tests inside the temporary folder.
        rig.ui.options.insert(QStringLiteral("snd_path"), folder.path());
    }
    QString file(const char* name) const { return folder.filePath(QLatin1String(name)); }

    // Declared before the rig so that it is destroyed after it: the rig is gone before the folder
    // is deleted.
    QTemporaryDir folder;
    SoundRig rig;
};

} // namespace

// Files are inserted after the selected sound in file order; one that does not decode is
// named in a warning and the others still come; one undo takes the whole add back.
TEST_F(SoundList, AddInsertsAfterTheSelectionAndWarnsPerBadFile)
{
    // WAV and FLAC are lossless, which is why the samples of both files can be compared byte for
    // byte after the add.
    const KV::SoundSample a = ramp(1, 16, 22050, 300);
    const KV::SoundSample c = ramp(2, 16, 11025, 200);
    ASSERT_TRUE(writeSound(file("a.wav"), "WAV", a));
    ASSERT_TRUE(writeSound(file("c.flac"), "FLAC", c));
    QFile bad(file("bad.wav"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly) && bad.write("not a sound") > 0);
    bad.close();
    rig.bind({ramp(1, 8, 8000, 10), ramp(1, 8, 8000, 20), ramp(1, 8, 8000, 30)});
    rig.select(1);
    // The identifiers are handed out per file, decodable or not, so the bad file uses up 5,1 and
    // the two good sounds end up with 5,0 and 5,2.
    rig.editor->nextIds = {itemId(5, 0), itemId(5, 1), itemId(5, 2)};
    {
        ModalAnswers modal;
        modal.fileNames << QStringLiteral("\"a.wav\" \"bad.wav\" \"c.flac\"");
        rig.action("snd_add")->trigger();
        ASSERT_EQ(modal.texts.size(), 1);
        EXPECT_EQ(modal.titles.last(), QStringLiteral("File error!"));
        EXPECT_EQ(modal.texts.first(),
                  QStringLiteral("The file '%1' can't be opened or is in an unsupported format!").arg(file("bad.wav")));
    }
    EXPECT_EQ(rig.editor->askedFiles.size(), 3);
    // Three sounds plus two decoded files. Row 1 was selected, so the new ones sit at rows 2 and
    // 3; the ASSERT stops the test before at(3) could miss.
    ASSERT_EQ(rig.list()->count(), 5u);
    EXPECT_EQ(rig.list()->at(2)->item(), (KV::SubItem{5, 0}));
    EXPECT_EQ(rig.list()->at(2)->sampleData(), a.data);
    EXPECT_EQ(rig.list()->at(3)->item(), (KV::SubItem{5, 2}));
    EXPECT_EQ(rig.list()->at(3)->sampleData(), c.data);
    // An add leaves the last new sound selected, while an import selects the first.
    EXPECT_EQ(rig.bar()->value(), 3);
    EXPECT_EQ(rig.editor->currentSound(), rig.list()->at(3));
    EXPECT_EQ(rig.ui.options.value(QStringLiteral("snd_path")).toString(), QDir(folder.path()).absolutePath());
    rig.editor->undo();
    EXPECT_EQ(rig.list()->count(), 3u);
    EXPECT_FALSE(rig.list()->isModified());
}

// The hook leaves a file out with an invalid identifier; handing out too few adds nothing
// and leaves no step to undo; one file goes to position 0 of an empty list.
TEST_F(SoundList, AddFollowsTheIdentifierHook)
{
    ASSERT_TRUE(writeSound(file("a.wav"), "WAV", ramp(1, 8, 8000, 40)));
    ASSERT_TRUE(writeSound(file("b.wav"), "WAV", ramp(1, 8, 8000, 50)));
    rig.bind({});
    // The invalid entry belongs to a.wav, so b.wav with its 50 samples is the only one added and
    // lands at row 0.
    rig.editor->nextIds = {QVariant(), itemId(2, 0)};
    {
        ModalAnswers modal;
        modal.fileNames << QStringLiteral("\"a.wav\" \"b.wav\"");
        rig.action("snd_add")->trigger();
    }
    ASSERT_EQ(rig.list()->count(), 1u);
    EXPECT_EQ(rig.list()->at(0)->sampleInformation().numSamples, 50u);
    EXPECT_EQ(rig.bar()->value(), 0);

    // One identifier for two files makes the hook come up short, so the whole add is refused, not
    // just the second file.
    rig.editor->nextIds = {itemId(3, 0)};
    {
        ModalAnswers modal;
        modal.fileNames << QStringLiteral("\"a.wav\" \"b.wav\"");
        rig.action("snd_add")->trigger();
    }
    EXPECT_EQ(rig.list()->count(), 1u);
    // This undo takes back the earlier add of b.wav. Had the refused add pushed an empty step, the
    // undo would hit that one and the count would stay at 1.
    rig.list()->undo();
    EXPECT_EQ(rig.list()->count(), 0u) << "the refused add left no step of its own";
}

// Delete asks only with "confirm_delete"; duplicate selects the copy.
TEST_F(SoundList, DeleteAndDuplicate)
{
    // Lengths from 10 to 19 samples make the rows distinct, so the copy at row 5 can be traced to
    // row 4.
    QList<KV::SoundSample> ten;
    for (unsigned i = 0; i < 10; ++i)
        ten << ramp(1, 8, 8000, 10 + i);
    rig.bind(ten);
    rig.select(4);
    rig.action("snd_duplicate")->trigger();
    EXPECT_EQ(rig.list()->count(), 11u);
    EXPECT_EQ(rig.bar()->value(), 5);
    EXPECT_EQ(rig.list()->at(5)->sampleData(), ten.at(4).data);

    rig.action("snd_delete")->trigger();
    EXPECT_EQ(rig.list()->count(), 10u);
    rig.ui.options.insert(QStringLiteral("confirm_delete"), true);
    {
        // With no answer queued the question does not count as a Yes, and the list keeps its 10
        // sounds.
        ModalAnswers modal;
        rig.action("snd_delete")->trigger();
        EXPECT_EQ(modal.texts, QStringList{"Do you really want to delete the sound?"});
        EXPECT_EQ(modal.titles, QStringList{"Delete"});
    }
    EXPECT_EQ(rig.list()->count(), 10u);
    {
        ModalAnswers modal;
        modal.answers << QMessageBox::Yes;
        rig.action("snd_delete")->trigger();
    }
    EXPECT_EQ(rig.list()->count(), 9u);
}

// Change sound replaces the current sound's sample; a file that does not decode is named
// and changes nothing.
TEST_F(SoundList, ChangeSoundFromAFile)
{
    const KV::SoundSample replacement = ramp(2, 16, 44100, 100);
    ASSERT_TRUE(writeSound(file("new.wav"), "WAV", replacement));
    QFile empty(file("empty.ogg"));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    rig.bind({ramp(1, 8, 8000, 10), ramp(1, 8, 8000, 20)});
    rig.select(1);
    {
        ModalAnswers modal;
        modal.fileNames << file("new.wav");
        rig.action("snd_open_sample")->trigger();
    }
    EXPECT_EQ(rig.list()->at(1)->sampleData(), replacement.data);
    EXPECT_EQ(rig.shownBytes(), replacement.data);
    EXPECT_EQ(rig.label("snd_info_lb").section(QLatin1Char('\n'), 0, 0), QStringLiteral("Channels: 2 (Stereo)"));
    {
        ModalAnswers modal;
        modal.fileNames << file("empty.ogg");
        rig.action("snd_open_sample")->trigger();
        EXPECT_EQ(modal.titles.last(), QStringLiteral("File error!"));
    }
    EXPECT_EQ(rig.list()->at(1)->sampleData(), replacement.data);
}

// Several sounds go to files named after the chosen one and their identifiers; existing
// ones are replaced only when the user agrees.
TEST_F(SoundList, SaveSeveralSoundsByIdentifier)
{
    rig.bind({ramp(1, 8, 8000, 10), ramp(1, 8, 8000, 20), ramp(1, 16, 8000, 30)});
    // Moves the third sound to another group, so that the file names must show both parts: 1-0,
    // 1-1 and 2-0.
    rig.list()->at(2)->setItem(KV::SubItem{2, 0});
    {
        ModalAnswers modal;
        modal.fileNames << file("x.wav");
        modal.choose = pickRows({0, 1, 2});
        rig.action("snd_save_sample")->trigger();
    }
    // entryList() sorts by name by default, so the order is fixed. x.wav itself must not appear:
    // the chosen name only lends its stem and suffix.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files),
              (QStringList{"x_1-0.wav", "x_1-1.wav", "x_2-0.wav"}));
    EXPECT_EQ(readSound(file("x_2-0.wav")).data, rig.list()->at(2)->sampleData());

    // The length serves as the marker: 77 samples in the list against 10 in the file from the
    // first save. Reading x_1-0.wav back therefore tells whether it was overwritten.
    rig.list()->at(0)->setSampleData(ramp(1, 8, 8000, 77).info, ramp(1, 8, 8000, 77).data);
    {
        ModalAnswers modal;
        modal.fileNames << file("x.wav");
        modal.choose = pickRows({0, 1});
        rig.action("snd_save_sample")->trigger();
        ASSERT_FALSE(modal.texts.isEmpty());
        EXPECT_TRUE(modal.texts.last().contains(file("x_1-0.wav"))) << qPrintable(modal.texts.last());
    }
    EXPECT_EQ(readSound(file("x_1-0.wav")).info.numSamples, 10u) << "refused: the old file stays";
    {
        ModalAnswers modal;
        modal.answers << QMessageBox::Yes;
        modal.fileNames << file("x.wav");
        modal.choose = pickRows({0, 1});
        rig.action("snd_save_sample")->trigger();
    }
    EXPECT_EQ(readSound(file("x_1-0.wav")).info.numSamples, 77u);
}

// One sound is written in the format of the suffix; a suffix no encoder knows is reported
// and leaves no file behind.
TEST_F(SoundList, SaveOneSoundByItsSuffix)
{
    rig.bind({ramp(1, 16, 22050, 2205), ramp(1, 8, 8000, 20)});
    {
        ModalAnswers modal;
        modal.fileNames << file("one.ogg");
        modal.choose = pickRows({0});
        rig.action("snd_save_sample")->trigger();
        EXPECT_TRUE(modal.texts.isEmpty()) << qPrintable(modal.texts.join(QLatin1Char('|')));
    }
    // Ogg sound is normally lossy, so the samples are not compared; rate and channels must
    // survive.
    const KV::SoundSample ogg = readSound(file("one.ogg"));
    EXPECT_EQ(ogg.info.rate, 22050u);
    EXPECT_EQ(ogg.info.channels, 1u);
    {
        ModalAnswers modal;
        modal.fileNames << file("one.xyz");
        modal.choose = pickRows({1});
        rig.action("snd_save_sample")->trigger();
        ASSERT_EQ(modal.texts.size(), 1);
        EXPECT_EQ(modal.texts.first(), QStringLiteral("Can't write the file '%1'!").arg(file("one.xyz")));
    }
    EXPECT_FALSE(QFile::exists(file("one.xyz")));
}

// The dialog proposes the current format (the first entries where it has none of it); only
// sounds not yet in the target format are converted, one alone in one step.
TEST_F(SoundList, ResampleConvertsWhatDiffers)
{
    KV::SampleInfo proposed;
    proposed.channels = 2;
    proposed.bits = 16;
    proposed.rate = 22050;
    ResampleDlg preset(nullptr, nullptr, -1, proposed);
    KV::SampleInfo chosen = preset.info();
    EXPECT_EQ(chosen, (KV::SampleInfo{2, 16, 22050, 0}));
    proposed.bits = 24;
    proposed.rate = 44000;
    proposed.channels = 1;
    ResampleDlg unknown(nullptr, nullptr, -1, proposed);
    // 24 bits and 44000 Hz are not among the entries, so those two fall back to the first ones, 8
    // bits and 8000 Hz, while the single channel stays as proposed.
    EXPECT_EQ(unknown.info(), (KV::SampleInfo{1, 8, 8000, 0}));

    // Both are mono with 16 bits, and only the second differs from the target rate: its 4000
    // samples at 44100 Hz become 4000 * 22050 / 44100 = 2000.
    rig.bind({ramp(1, 16, 22050, 2000), ramp(1, 16, 44100, 4000)});
    const QByteArray first = rig.list()->at(0)->sampleData();
    {
        ModalAnswers modal;
        modal.choose = [](QDialog& dialog) {
            pickRows({0, 1})(dialog);
            dialog.findChild<QComboBox*>(QStringLiteral("samplerate"))->setCurrentIndex(5); // 22050 Hz
        };
        rig.action("snd_resample")->trigger();
    }
    EXPECT_EQ(rig.list()->at(0)->sampleData(), first);
    EXPECT_EQ(rig.list()->at(1)->sampleInformation().rate, 22050u);
    EXPECT_EQ(rig.list()->at(1)->sampleInformation().numSamples, 2000u);
    // One undo brings back an unmodified list, which shows that the untouched first sound added no
    // step.
    rig.list()->undo();
    EXPECT_EQ(rig.list()->at(1)->sampleInformation().rate, 44100u);
    EXPECT_FALSE(rig.list()->isModified());
}

// Import needs another open project.
TEST_F(SoundList, ImportWithOneProjectWarns)
{
    rig.bind({ramp(1, 8, 8000, 10)});
    ModalAnswers modal;
    rig.action("snd_import_proj")->trigger();
    EXPECT_EQ(modal.titles, QStringList{"Warning"});
    EXPECT_EQ(modal.texts, QStringList{"You can't import from the destination project!"});
}

namespace {

// Ryuu's sounds edited, Raptor open beside it as the source.
class SoundImport : public ::testing::Test
{
protected:
    // Opens both projects and looks for the two source rows the test needs: one whose identifier
    // exists on both sides with different samples, and one the destination lacks. Searching for
    // them avoids fixed row numbers that would depend on the order of the fixtures.
    void SetUp() override
    {
        MEngine* mugen = MEngine::instance(QStringLiteral("mugen"));
        const auto project = [mugen](const char* definition) {
            return mugen->createProjectFromFile(nullptr, *KV::FileSystemArchive::instance(),
                                                KVTest::fixturePath(QLatin1String(definition)), nullptr, 0x6);
        };
        destination = project("chars/ryuu/ryuu.def");
        source = project("chars/raptor/raptor.def");
        ASSERT_TRUE(destination && source);
        rig.ui.projects = {destination, source};
        ours = dynamic_cast<MSounds*>(destination->file(KV::Project::Sounds));
        theirs = dynamic_cast<MSounds*>(source->file(KV::Project::Sounds));
        ASSERT_TRUE(ours && theirs);
        rig.editor->setCurrentFile(ours);
        for (unsigned row = 0; row < theirs->count(); ++row) {
            const MSound* sound = theirs->at(row);
            // find() gives a negative value when the identifier is not there, hence the signed
            // type and the cast before at().
            const int found = ours->find(0, QVariant::fromValue(sound->item()));
            if (sound->isEmpty())
                continue;
            if (found < 0 && fresh < 0)
                fresh = int(row);
            else if (found >= 0 && shared < 0 && ours->at(unsigned(found))->sampleData() != sound->sampleData())
                shared = int(row);
        }
        ASSERT_GE(shared, 0);
        ASSERT_GE(fresh, 0);
    }
    void TearDown() override
    {
        // gtest calls TearDown() even after an ASSERT in SetUp() has failed, so the project
        // pointers may still be null. The rig has to let go of the projects and the file before
        // release(), as ours was obtained from destination.
        rig.ui.projects.clear();
        rig.editor->setCurrentFile(nullptr);
        if (destination)
            destination->release();
        if (source)
            source->release();
    }

    SoundRig rig;
    KV::Project* destination = nullptr;
    KV::Project* source = nullptr;
    MSounds* ours = nullptr;
    MSounds* theirs = nullptr;
    int shared = -1; // a source sound whose identifier Ryuu has, with other samples
    int fresh = -1;  // one it lacks
};

// Picks the source rows and the conflict mode, as the user does.
std::function<void(QDialog&)> importChoice(const QList<int>& rows, int mode)
{
    return [=](QDialog& dialog) {
        auto* list = dialog.findChild<QListView*>(QStringLiteral("list"));
        for (int row : rows)
            list->selectionModel()->select(list->model()->index(row, 0), QItemSelectionModel::Select);
        dialog.findChild<QPushButton*>(QStringLiteral("addBut"))->click();
        // The mode is an index into these object names: 0 ask, 1 replace, 2 skip, 3 asIs. The
        // table in the test uses the same numbers.
        const char* const modes[] = {"ask", "replace", "skip", "asIs"};
        dialog.findChild<QRadioButton*>(QLatin1String(modes[mode]))->setChecked(true);
    };
}

} // namespace

// Each conflict mode with a known and an unknown identifier: what is replaced, what is
// added after the selected sound, the message, and one undo for the whole import.
TEST_F(SoundImport, ConflictModesAsATable)
{
    struct Case
    {
        int mode;
        QList<QMessageBox::StandardButton> answers;
        unsigned added;
        bool replaced;
        const char* message;
    };
    // The message counts replaced and added sounds together: in mode 1 one is replaced and one
    // added, so 2. Answering No in mode 0 does not skip the sound but adds it beside the existing
    // one, hence 2 added, as in mode 3. Mode 2 drops it and leaves 1.
    const Case cases[] = {
        {0, {QMessageBox::Yes}, 1, true, "2 sound(s) were imported!"},
        {0, {QMessageBox::No}, 2, false, "2 sound(s) were imported!"},
        {1, {}, 1, true, "2 sound(s) were imported!"},
        {2, {}, 1, false, "1 sound(s) were imported!"},
        {3, {}, 2, false, "2 sound(s) were imported!"},
    };
    const unsigned count = ours->count();
    const KV::SubItem sharedId = theirs->at(unsigned(shared))->item();
    // Kept across the cases, so the test relies on replace and undo working inside the same MSound
    // object. The lookup finds a row, because SetUp() chose the shared sound for having a match.
    const MSound* target = ours->at(unsigned(ours->find(0, QVariant::fromValue(sharedId))));
    const QByteArray before = target->sampleData();
    rig.select(1);
    for (const Case& c : cases) {
        {
            ModalAnswers modal;
            modal.answers = c.answers;
            modal.choose = importChoice({shared, fresh}, c.mode);
            rig.action("snd_import_proj")->trigger();
            ASSERT_FALSE(modal.texts.isEmpty()) << c.mode;
            EXPECT_EQ(modal.texts.last(), QLatin1String(c.message)) << c.mode;
        }
        EXPECT_EQ(ours->count(), count + c.added) << c.mode;
        EXPECT_EQ(target->sampleData() == theirs->at(unsigned(shared))->sampleData(), c.replaced) << c.mode;
        // Insertion starts at row 2, after the selected row 1. With two added, the shared sound
        // comes first and the fresh one follows; with one, it is the fresh one.
        EXPECT_EQ(ours->at(2)->sampleData(),
                  theirs->at(unsigned(c.added == 2 ? shared : fresh))->sampleData()) << c.mode;
        EXPECT_EQ(rig.bar()->value(), 2) << "the first added sound is selected";
        rig.editor->undo();
        EXPECT_EQ(ours->count(), count) << c.mode;
        EXPECT_EQ(target->sampleData(), before) << c.mode;
        // The import moved the selection to row 2, so it is set back for the next case to insert
        // at the same place.
        rig.select(1);
    }
}
