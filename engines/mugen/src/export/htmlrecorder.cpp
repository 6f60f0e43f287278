#include "htmlrecorder.h"

#include "debugger/memulator.h"
#include "engine/flow/mgamesystem.h"
#include "engine/gameplay/player/mplayer.h"
#include "engine/platform/mgraphicssystem.h"
#include "engine/platform/mpaletteremaptable.h"
#include "engine/screens/mfightscreen.h"

#include "kv/core/jobstats.h"
#include "kv/render/offscreenrenderwidget.h"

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
    const bool painter = m_project.option(QStringLiteral("native_painting"), false).toBool();
    Engine::MGraphicsSystem::m_renderMode = painter ? Engine::MGraphicsSystem::PainterMode
                                                    : Engine::MGraphicsSystem::OpenGLMode;
    m_openGL = !painter;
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
    // The round number the fight screen shows ("round.no", 2) is written here once the game
    // block keeps it.
    do
        m_emulator->stepFrame();
    while (running() && Engine::g_system->roundState < Engine::MGameSystem::RoundFight);
    if (!running())
        return false;
    Engine::MPlayer* first = Engine::g_system->playerAt(0);
    if (first) {
        first->remapTable->remap(Engine::MPaletteRemapInfo{1, 1, 1, palette});
        first->palNo = palette - 1;
    }
    return true;
}

std::unique_ptr<KV::OffScreenRenderWidget> HTMLRecorder::target(QSize size) const
{
    auto widget = std::make_unique<KV::OffScreenRenderWidget>(m_openGL, size);
    widget->setRenderer(m_emulator->renderer());
    m_emulator->renderer()->zoomFit();
    return widget;
}

QImage HTMLRecorder::capture(KV::OffScreenRenderWidget& target) const
{
    target.update();
    return target.output();
}

QImage HTMLRecorder::still()
{
    const std::unique_ptr<KV::OffScreenRenderWidget> picture = target(m_info.staticSize);
    return capture(*picture);
}

bool HTMLRecorder::record(QVector<GIFFrame>& frames, bool stepFirst, KV::JobStats* stats)
{
    if (!m_recordTarget)
        m_recordTarget = target(m_info.gifSize);
    const int interval = std::max(1, 60 / std::max(1, std::min(60, m_info.frameRate)));
    for (int tick = 1; tick <= m_info.duration; ++tick) {
        if (stepFirst)
            m_emulator->stepFrame();
        if ((tick - 1) % interval == 0)
            appendFrame(frames, capture(*m_recordTarget));
        if (stats && !stepFirst)
            stats->incrementValue();
        if (!running())
            return false;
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
