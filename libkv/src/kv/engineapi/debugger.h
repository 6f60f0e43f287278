#pragma once

#include "kv/engineapi/basicdebugger.h"

#include <QStringList>

namespace KV {

// A debugger that starts and controls an external program.
class KV_EXPORT Debugger : public BasicDebugger
{
    Q_OBJECT
public:
    using BasicDebugger::BasicDebugger;

    // False when the program fails to start.
    virtual bool start(const QString& program, const QStringList& arguments) = 0;
    virtual void interrupt() = 0;
    virtual void resume() = 0;
};

} // namespace KV
