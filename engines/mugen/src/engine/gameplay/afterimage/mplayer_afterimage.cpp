// The AfterImage and AfterImageTime controllers, and the game's after-image pool.
#include "engine/gameplay/player/mplayer.h"

#include "engine/flow/mgamesystem.h"
#include "engine/gameplay/afterimage/mafterimages.h"
#include "engine/states/effectrecords.h"
#include "engine/states/machine/controllerrun.h"
#include "engine/states/statecontroller.h"

namespace Engine {

namespace {

// Reads the parameters once, when the controller runs; the trail then keeps these values until a
// controller sets them again.
void readPalette(MAfterImage& image, const RecordReader& read, const MAfterImageController& record)
{
    image.palColor = read.i(record.palColor);
    image.palInvertAll = read.i(record.palInvertAll);
    for (int c = 0; c < 3; ++c) {
        image.palBright[c] = read.i(record.palBright[c]);
        image.palContrast[c] = read.i(record.palContrast[c]);
        image.palPostBright[c] = read.i(record.palPostBright[c]);
        image.palAdd[c] = read.i(record.palAdd[c]);
        image.palMul[c] = read.f(record.palMul[c]);
    }
    image.trans = record.transMode;
    image.transSource = read.i(record.alpha[0]);
    image.transDest = read.i(record.alpha[1]);
}

} // namespace

// Starts the trail afresh: the ring is emptied and the clock set to 0, so frames of an earlier
// trail are no longer drawn.
void MPlayer::executeAfterImage(MAfterImage* image, MAnimationState* state, const MAfterImageController* record,
                                const MLineInfo* line)
{
    const RecordReader read(*this, line);
    image->animState = state;
    image->start = image->write = 0;
    image->time = 0;
    image->active = true;
    // -1 is accepted because update() treats it as having no end.
    image->maxTime = read.atLeast(record->time, -1, 1, "illegal time for afterimage");
    int length = read.atLeast(record->length, 1, 20, "illegal length for afterimage");
    // Ring positions run up to length - 1 and index the frame array directly, so length must not
    // exceed its capacity: with 60 frames, 100 is cut to 60.
    if (length > int(image->capacity)) {
        warningFmt(line, "length for afterimage exceeds maximum of %i", int(image->capacity));
        length = int(image->capacity);
    }
    image->length = length;
    // update() divides by timeGap, so it must be at least 1.
    image->timeGap = read.atLeast(record->timeGap, 1, 1, "illegal timegap for afterimage");
    image->frameGap = read.atLeast(record->frameGap, 1, 4, "illegal framegap for afterimage");
    readPalette(*image, read, *record);
}

int executeAfterImageController(ControllerRun& run)
{
    MPlayer& p = run.player;
    switch (run.state.type) {
    case CtrlAfterImage:
        // A player keeps its record and reuses it for later trails. When the pool has no free one,
        // the controller does nothing and still returns 0.
        if (!p.afterImage && g_system && g_system->afterImages)
            p.afterImage = g_system->afterImages->pop();
        if (p.afterImage)
            p.executeAfterImage(p.afterImage, p.animState.get(), &run.record<MAfterImageController>(), run.line());
        return 0;
    case CtrlAfterImageTime:
        if (p.afterImage) {
            const RecordReader read(p, run.line());
            // Restarts the clock with a new limit but keeps the recorded frames and the palette
            // settings. active is not touched, so a trail that has ended stays ended.
            p.afterImage->time = 0;
            p.afterImage->maxTime = read.atLeast(run.state.p[0], -1, 1, "set illegal afterimagetime");
        }
        return 0;
    default:
        // Tells a type not handled here from the 0 of a handled one.
        return -1;
    }
}

bool MGameSystem::createAfterImages()
{
    // Ownership passes to the raw pointer and ends in releaseAfterImages(). Players hold plain
    // pointers into the pool, which must not be used after that.
    afterImages = MAfterImages::create(unsigned(afterImageMax)).release();
    return afterImages != nullptr;
}

void MGameSystem::releaseAfterImages()
{
    delete afterImages;
    afterImages = nullptr;
}

} // namespace Engine
