/*
 * Carries the commands that work on the sound list and on files: add, delete, duplicate, open,
 * save, resample and import. Each makes the editor active, returns early when there is nothing to
 * work on or the user declines, and then changes soundList or writes files. Work on several sounds
 * is enclosed in beginChange and endChange, so no path may leave a function between the two.
 * Afterwards the editor is told through soundCountChanged or selPosChanged. File dialogs start at
 * startFolder, and rememberFolder keeps the folder that was chosen.
 */
#include "kv/sound_editor/editor/soundeditor_p.h"

#include "kv/archive/filesystemarchive.h"
#include "kv/core/interface.h"
#include "kv/core/ktranslator.h"
#include "kv/core/names.h"
#include "kv/core/progressprovider.h"
#include "kv/core/progressstats.h"
#include "kv/media/sound.h"
#include "kv/media/sounds.h"
#include "kv/project/parentproject.h"
#include "kv/project/project.h"
#include "kv/sound_editor/resample.h"
#include "kv/sound_editor/formats/soundfile.h"
#include "kv/sound_editor/editor/resampledlg.h"
#include "kv/sound_editor/editor/sndimportdlg.h"
#include "kv/sound_editor/editor/soundeditor.h"
#include "kv/sound_editor/widgets/soundworkspace.h"
#include "kv/widgets/filedialogs.h"
#include "kv/widgets/itemsdialog.h"

#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QScopedValueRollback>

#include <memory>

namespace KV {

namespace {

const QString s_soundPath = QStringLiteral("snd_path");
const QString s_identifier = QStringLiteral("Identifier");

// Null without an interface or main window; the dialogs then open without a parent.
QWidget* window(const SoundEditor* editor)
{
    return editor->interface() ? editor->interface()->mainWindow() : nullptr;
}

QString openFilter(const Interface* iface)
{
    return iface->trText(7) + QLatin1String(soundFileExtension(SoundSuffixes))
        + QLatin1String(soundFileExtension(SoundOpenFilters));
}

// Null when the interface has no progress provider or the provider makes no job. stepCancelled
// accepts that, and the work then runs on without progress.
ProgressStats* progressJob(const Interface* iface, const QString& label, unsigned maximum)
{
    ProgressProvider* provider = iface->progressProvider();
    ProgressStats* job = provider ? provider->create(label, true) : nullptr;
    if (job)
        job->setMaximum(maximum);
    return job;
}

// One step done; true when the user cancelled.
bool stepCancelled(ProgressStats* job)
{
    if (!job)
        return false;
    job->incrementValue();
    return job->wasCancelled();
}

QString cannotWrite(const QString& fileName)
{
    return SoundEditor::tr("Can't write the file '%1'!").arg(fileName);
}

} // namespace

// Reads the project's options when the list belongs to a project and the interface's otherwise.
// The last sound folder comes first, the project path when that is empty.
QString SoundEditorPrivate::startFolder() const
{
    const Project* project = soundList ? soundList->project() : nullptr;
    const Interface* iface = editor->interface();
    const auto read = [&](const QString& key) {
        return project ? project->option(key).toString() : iface->option(key, QVariant()).toString();
    };
    const QString folder = read(s_soundPath);
    return folder.isEmpty() ? read(QLatin1String(Names::projectPath)) : folder;
}

// Has to choose between project and interface just as startFolder does, or the stored folder would
// not be found again. "/music/fx/hit.wav" stores "/music/fx".
void SoundEditorPrivate::rememberFolder(const QString& fileName) const
{
    const QString folder = QFileInfo(fileName).absolutePath();
    if (Project* project = soundList ? soundList->project() : nullptr)
        project->setOption(s_soundPath, folder, true);
    else
        editor->interface()->setOption(s_soundPath, folder);
}

void SoundEditorPrivate::warnFileError(const QString& text) const
{
    QMessageBox::warning(window(editor), editor->interface()->trText(2), text, QMessageBox::Ok);
}

// Reports its own failures, so callers only skip the file. The sample is meant for use only when
// the result is true.
bool SoundEditorPrivate::decodeFile(const QString& fileName, SoundSample& sample) const
{
    QFile file(fileName);
    // The file name's extension tells loadSound the format. The order matters: the file must be
    // open before it is read, and the frame count means something only after loading. A file
    // without frames counts as failed.
    const bool decoded = file.open(QIODevice::ReadOnly)
        && loadSound(&file, fileExtension(fileName).constData(), sample) && sample.info.numSamples != 0;
    if (!decoded)
        warnFileError(editor->interface()->trText(3).arg(file.fileName()));
    return decoded;
}

// The archive owns the opened device: each path after a successful open gives it back once,
// through discardFile or closeFile.
bool SoundEditorPrivate::saveSoundFile(const Sound& sound, const QString& fileName) const
{
    FileSystemArchive* archive = FileSystemArchive::instance();
    QIODevice* device = archive->openFile(fileName, QIODevice::WriteOnly);
    if (!device)
        return false;
    // A format nobody writes leaves nothing behind: the archive drops what it created.
    if (!saveSound(device, fileExtension(fileName).constData(), sampleOf(sound))) {
        archive->discardFile(device);
        return false;
    }
    // Closing is part of saving, so its result decides whether the file counts as written.
    return archive->closeFile(device);
}

// Asks once for all names that exist, and not at all when none does. No is the default button, so
// a hasty Enter replaces nothing.
bool SoundEditorPrivate::confirmOverwrite(const QStringList& fileNames) const
{
    QStringList existing;
    for (const QString& name : fileNames) {
        if (QFileInfo::exists(name))
            existing << name;
    }
    if (existing.isEmpty())
        return true;
    return QMessageBox::question(window(editor), KTranslator::instance()->trText(241),
                                 SoundEditor::tr("These files already exist:\n%1\nDo you want to replace them?")
                                     .arg(existing.join(QLatin1Char('\n'))),
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        == QMessageBox::Yes;
}

void SoundEditorPrivate::add()
{
    makeActive();
    stopPlayback();
    if (!soundList)
        return;
    Interface* iface = editor->interface();
    const QStringList files = getOpenFileNames(window(editor), KTranslator::instance()->trText(238), startFolder(),
                                               openFilter(iface));
    if (files.isEmpty())
        return;
    rememberFolder(files.first());
    QList<QVariant> ids;
    // Yields one identifier per file, in the same order, since the loop below pairs them by index.
    // Any other count means the add was refused.
    editor->soundIdentifiers(files, ids);
    // Asked before the batch opens: a refused add leaves no empty step in the history.
    if (ids.size() != files.size())
        return;
    const bool batch = files.size() > 1;
    if (batch)
        soundList->beginChange();
    const unsigned oldCount = soundList->count();
    // New sounds go after the selected one, or to 0 in an empty list.
    unsigned position = oldCount ? unsigned(soundList->selected()) + 1 : 0;
    for (int i = 0; i < files.size(); ++i) {
        // The hook leaves a file out with an invalid identifier.
        if (!ids.at(i).isValid())
            continue;
        SoundSample sample;
        // A file that cannot be read or inserted does not move the position, so the next one takes
        // its place without a gap.
        if (decodeFile(files.at(i), sample) && soundList->insert(position, ids.at(i), sample))
            ++position;
    }
    if (batch)
        soundList->endChange();
    // Selects the last sound added: two sounds inserted from position 3 leave it at 5 and select
    // 4. When none was added, position - 1 could wrap below 0.
    if (soundList->count() > oldCount)
        soundList->setSelected(position - 1);
    editor->soundCountChanged();
}

void SoundEditorPrivate::del()
{
    makeActive();
    stopPlayback();
    // The cast also covers a selection of -1: it becomes a huge number and fails the range check.
    if (!soundList || unsigned(soundList->selected()) >= soundList->count())
        return;
    Interface* iface = editor->interface();
    // The question is asked only when the option is set; without it the sound is removed at once.
    if (iface->option(QStringLiteral("confirm_delete"), QVariant()).toBool()
        && QMessageBox::question(window(editor), KTranslator::instance()->trText(239),
                                 SoundEditor::tr("Do you really want to delete the sound?"),
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
               != QMessageBox::Yes)
        return;
    soundList->remove(unsigned(soundList->selected()));
    editor->soundCountChanged();
}

void SoundEditorPrivate::duplicate()
{
    makeActive();
    stopPlayback();
    if (!current)
        return;
    current->duplicate();
    // Relies on the copy standing directly behind its original.
    soundList->setSelected(unsigned(soundList->selected()) + 1);
    editor->soundCountChanged();
}

void SoundEditorPrivate::openSnd()
{
    makeActive();
    stopPlayback();
    if (!current)
        return;
    const QString fileName = getOpenFileName(window(editor), KTranslator::instance()->trText(240), startFolder(),
                                             openFilter(editor->interface()));
    if (fileName.isEmpty())
        return;
    rememberFolder(fileName);
    SoundSample sample;
    if (decodeFile(fileName, sample))
        current->setSampleData(sample.info, sample.data);
    // The selected row is the same as before, so the handler is called by hand to take up the new
    // samples. This also runs when decoding failed.
    selPosChanged(soundList->selected());
}

// Saves the sounds picked in a second dialog. A single one gets the chosen file name; for several,
// that name serves as a pattern.
void SoundEditorPrivate::saveSndAs()
{
    makeActive();
    if (!current)
        return;
    Interface* iface = editor->interface();
    const QString title = KTranslator::instance()->trText(241);
    const QString fileName = getSaveFileName(window(editor), title, startFolder(),
                                             QLatin1String(soundFileExtension(SoundSaveFilters)));
    if (fileName.isEmpty())
        return;
    rememberFolder(fileName);
    // The dialog is given back through release(), not delete, on each way out of the function. A
    // null dialog is not released.
    const std::unique_ptr<ItemsDialog, void (*)(ItemsDialog*)> dialog(
        iface->itemsDialog(window(editor), "snd_save_sample", title, soundList->model(), soundList->selected()),
        [](ItemsDialog* made) { made->release(); });
    if (!dialog || dialog->exec() != QDialog::Accepted)
        return;
    const QModelIndexList rows = dialog->selected();
    if (rows.isEmpty())
        return;
    if (rows.size() == 1) {
        const Sound* sound = soundList->at(unsigned(rows.first().row()));
        if (sound && !saveSoundFile(*sound, fileName))
            warnFileError(cannotWrite(fileName));
        return;
    }
    const QFileInfo chosen(fileName);
    QStringList names;
    for (const QModelIndex& row : rows) {
        // A row without a sound still gets a name, because the save loop pairs rows and names by
        // index.
        const Sound* sound = soundList->at(unsigned(row.row()));
        const QString identifier = sound ? sound->property(s_identifier).toString() : QString();
        // "/out/door.wav" and the identifier "3,7" give "/out/door_3-7.wav". All four texts are
        // filled in by one arg() call, so a percent sign in one of them is not taken for a
        // placeholder.
        names << QStringLiteral("%1/%2_%3.%4")
                     .arg(chosen.path(), chosen.completeBaseName(),
                          QString(identifier).replace(QLatin1Char(','), QLatin1Char('-')), chosen.suffix());
    }
    if (!confirmOverwrite(names))
        return;
    QStringList failed;
    ProgressStats* job = progressJob(iface, title, unsigned(rows.size()));
    for (int i = 0; i < rows.size(); ++i) {
        const Sound* sound = soundList->at(unsigned(rows.at(i).row()));
        if (sound && !saveSoundFile(*sound, names.at(i)))
            failed << names.at(i);
        // Cancelling stops before the next sound; files already written stay.
        if (stepCancelled(job))
            break;
    }
    // cannotWrite puts one pair of quotes around its argument, so the separator closes and reopens
    // them: 'a.wav', 'b.wav'.
    if (!failed.isEmpty())
        warnFileError(cannotWrite(failed.join(QStringLiteral("', '"))));
}

void SoundEditorPrivate::resample()
{
    makeActive();
    stopPlayback();
    if (!current)
        return;
    ResampleDlg dialog(window(editor), soundList->model(), soundList->selected(), sampleInfo);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const SampleInfo target = dialog.info();
    QList<Sound*> chosen;
    // Sounds that already have the target format are left out, so they are neither rewritten nor
    // counted in the progress.
    for (const QModelIndex& row : dialog.selected()) {
        Sound* sound = soundList->at(unsigned(row.row()));
        const SampleInfo info = sound ? sound->sampleInformation() : SampleInfo();
        if (sound && (info.channels != target.channels || info.bits != target.bits || info.rate != target.rate))
            chosen << sound;
    }
    const bool batch = chosen.size() > 1;
    if (batch)
        soundList->beginChange();
    ProgressStats* job = progressJob(editor->interface(), SoundEditor::tr("Resampling..."), unsigned(chosen.size()));
    QStringList failed;
    for (Sound* sound : qAsConst(chosen)) {
        // The conversion works on a separate sample, which is stored in the sound only on success.
        SoundSample sample = sampleOf(*sound);
        // A failed conversion leaves the sound as it was.
        if (resampleSound(sample, target))
            sound->setSampleData(sample.info, sample.data);
        else
            failed << sound->property(s_identifier).toString();
        if (stepCancelled(job))
            break;
    }
    if (batch)
        soundList->endChange();
    {
        // The position control is set with the depth raised, so its reaction is not taken for user
        // input. selPosChanged is then called directly with the depth back to its old value.
        const QScopedValueRollback<int> lock(updateDepth, updateDepth + 1);
        emit setSelPos(soundList->selected());
    }
    selPosChanged(soundList->selected());
    if (!failed.isEmpty())
        warnFileError(SoundEditor::tr("The sounds %1 can't be resampled!").arg(failed.join(QStringLiteral("; "))));
}

// Puts one sound into the list and returns the entry that now holds it, or null when it was
// skipped. The position moves only for an insertion and replaced counts the rest; projImport works
// out its totals from both.
Sound* SoundEditorPrivate::importSound(const Sound& source, const QVariant& identifier, int mode,
                                       unsigned& position, unsigned& replaced)
{
    // AddAsIs does not look for an existing sound, so the same identifier can then occur twice. A
    // negative index means no conflict.
    const int found = mode == ImportInfo::AddAsIs ? -1 : soundList->find(0, identifier);
    bool replace = false;
    if (found >= 0) {
        if (mode == ImportInfo::Skip)
            return nullptr;
        // The user is asked only when the mode is neither Skip nor Replace. Answering No does not
        // drop the sound: it goes on to be inserted as a further one.
        replace = mode == ImportInfo::Replace
            || QMessageBox::question(window(editor), SoundEditor::tr("Conflict resolution!"),
                                     SoundEditor::tr("Sound '%1' already exists, do you want to replace it?")
                                         .arg(identifier.toString()),
                                     QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
                == QMessageBox::Yes;
    }
    if (replace) {
        ++replaced;
        Sound* target = soundList->at(unsigned(found));
        target->setSampleData(source.sampleInformation(), source.sampleData());
        return target;
    }
    // Inserted without an identifier; projImport sets it together with the other properties.
    Sound* added = soundList->insert(position, QVariant(), sampleOf(source));
    ++position;
    return added;
}

void SoundEditorPrivate::projImport()
{
    makeActive();
    stopPlayback();
    Interface* iface = editor->interface();
    if (!soundList || iface->projectCount() < 2) {
        QMessageBox::warning(window(editor), SoundEditor::tr("Warning"),
                             SoundEditor::tr("You can't import from the destination project!"), QMessageBox::Ok);
        return;
    }
    SndImportDlg dialog(iface);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const ImportInfo info = dialog.getInfo();
    // Without a project or its sound list the source is null; each item is then passed over and
    // the final message says that nothing was imported.
    const Sounds* source = info.project ? dynamic_cast<const Sounds*>(info.project->file(Project::Sounds)) : nullptr;
    // The start stays fixed while the position moves on, so their difference is the number of
    // sounds added.
    const unsigned start = soundList->count() ? unsigned(soundList->selected()) + 1 : 0;
    unsigned position = start;
    unsigned replaced = 0;
    soundList->beginChange();
    for (const ImportItem& item : info.items) {
        const Sound* original = source ? source->at(item.index) : nullptr;
        if (!original)
            continue;
        if (original->isEmpty()) {
            warnFileError(iface->trText(4).arg(SoundEditor::tr("sound")).arg(item.index).arg(info.project->name()));
            continue;
        }
        Sound* target = importSound(*original, item.name, info.conflict, position, replaced);
        if (!target)
            continue;
        // Goes by the names the target knows; a property that only the original has is not carried
        // over.
        for (const QString& name : target->propertyNames())
            target->setProperty(name, original->property(name));
        // Comes after the loop, which may just have copied the original's own identifier.
        target->setProperty(s_identifier, item.name);
    }
    soundList->endChange();
    const unsigned added = position - start;
    if (added || replaced) {
        // Selects the first added sound, where add() selects the last. If sounds were only
        // replaced, the selection stays.
        if (added)
            soundList->setSelected(start);
        editor->soundCountChanged();
    }
    const int imported = int(added + replaced);
    QMessageBox::information(window(editor), KTranslator::instance()->trText(154),
                             imported ? SoundEditor::tr("%n sound(s) were imported!", nullptr, imported)
                                      : SoundEditor::tr("No sound imported!"),
                             QMessageBox::Ok);
}

} // namespace KV
