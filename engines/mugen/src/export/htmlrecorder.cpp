/*
 * Runs a project in the shared emulator and takes pictures of it. start() comes first; skip() and
 * enterFight() then bring the run to the wanted moment, and still() or record() attach an
 * off-screen target to the emulator's renderer and read its pixels. The run can end at a step, so
 * the stepping methods return whether it still goes on. The destructor stops it and resets the
 * export settings.
 */
#include "htmlrecorder.h"

#include "debugger/memulator.h"
#include "engine/flow/mgamesystem.h"
#include "engine/gameplay/match/mroundinfo.h"
#include "engine/gameplay/player/mplayer.h"
#include "engine/platform/mgraphicssystem.h"
#include "engine/platform/mpaletteremaptable.h"
#include "engine/screens/mfightscreen.h"

#include "kv/core/jobstats.h"
#include "kv/render/offscreenrenderwidget.h"
#include "kv/render/texture.h"

#include <algorithm>

HTMLRecorder::HTMLRecorder(const MProject& project, const MProject::HTMLInfo& info)
    : m_project(project), m_info(info), m_emulator(MEmulator::instance())
{
}

HTMLRecorder::~HTMLRecorder()
{
    finish();
}

bool HTMLRecorder::start()
{
    m_emulator->initFromProject(&m_project, 0);
    m_emulator->m_exporting = true;
    m_emulator->m_exportBackground = m_info.background;
    // OpenGL only where sprites can become textures; the render mode then follows the
    // target, so the run's bitmaps are of the renderer that draws them.
    const bool painter = m_project.option(QStringLiteral("native_painting"), false).toBool();
    m_openGL = !painter && KV::Texture::isOpenGLEnabled();
    // Attached first: the run loads its sprites for the target's renderer.
    recordTarget().setRenderer(m_emulator->renderer());
    m_openGL = recordTarget().isOpenGL();
    return m_emulator->start(&m_project);
}

bool HTMLRecorder::running() const
{
    return m_emulator->m_running;
}

bool HTMLRecorder::skip(int frames)
{
    for (int i = 0; i < frames && running(); ++i)
        m_emulator->stepFrame();
    return running();
}

bool HTMLRecorder::enterFight(int palette)
{
    Engine::MGameSystem* block = Engine::g_system;
    if (!running() || !block)
        return false;
    if (block->fightScreen)
        block->fightScreen->round.startWaitTime = 0;
    if (block->roundInfo)
        block->roundInfo->roundNo = 2;
    // Steps at least once, then until the fight state is reached. running() is tested first, so
    // the state is not read after the run has stopped.
    do
        m_emulator->stepFrame();
    while (running() && Engine::g_system->roundState < Engine::MGameSystem::RoundFight);
    if (!running())
        return false;
    Engine::MPlayer* first = Engine::g_system->playerAt(0);
    if (first) {
        first->remapTable->remap(Engine::MPaletteRemapInfo{1, 1, 1, palette});
        // Counted from 0 here, unlike in the remap above: palette 3 is stored as 2.
        first->palNo = palette - 1;
    }
    return true;
}

void HTMLRecorder::resetRound()
{
    if (running() && Engine::g_system)
        Engine::g_system->resetRound();
}

KV::OffScreenRenderWidget& HTMLRecorder::recordTarget()
{
    if (!m_recordTarget)
        m_recordTarget = std::make_unique<KV::OffScreenRenderWidget>(m_openGL, m_info.gifSize);
    return *m_recordTarget;
}

void HTMLRecorder::show(KV::OffScreenRenderWidget& target) const
{
    target.setRenderer(m_emulator->renderer());
    m_emulator->renderer()->zoomFit();
}

QImage HTMLRecorder::capture(KV::OffScreenRenderWidget& target) const
{
    target.update();
    // Opaque 32-bit pixels, the form whose background the crop and the quantiser know.
    return target.output().convertToFormat(QImage::Format_RGB32);
}

QImage HTMLRecorder::still()
{
    KV::OffScreenRenderWidget picture(m_openGL, m_info.staticSize);
    show(picture);
    const QImage image = capture(picture);
    // This target ends with the method while the emulator's renderer lives on, so the two are
    // parted first.
    picture.setRenderer(nullptr);
    return image;
}

bool HTMLRecorder::record(QVector<GIFFrame>& frames, bool stepFirst, KV::JobStats* stats)
{
    KV::OffScreenRenderWidget& target = recordTarget();
    show(target);
    // Ticks from one capture to the next, by whole-number division with the rate held to 1 to 60:
    // a rate of 20 gives 3, so ticks 1, 4 and 7 are captured.
    const int interval = std::max(1, 60 / std::max(1, std::min(60, m_info.frameRate)));
    for (int tick = 1; tick <= m_info.duration; ++tick) {
        if (stepFirst)
            m_emulator->stepFrame();
        if ((tick - 1) % interval == 0)
            appendFrame(frames, capture(target));
        if (stats && !stepFirst)
            stats->incrementValue();
        if (!running())
            return false;
        // Without stepFirst the run moves after the capture, so tick 1 shows the current moment,
        // and no step follows the last tick.
        if (!stepFirst && tick < m_info.duration)
            m_emulator->stepFrame();
    }
    return true;
}

void HTMLRecorder::finish()
{
    m_recordTarget.reset();
    m_emulator->stop();
    m_emulator->m_exporting = false;
    m_emulator->m_exportBackground = QColor();
}
