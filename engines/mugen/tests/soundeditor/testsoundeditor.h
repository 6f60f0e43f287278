#pragma once

// A core sound editor as an engine derives one: the identifiers of added files are set by
// the test, and every sound change is recorded with whether fields could be written then.

#include "kv/media/sound.h"
#include "kv/sound_editor/editor/soundeditor.h"

#include <QStringList>

namespace SoundEditorTest {

class TestSoundEditor : public KV::SoundEditor
{
public:
    using KV::SoundEditor::SoundEditor;
    using KV::SoundEditor::canChangeFieldValue;
    using KV::SoundEditor::canDiscardChanges;
    using KV::SoundEditor::currentSound;
    using KV::SoundEditor::refreshSound;
    using KV::SoundEditor::sounds;

    // The next identifiers handed out, one per file; unset hands out none.
    void soundIdentifiers(const QStringList& files, QList<QVariant>& ids) override
    {
        askedFiles << files;
        ids << nextIds;
    }
    void soundChanged(KV::Sound* sound) override
    {
        KV::SoundEditor::soundChanged(sound);
        shown << sound;
        writableWhileShown << canChangeFieldValue();
    }
    void release() override {}

    QList<QVariant> nextIds;
    QStringList askedFiles;
    QList<KV::Sound*> shown;
    QList<bool> writableWhileShown;
};

} // namespace SoundEditorTest
