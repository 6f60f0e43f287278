#pragma once

// The engine's sound editor on the shared sound workspace over one SND archive, with the
// animation tests' interface standing in for the main window.

#include "support/editorinterface.h"

#include "media/msounds.h"
#include "soundeditor/msoundfileeditor.h"

#include "kv/core/progressprovider.h"
#include "kv/core/progressstats.h"
#include "kv/sound_editor/widgets/soundworkspace.h"

#include <QAction>

#include <memory>

namespace SoundEditorTest {

class Job : public KV::ProgressStats
{
public:
    void error(const QString&) override {}
    void setMaximum(unsigned) override {}
    void setValue(unsigned) override {}
    void incrementValue() override {}
    bool wasCancelled() const override { return false; }
    void setMode(Mode) override {}
};

class SoundInterface : public AnimEditorTest::EditorInterface, public KV::ProgressProvider
{
public:
    KV::ProgressProvider* progressProvider() const override { return const_cast<SoundInterface*>(this); }
    KV::ProgressStats* create(const QString& label, bool) override
    {
        jobs << label;
        return &job;
    }
    KV::Workspace* defaultWorkspace(DefaultWorkspaces which) override
    {
        return which == WorkspaceSound ? sound : nullptr;
    }

    QStringList jobs;
    Job job;
    KV::SoundWorkspace* sound = nullptr;
};

class SoundEditorRig
{
public:
    SoundEditorRig();
    ~SoundEditorRig();
    SoundEditorRig(const SoundEditorRig&) = delete;
    SoundEditorRig& operator=(const SoundEditorRig&) = delete;

    // Shows `list` (taken over) in the editor, the sound at `selected` chosen.
    void show(MSounds* list, unsigned selected = 0);
    void trigger(const char* action) const;
    QList<KV::SubItem> identifiers() const;
    template <typename T>
    T* widget(const char* name) const
    {
        return ui.widget<T>(name);
    }

    SoundInterface ui;
    KV::SoundWorkspace workspace{ui};
    std::unique_ptr<MSoundFileEditor> editor;
    MSounds* sounds = nullptr;
};

// A mono 16-bit sound of `frames` frames of a ramp starting at `start`.
KV::SoundSample ramp(unsigned frames, int start = 0);

} // namespace SoundEditorTest
