/*
 * Turns an animation's frames into pictures for a GIF in one pass, noting on the way whether the
 * sprites share a palette and whether all delays are positive.
 */
#include "mgifframes.h"

#include "animation/manimation.h"

#include "kv/code/framecode.h"
#include "kv/media/sprite.h"

MGIFFrames::MGIFFrames(const MAnimation& animation) : frames(int(animation.frameCount()))
{
    const KV::Palette* previous = nullptr;
    for (int i = 0; i < frames.size(); ++i) {
        const KV::FrameCode* frame = animation.frameAt(unsigned(i));
        KV::AnimImageFrame& picture = frames[i];
        picture.ticks = frame->delay();
        // Evaluated before the sprite check, so a frame without a sprite also has its say on
        // looping.
        looping = looping && picture.ticks > 0;
        const KV::Sprite* sprite = frame->sprite();
        if (!sprite)
            continue;
        // The first sprite after sprite-less frames has no palette before it to share.
        if (i != 0 && samePalette && sprite->palette() != previous)
            samePalette = false;
        previous = sprite->palette();
        picture.image = sprite->image();
        QPoint axis = sprite->offset();
        const bool horizontal = frame->flipFlag(KV::FrameCode::Horizontal);
        const bool vertical = frame->flipFlag(KV::FrameCode::Vertical);
        if (horizontal || vertical) {
            picture.image = picture.image.mirrored(horizontal, vertical);
            // The axis is mirrored with the picture: in a picture 40 wide, an axis at x 10 moves
            // to 30.
            if (horizontal)
                axis.setX(picture.image.width() - axis.x());
            if (vertical)
                axis.setY(picture.image.height() - axis.y());
        }
        picture.anchor = axis - frame->offset();
    }
}
