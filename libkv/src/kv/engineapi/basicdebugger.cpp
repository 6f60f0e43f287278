/*
 * Supplies defaults for debuggers without a condition language: no problem reported, no names
 * offered.
 */
#include "basicdebugger.h"

namespace KV {

BasicDebugger::Breakpoint::~Breakpoint() = default;

QString BasicDebugger::conditionProblem(const QString&) const
{
    return QString();
}

QStringList BasicDebugger::conditionNames() const
{
    return QStringList();
}

} // namespace KV
