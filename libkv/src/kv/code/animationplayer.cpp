/*
 * Turns a running tick count into the frame to show, using each frame's delay as its length in
 * ticks. change() measures the total time and the loop start; tick() then brings the frame up to
 * date, jumps back to the loop start when the total is used up, and advances the clock. A negative
 * delay holds its frame for good, so such an animation never loops. The search for the frame runs
 * only forward, so moving the time back requires setting the element back too.
 */
#include "animationplayer.h"

#include "kv/code/animationcode.h"
#include "kv/code/animations.h"
#include "kv/code/framecode.h"

namespace KV {

class AnimationPlayerPrivate
{
public:
    explicit AnimationPlayerPrivate(AnimationPlayer* player) : q(player) {}

    AnimationCode* animation() const { return list && row >= 0 ? list->at(unsigned(row)) : nullptr; }
    // Moves the current frame forward to the last frame that has started.
    void updateElem();
    void stop();

    AnimationPlayer* q;
    Animations* list = nullptr;
    int totalTime = 0;
    int loopStartTime = 0;
    unsigned loopStartFrame = 0;
    int row = 0;
    unsigned element = 0;
    int time = 0;
};

void AnimationPlayerPrivate::updateElem()
{
    const AnimationCode* playing = animation();
    if (!playing) {
        q->frame = nullptr;
        q->nextFrame = nullptr;
        return;
    }
    const QList<FrameCode*>& frames = playing->frames();
    int start = 0;
    for (unsigned r = 0; r < element && r < unsigned(frames.size()); ++r) {
        if (frames.at(int(r))->delay() < 0)
            return;
        start += frames.at(int(r))->delay();
    }
    FrameCode* const before = q->frame;
    // A frame with delay 0 is passed over at once when another follows: with delays 0 and 5, time
    // 0 already shows the second.
    for (unsigned r = element; r < unsigned(frames.size()) && start <= time; ++r) {
        element = r;
        q->frame = frames.at(int(r));
        const int delay = q->frame->delay();
        if (delay < 0)
            break;
        start += delay;
    }
    if (q->frame == before)
        return;
    q->frameTime = 0;
    q->nextFrame = element + 1 < unsigned(frames.size()) ? frames.at(int(element + 1))
                                                         : playing->frameAt(loopStartFrame);
}

void AnimationPlayerPrivate::stop()
{
    list = nullptr;
    element = 0;
    time = 0;
    q->frameTime = 0;
    updateElem();
}

AnimationPlayer::AnimationPlayer() : d(new AnimationPlayerPrivate(this)) {}

AnimationPlayer::~AnimationPlayer() = default;

bool AnimationPlayer::change(Animations* list, int row, bool force)
{
    if (!list || row < 0 || unsigned(row) > list->count()) {
        d->stop();
        return false;
    }
    if (!force && d->list == list && d->row == row)
        return false;
    d->list = list;
    const AnimationCode* animation = list->at(unsigned(row));
    if (!animation) {
        d->stop();
        return false;
    }
    d->loopStartFrame = animation->loopStartFrame();
    d->loopStartTime = 0;
    d->totalTime = 0;
    const QList<FrameCode*>& frames = animation->frames();
    for (int r = 0; r < frames.size(); ++r) {
        const int delay = frames.at(r)->delay();
        if (unsigned(r) < d->loopStartFrame)
            d->loopStartTime += delay;
        // Once the total is -1 it stays so, and tick() reads that as never looping.
        if (d->totalTime >= 0)
            d->totalTime = delay < 0 ? -1 : d->totalTime + delay;
    }
    d->row = row;
    d->element = 0;
    d->time = 0;
    frameTime = 0;
    // The old frames may be gone with the text they came from.
    frame = nullptr;
    nextFrame = nullptr;
    d->updateElem();
    return true;
}

void AnimationPlayer::reset()
{
    d->element = 0;
    d->time = 0;
    frameTime = 0;
    d->updateElem();
}

unsigned AnimationPlayer::tick()
{
    d->updateElem();
    if (!d->list || d->list->isEmpty() || !d->animation())
        return 0;
    // With delays 3, 2 and 4 and loop start frame 1, the total is 9 and the loop start time 3:
    // ticks return 0 to 8, then 3 again.
    if (d->totalTime != -1 && d->time >= d->totalTime) {
        // Cleared here as well, because updateElem() leaves it alone when the loop lands on the
        // frame already shown, as with a single frame.
        frameTime = 0;
        d->time = d->loopStartTime;
        d->element = d->loopStartFrame;
        d->updateElem();
    }
    ++frameTime;
    return unsigned(d->time++);
}

} // namespace KV
