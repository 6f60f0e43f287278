#pragma once

#include "mugenglobal.h"

#include "kv/graphics/emulatoreditor.h"

// The emulator page: the emulator's picture and the panel controls that set up the next run
// and the training dummy. Its slots write into the plug-in's emulator.
class MEmulatorEditor : public KV::EmulatorEditor
{
    Q_OBJECT
public:
    // Declares the page's controls through the interface.
    explicit MEmulatorEditor(KV::GraphicsWorkspace* workspace);

    void release() override;
    // Derives the game folder and start screen from the current project and shows every
    // setting in the controls.
    void activate() override;

signals:
    void matchEnabled(bool on);
    void trainingEnabled(bool on);
    void screenEnabled(bool on);
    void setEngine(const QString& folder);
    void setMatch(int index);
    void setEnemy(int index);
    void setInfo(bool on);
    void setRounds(int rounds);
    void setTime(int time);
    void setCtrl(int index);
    void setGuard(int index);
    void setMode(int index);
    void setDist(int index);
    void setButJam(int index);
    void setAILevel(int level);
    void setMotifMode(int index);
    void setExplodMode(int index);

public slots:
    void engineChanged(const QString& folder);
    void matchChanged(int index);
    void enemyChanged(int index);
    void infoChanged(bool on);
    void roundsChanged(int rounds);
    void timeChanged(int time);
    void ctrlChanged(int index);
    void guardChanged(int index);
    void modeChanged(int index);
    void distChanged(int index);
    void butJamChanged(int index);
    void aiLevelChanged(int level);
    void motifModeChanged(int index);
    void explodModeChanged(int index);

private:
    void declareControls();
    void label(const char* name, unsigned textId);
    void combo(const char* name, const int* items, const char* slot, const char* setSignal, const char* enableSignal);
    void spin(const char* name, int minimum, int maximum, const char* slot, const char* setSignal,
              const char* enableSignal);
    void pushSettings();

    int m_updating = 0;
    int m_screenMode = 0;
};
