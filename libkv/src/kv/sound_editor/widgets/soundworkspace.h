#pragma once

#include "kv/editor/workspace.h"
#include "kv/sound_editor/soundsample.h"

#include <QByteArray>

#include <memory>

namespace KV {

class Interface;
class SoundWorkspacePrivate;

// The shared "sound" workspace: one sample widget that the sound editors load the sound
// they edit into and drive playback, selection and edits through.
class KV_EXPORT SoundWorkspace : public Workspace
{
    Q_OBJECT

public:
    explicit SoundWorkspace(Interface& iface);
    ~SoundWorkspace() override;

    const char* name() const override;
    QWidget* widget() const override;
    void reconfig() override;
    void retranslate() override;
    // Not reference counted: the main window deletes it.
    void release() override;

    // Stops playback, clears the undo history and selects 0...0.
    void setSound(const SoundSample& sample);
    const SoundSample& sound() const;
    // Whether the undo stack is away from its clean state.
    bool isModified() const;
    void resetModification();
    // Whether the undo stack holds a command.
    bool isEdited() const;
    void undo();
    void redo();

    void select(unsigned start, unsigned end);
    void selection(unsigned int& from, unsigned int& to) const;
    unsigned selectionStart() const;
    unsigned selectionEnd() const;
    QByteArray selectedSamples() const;
    // False when the bytes are not whole frames.
    bool changeSelectedSamples(const QByteArray& bytes);

    // Playing switches to the selection tool.
    void play(bool loop);
    void pause();
    void stop();
    SoundSample::State currentState() const;
    // 0...1.
    double volume() const;
    void setVolume(double volume);
    unsigned currentSample() const;
    // Leaves the sound paused at the frame.
    void setCurrentSample(unsigned frame);
    // 0 pan, 1 zoom, 2 select, 3 move selection, 4 stretch in time, 5 scale amplitude, 6 none.
    int currentTool() const;
    void setCurrentTool(int slot);

public slots:
    void zoomActual() override;
    void zoomFit() override;
    void zoomIn() override;
    void zoomOut() override;

signals:
    void stateChanged(KV::SoundSample::State state);
    void sampleChanged(const KV::SampleInfo& info);
    void selectionChanged(unsigned start, unsigned end);
    void currentSampleChanged(unsigned frame);
    void toolChanged(int slot);

private:
    std::unique_ptr<SoundWorkspacePrivate> d;
};

} // namespace KV
