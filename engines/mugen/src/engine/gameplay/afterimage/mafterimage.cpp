/*
 * Records what an animation state shows into a ring of frames and queues those frames as sprites,
 * each with its own palette effect. update() records and moves the clock, and draw() walks back
 * from the newest frame; both rely on animState, length and the gaps having been set first. start
 * equal to write means an empty ring, so a full one offers length - 1 frames for drawing. Frames
 * are kept in stage coordinates and put through the current view when drawn, so the trail stays in
 * place while the camera moves. Changes to the ring are also reported as debugger rows.
 */
#include "engine/gameplay/afterimage/mafterimage.h"

#include "engine/flow/mgamesystem.h"
#include "engine/gameplay/animation/manimationstate.h"
#include "engine/platform/mprioritysprites.h"
#include "engine/platform/msprites.h"

#include <algorithm>
#include <cstdint>
#include <new>

namespace Engine {

namespace {

const MStageView& view()
{
    static const MStageView identity;
    return g_system ? g_system->currentStageView() : identity;
}

void setEffect(MPalFXInfo& fx, int color, const int add[3], const int mul[3], bool invert)
{
    fx.color = color;
    fx.addR = add[0];
    fx.addG = add[1];
    fx.addB = add[2];
    fx.mulR = mul[0];
    fx.mulG = mul[1];
    fx.mulB = mul[2];
    fx.invertAll = invert;
}

} // namespace

// frames is declared before capacity, so it is already set when capacity is derived from it; a
// failed allocation leaves both empty.
MAfterImage::MAfterImage(unsigned capacity)
    : frames(new (std::nothrow) MAfterImageFrame[capacity]), capacity(frames ? capacity : 0)
{
}

// Looks the slot up again at drawing time instead of relying on the index having been valid when
// it was recorded.
bool MAfterImage::drawable(const MAfterImageFrame& frame) const
{
    const MSprites* sprites = animState ? animState->sprites : nullptr;
    const MGroupedMapRAW::Slot* slot =
        frame.spriteIndex >= 0 && sprites && sprites->m_sprites ? sprites->m_sprites->slotAt(frame.spriteIndex) : nullptr;
    return slot && slot->used;
}

bool MAfterImage::update(const MRenderPacket& owner, const MPaletteRemapTable* remap, bool advance)
{
    if (!animState || !active)
        return false;
    // In 64 bits: a time near the int limit must not wrap the end below the clock.
    const std::int64_t end = std::int64_t(maxTime) + length + timeGap;
    // With maxTime 10, length 20 and timeGap 1 the end is 31, so the update at time 30 stops the
    // trail. The ticks past maxTime record empty frames, which push the visible ones out of the
    // ring.
    if (maxTime != -1 && std::int64_t(time) + 1 >= end) {
        active = false;
        return false;
    }
    // timeGap must not be 0 here. With timeGap 3, frames are recorded at times 0, 3, 6 and so on.
    if (time % timeGap == 0)
        record(owner, remap);
    if (advance)
        time = time + 1;
    return true;
}

void MAfterImage::record(const MRenderPacket& owner, const MPaletteRemapTable* remap)
{
    MAfterImageFrame& frame = frames[write];
    // Once time + 1 reaches maxTime the frame is stored as -1: it is not drawn, but the ring still
    // moves on.
    frame.spriteIndex = (time + 1 < maxTime || maxTime == -1) ? animState->spriteIndex : -1;
    frame.sprPriority = 0;
    frame.packet = animState->packet;
    frame.packet.combineFlipAndScaleOnPos(owner);
    frame.packet.combine(owner);
    MPointF position{frame.packet.posX, frame.packet.posY};
    const MStageView& v = view();
    v.screenToStage(position);
    frame.packet.posX = position.x;
    frame.packet.posY = position.y;
    // The camera's zoom is divided out here and multiplied back in queue(); a zoom of 0 is left
    // alone to avoid dividing by it.
    if (v.zoom != 0) {
        frame.packet.scaleX /= v.zoom;
        frame.packet.scaleY /= v.zoom;
    }
    if (remap) {
        frame.remap.m_entryCount = remap->m_entryCount;
        for (int i = 0; i < MPaletteRemapTable::Capacity; ++i)
            frame.remap.m_entries[i] = remap->m_entries[i];
    }
    const MSprites* sprites = animState->sprites;
    const MGroupedMapRAW::Slot* slot =
        frame.spriteIndex >= 0 && sprites && sprites->m_sprites ? sprites->m_sprites->slotAt(frame.spriteIndex) : nullptr;
    frame.sprGroup = slot ? slot->group : -1;
    frame.sprImage = slot ? slot->number : -1;
    const int oldWrite = write;
    // When write catches up with start, the oldest frame is given up. With length 4, start 0 and
    // write 3, write becomes 0 and start 1, leaving slots 1 to 3.
    write = write + 1 >= length ? 0 : write + 1;
    if (write == start)
        start = start + 1 >= length ? 0 : start + 1;
    reportRecorded(oldWrite);
}

void MAfterImage::reportRecorded(int oldWrite)
{
    // Runs after start and write have moved, hence the old write slot as argument. A full list
    // loses row 0 before the new row is added, which keeps the count at length.
    if (rowCount >= length)
        itemRemoved(0, 1);
    else
        ++rowCount;
    itemAdded(start != 0 ? length - 1 : oldWrite, oldWrite, 1);
}

void MAfterImage::stepEffect(MPalFXInfo& fx, int step, int sum[3], float factor[3]) const
{
    int add[3] = {0, 0, 0};
    int mul[3] = {256, 256, 256};
    if (palBright[0] != 0 || palBright[1] != 0 || palBright[2] != 0)
        for (int c = 0; c < 3; ++c)
            add[c] = palBright[c];
    for (int c = 0; c < 3; ++c) {
        if (palContrast[c] == 0)
            continue;
        mul[c] = palContrast[c];
        add[c] += palPostBright[c] / palContrast[c];
    }
    // Step 0 shows the base effect; later steps build on sum and factor, so the steps must be
    // passed in order, once each. With contrast 256 and palMul 0.5, factor goes from 256 to 128 to
    // 64, and so does mul; a palAdd of 10 adds 10, then 20.
    if (step >= 1) {
        for (int c = 0; c < 3; ++c) {
            sum[c] += palAdd[c];
            add[c] += sum[c];
            factor[c] *= palMul[c];
            mul[c] = int(float(mul[c]) * factor[c]) >> 8;
        }
    }
    setEffect(fx, palColor <= 255 ? int(palColor) : 256, add, mul, palInvertAll != 0);
}

void MAfterImage::queue(MAfterImageFrame& frame, int y, int priority, int step) const
{
    MPrioritySprite sprite;
    sprite.priority = y;
    // record() stores sprPriority as 0, so for an owner at priority 3 the steps get -1, -2 and so
    // on, and for one at -2 they get -3, -4.
    sprite.secondary = std::min(int(frame.sprPriority), priority) - (step + 1);
    sprite.sprites = animState->sprites;
    sprite.sprite = frame.spriteIndex;
    // The sprite points into the frame, so the frame's effect and remap must stay unchanged while
    // the queued sprite is in use. This is why each frame has its own palFX.
    sprite.palFX = &frame.palFX;
    sprite.remapTable = &frame.remap;
    sprite.packet = frame.packet;
    MPointF position{frame.packet.posX, frame.packet.posY};
    const MStageView& v = view();
    v.stageToScreen(position);
    sprite.packet.posX = position.x;
    sprite.packet.posY = position.y;
    sprite.packet.scaleX *= v.zoom;
    sprite.packet.scaleY *= v.zoom;
    sprite.packet.setBlend(trans, static_cast<unsigned short>(transSource), static_cast<unsigned short>(transDest));
    if (animState->prioritySprites)
        animState->prioritySprites->insert(sprite);
}

void MAfterImage::draw(int y, int priority)
{
    // A frameGap of 0 would leave index in place and the loop below would not end.
    if (!active || start == write || frameGap < 1)
        return;
    int sum[3] = {0, 0, 0};
    float factor[3] = {256.0f, 256.0f, 256.0f};
    int index = write;
    // The walk may cross the ring's end once. With length 10, start 5, write 4 and frameGap 4 it
    // visits slot 0, then -4 + 10 = 6, and stops at 2, which is below start.
    bool wrapped = write >= start;
    for (int step = 0;;) {
        index -= frameGap;
        if (!wrapped && index < 0) {
            index += length;
            wrapped = true;
        }
        if (wrapped && index < start)
            break;
        MAfterImageFrame& frame = frames[index];
        // A skipped frame uses up no step, so the next drawn one gets the palette effect and sort
        // order it would have had without the gap.
        if (!drawable(frame))
            continue;
        stepEffect(frame.palFX, step, sum, factor);
        queue(frame, y, priority, step);
        ++step;
    }
}

void MAfterImage::reset()
{
    // Must come first: the number of rows to remove is worked out from start and write.
    removeAll();
    rowCount = 0;
    start = write = 0;
    animState = nullptr;
    time = 0;
    active = false;
}

void MAfterImage::finalize()
{
    frames.reset();
    capacity = 0;
}

void MAfterImage::removeAll()
{
    const int rows = start != 0 ? int(length) : write;
    if (rows > 0)
        itemRemoved(0, rows);
}

void MAfterImage::addAll()
{
    if (!active || start == write)
        return;
    // A wrapped ring is reported in two runs, oldest first. With length 10, start 3 and write 2,
    // rows 0 to 6 are slots 3 to 9 and rows 7 and 8 are slots 0 and 1.
    if (start != 0) {
        itemAdded(0, start, length - start);
        itemAdded(length - start, 0, write);
    } else {
        itemAdded(0, 0, write);
    }
}

} // namespace Engine
