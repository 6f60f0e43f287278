#pragma once

namespace EngineTest {

// The graphics system's frames drawn by `draw` while this lives, whatever a running game's
// loop would show; the hooks it replaces come back at its end.
class FrameHook
{
public:
    explicit FrameHook(void (*draw)());
    ~FrameHook();
    FrameHook(const FrameHook&) = delete;
    FrameHook& operator=(const FrameHook&) = delete;

private:
    void (*m_draw)();
    bool (*m_due)();
};

} // namespace EngineTest
