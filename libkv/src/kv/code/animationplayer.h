#pragma once

#include "kv/kvglobal.h"

#include <memory>

namespace KV {

class AnimationPlayerPrivate;
class Animations;
class FrameCode;

// Steps the frames of one animation of a list tick by tick, looping from the animation's
// loop-start frame. It keeps node pointers: after the document changes, call change()
// again with `force`.
class KV_EXPORT AnimationPlayer
{
public:
    AnimationPlayer();
    ~AnimationPlayer();
    AnimationPlayer(const AnimationPlayer&) = delete;
    AnimationPlayer& operator=(const AnimationPlayer&) = delete;

    // Plays row `row` of `list` from its start; true when playback (re)starts. Without
    // `force` the row already playing goes on. Anything that is no animation stops.
    bool change(Animations* list, int row, bool force);
    // Back to the first frame.
    void reset();
    // Plays one tick; the animation time of that tick (0 when nothing plays).
    unsigned tick();

    // The frame to show now, and the one after it (after the last: the loop-start frame).
    FrameCode* frame = nullptr;
    FrameCode* nextFrame = nullptr;
    // Ticks the current frame has been shown.
    unsigned frameTime = 0;

private:
    friend class AnimationPlayerPrivate;
    std::unique_ptr<AnimationPlayerPrivate> d;
};

} // namespace KV
