/*
 * Loads definition texts for the readers under test and collects what a call reports. A Reports
 * empties the log ring and the game's error ring, then captures the standard error stream. The
 * first errors() call ends that capture and keeps its text, so later messages are missed, while
 * log() reads its ring anew each time.
 */
#include "gameplay/charactertext.h"

#include "engine/flow/mgamesystem.h"
#include "engine/support/merrorclipboard.h"
#include "engine/support/mlogger.h"

#include "support/ringtext.h"

#include <gtest/gtest.h>

CharacterText::CharacterText(const QByteArray& text) : m_bytes(text)
{
    Engine::MFile file;
    file.open(m_bytes.data(), std::size_t(m_bytes.size()), false);
    reader.load(file, Engine::MTextFile::KeepLineNumbers);
}

namespace {

Engine::MErrorClipboard* gameErrorRing()
{
    return Engine::g_system ? Engine::g_system->errorRing : nullptr;
}

} // namespace

Reports::Reports()
{
    if (Engine::MErrorClipboard* ring = Engine::MLogger::clipboard())
        ring->clear();
    if (Engine::MErrorClipboard* ring = gameErrorRing())
        ring->clear();
    testing::internal::CaptureStderr();
}

Reports::~Reports()
{
    // GoogleTest allows one capture at a time; left open, it would break the next Reports.
    if (m_capturing)
        testing::internal::GetCapturedStderr();
}

std::string Reports::errors()
{
    if (m_capturing) {
        m_errors = testing::internal::GetCapturedStderr() + EngineTest::ringText(gameErrorRing());
        m_capturing = false;
    }
    return m_errors;
}

std::string Reports::log()
{
    return EngineTest::ringText(Engine::MLogger::clipboard());
}
