#pragma once

#include "kv/editor/playbackgroup.h"
#include "kv/sound_editor/soundsample.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>

class QAction;
class QActionGroup;
class QFile;

namespace KV {

class Menu;
class Project;
class Sound;
class SoundEditor;
class Sounds;
class SoundWorkspace;

// The sound editor's actions, controls, timer and the slots behind them: the selection of
// a sound (soundeditorprivate.cpp), the list operations (soundeditorprivate_list.cpp) and
// the sample edits, playback, status texts and clipboard (soundeditorprivate_edit.cpp).
class SoundEditorPrivate : public QObject
{
    Q_OBJECT
public:
    explicit SoundEditorPrivate(SoundEditor* editor);
    ~SoundEditorPrivate() override;

    // Re-ranges the position scroll bar, reselects and emits enabled().
    void updateRange();
    // Asks the main window to switch to the editor when it is not active.
    void makeActive();
    // Stops the workspace's playback and the status timer.
    void stopPlayback();
    // The workspace's bytes of the selection replaced by `bytes`: one step of its history.
    bool changeSelection(const QByteArray& bytes);
    void copyToClipboard();
    void pasteFromClipboard();
    // The sound's information and bytes.
    static SoundSample sampleOf(const Sound& sound);

    SoundEditor* editor;
    Sounds* soundList = nullptr;
    SampleInfo sampleInfo;
    int updateDepth = 0;
    Sound* current = nullptr;
    // Play, loop, pause and stop, by the workspace's state.
    PlaybackGroup playback;
    // Parented to the main window, which may go first.
    QPointer<QActionGroup> toolGroup;
    Menu* selectMenu;
    Menu* effectsMenu;
    QWidget* volumeControl = nullptr;
    QTimer statusTimer;
    double duration = 0.0;
    // To the workspace and the organizer while the editor is active.
    QList<QMetaObject::Connection> connections;

signals:
    void noFile(bool on);
    void enabled(bool on);
    void setSelPos(int value);
    void setVolume(int value);
    void setPosText(const QString& text);
    void setInfoText(const QString& text);
    void setSelStart(int value);
    void setSelEnd(int value);
    void setCurrSample(int value);

public slots:
    void toolChanged(QAction* tool);
    void stateChanged(KV::SoundSample::State state);
    void sampleChanged(const KV::SampleInfo& sample);
    void selectionChanged(unsigned int start, unsigned int end);
    void currSampleChanged(unsigned int sampleNo);
    void currToolChanged(int index);
    void setPos(int index);
    void effectTriggered(bool);
    void updateStatus();
    void selPosChanged(int index);
    void volumeChanged(int value);
    void startChanged(int value);
    void endChanged(int value);
    void currChanged(int value);
    void previous();
    void next();
    void add();
    void del();
    void duplicate();
    void resample();
    void openSnd();
    void saveSndAs();
    void play(bool);
    void playLoop(bool);
    void pause(bool);
    void stop(bool);
    void projImport();
    void selAll();
    void selNone();
    void remSel();
    void muteSel();
    void fadeIn();
    void fadeOut();
    void editSave();
    void editDiscard();

private:
    void createActions();
    void createControls();
    void createEffectsMenu(Menu* menu);
    void showSound(int index);
    void showNoSound();
    void fade(bool in);
    // Runs a playback command unless the editor is updating its controls, then shows the
    // workspace's state; false when it did not run.
    bool runPlayback(const std::function<void(SoundWorkspace&)>& command);
    // Whether sounds can play; the first time they cannot, the user is told why.
    static bool canPlay();
    // Writes `shown` into a spin box through `setter` when the workspace clamped `wanted`.
    void writeBack(int wanted, unsigned shown, void (SoundEditorPrivate::*setter)(int));
    // The folder the file dialogs start in; the chosen file's folder is remembered.
    QString startFolder() const;
    void rememberFolder(const QString& fileName) const;
    // Decodes a sound file into `sample`; false, after a "File error!" warning, when it does
    // not decode or holds no frame.
    bool decodeFile(const QString& fileName, SoundSample& sample) const;
    void warnFileError(const QString& text) const;
    // Writes one sound to `fileName` in the format of its suffix; false when the file cannot
    // be written or the format has no encoder (the empty file is removed then).
    bool saveSoundFile(const Sound& sound, const QString& fileName) const;
    // Whether the user lets those of `fileNames` that exist be replaced.
    bool confirmOverwrite(const QStringList& fileNames) const;
    // Adds or replaces one imported sound; the target, null when skipped.
    Sound* importSound(const Sound& source, const QVariant& identifier, int mode, unsigned& position,
                       unsigned& replaced);
};

} // namespace KV
