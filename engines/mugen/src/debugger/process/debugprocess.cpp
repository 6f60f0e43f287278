/*
 * Passes the end of the process on as finished(), whatever its exit code or status.
 */
#include "debugprocess.h"

DebugProcess::DebugProcess(QObject* parent)
    : QObject(parent)
{
    connect(&m_process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this, &DebugProcess::finished);
}

DebugProcess::~DebugProcess() = default;
