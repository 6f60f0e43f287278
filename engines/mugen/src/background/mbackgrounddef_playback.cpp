// The tick playback of a background definition and the parallax step of its draw records.
#include "mbackgrounddef.h"

#include "animation/mframe.h"
#include "background/mbackground.h"
#include "background/mbackgroundcontroller.h"
#include "background/mbackgroundcontrollerdef.h"
#include "parser/mdescriptorids.h"

#include "kv/code/animations.h"
#include "kv/code/codedocument.h"
#include "kv/image/imageinfo.h"
#include "kv/media/sprite.h"
#include "kv/project/project.h"

#include <cmath>

namespace {

using namespace MDescriptorIds;

const double Pi = 3.14159265358979323846;

// The inputs of one tick that are the same for each element, gathered so the helpers below need
// one argument. halfWidth is in screen units (320 for a width of 640), and version is 0 without a
// document.
struct Tick
{
    QPointF stageScale;
    QPointF camera;
    QPointF zoomCenter;
    double zoom;
    double halfWidth;
    unsigned flags;
    quint32 version;
    KV::Animations* animations;
};

// With amplitude 10, period 60 and offset 0, time 15 is a quarter turn and gives 10. A period that
// is zero, infinite or NaN means no swing and avoids the division.
double sineOffset(const MBackground::Sin& sin, int time)
{
    if (sin.period == 0 || !std::isfinite(sin.period))
        return 0;
    return sin.amplitude * std::sin(2 * Pi * (time + sin.offset) / sin.period);
}

// A controller number a missing line leaves NaN.
double orZero(double value)
{
    return std::isnan(value) ? 0 : value;
}

// NaN marks a coordinate the controller does not give, so a controller with only an x leaves y as
// it was.
void setOrKeep(double& target, double value)
{
    if (!std::isnan(value))
        target = value;
}

void addOrKeep(double& target, double value)
{
    if (!std::isnan(value))
        target += value;
}

// When the number is not found or the player refuses the row, the player is switched to no
// animation instead of being left on the former one.
void changeAnimation(MBackground::Playback& play, KV::Animations* animations, int number, bool restart)
{
    const int row = animations->find(0, QVariant(number));
    if (row < 0 || !play.animationPlayer.change(animations, row, restart))
        play.animationPlayer.change(nullptr, -1, false);
}

// Acts on the playback state, so the settings read from the text stay untouched and resetPlayback
// can start from them again. Visible is the exception: it goes to the element itself through
// setVisible.
void applyController(MBackground* element, const MBackgroundController* controller, const Tick& tick)
{
    MBackground::Playback& play = element->playback;
    const MBackgroundController::Settings& c = controller->settings();
    const double x = c.floatValue[0];
    const double y = c.floatValue[1];
    switch (c.type) {
    case Controller::Anim:
        // Only an element that is animated by its own settings can be switched; one that shows a
        // single sprite ignores the controller.
        if (element->settings().animationNo >= 0 && tick.animations)
            changeAnimation(play, tick.animations, c.intValue, false);
        break;
    case Controller::VelSet:
        setOrKeep(play.currentVelocity.rx(), x);
        setOrKeep(play.currentVelocity.ry(), y);
        break;
    case Controller::VelAdd:
        addOrKeep(play.currentVelocity.rx(), x);
        addOrKeep(play.currentVelocity.ry(), y);
        break;
    case Controller::PosSet:
        setOrKeep(play.positionOffset.rx(), x);
        setOrKeep(play.positionOffset.ry(), y);
        break;
    case Controller::PosAdd:
        addOrKeep(play.positionOffset.rx(), x);
        addOrKeep(play.positionOffset.ry(), y);
        break;
    case Controller::Visible:
        element->setVisible(c.intValue != 0);
        break;
    case Controller::Enable:
        play.enabled = c.intValue != 0;
        break;
    case Controller::SinX:
    case Controller::SinY: {
        // The wave is replaced as a whole: a number left out becomes 0 and does not keep its old
        // value. The running sine time is not reset, so the new wave starts at the phase that time
        // gives.
        const MBackground::Sin sin{orZero(c.floatValue[0]), orZero(c.floatValue[1]), orZero(c.floatValue[2])};
        (c.type == Controller::SinX ? play.currentSinX : play.currentSinY) = sin;
        break;
    }
    default:
        break;
    }
}

// Decides whether the controller acts in this tick, then moves its clock on. The test uses the
// time before the step, so a controller starting at 0 acts in the first tick after a reset.
void advance(MBackgroundController* controller, const MBackgroundControllerDef* definition)
{
    const MBackgroundController::Settings& c = controller->settings();
    MBackgroundController::Playback& play = controller->playback;
    // An end of -1 means a single tick: start 10 and end -1 is active at time 10 alone. A start of
    // -1 is active at any time, and types from 100 up are never active.
    const int end = c.endTime == -1 ? c.startTime : c.endTime;
    play.active = c.type < 100 && (c.startTime == -1 || (c.startTime <= play.time && play.time <= end));
    // The controller's own loop time wins over the definition's unless it is -1. With a loop of 60
    // the clock runs from 0 to 59 and then returns to 0; a loop of 0 or less never wraps.
    const int loop = c.loopTime == -1 ? definition->loopTime() : c.loopTime;
    ++play.time;
    if (loop > 0 && play.time >= loop)
        play.time = 0;
}

// Scales about the zoom centre, which stays in place: x 100 with centre 20 and factor 2 gives 180.
QPointF zoomed(QPointF p, const Tick& tick, double s)
{
    return (p - tick.zoomCenter) * s + tick.zoomCenter;
}

QRectF windowRect(const MBackground::Settings& e, const Tick& tick, double s)
{
    if (e.windowMode == MBackground::NoWindow)
        return QRectF(0, 0, 0, 0);
    QPointF topLeft(e.window.left(), e.window.top());
    QPointF bottomRight(e.window.right(), e.window.bottom());
    // In this mode the corners are screen coordinates with x counted from the left edge, while the
    // stage has x 0 in the middle. With a width of 640 and a stage scale of 1, x 0 becomes -320; y
    // is only scaled. Any other window mode uses the corners as given.
    if (e.windowMode == MBackground::Window) {
        const auto toStage = [&tick](QPointF c) {
            return QPointF(c.x() * tick.stageScale.x() - tick.halfWidth, c.y() * tick.stageScale.y());
        };
        topLeft = toStage(topLeft);
        bottomRight = toStage(bottomRight);
    }
    const QPointF shift(e.windowDelta.x() * tick.camera.x(), e.windowDelta.y() * tick.camera.y());
    topLeft = zoomed(topLeft - shift, tick, s);
    bottomRight = zoomed(bottomRight - shift, tick, s);
    // The right and bottom edges belong to the window, hence the added 1: edges 0 and 319 give a
    // width of 320. It is added after zooming, so it is not scaled.
    return QRectF(topLeft.x(), topLeft.y(), bottomRight.x() - topLeft.x() + 1, bottomRight.y() - topLeft.y() + 1);
}

QPointF elementScale(const MBackground::Settings& e, QPointF p, const Tick& tick, double s)
{
    QPointF scale(1, 1);
    // Below this version the start scale, its deltas and the zoom factor do not affect the size,
    // and the scale stays 1.
    if (tick.version >= 0x03000000)
        scale = QPointF(e.scaleStart.x() + p.x() * e.scaleDelta.x(), e.scaleStart.y() + p.y() * e.scaleDelta.y()) * s;
    if (e.type == Element::Parallax) {
        // The settings are percentages and divide the height: start 100, delta 1 and camera y 100
        // give 2, which halves the y scale. Zero or negative results are ignored, which also
        // avoids dividing by zero.
        const double y = (e.yScaleStart + tick.camera.y() * e.yScaleDelta) / 100;
        if (y > 0)
            scale.ry() /= y;
    }
    return scale;
}

QSizeF spriteSize(const KV::Sprite* sprite)
{
    if (!sprite)
        return QSizeF(-1, -1);
    const KV::ImageInfo info = sprite->imageInformation();
    return QSizeF(info.width, info.height);
}

// Chooses between the frame's blend and the element's. Default follows the frame; None turns
// blending off only above the version tested, and up to it still follows the frame; any other word
// uses the element's blend.
KV::FrameCode::Blend animatedBlend(const MBackground* element, const MFrame* frame, quint32 version)
{
    using Blend = KV::FrameCode::Blend;
    switch (element->settings().blendType) {
    case Word::Default:
        return frame->blend();
    case Word::None:
        return version > 0x1FFFFFF ? Blend{Blend::None, 1, 1} : frame->blend();
    default:
        return element->blend();
    }
}

double mix(double a, double b, double p)
{
    return a * (1 - p) + b * p;
}

// The frame's part of the record, interpolated towards the next frame.
void takeFrame(MBackground* element, const MFrame* frame, const Tick& tick)
{
    // The frame must have a sprite, since its axis is read below without a test; playOneTick
    // checks that before calling.
    MBackground::Playback& play = element->playback;
    MBackgroundDrawRecord& r = play.record;
    const KV::Sprite* sprite = frame->sprite();
    const KV::FrameCode::Blend blend = animatedBlend(element, frame, tick.version);
    QPointF offset(frame->offsetX(), frame->offsetY());
    QPointF scale = frame->scaleFactor();
    double angle = frame->angle();
    r.blendMode = int(blend.mode);
    r.sourceAlpha = blend.source;
    r.destinationAlpha = blend.destination;
    const auto* next = dynamic_cast<const MFrame*>(play.animationPlayer.nextFrame);
    // The next frame's properties, not this one's, say what is interpolated. Halfway through a
    // delay of 10 the share is 0.5, so offsets 10 and 20 give 15. A delay of zero or less has no
    // progress to measure, so the frame's own values stand.
    if (frame->delay() > 0 && next) {
        const double p = double(play.animationPlayer.frameTime) / frame->delay();
        if (next->checkExtraProperty(MFrame::InterpolateOffset))
            offset = QPointF(mix(offset.x(), next->offsetX(), p), mix(offset.y(), next->offsetY(), p));
        // Amounts are mixed only between equal blend modes, as those of different modes cannot be
        // compared.
        if (next->checkExtraProperty(MFrame::InterpolateBlend) && r.blendMode == int(next->blendMode())) {
            r.sourceAlpha = mix(r.sourceAlpha, next->blendSource(), p);
            r.destinationAlpha = mix(r.destinationAlpha, next->blendDestination(), p);
        }
        if (next->checkExtraProperty(MFrame::InterpolateScale))
            scale = scale * (1 - p) + next->scaleFactor() * p;
        if (next->checkExtraProperty(MFrame::InterpolateAngle))
            angle = mix(angle, next->angle(), p);
    }
    const unsigned flip = frame->flipFlags();
    const QSizeF size = spriteSize(sprite);
    const QPoint axis = sprite->offset();
    // Flipping mirrors the axis inside the sprite: axis 10 in a width of 50 becomes 39.
    const double ax = flip & 1 ? size.width() - 1 - axis.x() : axis.x();
    const double ay = flip & 2 ? size.height() - 1 - axis.y() : axis.y();
    r.angle = angle;
    r.frameScale = scale;
    r.flipFlags = quint8(flip);
    r.offset = QPointF(offset.x() - ax, offset.y() - ay);
}

const MFrame* currentFrame(const MBackground* element)
{
    return dynamic_cast<const MFrame*>(element->playback.animationPlayer.frame);
}

// Completes the draw record that playOneTick and takeFrame began. It multiplies in frameScale, so
// it has to run after both have set it.
void fillRecord(MBackground* element, const QPointF& scale, const Tick& tick)
{
    const MBackground::Settings& e = element->settings();
    MBackground::Playback& play = element->playback;
    MBackgroundDrawRecord& r = play.record;
    if (element->isVisible() && play.enabled) {
        r.tileSpacing = QPointF(e.tileSpacing);
        if (e.animationNo != -1) {
            const MFrame* frame = currentFrame(element);
            r.sprite = frame ? frame->sprite() : nullptr;
            r.size = spriteSize(r.sprite);
            r.transparent = true;
        } else {
            // The sprite is looked up once and kept, but while editing it is fetched each time so
            // that changes show.
            if ((tick.flags & MBackgroundDef::Editing) || !play.cachedSprite)
                play.cachedSprite = element->sprite();
            r.sprite = play.cachedSprite;
            r.size = spriteSize(r.sprite);
            if (r.sprite) {
                r.angle = 0;
                r.blendMode = int(element->blendMode());
                r.sourceAlpha = element->blendSource();
                r.destinationAlpha = element->blendDestination();
                const QPoint axis = r.sprite->offset();
                r.offset = QPointF(-axis.x(), -axis.y());
                // For a single sprite the spacing becomes the full step from tile to tile: a gap
                // of 10 and a width of 50 give 60. Animated elements keep the bare gap.
                r.tileSpacing += QPointF(r.size.width(), r.size.height());
                r.transparent = e.mask || r.blendMode != 0;
            }
        }
        r.scale = QPointF(scale.x() * tick.stageScale.x() * r.frameScale.x(),
                          scale.y() * tick.stageScale.y() * r.frameScale.y());
    } else {
        // A hidden or disabled element keeps its record but with no sprite, which is also what
        // makes updateParallax pass over it.
        r.sprite = nullptr;
        r.size = QSizeF(-1, -1);
    }
    r.layer = e.layerNo;
    // updateParallax overwrites the tiling and the paint scale in this same record, so each fill
    // has to set them anew.
    r.tiling = QPoint(e.tile.x(), e.type == Element::Parallax ? 0 : e.tile.y());
    r.paintScale = QPointF(1, 1);
    r.resetParallax();
    r.modeByte = tick.flags & MBackgroundDef::Editing ? 0xED : 0x21;
}

} // namespace

KV::Animations* MBackgroundDef::animations() const
{
    const KV::CodeDocument* doc = document();
    KV::Project* project = doc ? doc->project() : nullptr;
    return project ? dynamic_cast<KV::Animations*>(project->file(3)) : nullptr;
}

// Restores the state that controllers and ticks have changed to the values of the settings, and
// restarts the animations. Elements are reset for this definition only, but controller clocks
// throughout the document, found by walking all nodes after the root.
void MBackgroundDef::resetPlayback()
{
    KV::Animations* list = animations();
    for (MBackground* element : m_elements) {
        MBackground::Playback& play = element->playback;
        const MBackground::Settings& e = element->settings();
        play.enabled = true;
        play.positionOffset = QPointF();
        play.currentVelocity = e.velocity;
        play.sinXTime = play.sinYTime = 0;
        play.currentSinX = e.sinX;
        play.currentSinY = e.sinY;
        if (list)
            changeAnimation(play, list, e.animationNo, true);
    }
    if (const KV::CodeDocument* doc = document()) {
        for (KV::CodeNode* n = doc->root().next(); n; n = n->next()) {
            if (auto* controller = n->type() == Group ? dynamic_cast<MBackgroundController*>(n) : nullptr)
                controller->playback.time = 0;
        }
    }
    m_tick = 0;
}

// For each element the position is worked out first, then the controllers act, then the animation
// and sine clocks step, the record is filled and the velocity is added. So a position or velocity
// change shows from the next tick, while Visible, Enable and Anim already count in this one.
void MBackgroundDef::playOneTick(QPointF stageScale, QPointF camera, QPointF zoomCenter, double zoom, int screenWidth,
                                 unsigned flags, const QList<MBackgroundControllerDef*>& controllerDefs)
{
    // Without this flag the clocks stand still but the active marks of the last advance remain, so
    // those controllers are applied again.
    if (flags & AdvanceControllers) {
        for (MBackgroundControllerDef* definition : controllerDefs) {
            for (MBackgroundController* controller : definition->controllers())
                advance(controller, definition);
        }
    }
    const KV::CodeDocument* doc = document();
    const Tick tick{stageScale, camera,           zoomCenter, zoom, screenWidth * 0.5, flags,
                    doc ? doc->root().version() : 0, animations()};
    QPointF link;
    for (MBackground* element : m_elements) {
        const MBackground::Settings& e = element->settings();
        MBackground::Playback& play = element->playback;
        // zoomDelta sets how strongly the element follows the zoom: zoom 2 with delta 0.5 gives
        // 1.5, and delta 0 always gives 1.
        const double s = e.zoomDelta * (zoom - 1) + 1;
        const QPointF sine(sineOffset(play.currentSinX, play.sinXTime), sineOffset(play.currentSinY, play.sinYTime));
        QPointF p;
        if (e.positionLink) {
            // `link` is the position of the last unlinked element above. Linked elements do not
            // update it, so several in a row all hang on the same one: with that one at (100, 50),
            // a linked start of (10, 0) lands at (110, 50). The camera is already in the link and
            // is not applied twice.
            p = play.positionOffset + e.start + link + sine;
        } else {
            // The camera counts against x but with y: camera (20, 20) and delta (0.5, 0.5) move
            // the element by (-10, 10).
            const QPointF base = e.start + QPointF(-e.delta.x() * camera.x(), e.delta.y() * camera.y()) + sine;
            p = base + play.positionOffset;
            link = p;
        }
        MBackgroundDrawRecord& r = play.record;
        if (flags & FillRecords) {
            const QPointF at = zoomed(p, tick, s);
            r.position = QPointF(at.x() * stageScale.x(), at.y() * stageScale.y());
            r.window = windowRect(e, tick, s);
        }
        const QPointF scale = elementScale(e, p, tick, s);
        for (const MBackgroundControllerDef* definition : controllerDefs) {
            if (!definition->containsID(e.id))
                continue;
            for (const MBackgroundController* controller : definition->controllers()) {
                if (controller->playback.active)
                    applyController(element, controller, tick);
            }
        }
        // takeFrame sets this only for an animated element with a sprite. Without the reset,
        // fillRecord would multiply in the scale of an earlier frame.
        r.frameScale = QPointF(1, 1);
        // A disabled element freezes its animation and sine clocks, yet its velocity still moves
        // it below, so it may reappear elsewhere.
        if (play.enabled) {
            if (e.animationNo != -1) {
                play.animationPlayer.tick();
                const MFrame* frame = currentFrame(element);
                if ((flags & FillRecords) && frame && frame->sprite())
                    takeFrame(element, frame, tick);
            }
            if (play.currentSinX.period != 0)
                ++play.sinXTime;
            if (play.currentSinY.period != 0)
                ++play.sinYTime;
        }
        if (flags & FillRecords)
            fillRecord(element, scale, tick);
        play.positionOffset += play.currentVelocity;
    }
    ++m_tick;
}

// Works on records that playOneTick has filled and the renderer has placed. Run it once per fill:
// it overwrites the screen position and scale it starts from, so a second pass would warp the
// result again.
void MBackgroundDef::updateParallax(double screenPixels, double originX)
{
    const double left = originX - screenPixels / 2;
    for (MBackground* element : m_elements) {
        const MBackground::Settings& e = element->settings();
        MBackgroundDrawRecord& r = element->playback.record;
        if (e.type != Element::Parallax || !r.sprite)
            continue;
        const double w = r.size.width();
        const double h = r.size.height();
        const double top = e.parallax.x();
        const double bottom = e.parallax.y();
        // A zero width or an empty sprite has no warp to give: the record stays as it is.
        if (w <= 0 || h <= 0 || top == 0 || bottom == 0)
            continue;
        // XScale elements never take the tiled branch, even with a horizontal tile count.
        const bool tiled = e.parallaxMode != MBackground::XScale && e.tile.x() != 0;
        QPointF keep;
        if (tiled) {
            keep = r.screenScale;
            r.screenScale = QPointF(1, 1);
        } else {
            // Splits the screen scale into the frame's scale and the rest: 4 with a frame scale of
            // 2 leaves 2 in `keep`, and the product is unchanged. The tiled branch instead moves
            // the whole scale to `keep`.
            keep = QPointF(r.screenScale.x() / r.frameScale.x(), r.screenScale.y() / r.frameScale.y());
            r.screenScale = r.frameScale;
        }
        const double diff = r.screenX - originX;
        const double k = r.position.x() / r.elementScale.x();
        // The growth from top to bottom edge: widths 200 and 300 give 0.5, and equal widths give
        // 0, which means no slant.
        const double ratio = bottom / top - 1;
        if (e.parallaxMode == MBackground::XScale) {
            // Moves the element away from or towards the origin according to where its axis lies
            // in the height. With ratio 0.5, height 100, axis y -50 and a distance of 100, the
            // factor is 1.25 and the distance becomes 125.
            r.screenX = originX + diff * (1 - ratio * r.axis.y() / h);
            r.paintScale = keep;
            r.shear = float(k * ratio / h);
        } else if (tiled) {
            // One strip across the whole view replaces the tiles: 640 pixels over a sprite of 64
            // give a paint scale of 10. The edge scales say how often the texture repeats: a top
            // width of 320 with `keep` 1 gives 2. The strip begins at the left edge, so the
            // element's distance from the origin goes into the texture offset and the axis x
            // becomes 0.
            r.screenX = left;
            r.paintScale = QPointF(screenPixels / w, keep.y());
            r.parallaxTopScale = float(screenPixels / top / keep.x());
            r.parallaxBottomScale = float(screenPixels / bottom / keep.x());
            r.parallaxTopOffset = r.parallaxBottomOffset = float(diff * r.parallaxTopScale / screenPixels);
            r.axis.setX(0);
        } else {
            const double flip = r.flipFlags & 1 ? -1 : 1;
            // ParalWidth pivots on the sprite's own axis, as a share of its width; otherwise the
            // pivot is the middle.
            r.parallaxPivot = e.parallaxMode == MBackground::ParalWidth ? float(-r.axis.x() / w) : 0.5f;
            r.parallaxScale = float(top / bottom);
            r.screenX = originX + diff * (1 - ratio * r.axis.y() / h);
            // Stretches the sprite to the bottom width: 128 over a sprite of 64 gives 2. The shear
            // is divided by that same factor, and its sign turns when the sprite is flipped
            // horizontally.
            r.paintScale = QPointF(keep.x() * bottom / w, keep.y());
            r.shear = float(flip * k * ratio / h / (bottom / w));
            r.axis.setX(-(int(w) / 2));
        }
        r.tiling = QPoint(0, 0);
    }
}
