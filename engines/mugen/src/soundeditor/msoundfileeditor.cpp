/*
 * Connects the sound editor's menu entries, fields and dialogs with the sound archive being
 * edited. The constructor declares the actions and fields that lead to the slots here. Commands
 * first make this editor current, then look up the list or the selected sound by a cast from the
 * core types, change it and refresh the view; field edits pass only while this editor's workspace
 * is the current one. In the other direction, soundChanged() sends the shown sound's identifiers
 * to the two fields. Export and import share one remembered folder and report failed files after
 * the transfer.
 */
#include "msoundfileeditor.h"

#include "codeeditors/meditoractions.h"
#include "groupdialogs/delgrp.h"
#include "groupdialogs/expdlg.h"
#include "groupdialogs/groupquestion.h"
#include "groupdialogs/rengrp.h"
#include "media/msound.h"
#include "media/msounds.h"
#include "soundeditor/addedsoundidentifiers.h"
#include "soundeditor/addsom.h"
#include "texts/mtranslator.h"

#include "kv/core/interface.h"
#include "kv/core/names.h"
#include "kv/core/progressprovider.h"
#include "kv/core/progressstats.h"
#include "kv/editor/actiontable.h"
#include "kv/project/project.h"
#include "kv/sound_editor/widgets/soundworkspace.h"
#include "kv/widgets/control.h"
#include "kv/widgets/filedialogs.h"
#include "kv/widgets/menu.h"
#include "kv/widgets/runmodal.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>

#include <functional>

namespace {

const char* const allowSnd[] = {"sounds", nullptr};
const QString soundPath = QStringLiteral("snd_path");
const QString projectPath = QLatin1String(KV::Names::projectPath);

constexpr unsigned exportCaption = 75;
constexpr unsigned importCaption = 76;
constexpr unsigned groupLabel = 109;
constexpr unsigned numberLabel = 110;

// Whether a group command's choice takes the sound.
bool selects(const MSound& sound, int group, bool entireGroup, int start, int end)
{
    // Both ends belong to the interval: group 5 with 10 to 20 takes 5,10 and 5,20 but not 5,21.
    // With entireGroup the interval is ignored.
    return sound.group() == group && (entireGroup || (start <= sound.itemIndex() && sound.itemIndex() <= end));
}

// Calls `change` on every sound the choice takes, from the last position to the first,
// as one undo step.
void forSelected(MSounds& sounds, int group, bool entireGroup, int start, int end,
                 const std::function<void(MSound&, unsigned)>& change)
{
    sounds.beginChange();
    // Counting down lets `change` remove the sound at i: only later positions shift, and those are
    // done. The test reads i before lowering it, so 3 sounds give 2, 1, 0 and an empty list gives
    // no pass.
    for (unsigned i = sounds.count(); i-- > 0;) {
        MSound* sound = sounds.at(i);
        if (sound && selects(*sound, group, entireGroup, start, end))
            change(*sound, i);
    }
    sounds.endChange();
}

AddedSoundIdentifiers::Answer conflictAnswer(QWidget* parent, int group, int number)
{
    // The text names the number first, so %1 takes the number and %2 the group, the reverse of the
    // parameter order.
    return askIndexConflict(parent, MSoundFileEditor::tr("Confict"),
                            MSoundFileEditor::tr("The index %1 of the group %2 is already in use. Do you want to use the "
                                                 "next available index?\nOtherwise, choose Discard to skip this sound or "
                                                 "No to insert as is.")
                                .arg(number)
                                .arg(group));
}

} // namespace

MSoundFileEditor::MSoundFileEditor(KV::SoundWorkspace* workspace) : KV::SoundEditor(workspace)
{
    if (!m_interface)
        return;
    declareActions();
    declareControls();
    // Group navigation has no menu entries.
    using Table = KV::ActionTable;
    const char* on = SIGNAL(enabled(bool));
    Table(*m_interface, allowSnd, MTranslator::instance(), this)
        .make({{Table::ControlOnly, "snd_prev_grp", 111, false, SLOT(prevGrp()), on},
               {Table::ControlOnly, "snd_next_grp", 112, false, SLOT(nextGrp()), on}},
              nullptr);
}

MSoundFileEditor::~MSoundFileEditor() = default;

void MSoundFileEditor::release()
{
    // The editor frees itself here, so the caller's pointer is dead once this returns.
    delete this;
}

void MSoundFileEditor::activate()
{
    KV::SoundEditor::activate();
}

void MSoundFileEditor::deactivate()
{
    KV::SoundEditor::deactivate();
}

void MSoundFileEditor::declareActions()
{
    KV::Menu* menu = m_interface->menu("sounds");
    // Read before this method adds its actions, so value(0) is the first entry already there, or
    // null for an empty or absent menu.
    const QList<QAction*> found = menu ? menu->actions() : QList<QAction*>();
    MEditorActions::declareFileActions(*m_interface, allowSnd, "sounds", "snd", 101, this, true, found.value(0),
                                       MEditorActions::BinaryFiles);
    using Table = KV::ActionTable;
    const char* on = SIGNAL(enabled(bool));
    const Table table(*m_interface, allowSnd, MTranslator::instance(), this);
    // Placed among the core editor's entries below.
    const QList<QAction*> groups =
        table.make({{Table::ControlOnly, "snd_delete_grp", 105, false, SLOT(delGroup()), on},
                    {Table::ControlOnly, "snd_rename_grp", 106, false, SLOT(renameGroup()), on}},
                   nullptr);
    const QList<QAction*> files =
        table.make({{Table::ControlOnly, "snd_export", 107, false, SLOT(fileExport()), on},
                    {Table::ControlOnly, "snd_import", 108, false, SLOT(fileImport()), SIGNAL(visible(bool))}},
                   nullptr);
    if (!menu)
        return;
    // The entries are read again because the list taken above predates the file actions declared
    // since.
    const QList<QAction*> entries = menu->actions();
    // The groups go before the entry that follows "snd_stop". When "snd_stop" is last, value()
    // gives null and insertActions() appends; when it is not in the menu, indexOf() gives -1 and
    // the groups go before the first entry.
    QAction* afterStop = entries.value(entries.indexOf(m_interface->action("snd_stop")) + 1);
    menu->insertActions(afterStop, groups);
    menu->insertActions(m_interface->action("snd_import_proj"), files);
}

void MSoundFileEditor::declareControls()
{
    using KV::Control;
    using KV::WidgetControl;
    const auto label = [this](const char* name, unsigned textId) {
        const WidgetControl head = WidgetControl::make(Control::Label);
        m_interface->control(QLatin1String(name),
                             WidgetControl::Text::make(head, MTranslator::instance(), textId).declaration());
    };
    // `slot` receives the user's edits, and `setter` is the signal by which the editor puts a
    // value into the field.
    const auto spinBox = [this](const char* name, const char* slot, const char* setter) {
        const WidgetControl head = WidgetControl::make(Control::SpinBox, this, slot, setter, SIGNAL(enabled(bool)));
        m_interface->control(QLatin1String(name), WidgetControl::SpinBox::make(head, 0, 2147483647).declaration());
    };
    label("snd_grp_lb", groupLabel);
    spinBox("snd_grp", SLOT(grpChanged(int)), SIGNAL(setGroup(int)));
    label("snd_num_lb", numberLabel);
    spinBox("snd_num", SLOT(numChanged(int)), SIGNAL(setNumber(int)));
}

void MSoundFileEditor::soundIdentifiers(const QStringList& files, QList<QVariant>& ids)
{
    QWidget* window = m_interface ? m_interface->mainWindow() : nullptr;
    const KV::Sounds* list = sounds();
    AddSomInfo info;
    if (!list || !KV::runModal(new AddSom(window, true), [&info](AddSom& dialog) { info = dialog.getInfo(); }))
        return;
    // One object serves all files so that the running number carries over from file to file.
    AddedSoundIdentifiers identifiers(
        *list, info, [window](const QString& fileName) { return askGroupOfFile(window, fileName); },
        [window](int group, int number) { return conflictAnswer(window, group, number); });
    for (const QString& file : files) {
        const std::optional<KV::SubItem> id = identifiers.next(file);
        // The invalid entry keeps the appended ids in step with the files, so an id can be matched
        // to its file by place.
        ids << (id ? QVariant::fromValue(*id) : QVariant());
    }
}

void MSoundFileEditor::soundChanged(KV::Sound* sound)
{
    KV::SoundEditor::soundChanged(sound);
    // A null sound, or one of another type, gives null here and both fields fall back to 0.
    const auto* shown = dynamic_cast<const MSound*>(sound);
    emit setGroup(shown ? shown->group() : 0);
    emit setNumber(shown ? shown->itemIndex() : 0);
}

void MSoundFileEditor::delGroup()
{
    // Switching comes first because the list and the selection are looked up afterwards.
    makeCurrent();
    MSounds* list = soundList();
    // The selection only presets the group in the dialog; the group deleted is the one the dialog
    // returns.
    const MSound* selected = selectedSound();
    DelGrpInfo info;
    if (!list
        || !KV::runModal(new DelGrp(m_interface->mainWindow(), selected ? selected->group() : 0, "snd_delete_grp"),
                     [&info](DelGrp& dialog) { info = dialog.getInfo(); }))
        return;
    forSelected(*list, info.group, info.entireGroup, info.start, info.end,
                [list](MSound&, unsigned position) { list->remove(position); });
    soundCountChanged();
}

void MSoundFileEditor::renameGroup()
{
    makeCurrent();
    MSounds* list = soundList();
    const MSound* selected = selectedSound();
    RenGrpInfo info;
    if (!list || !KV::runModal(new RenGrp(m_interface->mainWindow(), selected ? selected->group() : 0),
                           [&info](RenGrp& dialog) { info = dialog.getInfo(); }))
        return;
    forSelected(*list, info.group, info.entireGroup, info.start, info.end,
                [&info](MSound& sound, unsigned) { sound.setItemGroup(info.newGroup); });
    refreshSound();
}

void MSoundFileEditor::fileExport()
{
    makeCurrent();
    KV::Project* project = m_interface->currentProject();
    MSounds* list = soundList();
    // With no sound list in the editor, the export falls back on the sound file of the current
    // project.
    if (!list && project)
        list = dynamic_cast<MSounds*>(project->file(KV::Project::Sounds));
    int group = -1;
    if (!list || !KV::runModal(new ExpDlg(m_interface->mainWindow(), "snd_export"),
                           [&group](ExpDlg& dialog) { group = dialog.group(); }))
        return;
    const QString file = KV::getSaveFileName(m_interface->mainWindow(), MTranslator::instance()->trText(exportCaption),
                                             startFolder(project),
                                             tr("Korvane Export (*.kve);;Elecbyte SndMaker (*.txt)"));
    if (file.isEmpty())
        return;
    // Stored before the transfer, so the folder is remembered even when the export fails.
    storeFolder(project, file);
    KV::ProgressStats* job = m_interface->progressProvider()->create(tr("Exporting sounds..."), false);
    const MSounds::TransferResult result = list->exportToFiles(file, group, job);
    // When the chosen file itself could not be opened, its own name is reported in place of a list
    // of failed files.
    if (!result.ok())
        reportFailure(tr("Export"), result.opened ? result.failedFiles : QStringList{file});
}

void MSoundFileEditor::fileImport()
{
    makeCurrent();
    MSounds* list = soundList();
    if (!list)
        return;
    // The list's own project is used here, not the interface's current one as in fileExport().
    KV::Project* project = list->project();
    const QString file = KV::getOpenFileName(m_interface->mainWindow(), MTranslator::instance()->trText(importCaption),
                                             startFolder(project), tr("Korvane Export (*.kve)"));
    if (file.isEmpty())
        return;
    storeFolder(project, file);
    // Kept for the comparison after the import: 10 before and 13 after means three sounds came in
    // and `position` holds the first.
    const unsigned before = list->count();
    // Imports go right after the selection: with sound 4 selected the first one lands at 5. An
    // empty list takes position 0 without asking for a selection, and a selection of -1 would wrap
    // round to 0 as well.
    const unsigned position = before == 0 ? 0 : unsigned(list->selected()) + 1;
    KV::ProgressStats* job = m_interface->progressProvider()->create(tr("Importing sounds..."), false);
    const MSounds::TransferResult result = list->importFromFiles(file, int(position), MSounds::AskConflict, job);
    // The first imported sound; the old selection when nothing came in.
    if (list->count() > before)
        list->setSelected(position);
    // The view is brought up to date before a failure is reported, since part of the sounds may
    // have come in.
    soundCountChanged();
    refreshSound();
    if (!result.ok())
        reportFailure(tr("Import"), result.opened ? result.failedFiles : QStringList{file});
}

void MSoundFileEditor::prevGrp()
{
    makeCurrent();
    // previousGroup() gives a list position, which is selected directly; without a selected sound
    // nothing moves.
    if (const MSound* sound = selectedSound())
        selectPosition(sound->previousGroup());
}

void MSoundFileEditor::nextGrp()
{
    makeCurrent();
    if (const MSound* sound = selectedSound())
        selectPosition(sound->nextGroup());
}

void MSoundFileEditor::grpChanged(int value)
{
    // Edits reach the sound only through editableSound(), so a change that arrives while the field
    // may not be written is dropped.
    if (MSound* sound = editableSound())
        sound->setItemGroup(value);
}

void MSoundFileEditor::numChanged(int value)
{
    if (MSound* sound = editableSound())
        sound->setItemIndex(value);
}

void MSoundFileEditor::makeCurrent()
{
    if (m_interface && m_interface->currentEditor() != this)
        m_interface->switchEditor(this);
}

MSounds* MSoundFileEditor::soundList() const
{
    return dynamic_cast<MSounds*>(sounds());
}

MSound* MSoundFileEditor::selectedSound() const
{
    return dynamic_cast<MSound*>(currentSound());
}

MSound* MSoundFileEditor::editableSound() const
{
    // The first test fails while field edits are barred; the second keeps an edit out of this
    // editor's sound while another workspace is current.
    if (!canChangeFieldValue() || m_interface->currentWorkspace() != workspace)
        return nullptr;
    return selectedSound();
}

void MSoundFileEditor::selectPosition(unsigned position)
{
    if (MSounds* list = soundList())
        list->setSelected(position);
    refreshSound();
}

QString MSoundFileEditor::startFolder(const KV::Project* project) const
{
    // Options come from the project when there is one, else from the interface, the same choice
    // storeFolder() makes when writing.
    const auto option = [this, project](const QString& key) {
        return (project ? project->option(key) : m_interface->option(key, QVariant())).toString();
    };
    const QString folder = option(soundPath);
    // Until a sound folder has been stored, the dialogs start in the folder of the project path
    // option.
    return folder.isEmpty() ? option(projectPath) : folder;
}

void MSoundFileEditor::storeFolder(KV::Project* project, const QString& file)
{
    // Only the folder of the chosen file is kept, in absolute form: for "/a/b/c.kve" that is
    // "/a/b".
    const QString folder = QFileInfo(file).absolutePath();
    if (project)
        project->setOption(soundPath, folder, true);
    else
        m_interface->setOption(soundPath, folder);
}

void MSoundFileEditor::reportFailure(const QString& title, const QStringList& files) const
{
    QStringList names;
    for (const QString& file : files)
        names << QDir::toNativeSeparators(file);
    QMessageBox::warning(m_interface->mainWindow(), title,
                         tr("These files could not be written or read:\n%1").arg(names.join(QLatin1Char('\n'))));
}
