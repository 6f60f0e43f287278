/*
 * Shows the current animation and frame, and maps between what is drawn and what the code holds.
 * frameChanged fills the fields, then updates the sprite's place and blend in m_info, the boxes
 * and the offset cross. While playing, interpolateFrames overwrites parts of that picture with
 * values between two frames and notes the next frame and tick in m_next and m_tick;
 * offsetToParentFromInterpolation uses both to turn a dragged cross back into the frame's own
 * offset. The rest adds or copies contact boxes, writes GIFs and asks for a new animation's data.
 */
#include "manimfileeditor.h"

#include "animation/manimation.h"
#include "animation/mclsnlist.h"
#include "animeditor/addanim.h"

#include "kv/code/animations.h"
#include "kv/code/codedocument.h"
#include "kv/core/interface.h"
#include "kv/image/imageinfo.h"
#include "kv/media/sprite.h"
#include "kv/project/project.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>

#include <cmath>
#include <memory>

namespace {

// Halves round up, also below zero.
int roundHalfUp(double value)
{
    // 2.5 gives 3 and -2.5 gives -2, where std::round would give -3.
    return int(std::floor(value + 0.5));
}

// The lines of a frame's box lists: from the first list's header to the last list's last
// box; present when it spans more than a header.
struct BoxLines
{
    // The start values 0 and -1 make a frame without lists read as not present. A list of only a
    // header has first equal to last and is not present either.
    int first = 0;
    int last = -1;
    bool present() const { return first < last; }
};

BoxLines boxLines(const MFrame* frame)
{
    BoxLines lines;
    bool any = false;
    for (auto type : {KV::ContactBoxCode::Attack, KV::ContactBoxCode::Collision}) {
        const auto* list = dynamic_cast<const MCLSNList*>(frame->contactBoxes(type));
        if (!list)
            continue;
        lines.first = any ? qMin(lines.first, list->firstLine()) : list->firstLine();
        lines.last = any ? qMax(lines.last, list->lastLine()) : list->lastLine();
        any = true;
    }
    return lines;
}

// From the start of line `first` to the end of line `last`, with the line break after it.
QTextCursor selectLines(KV::CodeDocument& document, const BoxLines& lines, bool withBreak)
{
    QTextCursor cursor(document.findBlockByNumber(lines.first));
    const QTextBlock end = document.findBlockByNumber(lines.last);
    // A block's length counts its line break, so the minus one stops at the end of the text. With
    // `withBreak` the cursor takes one more character, the break itself.
    cursor.setPosition(end.position() + end.length() - 1, QTextCursor::KeepAnchor);
    if (withBreak)
        cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
    return cursor;
}

} // namespace

int MAnimFileEditor::transparencyChoice(const KV::FrameCode::Blend& blend)
{
    if (blend.mode == KV::FrameCode::Blend::Subtraction)
        return 3;
    if (blend.mode != KV::FrameCode::Blend::Addition)
        return 0;
    // Both numbers are exact in binary, so comparing with == is sound for the values
    // frameTransChanged writes. Any other additive pair, such as 0.5 and 0.5, reads as choice 1.
    return blend.source == 1.0 && blend.destination == 0.5 ? 2 : 1;
}

MGraphicsRenderer* MAnimFileEditor::engineRenderer() const
{
    // The cast is unchecked: this editor must be given a renderer that is an MGraphicsRenderer.
    return static_cast<MGraphicsRenderer*>(renderer());
}

MAnimation* MAnimFileEditor::animation() const
{
    return dynamic_cast<MAnimation*>(currentAnimation());
}

MFrame* MAnimFileEditor::frame() const
{
    return dynamic_cast<MFrame*>(currentFrame());
}

void MAnimFileEditor::stoppedAnimation()
{
    // Without a next frame, offsetToParentFromInterpolation returns offsets unchanged, so a cross
    // dragged after playing is taken as it stands.
    m_next = nullptr;
}

void MAnimFileEditor::animationChanged(KV::AnimationCode* shown)
{
    const auto* own = dynamic_cast<MAnimation*>(shown);
    if (!own) {
        emit setNumber(0);
        emit setName(QString());
    } else if (changeNotFromField()) {
        // Sent only when the change came from elsewhere; otherwise the field being typed in would
        // be overwritten by its own edit.
        emit setNumber(own->number());
        emit setName(own->name());
    }
}

void MAnimFileEditor::frameChanged(KV::FrameCode* shown)
{
    // The remembered frame belongs to the previous interpolation and must not map offsets of the
    // new frame.
    m_next = nullptr;
    auto* own = dynamic_cast<MFrame*>(shown);
    if (!own) {
        for (auto setter : {&MAnimFileEditor::setFrameGrp, &MAnimFileEditor::setFrameNum,
                            &MAnimFileEditor::setFrameTrans, &MAnimFileEditor::setFrameSrc,
                            &MAnimFileEditor::setFrameDst})
            emit(this->*setter)(0);
        for (auto setter : {&MAnimFileEditor::setFrameLoop, &MAnimFileEditor::setFrameIBlend,
                            &MAnimFileEditor::setFrameIOffset, &MAnimFileEditor::setFrameIScale,
                            &MAnimFileEditor::setFrameIAngle})
            emit(this->*setter)(false);
        return;
    }
    if (changeNotFromField()) {
        const MFrame::Properties& p = own->properties();
        emit setFrameGrp(p.group);
        emit setFrameNum(p.index);
        emit setFrameTrans(transparencyChoice(p.blend));
        // Factors are shown in 256ths with the fraction cut off: 0.5 becomes 128.
        emit setFrameSrc(int(p.blend.source * 256));
        emit setFrameDst(int(256 * p.blend.destination));
        emit setFrameLoop(own->checkExtraProperty(MFrame::LoopStart));
        emit setFrameIBlend(own->checkExtraProperty(MFrame::InterpolateBlend));
        emit setFrameIOffset(own->checkExtraProperty(MFrame::InterpolateOffset));
        emit setFrameIScale(own->checkExtraProperty(MFrame::InterpolateScale));
        emit setFrameIAngle(own->checkExtraProperty(MFrame::InterpolateAngle));
    }
    // Done even when the change came from a field, since the picture must follow it. Without a
    // sprite the blend in the record stays as it was, while the boxes and the cross are still
    // updated.
    if (placeSprite(own))
        showBlend(own);
    showBoxes(own);
    renderer()->setItemPosition(KV::GraphicsRenderer::SecondaryCrossItem, QPointF(own->offset()), 0, true);
}

bool MAnimFileEditor::placeSprite(const MFrame* shown)
{
    const KV::Sprite* sprite = shown->sprite();
    if (!sprite)
        return false;
    const QPoint axis = sprite->offset();
    const KV::ImageInfo image = sprite->imageInformation();
    // With a width of 40 and an axis at x 10, the left edge lies at -10, or flipped at -(40 - 1 -
    // 10) = -29, so the axis pixel stays on the same point.
    m_info->position.setX(shown->flipFlag(KV::FrameCode::Horizontal) ? -(image.width - 1 - axis.x()) : -axis.x());
    m_info->position.setY(shown->flipFlag(KV::FrameCode::Vertical) ? -(image.height - 1 - axis.y()) : -axis.y());
    return true;
}

void MAnimFileEditor::showBlend(const MFrame* shown)
{
    const KV::FrameCode::Blend blend = shown->blend();
    m_info->blendMode = int(blend.mode);
    m_info->sourceAlpha = blend.source;
    m_info->destinationAlpha = blend.destination;
}

void MAnimFileEditor::refreshSprite()
{
    const MFrame* shown = frame();
    const KV::Sprite* sprite = shown ? shown->sprite() : nullptr;
    if (sprite && placeSprite(shown)) {
        const KV::ImageInfo image = sprite->imageInformation();
        m_info->sprite = sprite;
        m_info->size = QSizeF(image.width, image.height);
    } else {
        // The edited group and index may name no sprite; clearing the record keeps the former
        // sprite from staying on screen.
        m_info->sprite = nullptr;
        m_info->size = QSizeF(-1, -1);
    }
}

void MAnimFileEditor::showBoxes(MFrame* shown)
{
    const KV::AnimationCode* owner = currentAnimation();
    for (auto type : {KV::ContactBoxCode::Attack, KV::ContactBoxCode::Collision}) {
        KV::ContactBoxesCode* list = shown->contactBoxes(type);
        // A default list holds on from the frame that declared it.
        const unsigned kind = type == KV::ContactBoxCode::Attack ? 1 : 2;
        // Walks back from the frame before the selected one and stops at the nearest default list.
        // With row 4 selected and the list on row 1 it tries 3, 2, 1. A list of the frame itself
        // wins, and if none is found the renderer gets null. `shown` must therefore be the
        // selected frame.
        for (int i = owner ? int(owner->selectedFrame()) - 1 : -1; !list && i >= 0; --i) {
            if (const auto* earlier = dynamic_cast<const MFrame*>(owner->frameAt(unsigned(i))))
                list = earlier->listAbove(kind, true);
        }
        renderer()->setContactBoxes(type, list);
    }
}

void MAnimFileEditor::onionFrameChanged(KV::FrameCode* shown)
{
    engineRenderer()->setOnionSkinSprite(dynamic_cast<const MFrame*>(shown));
}

bool MAnimFileEditor::interpolateFrames(KV::FrameCode* next, unsigned tick)
{
    const auto* following = dynamic_cast<MFrame*>(next);
    const MFrame* shown = frame();
    // A frame of no time or of all time has no way into the next one.
    if (!following || !shown || shown->delay() <= 0)
        return false;
    // g is the share of the next frame and h that of the current one: at tick 1 of 4 they are 0.25
    // and 0.75.
    const double g = double(tick) / shown->delay();
    const double h = 1.0 - g;
    bool any = false;
    if (following->checkExtraProperty(MFrame::InterpolateOffset)) {
        const QPoint to = following->offset();
        const QPoint from = shown->offset();
        // Each share is rounded before adding: from x 8 to x 20 at tick 1 of 4 this gives 5 + 6 =
        // 11.
        const QPoint at(roundHalfUp(to.x() * g) + roundHalfUp(from.x() * h),
                        roundHalfUp(to.y() * g) + roundHalfUp(from.y() * h));
        renderer()->setItemPosition(KV::GraphicsRenderer::SecondaryCrossItem, QPointF(at), 0, true);
        // Only a moved cross is mapped back when dragged.
        m_next = following;
        m_tick = tick;
        any = true;
    }
    if (following->checkExtraProperty(MFrame::InterpolateBlend)) {
        // Factors of different modes cannot be mixed, so they stay at the current frame's values,
        // yet the call still counts as interpolated.
        if (following->blendMode() == shown->blendMode()) {
            m_info->sourceAlpha = shown->blendSource() * h + following->blendSource() * g;
            m_info->destinationAlpha = shown->blendDestination() * h + following->blendDestination() * g;
        }
        any = true;
    }
    if (following->checkExtraProperty(MFrame::InterpolateScale)) {
        m_info->scale = shown->scaleFactor() * h + following->scaleFactor() * g;
        any = true;
    }
    if (following->checkExtraProperty(MFrame::InterpolateAngle)) {
        m_info->angle = h * shown->angle() + g * following->angle();
        any = true;
    }
    if (any)
        renderer()->update();
    return any;
}

QPoint MAnimFileEditor::offsetToParentFromInterpolation(QPoint offset) const
{
    const MFrame* shown = frame();
    // Ticks left until the next frame; zero or less would make the division below meaningless, so
    // the offset is then returned unchanged.
    const int left = shown ? shown->delay() - int(m_tick) : 0;
    if (!m_next || left <= 0)
        return offset;
    const QPoint to = m_next->offset();
    const int t = int(m_tick);
    // Takes the way still to go per remaining tick and steps back by the ticks already played.
    // With delay 4, tick 1, the next x at 20 and the cross at 11, the step is 9 / 3 = 3 and the
    // frame's own x is 8. The step is rounded, so other values may come back slightly off.
    const int stepX = roundHalfUp(double(to.x() - offset.x()) / left);
    const int stepY = roundHalfUp(double(to.y() - offset.y()) / left);
    return QPoint(offset.x() - t * stepX, offset.y() - t * stepY);
}

bool MAnimFileEditor::extraPropertiesAvailable() const
{
    const KV::Animations* list = animations();
    const KV::Project* project = list ? list->project() : nullptr;
    const auto* main = project ? dynamic_cast<const KV::CodeDocument*>(project->file(0)) : nullptr;
    // True from version 0x02000000 up, read from the project's first file. Without animations, a
    // project or a code document there, the answer is false.
    return main && main->root().version() > 0x01FFFFFFu;
}

KV::ContactBoxCode* MAnimFileEditor::appendContactBox(KV::FrameCode* target, KV::ContactBoxCode::BoxType type,
                                                      QRect rect)
{
    auto* own = dynamic_cast<MFrame*>(target);
    if (!own)
        return nullptr;
    return (type & 1) ? own->appendCLSN1(rect, MFrame::CurrentList) : own->appendCLSN2(rect, MFrame::CurrentList);
}

KV::ContactBoxCode* MAnimFileEditor::appendContactBoxDef(KV::FrameCode* target, int flags, QRect rect)
{
    auto* own = dynamic_cast<MFrame*>(target);
    if (!own)
        return nullptr;
    // The two bits are independent: flags 5 adds an attack box to the default list, flags 0 a
    // collision box to the frame's own.
    const MFrame::AppendMode mode = (flags & 4) ? MFrame::DefaultList : MFrame::FrameList;
    return (flags & 1) ? own->appendCLSN1(rect, mode) : own->appendCLSN2(rect, mode);
}

void MAnimFileEditor::copyContactBoxes(KV::FrameCode* source, KV::FrameCode* target)
{
    const auto* from = dynamic_cast<const MFrame*>(source);
    const auto* to = dynamic_cast<const MFrame*>(target);
    KV::CodeDocument* document = to ? to->document() : nullptr;
    // Both frames must stand in one document, because a single document is read and edited below.
    if (!from || !document || from->document() != document)
        return;
    const BoxLines given = boxLines(from);
    const BoxLines taken = boxLines(to);
    if (!given.present() && !taken.present())
        return;
    document->beginChange();
    if (!given.present()) {
        // The line break goes too, so that removing the boxes leaves no empty line behind.
        document->insertOnCursor(QString(), selectLines(*document, taken, true));
    } else {
        const QString text = selectLines(*document, given, false).selection().toPlainText();
        if (taken.present())
            document->insertOnCursor(text, selectLines(*document, taken, false));
        else
            document->insertOnCursor(text + QLatin1Char('\n'), QTextCursor(to->block()));
    }
    document->endChange();
}

bool MAnimFileEditor::saveGIF(const KV::AnimationCode* shown, float scale, float velocity,
                              const QString& path) const
{
    // Another kind of animation casts to null, which the static overload refuses with false.
    return saveGIF(dynamic_cast<const MAnimation*>(shown), scale, velocity, path);
}

bool MAnimFileEditor::newAnimationInformation(QString& identifier, QString& name, int& delay)
{
    const std::unique_ptr<AddAnim> dialog(new AddAnim(m_interface ? m_interface->mainWindow() : nullptr));
    // A cancelled dialog leaves the three output arguments untouched.
    if (dialog->exec() != QDialog::Accepted)
        return false;
    identifier = dialog->identifier();
    name = dialog->name();
    delay = dialog->delay();
    return true;
}
