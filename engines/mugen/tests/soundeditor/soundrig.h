#pragma once

// One sound editor on the shared sound workspace, active, with the controls and actions the
// program would make, over an SND archive of the fixtures or a list made by the test; and
// the answers to the modal windows an operation opens.

#include "soundeditor/testsoundeditor.h"
#include "support/editorinterface.h"

#include "kv/sound_editor/soundsample.h"
#include "kv/sound_editor/widgets/soundworkspace.h"
#include "support/soundtestdata.h"

#include <QAction>
#include <QMessageBox>
#include <QScrollBar>
#include <QTimer>

#include <functional>
#include <memory>

class MSounds;

namespace KV {
class AudioSampleWidget;
} // namespace KV

namespace SoundEditorTest {

using SoundTest::ramp;
KV::SoundSample sampleOf(const KV::Sound& sound);

class SoundRig
{
public:
    SoundRig();
    ~SoundRig();
    SoundRig(const SoundRig&) = delete;
    SoundRig& operator=(const SoundRig&) = delete;

    // Loads an SND archive below the content fixtures and binds it.
    bool open(const QString& fixture);
    // Binds a new archive of these sounds, identified 1,0 1,1 ...
    void bind(const QList<KV::SoundSample>& samples);
    // Unbinds and drops the archive.
    void close();

    MSounds* list() const { return m_list; }
    // Through the position scroll bar, as the user does.
    void select(int index) { bar()->setValue(index); }
    QScrollBar* bar() const { return ui.widget<QScrollBar>("snd_sel"); }
    QAction* action(const char* name) const { return ui.actions.value(QLatin1String(name)); }
    QString label(const char* name) const;
    KV::AudioSampleWidget* widget() const;
    // The workspace's sample bytes.
    QByteArray shownBytes() const { return workspace.sound().data; }

    AnimEditorTest::EditorInterface ui;
    KV::SoundWorkspace workspace{ui};
    std::unique_ptr<TestSoundEditor> editor;

private:
    MSounds* m_list = nullptr;
};

// Answers the modal windows that open while it lives: message boxes with `answers` in turn
// (then No, or OK where there is no No), file dialogs with `fileNames` in turn (rejected
// once they run out or for an empty name), every other dialog through `choose` and then
// accepted (rejected without `choose`).
class ModalAnswers
{
public:
    ModalAnswers();

    QList<QMessageBox::StandardButton> answers;
    QStringList fileNames;
    std::function<void(QDialog&)> choose;
    QStringList titles;
    QStringList texts;

private:
    void answer();

    QTimer m_timer;
};

} // namespace SoundEditorTest
