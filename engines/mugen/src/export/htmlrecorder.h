#pragma once

#include "mugenglobal.h"

#include "export/gifframe.h"
#include "project/mproject.h"

#include <QImage>
#include <QSize>
#include <QVector>

#include <memory>

class MEmulator;

namespace KV {
class JobStats;
class OffScreenRenderWidget;
} // namespace KV

// The HTML export's runs of the built-in emulator: the project plays headless in export
// mode (no sound, breakpoints or debugger updates, the export background) and is captured
// from an off-screen target. GUI thread only; the emulator is stopped and out of export mode
// when the recorder goes.
class HTMLRecorder
{
public:
    HTMLRecorder(const MProject& project, const MProject::HTMLInfo& info);
    ~HTMLRecorder();
    HTMLRecorder(const HTMLRecorder&) = delete;
    HTMLRecorder& operator=(const HTMLRecorder&) = delete;

    // Prepares and starts the run; false when the emulator did not start.
    bool start();
    bool running() const;
    // Steps `frames` frames; false as soon as the run ends.
    bool skip(int frames);
    // A character's palette p (1 to 12) in a new round: the round is brought to its fight
    // at once and player 1 is drawn with palette 1,p. False when the run ended.
    bool enterFight(int palette);
    // The round starts again, for the next palette.
    void resetRound();
    // Records the game for the recording's duration, a capture every 60 / frame rate
    // ticks. A character steps before each capture; a stage captures first (it shows what
    // the still picture showed). False when the run ended during the recording.
    bool record(QVector<GIFFrame>& frames, bool stepFirst, KV::JobStats* stats);
    // One picture of the target size `staticSize`.
    QImage still();
private:
    // The target of recordings, made on first use.
    KV::OffScreenRenderWidget& recordTarget();
    // Attaches the run to the target, its screen scaled to fit.
    void show(KV::OffScreenRenderWidget& target) const;
    QImage capture(KV::OffScreenRenderWidget& target) const;
    void finish();

    const MProject& m_project;
    const MProject::HTMLInfo& m_info;
    MEmulator* m_emulator;
    bool m_openGL = false;
    std::unique_ptr<KV::OffScreenRenderWidget> m_recordTarget;
};
