#pragma once

#include "kv/editor/fileeditor.h"

#include <QList>
#include <QVariant>

#include <memory>

namespace KV {

class Sound;
class SoundEditorPrivate;
class Sounds;
class SoundWorkspace;

// The editor of sound lists: one sound of the current file's list at a time in the shared
// sound workspace, with the "sounds" menu, the sound tool bars' actions and controls, the
// waveform tools, playback, sample edits with their own undo until "Save changes", the
// clipboard and the search over the identifiers. Engines derive from it and supply the
// identifiers of sounds added from files.
class KV_EXPORT SoundEditor : public FileEditor
{
    Q_OBJECT
public:
    // `workspace` is the shared sound workspace, not owned.
    explicit SoundEditor(SoundWorkspace* workspace);
    ~SoundEditor() override;

    QAction* action() const override;
    const char* name() const override;
    unsigned areas() const override;
    void activate() override;
    void deactivate() override;
    void retranslate() override;
    QList<ProjectFile::SearchResult> find(const RegExp& pattern, unsigned flags) override;
    void replace(const QList<ProjectFile::SearchResult>& results, const QString& text) override;
    int canEditFileType() const override;
    // Asks before unsaved waveform edits are dropped.
    bool canSwitchOut() const override;
    // Selects the sound at `index`.
    void navigateTo(unsigned index, unsigned column) override;
    // A file that is no sound list leaves the editor without a list.
    void setCurrentFile(ProjectFile* file) override;
    void cut() override;
    void copy() override;
    void paste() override;
    // The waveform's edits while it holds any, else the list's history.
    void undo() override;
    void redo() override;

    // Appends one identifier per file of `files` to `ids`, in file order; an invalid
    // QVariant leaves that file out of the add. Appending fewer adds nothing.
    virtual void soundIdentifiers(const QStringList& files, QList<QVariant>& ids) = 0;
    // The current sound (null for none) after every selection; loads it into the workspace.
    virtual void soundChanged(Sound* sound);
    // The number or order of the sounds changed: re-ranges the position and reloads.
    virtual void soundCountChanged();

signals:
    // True while a sound of the list is selected.
    void enabled(bool on);

protected:
    Sounds* sounds() const;
    Sound* currentSound() const;
    // Selects the list's selected sound again and reloads it.
    void refreshSound();
    // Field edits of derived editors are written only while this is true: the editor is
    // active, does not update its own controls and shows a sound.
    bool canChangeFieldValue() const;
    // True when there are no unsaved waveform edits, else the user's answer.
    bool canDiscardChanges() const;

    SoundWorkspace* workspace;

private:
    friend class SoundEditorPrivate;
    std::unique_ptr<SoundEditorPrivate> d;
};

} // namespace KV
