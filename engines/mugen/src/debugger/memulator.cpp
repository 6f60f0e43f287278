#include "memulator.h"

#include "debugdata/mdebugdatamodel.h"
#include "debugger/mdebugbreakpoint.h"
#include "debugger/mdebugmodel.h"
#include "debugger/mdebugvalue.h"
#include "engine/support/mlogger.h"

#include "kv/code/codedocument.h"
#include "kv/code/textcodecs.h"
#include "kv/core/interface.h"
#include "kv/project/project.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextBlock>

#include <algorithm>
#include <cstdint>

unsigned MEmulator::exportInitFlags(unsigned flags, int projectType)
{
    return projectType == 0 ? (flags & ~0x2B5u) | 0x3B0u : (flags & ~0x2FDu) | 0x2F0u;
}

unsigned MEmulator::explodVersion(ExplodMode mode, unsigned current)
{
    const unsigned versions[] = {current, 0x01000000u, 0x01010000u, 0xE0000100u, 0u};
    return unsigned(mode) < 5 ? versions[mode] : current;
}

bool MEmulator::distanceBounds(int distance, int& maximum, int& minimum)
{
    static const int bounds[][2] = {{0, 0}, {50, 0}, {150, 100}, {0, 280}};
    if (distance < AnyDistance || distance > Far)
        return false;
    maximum = bounds[distance][0];
    minimum = bounds[distance][1];
    return true;
}

namespace {

// The plug-in's one emulator; stopped before the plug-in goes, never throwing out.
struct PluginEmulator
{
    PluginEmulator() { Engine::g_emulator = &emulator; }
    ~PluginEmulator()
    {
        if (Engine::g_emulator == &emulator)
            Engine::g_emulator = nullptr;
    }
    MEmulator emulator;
} s_pluginEmulator;

} // namespace

MEmulator* MEmulator::instance()
{
    return &s_pluginEmulator.emulator;
}

void MEmulator::initFromProject(const KV::Project*, int)
{
    // The game flow reads the project into m_gameDir, m_initFlags and the start screen here.
}

MEmulator::MEmulator()
    : m_variables(std::make_unique<MDebugModel>())
{
}

MEmulator::~MEmulator()
{
    try {
        stop();
    } catch (...) {
        // Leaving the program: nothing may escape a destructor.
    }
    m_frameBreakpoints.clear();
    m_lineBreakpoints.clear();
}

KV::Variable* MEmulator::variable(const QString& name) const
{
    return m_variables->variable(name);
}

KV::VariablesModel* MEmulator::liveVariables() const
{
    return m_variables.get();
}

QList<KV::BasicDebugger::StackPointer> MEmulator::dumpStack()
{
    // The late update of the game block's values joins here with the game flow.
    m_variables->updateView();
    StackPointer main;
    main.function = QStringLiteral("main");
    main.locals = m_variables.get();
    return {main};
}

bool MEmulator::currentCode(QString&, unsigned&) const
{
    // The game block's current file and line; without a game block there is none.
    return false;
}

unsigned MEmulator::frameRate() const
{
    // The running screen's rate joins here with the game flow; without a game block 60.
    return 60;
}

bool MEmulator::canRun(int projectType)
{
    return projectType >= 0 && projectType <= 6 && ((0x6Fu >> projectType) & 1u);
}

bool MEmulator::start(const KV::Project*)
{
    resetQueues();
    // The start screen comes from the game flow's reading of the project; until the flow
    // gives one, no run can begin.
    m_running = false;
    return m_running;
}

KV::GraphicsRendererBase* MEmulator::renderer() const
{
    // The emulator's graphics system, created with the game flow.
    return nullptr;
}

void MEmulator::stop()
{
    if (!m_exporting)
        m_variables->finish();
    resetQueues();
    m_running = false;
}

void MEmulator::resetQueues()
{
    m_frameScanPending = false;
    m_frameScanIndex = 0;
    if (MDebugDataModel::m_currModel)
        MDebugDataModel::m_currModel->m_pending.clear();
}

void MEmulator::beginStep()
{
    m_frameEndedBefore = m_frameEnded;
    m_frameEnded = false;
}

// Without a game block a step does nothing further; the steps join the game flow here.
void MEmulator::stepInto()
{
    beginStep();
}

void MEmulator::stepOver()
{
    beginStep();
}

void MEmulator::stepOut()
{
    beginStep();
}

void MEmulator::stepFrame()
{
    beginStep();
}

bool MEmulator::testPendingDataBreakpoint()
{
    MDebugDataModel* model = MDebugDataModel::m_currModel;
    if (m_exporting || !model || model->m_pending.isEmpty())
        return false;
    model->m_pending.takeLast()->testAndTrigger();
    return true;
}

bool MEmulator::testAndTriggerFrameBreakpoints()
{
    while (m_frameScanIndex < int(m_frameBreakpoints.size())) {
        if (m_frameBreakpoints[std::size_t(m_frameScanIndex++)]->testAndTrigger())
            return true;
    }
    m_frameScanPending = false;
    m_frameScanIndex = 0;
    return false;
}

bool MEmulator::testAndTriggerLineBreakpoints(const QString& currentFile, unsigned line)
{
    if (m_lineBreakpoints.empty() || currentFile.isEmpty())
        return false;
    if (currentFile != m_currentFile) {
        m_currentFile = currentFile;
        m_currentRealFile = realFile(currentFile);
    }
    for (const LineBreakpoint& entry : m_lineBreakpoints) {
        if (entry.file == m_currentRealFile && unsigned(entry.record->breakpoint()->lineNumber()) == line
            && entry.record->testAndTrigger())
            return true;
    }
    return false;
}

QString MEmulator::realFile(const QString& fileName)
{
    const QFileInfo info(QDir::fromNativeSeparators(fileName));
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

std::unique_ptr<MDebugBreakpoint> MEmulator::bind(Breakpoint* breakpoint)
{
    auto record = std::make_unique<MDebugBreakpoint>();
    if (!record->setBreakpoint(breakpoint, this))
        return nullptr;
    return record;
}

bool MEmulator::addBreakpoint(Breakpoint* breakpoint)
{
    if (!breakpoint)
        return false;
    switch (breakpoint->type()) {
    case Breakpoint::Frame: {
        std::unique_ptr<MDebugBreakpoint> record = bind(breakpoint);
        if (!record)
            return false;
        m_frameBreakpoints.push_back(std::move(record));
        return true;
    }
    case Breakpoint::MemoryAccess: {
        const auto* node = reinterpret_cast<const MDebugChild*>(std::uintptr_t(breakpoint->dataAddress()));
        MDebugValue* value = MDebugModel::findValue(node, m_variables.get());
        if (!value) {
            breakpoint->ignore();
            return false;
        }
        return value->setBreakpoint(breakpoint, this);
    }
    case Breakpoint::FileLine: return addLineBreakpoint(breakpoint);
    default: breakpoint->ignore(); return false;
    }
}

bool MEmulator::addLineBreakpoint(Breakpoint* breakpoint)
{
    const QString line = lineText(breakpoint->fileName(), breakpoint->lineNumber()).trimmed();
    const bool reachable = line.startsWith(QLatin1String("[State"), Qt::CaseInsensitive)
                           || line.startsWith(QLatin1String("trigger"), Qt::CaseInsensitive);
    if (!reachable) {
        breakpoint->ignore();
        return false;
    }
    std::unique_ptr<MDebugBreakpoint> record = bind(breakpoint);
    if (!record)
        return false;
    m_lineBreakpoints.push_back({std::move(record), realFile(breakpoint->fileName())});
    return true;
}

QString MEmulator::lineText(const QString& fileName, int line)
{
    if (line < 1)
        return QString();
    KV::Interface* host = KV::Interface::instance();
    KV::Project* project = host ? host->currentProject() : nullptr;
    if (project) {
        for (KV::ProjectFile* file : project->files()) {
            auto* document = dynamic_cast<KV::CodeDocument*>(file);
            if (document && file->fileName() == fileName)
                return document->findBlockByNumber(line - 1).text();
        }
    }
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    int codec = -1;
    const QString text = KV::TextCodecs::stringFromData(file.readAll(), &codec);
    return text.section(QLatin1Char('\n'), line - 1, line - 1);
}

bool MEmulator::removeBreakpoint(Breakpoint* breakpoint)
{
    if (!breakpoint)
        return false;
    switch (breakpoint->type()) {
    case Breakpoint::FileLine: {
        const auto found = std::find_if(m_lineBreakpoints.begin(), m_lineBreakpoints.end(),
                                        [&](const LineBreakpoint& entry) { return entry.record->breakpoint() == breakpoint; });
        if (found != m_lineBreakpoints.end())
            m_lineBreakpoints.erase(found);
        return false;
    }
    case Breakpoint::MemoryAccess: {
        const auto* node = reinterpret_cast<const MDebugChild*>(std::uintptr_t(breakpoint->dataAddress()));
        MDebugValue* value = MDebugModel::findValue(node, m_variables.get());
        return value && value->setBreakpoint(nullptr, this);
    }
    case Breakpoint::Frame: {
        const auto found = std::find_if(m_frameBreakpoints.begin(), m_frameBreakpoints.end(),
                                        [&](const std::unique_ptr<MDebugBreakpoint>& record) { return record->breakpoint() == breakpoint; });
        if (found != m_frameBreakpoints.end()) {
            if (std::distance(m_frameBreakpoints.begin(), found) < m_frameScanIndex)
                --m_frameScanIndex;
            m_frameBreakpoints.erase(found);
        }
        return true;
    }
    default: return false;
    }
}

void MEmulator::setDrawDebugInfo(bool on)
{
    m_drawDebugInfo = on;
}

// The training setters store the settings; a running training match hands them to its dummy
// once the game flow and the players join here.
void MEmulator::setDummyCtrl(DummyCtrl value)
{
    m_dummyCtrl = value;
}

void MEmulator::setGuardMode(GuardMode value)
{
    m_guardMode = value;
}

void MEmulator::setDummyMode(DummyMode value)
{
    m_dummyMode = value;
}

void MEmulator::setDistance(Distance value)
{
    m_distance = value;
}

void MEmulator::setButtonJam(ButtonJam value)
{
    m_buttonJam = value;
}

void MEmulator::setAILevel(int level)
{
    if (level >= 1 && level <= 8)
        m_aiLevel = level;
}
