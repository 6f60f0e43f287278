/*
 * Drives the sound editor through its actions, fields and dialogs and compares the sound list, the
 * windows' texts and the written files with what is expected. A typical test builds a list with
 * archiveOf(), hands it to a SoundEditorRig, queues answers in a ModalScript and fires an action
 * through run(). The answers have to be queued before the action, because its windows open while
 * it runs. Sample data comes from ramps with differing starts, so a sound in the wrong place shows
 * up by its bytes as well as by its identifier.
 */
#include "soundeditor/soundeditorrig.h"
#include "support/modalscript.h"

#include "plugin/mengine.h"
#include "media/msound.h"

#include "kv/archive/filesystemarchive.h"
#include "kv/editor/extraeditor.h"
#include "kv/sound_editor/formats/soundfile.h"
#include "kv/widgets/menu.h"
#include "support/kvtest.h"
#include "support/soundtestdata.h"

#include <QBuffer>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDirIterator>
#include <QFile>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>

using MugenTest::ModalScript;
using SoundEditorTest::SoundEditorRig;
using SoundEditorTest::ramp;

namespace {

// Appends in the order given, duplicates included. The ramp start is derived from the identifier,
// so 12,7 starts at 1207 and 1,0 at 100, which lets a test recognise a sound by its data. The
// caller owns the list until it passes it to show().
MSounds* archiveOf(const QList<KV::SubItem>& ids)
{
    auto* sounds = new MSounds(100);
    for (const KV::SubItem& id : ids)
        sounds->insert(sounds->count(), id, ramp(50, id.group * 100 + id.number));
    return sounds;
}

using SoundTest::writeSound;

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A failed open or decode is recorded without ending the test. The sample is returned either way,
// so the caller's comparison still runs.
KV::SoundSample decoded(const QString& path, const char* format)
{
    KV::SoundSample sample;
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly) && KV::loadSound(&file, format, sample)) << qPrintable(path);
    return sample;
}

// Looks the widget up by object name and type together, so a widget of the right name but another
// class counts as missing and fails the test.
template <typename T>
T* child(QWidget* window, const char* name)
{
    T* found = window->findChild<T*>(QLatin1String(name));
    if (!found)
        KVTest::failTest(std::string("no child ") + name);
    return found;
}

void clickOk(QWidget* window)
{
    child<QDialogButtonBox>(window, "buttonBox")->button(QDialogButtonBox::Ok)->click();
}

// AddSom answered with detection from the file names, or with a group, a first number and
// a step of 10 or 1.
ModalScript::Step addSom(bool detect, int group = 0, int number = 0, bool tens = false)
{
    // Captures by value, since the step runs when the dialog opens, long after addSom() has
    // returned and its parameters are gone.
    return [=](QWidget* window) {
        EXPECT_EQ(window->windowTitle(), QStringLiteral("Add"));
        child<QCheckBox>(window, "detect")->setChecked(detect);
        child<QSpinBox>(window, "Grp")->setValue(group);
        child<QSpinBox>(window, "Num")->setValue(number);
        child<QRadioButton>(window, tens ? "TenInc" : "OneInc")->setChecked(true);
        clickOk(window);
    };
}

QString conflictText(int group, int number)
{
    // The number fills the first place and the group the second, the reverse of the parameter
    // order: conflictText(12, 7) reads "The index 7 of the group 12".
    return QStringLiteral("The index %1 of the group %2 is already in use. Do you want to use the next available "
                          "index?\nOtherwise, choose Discard to skip this sound or No to insert as is.")
        .arg(number)
        .arg(group);
}

// Runs `action` with the script answering its windows.
void run(const SoundEditorRig& rig, const char* action, ModalScript& script)
{
    // By the time trigger() returns the windows have been answered. Stopping comes next, then the
    // two checks: every queued answer was used, and no window appeared that the script had no
    // answer for.
    rig.trigger(action);
    script.stop();
    EXPECT_TRUE(script.done());
    EXPECT_TRUE(script.unexpected.isEmpty()) << qPrintable(script.unexpected.join(QLatin1Char(',')));
}

} // namespace

// A folder of WAV, FLAC and Ogg files added in one go: identifiers from the names or the
// dialog, conflicts answered, a cancelled group question leaves its file out.
TEST(SoundFileEditor, AddedFilesGetTheirIdentifiersAndConflictAnswers)
{
    QTemporaryDir dir;
    // One name for each outcome of detection: two in differing styles that yield 1,0 and 12,7, and
    // one with a single number, from which no group can be told.
    const QStringList files{dir.filePath(QStringLiteral("x_1-0.wav")), dir.filePath(QStringLiteral("walk_12_7.flac")),
                            dir.filePath(QStringLiteral("123.ogg"))};
    const KV::SoundSample wav = ramp(100, 1);
    const KV::SoundSample flac = ramp(200, 2);
    const KV::SoundSample ogg = ramp(2205, 3);
    ASSERT_TRUE(writeSound(files[0], "WAV", wav));
    ASSERT_TRUE(writeSound(files[1], "FLAC", flac));
    ASSERT_TRUE(writeSound(files[2], "OGG", ogg));
    const QString askGroup =
        QStringLiteral("Can't detect the group on filename: '123.ogg'.\nChoose a group number to use:");

    struct Case
    {
        const char* name;
        QList<KV::SubItem> archive;
        std::function<void(ModalScript&)> answers;
        QList<KV::SubItem> expected;
        QStringList texts; // after the file and identifier dialogs
    };
    // In the first case 123.ogg takes the entered group 3 and number 8, one past the 7 before it.
    // In the second, Yes moves 1,0 on to 1,1, Discard drops 12,7 and the cancelled question drops
    // the last file. In the third the step is 10: 5,10 is free, 5,20 is taken and becomes 5,30,
    // and the last file lands on 5,50 because 5,40 is taken too, with no second question. In the
    // fourth, No allows 5,10 twice.
    const Case cases[] = {
        {"detected and asked",
         {},
         [](ModalScript& s) { s.then(addSom(true)).enter(3); },
         {{1, 0}, {12, 7}, {3, 8}},
         {askGroup}},
        {"yes, discard, cancelled group",
         {{1, 0}, {12, 7}},
         [](ModalScript& s) { s.then(addSom(true)).press(QMessageBox::Yes).press(QMessageBox::Discard).cancel(); },
         {{1, 0}, {1, 1}, {12, 7}},
         {conflictText(1, 0), conflictText(12, 7), askGroup}},
        {"group and step from the dialog, yes to all",
         {{5, 20}, {5, 40}},
         [](ModalScript& s) { s.then(addSom(false, 5, 10, true)).press(QMessageBox::YesToAll); },
         {{5, 20}, {5, 10}, {5, 30}, {5, 50}, {5, 40}},
         {conflictText(5, 20)}},
        {"no keeps the identifier",
         {{5, 10}},
         [](ModalScript& s) { s.then(addSom(false, 5, 10)).press(QMessageBox::No); },
         {{5, 10}, {5, 10}, {5, 11}, {5, 12}},
         {conflictText(5, 10)}},
        {"dialog cancelled", {{1, 0}}, [](ModalScript& s) { s.cancel(); }, {{1, 0}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new rig for each case, so neither the list nor the undo history carries over.
        SoundEditorRig rig;
        rig.show(archiveOf(c.archive));
        ModalScript script;
        script.pick(files);
        c.answers(script);
        run(rig, "snd_add", script);
        EXPECT_EQ(rig.identifiers(), c.expected);
        // The first two texts belong to the file picker and the Add dialog. When that dialog is
        // cancelled nothing follows, and the remainder is empty.
        EXPECT_EQ(script.texts.mid(2), c.texts);
        if (c.expected.size() == c.archive.size())
            continue;
        // The added sounds follow the selected one, the last of them selected; one undo
        // takes them all.
        const int added = c.expected.size() - c.archive.size();
        // Sound 0 is selected in a filled archive, so the new ones begin at 1; an empty archive
        // takes them from 0. With three files added to two sounds, the last new one sits at 1 + 3
        // - 1 = 3.
        const unsigned first = c.archive.isEmpty() ? 0 : 1;
        EXPECT_EQ(unsigned(rig.sounds->selected()), first + unsigned(added) - 1);
        // The WAV file comes first in every case that adds something, and PCM keeps its bytes, so
        // an exact comparison holds.
        EXPECT_EQ(rig.sounds->at(first)->sampleData(), wav.data);
        rig.sounds->undo();
        EXPECT_EQ(rig.identifiers(), c.archive);
    }
}

TEST(SoundFileEditor, DecodedSamplesOfAddedFiles)
{
    QTemporaryDir dir;
    const QStringList files{dir.filePath(QStringLiteral("a_1_0.flac")), dir.filePath(QStringLiteral("a_1_1.ogg"))};
    const KV::SoundSample flac = ramp(300, 5);
    const KV::SoundSample ogg = ramp(4410, 6);
    ASSERT_TRUE(writeSound(files[0], "FLAC", flac));
    ASSERT_TRUE(writeSound(files[1], "OGG", ogg));
    SoundEditorRig rig;
    rig.show(archiveOf({}));
    ModalScript script;
    script.pick(files).then(addSom(true));
    run(rig, "snd_add", script);
    ASSERT_EQ(rig.identifiers(), (QList<KV::SubItem>{{1, 0}, {1, 1}}));
    // FLAC is lossless, so the bytes must match the ramp exactly.
    EXPECT_EQ(rig.sounds->at(0)->sampleData(), flac.data);
    EXPECT_EQ(rig.sounds->at(0)->sampleInformation(), flac.info);
    // Vorbis is lossy, so its bytes can't be compared with the ramp. The format and the frame
    // count must still survive the round trip.
    const KV::SampleInfo vorbis = rig.sounds->at(1)->sampleInformation();
    EXPECT_EQ(vorbis.channels, 1);
    EXPECT_EQ(vorbis.bits, 16);
    EXPECT_EQ(vorbis.rate, 22050u);
    EXPECT_EQ(vorbis.numSamples, ogg.info.numSamples);
}

// Several sounds saved under x.wav go to x_<group>-<number>.wav each.
TEST(SoundFileEditor, SavingSeveralSoundsNamesThemByIdentifier)
{
    QTemporaryDir dir;
    SoundEditorRig rig;
    rig.show(archiveOf({{1, 0}, {1, 1}, {2, 0}}));
    ModalScript script;
    script.pick({dir.filePath(QStringLiteral("x.wav"))}).then([](QWidget* window) {
        // The second window lists the sounds to save. Selecting all of them is what makes the
        // editor derive several names from the one that was picked.
        window->findChild<QListView*>()->selectAll();
        static_cast<QDialog*>(window)->accept();
    });
    run(rig, "snd_save_sample", script);
    // Sorting by name gives the same order as the archive here, so file i belongs to sound i in
    // the loop below.
    const QStringList names = QDir(dir.path()).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(names, (QStringList{QStringLiteral("x_1-0.wav"), QStringLiteral("x_1-1.wav"), QStringLiteral("x_2-0.wav")}));
    // The check above doesn't end the test when it fails, so the second bound keeps names.at()
    // within range if fewer files were written.
    for (unsigned i = 0; i < rig.sounds->count() && int(i) < names.size(); ++i)
        EXPECT_EQ(decoded(dir.filePath(names.at(int(i))), "WAV").data, rig.sounds->at(i)->sampleData());
}

// Damaged and foreign files, added from files and imported from an export definition:
// each is named in a message and the archive stays as it was.
TEST(SoundFileEditor, BadFilesAreNamedAndChangeNothing)
{
    QTemporaryDir dir;
    const std::mt19937::result_type seed = std::random_device()();
    std::mt19937 random(seed);
    // The noise differs on each run. The seed is printed with a failure so that the same bytes can
    // be produced again.
    SCOPED_TRACE(testing::Message() << "random seed " << seed);
    // No 0xFF byte: nothing that could pass for an MP3 frame's sync.
    const auto noise = [&random](int size) {
        QByteArray bytes(size, 0);
        // The remainder by 255 runs from 0 to 254, which is how 0xFF is kept out.
        for (char& byte : bytes)
            byte = char(random() % 0xFF);
        return bytes;
    };
    QByteArray good;
    {
        QBuffer buffer(&good);
        ASSERT_TRUE(KV::saveSound(&buffer, "WAV", ramp(1000)));
    }
    // In the usual 44-byte PCM header, offsets 24 to 27 hold the sample rate and 28 to 31 the
    // bytes per second. Both become zero while the sample data stays intact, so a reader that
    // divides by either is put to the test.
    QByteArray rateZero = good;
    for (int at : {24, 25, 26, 27, 28, 29, 30, 31})
        rateZero[at] = 0;
    // The header alone, with its data size at offsets 40 to 43 set to 0x80000000, low byte first.
    // It announces 2147483648 bytes, one more than a signed 32-bit integer holds, and none follow.
    QByteArray huge = good.left(44);
    huge[40] = 0;
    huge[41] = 0;
    huge[42] = 0;
    huge[43] = char(0x80);
    QByteArray flac;
    {
        QBuffer buffer(&flac);
        ASSERT_TRUE(KV::saveSound(&buffer, "FLAC", ramp(1000)));
    }
    QByteArray ogg;
    {
        QBuffer buffer(&ogg);
        ASSERT_TRUE(KV::saveSound(&buffer, "OGG", ramp(1000)));
    }
    // The names carry group 1 and a number, so detection needs no group question and the messages
    // are the only windows after the Add dialog. The five WAV files have to stay at the front, as
    // the import check at the end takes the first five paths.
    const QList<QPair<const char*, QByteArray>> bad{
        {"1_0.wav", good.left(30)},  {"1_1.wav", QByteArray()},   {"1_2.wav", noise(4096)},
        {"1_3.wav", rateZero},       {"1_4.wav", huge},           {"1_5.flac", flac.left(30)},
        {"1_6.flac", QByteArray()},  {"1_7.flac", noise(4096)},   {"1_8.ogg", ogg.left(50)},
        {"1_9.ogg", QByteArray()},   {"1_10.ogg", noise(4096)},   {"1_11.mp3", QByteArray()},
        {"1_12.mp3", noise(4096)},
    };
    QStringList files;
    QStringList refused;
    QString definition;
    for (const auto& file : bad) {
        const QString path = dir.filePath(QLatin1String(file.first));
        ASSERT_TRUE(writeBytes(path, file.second));
        files << path;
        refused << QStringLiteral("The file '%1' can't be opened or is in an unsupported format!").arg(path);
        // Only the WAV files go into the definition. The path has been appended already, so
        // files.size() counts from 1 and the samples are numbered 1 to 5. The entries hold bare
        // file names, while the message is expected to give full paths, so they have to resolve
        // against the folder of the .kve file.
        if (path.endsWith(QLatin1String(".wav")))
            definition += QStringLiteral("\n[SoundDef]\ngroup = 2\nsample = %1\nfile = %2\n")
                              .arg(files.size())
                              .arg(QLatin1String(file.first));
    }
    const QString kve = dir.filePath(QStringLiteral("bad.kve"));
    ASSERT_TRUE(writeBytes(kve, definition.toUtf8()));

    SoundEditorRig rig;
    rig.show(archiveOf({{9, 0}, {9, 1}}));
    const QList<KV::SubItem> before = rig.identifiers();
    const QByteArray firstBytes = rig.sounds->at(0)->sampleData();

    ModalScript adding;
    adding.pick(files).then(addSom(true));
    // Adding reports each file in a message of its own, so 13 files need 13 answers.
    for (int i = 0; i < files.size(); ++i)
        adding.press(QMessageBox::Ok);
    run(rig, "snd_add", adding);
    EXPECT_EQ(adding.texts.mid(2), refused);

    EXPECT_EQ(rig.identifiers(), before);

    ModalScript importing;
    importing.pick({kve}).press(QMessageBox::Ok);
    run(rig, "snd_import", importing);
    EXPECT_EQ(rig.identifiers(), before);
    EXPECT_EQ(rig.sounds->at(0)->sampleData(), firstBytes);
    // Importing differs from adding: after the picker's text there is a single message, and it has
    // to name all five files. Stopping here on another count keeps at(1) valid.
    ASSERT_EQ(importing.texts.size(), 2);
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(importing.texts.at(1).contains(QDir::toNativeSeparators(files.at(i)))) << qPrintable(files.at(i));
}

TEST(SoundFileEditor, GroupDeletionAndRenamingTakeTheirIntervalAsOneStep)
{
    // 4,5 and 2,6 have numbers inside the interval 5 to 9 but belong to other groups, so they must
    // stay. 3,4 and 3,10 lie just outside it, while 3,5 and 3,9 sit on its ends and must go.
    const QList<KV::SubItem> start{{3, 4}, {3, 5}, {3, 7}, {3, 9}, {3, 10}, {4, 5}, {2, 6}};
    SoundEditorRig rig;
    rig.show(archiveOf(start), 1);
    ModalScript deleting;
    deleting.then([](QWidget* window) {
        // Sound 1 is selected, identified 3,5, and the dialog has to open with its group filled
        // in.
        EXPECT_EQ(child<QSpinBox>(window, "Grp")->value(), 3);
        child<QRadioButton>(window, "Intervall")->setChecked(true);
        child<QSpinBox>(window, "Start")->setValue(5);
        child<QSpinBox>(window, "End")->setValue(9);
        clickOk(window);
    });
    run(rig, "snd_delete_grp", deleting);
    EXPECT_EQ(rig.identifiers(), (QList<KV::SubItem>{{3, 4}, {3, 10}, {4, 5}, {2, 6}}));
    // A single undo has to bring back all three deleted sounds at their old places.
    rig.editor->undo();
    EXPECT_EQ(rig.identifiers(), start);

    ModalScript renaming;
    renaming.then([](QWidget* window) {
        EXPECT_EQ(window->windowTitle(), QStringLiteral("Rename group"));
        // No interval is set here, so the whole of group 3 moves. 3,5 becomes 4,5 although that
        // identifier exists already: renaming keeps both and asks nothing.
        child<QSpinBox>(window, "Grp_2")->setValue(4);
        clickOk(window);
    });
    run(rig, "snd_rename_grp", renaming);
    EXPECT_EQ(rig.identifiers(), (QList<KV::SubItem>{{4, 4}, {4, 5}, {4, 7}, {4, 9}, {4, 10}, {4, 5}, {2, 6}}));
    rig.editor->undo();
    EXPECT_EQ(rig.identifiers(), start);

    ModalScript cancelled;
    cancelled.cancel();
    run(rig, "snd_delete_grp", cancelled);
    EXPECT_EQ(rig.identifiers(), start);
}

TEST(SoundFileEditor, FieldsShowAndChangeTheSelectedSound)
{
    SoundEditorRig rig;
    rig.show(archiveOf({{1, 2}, {5, 6}}), 1);
    auto* group = rig.widget<QSpinBox>("snd_grp");
    auto* number = rig.widget<QSpinBox>("snd_num");
    ASSERT_TRUE(group && number);
    EXPECT_EQ(group->value(), 5);
    EXPECT_EQ(number->value(), 6);
    EXPECT_TRUE(number->isEnabled());
    // The two fields are separate edits, so two undos are needed below to get back to 5,6.
    number->setValue(9);
    group->setValue(7);
    EXPECT_EQ(rig.identifiers(), (QList<KV::SubItem>{{1, 2}, {7, 9}}));
    rig.sounds->undo();
    rig.sounds->undo();
    EXPECT_EQ(rig.identifiers(), (QList<KV::SubItem>{{1, 2}, {5, 6}}));

    // With no sound to show, the fields fall back to 0 and the group can't be edited.
    SoundEditorRig empty;
    empty.show(archiveOf({}));
    group = empty.widget<QSpinBox>("snd_grp");
    EXPECT_EQ(group->value(), 0);
    EXPECT_EQ(empty.widget<QSpinBox>("snd_num")->value(), 0);
    EXPECT_FALSE(group->isEnabled());
}

TEST(SoundFileEditor, GroupNavigation)
{
    SoundEditorRig rig;
    rig.show(archiveOf({{1, 0}, {1, 1}, {2, 0}, {3, 0}}), 1);
    struct Step
    {
        const char* action;
        int expected;
    };
    // From sound 1 the steps go to the first sound of groups 2 and 3 and then wrap round to 0.
    // Going back from the first group stays at 0 instead of wrapping. The last step, from 2 back
    // to 0, shows that a group is entered at its first sound, not at the nearest one, 1.
    for (const Step& step : {Step{"snd_next_grp", 2}, Step{"snd_next_grp", 3}, Step{"snd_next_grp", 0},
                             Step{"snd_prev_grp", 0}, Step{"snd_next_grp", 2}, Step{"snd_prev_grp", 0}}) {
        rig.trigger(step.action);
        EXPECT_EQ(rig.sounds->selected(), step.expected) << step.action;
        EXPECT_EQ(rig.widget<QSpinBox>("snd_grp")->value(), rig.identifiers().at(step.expected).group);
    }
}

// An export read back: inserted after the selected sound, or at 0 into an empty archive,
// the first imported sound selected.
TEST(SoundFileEditor, ExportAndImportPlaceTheSounds)
{
    QTemporaryDir dir;
    const QString kve = dir.filePath(QStringLiteral("all.kve"));
    {
        // The source rig lives in its own block, so it is gone before the import and the sounds
        // can come from the exported files alone.
        SoundEditorRig source;
        source.show(archiveOf({{1, 0}, {1, 1}, {2, 0}}));
        ModalScript script;
        script.then(clickOk);
        script.pick({kve});
        run(source, "snd_export", script);
        EXPECT_EQ(source.ui.jobs, QStringList{QStringLiteral("Exporting sounds...")});
        // The folder of the chosen file is remembered as an option, and not the file name.
        EXPECT_EQ(source.ui.options.value(QStringLiteral("snd_path")).toString(), QDir(dir.path()).absolutePath());
    }
    struct Case
    {
        QList<KV::SubItem> archive;
        unsigned selected;
        QList<KV::SubItem> expected;
        int selectedAfter;
    };
    // With 7,1 selected the three sounds go in at index 2, pushing 7,2 from 2 to 5, and the
    // selection moves to 2.
    const Case cases[] = {
        {{}, 0, {{1, 0}, {1, 1}, {2, 0}}, 0},
        {{{7, 0}, {7, 1}, {7, 2}}, 1, {{7, 0}, {7, 1}, {1, 0}, {1, 1}, {2, 0}, {7, 2}}, 2},
    };
    for (const Case& c : cases) {
        SoundEditorRig rig;
        rig.show(archiveOf(c.archive), c.selected);
        ModalScript script;
        script.pick({kve});
        run(rig, "snd_import", script);
        EXPECT_EQ(rig.identifiers(), c.expected);
        EXPECT_EQ(rig.sounds->selected(), c.selectedAfter);
        // The first sound exported was 1,0, whose ramp archiveOf() started at 1 * 100 + 0 = 100.
        EXPECT_EQ(rig.sounds->at(unsigned(c.selectedAfter))->sampleData(), ramp(50, 100).data);
    }
}

// Every fixture archive, edited in the editor (a number, a group interval deleted, samples
// silenced) and saved, reads back with the edits and every other sound as it was.
TEST(SoundFileEditor, SavedEditsReloadWithTheOtherSoundsUntouched)
{
    QDirIterator it(KVTest::fixturePath(QString()), {QStringLiteral("*.snd")}, QDir::Files, QDirIterator::Subdirectories);
    QTemporaryDir dir;
    KV::FileSystemArchive& archive = *KV::FileSystemArchive::instance();
    int checked = 0;
    while (it.hasNext()) {
        const QString path = it.next();
        SCOPED_TRACE(qPrintable(path));
        auto* pristine = new MSounds(100);
        ASSERT_TRUE(pristine->fromFile(archive, path, 0, nullptr));
        // Three sounds are the least that work: number 0 is renumbered, number 1 silenced and the
        // last one deleted. The list isn't with a rig yet, so it is deleted here; after show() the
        // rig does that.
        if (pristine->count() < 3) {
            delete pristine;
            continue;
        }
        SoundEditorRig rig;
        rig.show(pristine, 0);
        const unsigned count = pristine->count();
        struct Snapshot
        {
            KV::SubItem id;
            KV::SampleInfo info;
            QByteArray data;
        };
        // Copied before the first edit, as the list itself is changed below and can't serve as the
        // reference.
        QList<Snapshot> before;
        for (unsigned i = 0; i < count; ++i)
            before << Snapshot{pristine->at(i)->item(), pristine->at(i)->sampleInformation(),
                               pristine->at(i)->sampleData()};
        // Sound 0 gets a number no other sound has.
        rig.widget<QSpinBox>("snd_num")->setValue(1000000);
        // The last sound goes through a group interval of its own number.
        rig.sounds->setSelected(count - 1);
        rig.editor->navigateTo(count - 1, 0);
        const KV::SubItem last = before.last().id;
        ModalScript deleting;
        deleting.then([last](QWidget* window) {
            child<QSpinBox>(window, "Grp")->setValue(last.group);
            child<QRadioButton>(window, "Intervall")->setChecked(true);
            child<QSpinBox>(window, "Start")->setValue(last.number);
            child<QSpinBox>(window, "End")->setValue(last.number);
            clickOk(window);
        });
        run(rig, "snd_delete_grp", deleting);
        int removed = 0;
        // Several sounds may share the last one's identifier, and the interval takes them all, so
        // they are counted instead of assuming one.
        for (const Snapshot& s : before)
            removed += s.id == last ? 1 : 0;
        ASSERT_EQ(rig.sounds->count(), count - unsigned(removed));
        // Sound 1's frames silenced through the waveform and kept.
        rig.editor->navigateTo(1, 0);
        rig.trigger("snd_select_all");
        rig.trigger("snd_fill_silence");
        rig.trigger("snd_save_changes");

        const QString saved = dir.filePath(QStringLiteral("out%1.snd").arg(checked));
        ASSERT_TRUE(rig.sounds->toFile(archive, saved, 0, nullptr));
        auto* back = new MSounds(100);
        ASSERT_TRUE(back->fromFile(archive, saved, 0, nullptr));
        // Two positions run side by side: i over the snapshots, at over the reloaded list. A
        // deleted snapshot advances i alone, so at falls behind by one for each.
        unsigned at = 0;
        for (int i = 0; i < before.size(); ++i) {
            if (before.at(i).id == last)
                continue;
            ASSERT_LT(at, back->count());
            const MSound* sound = back->at(at++);
            const Snapshot& s = before.at(i);
            EXPECT_EQ(sound->sampleInformation(), s.info) << i;
            if (i == 0) {
                EXPECT_EQ(sound->item(), (KV::SubItem{s.id.group, 1000000}));
            } else {
                EXPECT_EQ(sound->item(), s.id) << i;
            }
            if (i == 1) {
                // Samples of up to 8 bits are unsigned with their midpoint at 0x80, while wider
                // ones are signed and silent at 0. The size must not change.
                const char silence = s.info.bits <= 8 ? char(0x80) : char(0);
                EXPECT_EQ(sound->sampleData(), QByteArray(s.data.size(), silence));
            } else {
                EXPECT_EQ(sound->sampleData(), s.data) << i;
            }
        }
        // Catches sounds left over at the end of the reloaded list, which the loop wouldn't reach.
        EXPECT_EQ(at, back->count());
        delete back;
        ++checked;
    }
    // Without a minimum the test would pass when no fixture is found or all of them are too small.
    EXPECT_GE(checked, 3);
}

TEST(SoundFileEditor, EngineMakesItOnTheSoundWorkspaceWithItsMenu)
{
    SoundEditorTest::SoundInterface ui;
    KV::SoundWorkspace workspace(ui);
    // Set before the engine is initialised, since defaultWorkspace() returns this pointer and
    // would otherwise give null.
    ui.sound = &workspace;
    QVector<KV::Editor*> editors;
    QVector<KV::ExtraEditor*> extras;
    QVector<KV::Workspace*> workspaces;
    MEngine::instance(QStringLiteral("mugen"))->initializeInterface(editors, extras, workspaces);
    ASSERT_EQ(editors.size(), 1);
    auto* editor = qobject_cast<MSoundFileEditor*>(editors.first());
    ASSERT_NE(editor, nullptr);
    EXPECT_STREQ(editor->name(), "sounds");
    EXPECT_EQ(editor->canEditFileType(), 2);
    QStringList entries;
    // Flattens the menu into words, with | for a separator and "menu" for a submenu, so that order
    // and grouping are compared in one go.
    for (const QAction* action : ui.menus.value(QStringLiteral("sounds"))->actions())
        entries << (action->isSeparator() ? QStringLiteral("|") : action->menu() ? QStringLiteral("menu") : action->objectName());
    const QStringList expected = QStringLiteral(
        "snd_new snd_open snd_save snd_saveas | snd_add snd_delete snd_duplicate snd_open_sample snd_save_sample "
        "snd_resample snd_play snd_play_loop snd_pause snd_stop snd_delete_grp snd_rename_grp | menu "
        "snd_remove_selection snd_fill_silence snd_fade_in snd_fade_out | snd_save_changes snd_discard_changes | "
        "snd_export snd_import snd_import_proj").split(QLatin1Char(' '));
    EXPECT_EQ(entries, expected);
    for (const char* name : {"snd_prev_grp", "snd_next_grp", "snd_grp_lb", "snd_grp", "snd_num_lb", "snd_num"})
        EXPECT_TRUE(ui.controlNames.contains(QLatin1String(name))) << name;
    EXPECT_EQ(ui.actions.value(QStringLiteral("snd_delete_grp"))->text(), QStringLiteral("Delete group"));
    for (KV::Editor* made : editors)
        made->release();
    for (KV::ExtraEditor* made : extras)
        made->release();
}
