#pragma once

#include "kv/engineapi/basicdebugger.h"

namespace KV {

class GraphicsRendererBase;
class Project;

// A debugger that runs the project inside the application. It has neither thread nor
// timer: every step happens inside a step call made by the caller's frame timer.
class KV_EXPORT Emulator : public BasicDebugger
{
    Q_OBJECT
public:
    using BasicDebugger::BasicDebugger;

    // Emulated frames per second of the current game; 60 when none runs, never 0.
    virtual unsigned frameRate() const = 0;
    // Whether projects of that type can run.
    virtual bool canRun(int projectType) = 0;
    // Loads the game around the project without stepping; false when the run fails to
    // begin (after exception() when a critical error was the cause).
    virtual bool start(const Project* project) = 0;
    // Whether the last step completed a frame.
    virtual bool frameEnded() const = 0;
    // The drawing client showing the emulator's screen.
    virtual GraphicsRendererBase* renderer() const = 0;
};

} // namespace KV
