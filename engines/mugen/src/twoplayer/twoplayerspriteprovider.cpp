/*
 * Turns a player's choice of animation and frame into the sprite record handed out by get(). The
 * steps build on one another: setProject() binds the animation file and the scales, setAnimation()
 * picks from that file, and setFrame() picks from that animation and fills the record. Repeating
 * an early step leaves the later pointers as they were, so the later steps must be repeated after
 * it.
 */
#include "twoplayerspriteprovider.h"

#include "animation/manimation.h"
#include "animation/mframe.h"

#include "kv/code/animations.h"
#include "kv/media/sprite.h"
#include "kv/media/sprites.h"
#include "kv/project/project.h"

void TwoPlayerSpriteProvider::Item::setProject(KV::Project* bound, QSize viewSize)
{
    project = bound;
    const QPair<qreal, qreal> scale = bound->scale();
    scaleX = scale.first;
    scaleY = scale.second;
    const QPair<qint32, qint32> local = bound->localCoord();
    localSize = QSize(local.first, local.second);
    // A local width of 320 in a view 640 wide gives 2. The casts keep the fraction that an integer
    // division would drop.
    ratio = float(viewSize.width()) / float(localSize.width());
    animations = dynamic_cast<KV::Animations*>(bound->file(KV::Project::Animations));
}

TwoPlayerSpriteProvider::TwoPlayerSpriteProvider()
{
    for (Item& item : items)
        item.info.size = QSizeF(-1, -1);
}

unsigned TwoPlayerSpriteProvider::count() const
{
    return 2;
}

KV::SpriteProvider::Info& TwoPlayerSpriteProvider::get(unsigned int index)
{
    return items[index].info;
}

const KV::SpriteProvider::Info& TwoPlayerSpriteProvider::get(unsigned int index) const
{
    return items[index].info;
}

void TwoPlayerSpriteProvider::setAnimation(unsigned int player, unsigned int index)
{
    Item& item = items[player];
    // A -1 passed in as unsigned wraps to the largest value, fails the range test and so selects
    // no animation.
    item.animation = item.animations && index < item.animations->count()
                         ? static_cast<MAnimation*>(item.animations->at(index))
                         : nullptr;
}

void TwoPlayerSpriteProvider::setFrame(unsigned int player, int frameIndex, bool flipH, bool flipV,
                                       unsigned int spriteSource)
{
    Item& item = items[player];
    // The sign is tested before the conversion to unsigned, which would otherwise turn -1 into a
    // huge index.
    const bool inRange = frameIndex >= 0 && item.animation && unsigned(frameIndex) < item.animation->frameCount();
    item.frame = inRange ? static_cast<MFrame*>(item.animation->frameAt(unsigned(frameIndex))) : nullptr;
    item.sprite = item.frame ? findSprite(*item.frame, spriteSource) : nullptr;
    // place() dereferences both the frame and the sprite; a sprite is found only for a frame, so
    // this one test covers both. Without a sprite only the record's sprite and size are reset, and
    // its other fields keep their last values.
    if (item.sprite)
        place(item, player, flipH, flipV);
    item.info.sprite = item.sprite;
    if (item.sprite) {
        const KV::ImageInfo image = item.sprite->imageInformation();
        item.info.size = QSizeF(image.width, image.height);
    } else {
        item.info.size = QSizeF(-1, -1);
    }
}

KV::Sprite* TwoPlayerSpriteProvider::findSprite(const MFrame& frame, unsigned int spriteSource) const
{
    // The sprite file can belong to the other player's project, so a frame of one character can be
    // drawn with the sprites of the other.
    const KV::Project* project = items[spriteSource].project;
    auto* sprites = project ? dynamic_cast<KV::Sprites*>(project->file(KV::Project::Sprites)) : nullptr;
    if (!sprites)
        return nullptr;
    const int found = sprites->find(0, frame.property(QStringLiteral("Identifier")));
    return found < 0 ? nullptr : sprites->at(unsigned(found));
}

void TwoPlayerSpriteProvider::place(Item& item, unsigned int player, bool flipH, bool flipV)
{
    const MFrame& frame = *item.frame;
    MGraphicsRenderer::SpriteInfo& info = item.info;
    // Bit 0 is the horizontal flip and bit 1 the vertical one. Exclusive or makes a requested flip
    // cancel the frame's own: flags 1 with flipH give 0.
    info.flipFlags = quint8(frame.flipFlags() ^ (flipH ? 1u : 0u) ^ (flipV ? 2u : 0u));
    const QPoint axis = item.sprite->offset();
    const QPoint offset = frame.offset();
    const KV::ImageInfo image = item.sprite->imageInformation();
    // A flip mirrors the covered pixels about the cross. With axis 20, offset 5 and width 50 the
    // plain sprite starts at 5 - 20 = -15 and covers -15 to 34; flipped it starts at 15 - 50 + 1 =
    // -34 and covers -34 to 15. The + 1 is there because the pixel at 0 maps to itself.
    const int x = info.flipFlags & 1 ? (axis.x() - offset.x()) - int(image.width) + 1 : offset.x() - axis.x();
    const int y = info.flipFlags & 2 ? (axis.y() - offset.y()) - int(image.height) + 1 : offset.y() - axis.y();
    // Relative to the player's cross, neither draggable nor selectable.
    info.modeByte = 2;
    info.parentIndex = quint16(player);
    info.position = QPointF(x, y);
    const QPointF frameScale = frame.scaleFactor();
    // The ratio is baked in here, so a changed resolution reaches the sprite only with the next
    // setFrame().
    info.scale = QPointF(frameScale.x() * item.scaleX * double(item.ratio), frameScale.y() * item.scaleY * double(item.ratio));
    info.angle = frame.angle();
    const KV::FrameCode::Blend blend = frame.blend();
    info.blendMode = int(blend.mode);
    info.sourceAlpha = blend.source;
    info.destinationAlpha = blend.destination;
    // Player 1 in the later pass, over player 2.
    info.layer = player == 0 ? 1 : 0;
}
