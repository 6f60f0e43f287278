/*
 * Shows one sound of a sound list in the shared workspace and routes editor commands to the
 * workspace or to the list. Selecting goes through SoundEditorPrivate: its setSelPos signal moves
 * the position bar, the bar reports to selPosChanged, and that calls back soundChanged here to
 * load the sample. While updateDepth is above 0, these steps count as the editor's own updates and
 * not as user input. The workspace and organizer signals are connected in activate and cut in
 * deactivate.
 */
#include "soundeditor.h"

#include "kv/core/interface.h"
#include "kv/core/ktranslator.h"
#include "kv/core/names.h"
#include "kv/core/regexp.h"
#include "kv/media/sound.h"
#include "kv/media/sounds.h"
#include "kv/organizer/organizereditor.h"
#include "kv/project/project.h"
#include "kv/sound_editor/editor/soundeditor_p.h"
#include "kv/sound_editor/widgets/soundworkspace.h"
#include "kv/widgets/menu.h"

#include <QAction>
#include <QMessageBox>
#include <QScopedValueRollback>

namespace KV {

// SoundEditorPrivate's constructor already uses editor->workspace, so the member workspace must
// stay declared before d in the class.
SoundEditor::SoundEditor(SoundWorkspace* workspace)
    : workspace(workspace), d(new SoundEditorPrivate(this))
{
    connect(d.get(), &SoundEditorPrivate::enabled, this, &SoundEditor::enabled);
}

SoundEditor::~SoundEditor() = default;

QAction* SoundEditor::action() const
{
    return m_interface ? m_interface->editorAction(QStringLiteral("editor_snd"), KTranslator::instance(), 237)
                       : nullptr;
}

const char* SoundEditor::name() const
{
    return "sounds";
}

unsigned SoundEditor::areas() const
{
    return EditorPanel | ExtraPanel | ExtraToolBar;
}

void SoundEditor::activate()
{
    m_active = true;
    if (OrganizerEditor* organizer = OrganizerEditor::of(m_interface))
        d->connections << connect(organizer, &OrganizerEditor::itemClicked, d.get(), &SoundEditorPrivate::setPos);
    if (m_interface) {
        const bool show = m_interface->option(QLatin1String(Names::showOrganizer), QVariant()).toBool();
        m_interface->switchExtraEditor(show ? OrganizerEditor::of(m_interface) : nullptr, 0);
        m_interface->switchWorkspace(workspace);
    }
    // Kept in d->connections because the workspace is shared: deactivate has to cut them, or this
    // editor would go on reacting while another one uses the workspace.
    d->connections << connect(workspace, &SoundWorkspace::stateChanged, d.get(), &SoundEditorPrivate::stateChanged)
                   << connect(workspace, &SoundWorkspace::sampleChanged, d.get(), &SoundEditorPrivate::sampleChanged)
                   << connect(workspace, &SoundWorkspace::selectionChanged, d.get(),
                              &SoundEditorPrivate::selectionChanged)
                   << connect(workspace, &SoundWorkspace::currentSampleChanged, d.get(),
                              &SoundEditorPrivate::currSampleChanged)
                   << connect(workspace, &SoundWorkspace::toolChanged, d.get(), &SoundEditorPrivate::currToolChanged);
}

void SoundEditor::deactivate()
{
    m_active = false;
    for (const QMetaObject::Connection& connection : qAsConst(d->connections))
        disconnect(connection);
    d->connections.clear();
}

void SoundEditor::retranslate()
{
    const Translator& texts = *KTranslator::instance();
    if (m_interface)
        trMenu(m_interface->menu("sounds"), texts, 237);
    trMenu(d->selectMenu, texts, 252);
    trMenu(d->effectsMenu, texts, 262);
    if (d->volumeControl)
        d->volumeControl->setToolTip(tr("Volume"));
}

QList<ProjectFile::SearchResult> SoundEditor::find(const RegExp& pattern, unsigned flags)
{
    if (pattern.pattern().isEmpty() || !d->soundList)
        return {};
    const QList<ProjectFile::SearchResult> results = d->soundList->search(pattern, flags);
    // The first hit becomes the selected sound; a hit's line is the index in the list.
    if (!results.isEmpty())
        emit d->setSelPos(int(results.first().line));
    return results;
}

void SoundEditor::replace(const QList<ProjectFile::SearchResult>& results, const QString& text)
{
    Sounds* list = d->soundList;
    if (!list)
        return;
    // Several replacements are bracketed by beginChange and endChange; a single one goes without.
    const bool batch = results.size() > 1;
    if (batch)
        list->beginChange();
    for (const ProjectFile::SearchResult& hit : results) {
        // The results may be older than the list, so a line past its end is skipped.
        if (hit.line < list->count())
            list->at(hit.line)->setProperty(QStringLiteral("Identifier"), RegExp::fillCaptures(text, hit.captures));
    }
    // Loads the selected sound again, as its identifier may be among those replaced.
    d->selPosChanged(list->selected());
    if (batch)
        list->endChange();
}

int SoundEditor::canEditFileType() const
{
    return Project::Sounds;
}

bool SoundEditor::canSwitchOut() const
{
    return canDiscardChanges();
}

void SoundEditor::navigateTo(unsigned index, unsigned)
{
    emit d->setSelPos(int(index));
}

void SoundEditor::setCurrentFile(ProjectFile* file)
{
    d->stopPlayback();
    m_currentFile = file;
    Sounds* old = d->soundList;
    if (old)
        disconnect(old, &OrganizableObject::modified, this, &FileEditor::modified);
    // With no current sound canDiscardChanges returns true unasked, so loading the new list does
    // not prompt for edits of the old one.
    d->current = nullptr;
    d->soundList = dynamic_cast<Sounds*>(file);
    OrganizerEditor* organizer = OrganizerEditor::of(m_interface);
    if (!d->soundList) {
        // The organizer must not keep a list that may go with its project.
        if (organizer && old && organizer->object() == old)
            organizer->setObject(nullptr);
        return;
    }
    connect(d->soundList, &OrganizableObject::modified, this, &FileEditor::modified);
    if (organizer)
        organizer->setObject(d->soundList);
    soundCountChanged();
}

void SoundEditor::cut()
{
    copy();
    d->remSel();
}

void SoundEditor::copy()
{
    d->copyToClipboard();
}

void SoundEditor::paste()
{
    d->pasteFromClipboard();
}

void SoundEditor::undo()
{
    // Sample edits have their own history in the workspace, which goes first; the list's history
    // is reached only when the workspace holds no edits.
    if (workspace->isEdited()) {
        workspace->undo();
    } else if (d->soundList) {
        static_cast<ProjectFile*>(d->soundList)->undo();
        // Undoing may add or remove sounds, so the range and the selection are worked out again.
        soundCountChanged();
    }
}

void SoundEditor::redo()
{
    if (workspace->isEdited()) {
        workspace->redo();
    } else if (d->soundList) {
        static_cast<ProjectFile*>(d->soundList)->redo();
        soundCountChanged();
    }
}

// Hands the sound's format and bytes to the workspace as one SoundSample; null loads an empty one.
// The volume comes from the option, or is 100 when that is not set.
void SoundEditor::soundChanged(Sound* sound)
{
    workspace->setSound(sound ? SoundEditorPrivate::sampleOf(*sound) : SoundSample());
    if (sound && m_interface)
        emit d->setVolume(m_interface->option(QStringLiteral("snd_volume"), 100).toInt());
}

void SoundEditor::soundCountChanged()
{
    d->updateRange();
}

Sounds* SoundEditor::sounds() const
{
    return d->soundList;
}

Sound* SoundEditor::currentSound() const
{
    return d->current;
}

void SoundEditor::refreshSound()
{
    Sounds* list = d->soundList;
    if (!list)
        return;
    {
        // Under the lock the bar's report makes selPosChanged skip its selection branch. The
        // explicit call below then does the reload once, even when the bar already stood there and
        // reports nothing.
        const QScopedValueRollback<int> lock(d->updateDepth, d->updateDepth + 1);
        emit d->setSelPos(list->selected());
    }
    d->selPosChanged(list->selected());
}

bool SoundEditor::canChangeFieldValue() const
{
    return m_active && d->updateDepth == 0 && d->current;
}

bool SoundEditor::canDiscardChanges() const
{
    // Without a current sound or with an unmodified sample there is nothing to lose, so no box
    // appears.
    if (!d->current || !workspace->isModified())
        return true;
    return QMessageBox::question(m_interface ? m_interface->mainWindow() : nullptr, tr("Discard changes?"),
                                 tr("Do you want to discard the changes made in the current sound?"),
                                 QMessageBox::Yes | QMessageBox::No)
        == QMessageBox::Yes;
}

} // namespace KV
