/*
 * Checks the editing model of a sound archive: inserting, moving, changing and removing sounds
 * with undo and redo, searching by identifier, and exchanging sounds with WAV files through a
 * definition or list file. Tests build an archive with an undo limit, edit it through its own
 * methods or its MSound objects, then compare positions, identifiers and sample bytes after each
 * undo. Undo steps are the unit that matters here, as several tests depend on which edits merge
 * into one step and which stay apart.
 */
#include "media/msound.h"
#include "media/msounds.h"

#include "kv/project/simplemessages.h"
#include "support/askinginterface.h"
#include "support/kvtest.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Deletes the archive first and then has ProgressiveDeleter finish at once, so that nothing it
// still holds is carried into the next test.
struct SoundsRelease
{
    void operator()(MSounds* sounds) const
    {
        delete sounds;
        KV::ProgressiveDeleter::deleteAll();
    }
};
using SoundsPtr = std::unique_ptr<MSounds, SoundsRelease>;

// One channel of 8 bits means one byte per sample, so the sample count equals the byte count:
// "new" has 3 samples. The bytes need not be real audio, as they are only compared.
KV::SoundSample pcm8000(const QByteArray& bytes)
{
    KV::SoundSample s;
    s.info.channels = 1;
    s.info.bits = 8;
    s.info.rate = 8000;
    s.info.numSamples = quint32(bytes.size());
    s.data = bytes;
    return s;
}

QList<KV::SubItem> identifiers(const MSounds& sounds)
{
    QList<KV::SubItem> out;
    for (unsigned i = 0; i < sounds.count(); ++i)
        out << sounds.at(i)->item();
    return out;
}

} // namespace

TEST(MSounds, InsertBeyondTheEndUndoesAndRedoesOnce)
{
    SoundsPtr sounds(new MSounds(10));
    sounds->insert(0, KV::SubItem{1, 0}, pcm8000("a"));
    // Position 99 is past the end, so the sound lands at position 1. Redo must put the same object
    // back there, and the second round shows that repeating it adds nothing.
    MSound* late = sounds->insert(99, KV::SubItem{2, 0}, pcm8000("b"));
    EXPECT_EQ(sounds->count(), 2u);
    sounds->undo();
    EXPECT_EQ(sounds->count(), 1u);
    sounds->redo();
    sounds->undo();
    sounds->redo();
    ASSERT_EQ(sounds->count(), 2u);
    EXPECT_EQ(sounds->at(1), late);
}

TEST(MSounds, CommandsUndoAndRedo)
{
    SoundsPtr sounds(new MSounds(10));
    sounds->insert(0, KV::SubItem{1, 0}, pcm8000("a"));
    sounds->insert(1, KV::SubItem{2, 0}, pcm8000("b"));
    sounds->move(0, 1);
    EXPECT_EQ(identifiers(*sounds), (QList<KV::SubItem>{{2, 0}, {1, 0}}));
    sounds->at(0)->setSampleData(pcm8000("new").info, "new");
    EXPECT_EQ(sounds->at(0)->sampleData(), "new");
    sounds->remove(1);
    EXPECT_EQ(sounds->count(), 1u);
    // Two steps are taken back, the removal and then the sample change, but not the move: position
    // 0 still holds sound 2,0, now with its first bytes "b". The third undo below reverses the
    // move.
    sounds->undo();
    sounds->undo();
    EXPECT_EQ(sounds->at(0)->sampleData(), "b");
    sounds->undo();
    EXPECT_EQ(identifiers(*sounds), (QList<KV::SubItem>{{1, 0}, {2, 0}}));
    // The duplicate joins the archive itself, which raises the count to 3.
    KV::Sound* copy = sounds->at(1)->duplicate();
    EXPECT_EQ(sounds->count(), 3u);
    EXPECT_TRUE(copy->isEqualTo(sounds->at(1)));
    sounds->clear();
    EXPECT_EQ(sounds->count(), 0u);
    // Clearing is a single step, so one undo brings all three sounds back.
    sounds->undo();
    EXPECT_EQ(sounds->count(), 3u);
}

TEST(MSounds, IdentifierStepsMergeIntoOneUndoStep)
{
    SoundsPtr sounds(new MSounds(10));
    MSound* sound = sounds->insert(0, KV::SubItem{1, 0}, pcm8000("a"));
    // Index steps of one (0 to 5) and group changes that append a digit (1 to 12 to 123) all join
    // one step. A single undo therefore returns to 1,0 without removing the sound, and redo goes
    // straight to 123,5.
    for (int i = 1; i <= 5; ++i)
        sound->setItemIndex(i);
    sound->setItemGroup(12);  // 1 -> 12: a digit typed
    sound->setItemGroup(123);
    sounds->undo();
    EXPECT_EQ(sound->item(), (KV::SubItem{1, 0}));
    sounds->redo();
    EXPECT_EQ(sound->item(), (KV::SubItem{123, 5}));

    MSound* other = sounds->insert(1, KV::SubItem{12, 0}, pcm8000("b"));
    // Neither change joins the one before it, so each needs its own undo: the first returns to
    // 15,0 and the second to 12,0.
    other->setItemGroup(15);  // 12 -> 15: neither a step nor a digit
    other->setItemIndex(5);   // a jump of 5
    sounds->undo();
    EXPECT_EQ(other->item(), (KV::SubItem{15, 0}));
    sounds->undo();
    EXPECT_EQ(other->item(), (KV::SubItem{12, 0}));
}

TEST(MSounds, BatchesReportOnce)
{
    SoundsPtr sounds(new MSounds(10));
    QSignalSpy changed(sounds.get(), &KV::OrganizableObject::changed);
    // Batches nest: the inner endChange reports nothing, and only the outer one emits the signal.
    // The four inserts also form one undo step.
    sounds->beginChange();
    sounds->beginChange();
    for (int i = 0; i < 4; ++i)
        sounds->insert(unsigned(i), KV::SubItem{i, 0}, pcm8000("a"));
    sounds->endChange();
    EXPECT_EQ(changed.count(), 0);
    sounds->endChange();
    ASSERT_EQ(changed.count(), 1);
    EXPECT_TRUE(changed.at(0).at(0).toBool());
    sounds->undo();
    EXPECT_EQ(sounds->count(), 0u);
}

TEST(MSounds, WithoutUndoEveryEditIsModified)
{
    // With an undo limit of 0 no history is kept. Each edit emits modified, and the undo at the
    // end changes nothing; had it worked, the removed sound would be back.
    SoundsPtr sounds(new MSounds(0));
    QSignalSpy modified(sounds.get(), &KV::OrganizableObject::modified);
    sounds->insert(0, KV::SubItem{1, 0}, pcm8000("a"));
    sounds->remove(0);
    EXPECT_EQ(modified.count(), 2);
    sounds->undo();
    EXPECT_EQ(sounds->count(), 0u);
}

TEST(MSounds, FindAndGroups)
{
    SoundsPtr sounds(new MSounds(10));
    const KV::SubItem ids[] = {{1, 0}, {1, 1}, {2, 0}, {2, 1}, {3, 0}};
    for (const KV::SubItem& id : ids)
        sounds->insert(sounds->count(), id, pcm8000("a"));
    // The search begins at the position given first and returns a position. Text that is no
    // identifier gives -1, and so does a start past the end.
    EXPECT_EQ(sounds->find(0, QStringLiteral("2,1")), 3);
    EXPECT_EQ(sounds->find(0, QStringLiteral("2,x")), -1);
    EXPECT_EQ(sounds->find(9, QStringLiteral("2,1")), -1);
    // Both neighbours are positions of a group's first sound: from 3,0 at position 4 the previous
    // group begins at 2. The first group has no previous one and the last no next one, and both
    // then give 0.
    EXPECT_EQ(sounds->at(2)->previousGroup(), 0u);
    EXPECT_EQ(sounds->at(4)->previousGroup(), 2u);
    EXPECT_EQ(sounds->at(0)->nextGroup(), 2u);
    EXPECT_EQ(sounds->at(4)->nextGroup(), 0u);
    // Text that does not parse leaves the identifier as it was, while "-7,9" is taken with the
    // sign dropped.
    sounds->at(0)->setProperty(QStringLiteral("Identifier"), QStringLiteral("g -7, 9"));
    EXPECT_EQ(sounds->at(0)->item(), (KV::SubItem{1, 0}));
    sounds->at(0)->setProperty(QStringLiteral("Identifier"), QStringLiteral("-7,9"));
    EXPECT_EQ(sounds->at(0)->item(), (KV::SubItem{7, 9}));
}

TEST(MSounds, ExportAndImportRoundTrip)
{
    QTemporaryDir dir;
    SoundsPtr sounds(new MSounds(10));
    sounds->insert(0, KV::SubItem{1, 0}, pcm8000("first"));
    sounds->insert(1, KV::SubItem{1, 1}, pcm8000("second"));
    sounds->insert(2, KV::SubItem{2, 0}, pcm8000("third"));
    // A sound without samples is left out of the export, so four sounds give three entries.
    sounds->insert(3, KV::SubItem{3, 0}, KV::SoundSample());

    const QString kve = dir.filePath(QStringLiteral("all.kve"));
    const MSounds::TransferResult written = sounds->exportToFiles(kve, 0, nullptr);
    EXPECT_TRUE(written.ok());
    const QByteArray text = KVTest::readFile(kve);
    EXPECT_TRUE(text.startsWith("\n[SoundDef]\ngroup = 1\nsample = 0\nfile = 1-0.wav\n"));
    EXPECT_EQ(text.count("[SoundDef]"), 3);
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("1-1.wav"))));

    const QString txt = dir.filePath(QStringLiteral("x.txt"));
    EXPECT_TRUE(sounds->exportToFiles(txt, 1, nullptr).ok());
    // The list begins with its own base name, followed by three lines for each sound: file name,
    // group and index. With 1 as the argument only the sounds of group 1 are listed; with -1
    // below, 2-0 follows as well.
    EXPECT_EQ(KVTest::readFile(txt), "x\n1-0.wav\n1\n0\n1-1.wav\n1\n1\n");
    const QString every = dir.filePath(QStringLiteral("every.txt"));
    EXPECT_TRUE(sounds->exportToFiles(every, -1, nullptr).ok());
    EXPECT_EQ(KVTest::readFile(every), "every\n1-0.wav\n1\n0\n1-1.wav\n1\n1\n2-0.wav\n2\n0\n");
    // only the exact suffix "txt" is the sound-maker list
    const QString upper = dir.filePath(QStringLiteral("y.TXT"));
    EXPECT_TRUE(sounds->exportToFiles(upper, 1, nullptr).ok());
    EXPECT_TRUE(KVTest::readFile(upper).startsWith("\n[SoundDef]"));

    SoundsPtr back(new MSounds(10));
    EXPECT_TRUE(back->importFromFiles(kve, -1, MSounds::AskConflict, nullptr).ok());
    EXPECT_EQ(identifiers(*back), (QList<KV::SubItem>{{1, 0}, {1, 1}, {2, 0}}));
    EXPECT_EQ(back->at(1)->sampleData(), "second");
    // The whole import is one undo step. The redo brings the three sounds back for the conflict
    // checks that follow.
    back->undo();
    EXPECT_EQ(back->count(), 0u);
    back->redo();

    // All three identifiers are taken by now. Skipping keeps 3 sounds, inserting makes 6 with a
    // warning for each repeated identifier, and replacing keeps 6 while position 0 gets its
    // exported samples back.
    back->importFromFiles(kve, -1, MSounds::SkipConflict, nullptr);
    EXPECT_EQ(back->count(), 3u);
    back->importFromFiles(kve, -1, MSounds::InsertConflict, nullptr);
    EXPECT_EQ(back->count(), 6u);
    EXPECT_EQ(back->fileMessages()->count(KV::Message::Warning), 3);
    back->at(0)->setSampleData(pcm8000("x").info, "x");
    back->importFromFiles(kve, 0, MSounds::ReplaceConflict, nullptr);
    EXPECT_EQ(back->count(), 6u);
    EXPECT_EQ(back->at(0)->sampleData(), "first");
}

TEST(MSounds, ExportNamesTheFilesThatFailed)
{
    QTemporaryDir dir;
    SoundsPtr sounds(new MSounds(10));
    sounds->insert(0, KV::SubItem{1, 0}, pcm8000("first"));
    sounds->insert(1, KV::SubItem{1, 1}, pcm8000("second"));
    // a folder where a WAV file should go
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("1-1.wav/inside")));
    // The definition file itself can be written, so the export counts as opened, and only the WAV
    // file blocked by the folder is listed as failed.
    const MSounds::TransferResult result =
        sounds->exportToFiles(dir.filePath(QStringLiteral("all.kve")), 0, nullptr);
    EXPECT_TRUE(result.opened);
    EXPECT_EQ(result.failedFiles, QStringList{dir.filePath(QStringLiteral("1-1.wav"))});

    // Here the definition file's own path is a folder, so nothing can be opened and ok() is false
    // as well.
    const MSounds::TransferResult unopened =
        sounds->exportToFiles(dir.filePath(QStringLiteral("1-1.wav/inside")), 0, nullptr);
    EXPECT_FALSE(unopened.opened);
    EXPECT_FALSE(unopened.ok());
}

TEST(MSounds, ImportReadsKeysAsTheDefinitionLanguageDoes)
{
    QTemporaryDir dir;
    SoundsPtr source(new MSounds(10));
    source->insert(0, KV::SubItem{1, 0}, pcm8000("wave"));
    ASSERT_TRUE(source->exportToFiles(dir.filePath(QStringLiteral("w.kve")), 0, nullptr).ok());
    const QString path = dir.filePath(QStringLiteral("hand.kve"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The first section shows that key case, trailing spaces and comments do not matter, and that
    // "Number" and "wavfile" work like "sample" and "file". The other two sections name no sample
    // number and add no sound.
    file.write("; made by hand\n[SoundDef] ; first\nGROUP = 3\nNumber = 4\nwavfile = 1-0.wav \n"
               "[SoundDef]\ngroup = 5\nvolume = 2\nfile = 1-0.wav\n"
               "[SoundDef]\ngroup = 6\nfile = 1-0.wav\n");
    file.close();
    SoundsPtr target(new MSounds(10));
    EXPECT_TRUE(target->importFromFiles(path, -1, MSounds::AskConflict, nullptr).ok());
    EXPECT_EQ(identifiers(*target), (QList<KV::SubItem>{{3, 4}}));
    EXPECT_EQ(target->at(0)->sampleData(), "wave");
}

TEST(MSounds, ResetAndReloadDropTheHistory)
{
    SoundsPtr sounds(new MSounds(10));
    QSignalSpy removed(sounds.get(), &QAbstractItemModel::rowsRemoved);
    sounds->insert(0, KV::SubItem{1, 0}, pcm8000("a"));
    sounds->insert(1, KV::SubItem{1, 1}, pcm8000("b"));
    sounds->reset();
    EXPECT_EQ(sounds->count(), 0u);
    // Both sounds leave in one removal of rows. After it the archive is unmodified, and undo finds
    // nothing to bring back.
    EXPECT_EQ(removed.count(), 1);
    sounds->undo();
    EXPECT_EQ(sounds->count(), 0u);
    EXPECT_FALSE(sounds->isModified());
}

// The engine does not open an empty SND: saving one is refused with a warning.
TEST(MSounds, CanSaveRefusesAnEmptyArchive)
{
    KVTest::AskingInterface ui(KV::Interface::Ok);
    SoundsPtr sounds(new MSounds(10));
    EXPECT_FALSE(sounds->canSave());
    ASSERT_EQ(ui.questions.size(), 1);
    EXPECT_EQ(ui.questions[0].severity, KV::Interface::Warning);
    EXPECT_EQ(ui.questions[0].title, "Save SND");
    EXPECT_EQ(ui.questions[0].text, "You can't save an empty SND because M.U.G.E.N. will not open it.");
    EXPECT_EQ(ui.questions[0].buttons, unsigned(KV::Interface::Ok));
    sounds->insert(0, KV::SubItem{1, 0}, pcm8000("a"));
    EXPECT_TRUE(sounds->canSave());
    // The count is still 1: saving an archive that has a sound asks nothing.
    EXPECT_EQ(ui.questions.size(), 1);
}
