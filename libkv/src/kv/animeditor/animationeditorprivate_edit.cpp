/*
 * Applies edits from the animation editor's controls to the code behind the current frame, its
 * animation and their contact boxes. Handlers for a single field go through applyField, which
 * writes the frame, refreshes the drawn sprite and then reports the change to the editor. Actions
 * such as adding a frame or clearing boxes call makeActive first, and edits that span several
 * frames or boxes are bracketed by beginChange and endChange on the animation list. updateLock is
 * the shared guard: while it is held, applyField and setDrawingMode return early, so a change made
 * by the code itself is not handled as user input.
 */
#include "kv/animeditor/animationeditor_p.h"

#include "kv/animeditor/animalign.h"
#include "kv/code/animationcode.h"
#include "kv/code/animations.h"
#include "kv/code/contactboxescode.h"
#include "kv/code/framecode.h"
#include "kv/core/interface.h"
#include "kv/core/ktranslator.h"
#include "kv/graphics/graphicsworkspace.h"
#include "kv/graphics/timelinewidget.h"
#include "kv/media/sprite.h"

#include <QAction>
#include <QMessageBox>

namespace KV {

namespace {

// Takes the whole offset, so the X and the Y handler can share it although each writes one
// coordinate.
void showPosition(SpriteProvider::Info& info, const FrameCode* frame)
{
    info.position = QPointF(frame->offset());
}

void showScale(SpriteProvider::Info& info, const FrameCode* frame)
{
    info.scale = frame->scaleFactor();
}

// The frame is const, but the lists it hands out are not, so their content is cleared here. A
// frame may lack either list.
void clearBoxes(const FrameCode* frame)
{
    for (ContactBoxesCode* list : {frame->attackBoxes(), frame->collisionBoxes()}) {
        if (list)
            list->clear();
    }
}

} // namespace

bool AnimationEditorPrivate::confirmDelete(unsigned titleId, const QString& text) const
{
    Interface* iface = editor->interface();
    // Without an interface, or when the option does not convert to true, the answer is yes and no
    // question is shown. An invalid QVariant converts to false.
    if (!iface || !iface->option(QStringLiteral("confirm_delete"), QVariant()).toBool())
        return true;
    return QMessageBox::question(iface->mainWindow(), KTranslator::instance()->trText(titleId), text,
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
           == QMessageBox::Yes;
}

// Common path of the field handlers. It does nothing while updateLock is held, while the editor is
// inactive or without a current frame. showField may be null for a field that does not alter the
// drawn sprite; notifyEngine then has no effect, because frameChanged is called only inside that
// branch.
void AnimationEditorPrivate::applyField(const std::function<void(FrameCode*)>& write,
                                        void (*showField)(SpriteProvider::Info&, const FrameCode*),
                                        bool notifyEngine, bool reselect)
{
    if (updateLock || !editor->isActive() || !currentFrame)
        return;
    {
        // Held only for the write: signals raised by it that lead back here are dropped. It is
        // released before the notifications below, which must not be suppressed.
        CounterLock lock(updateLock);
        write(currentFrame);
    }
    if (showField && !inCodeView()) {
        showField(*info, currentFrame);
        if (notifyEngine) {
            // Raised only around frameChanged, so code reached from that call can tell that a
            // field edit is in progress.
            CounterLock depth(fieldChangeDepth);
            editor->frameChanged(currentFrame);
        }
        repaint();
    }
    // Runs in both views; the sprite refresh above is skipped in code view.
    editor->animationCodeChanged(reselect, false);
}

void AnimationEditorPrivate::frameXChanged(int x)
{
    applyField([x](FrameCode* frame) { frame->setOffsetX(x); }, showPosition, true, false);
}

void AnimationEditorPrivate::frameYChanged(int y)
{
    applyField([y](FrameCode* frame) { frame->setOffsetY(y); }, showPosition, true, false);
}

// The delay does not change how the sprite is drawn, so no showField is passed. The time line is
// redrawn inside the write instead, after the new delay is stored, and this is the one field
// handler that asks for a reselect.
void AnimationEditorPrivate::frameTimeChanged(int time)
{
    TimeLineWidget* line = timeLine();
    applyField(
        [time, line](FrameCode* frame) {
            frame->setDelay(time);
            if (line)
                line->update();
        },
        nullptr, false, true);
}

void AnimationEditorPrivate::frameFlipChanged(int index)
{
    // An unchanged value stops here, so no change is reported for it. Without a current frame the
    // test is passed over and applyField returns by itself.
    if (currentFrame && unsigned(index) == currentFrame->flipFlags())
        return;
    applyField([index](FrameCode* frame) { frame->setFlipFlags(unsigned(index)); },
               [](SpriteProvider::Info& info, const FrameCode* frame) { info.flipFlags = quint8(frame->flipFlags()); },
               true, false);
}

// The scale and angle handlers repaint the sprite but pass false for notifyEngine, so unlike
// offset and flip they do not call frameChanged.
void AnimationEditorPrivate::frameScaleXChanged(double x)
{
    if (currentFrame && x == currentFrame->scaleX())
        return;
    applyField([x](FrameCode* frame) { frame->setScaleX(x); }, showScale, false, false);
}

void AnimationEditorPrivate::frameScaleYChanged(double y)
{
    if (currentFrame && y == currentFrame->scaleY())
        return;
    applyField([y](FrameCode* frame) { frame->setScaleY(y); }, showScale, false, false);
}

void AnimationEditorPrivate::frameAngleChanged(double angle)
{
    if (currentFrame && angle == currentFrame->angle())
        return;
    applyField([angle](FrameCode* frame) { frame->setAngle(angle); },
               [](SpriteProvider::Info& info, const FrameCode* frame) { info.angle = frame->angle(); }, false, false);
}

// The four axis actions do not write the frame. They emit the wanted coordinate, so an X offset of
// 10 is announced as 9 here and as 11 by axisRight.
void AnimationEditorPrivate::axisLeft()
{
    if (currentFrame)
        emit setFrameX(currentFrame->offsetX() - 1);
}

void AnimationEditorPrivate::axisUp()
{
    if (currentFrame)
        emit setFrameY(currentFrame->offsetY() - 1);
}

void AnimationEditorPrivate::axisRight()
{
    if (currentFrame)
        emit setFrameX(currentFrame->offsetX() + 1);
}

void AnimationEditorPrivate::axisDown()
{
    if (currentFrame)
        emit setFrameY(currentFrame->offsetY() + 1);
}

void AnimationEditorPrivate::frameAdd()
{
    makeActive();
    forceStop();
    if (!currentAnimation)
        return;
    {
        CounterLock lock(updateLock);
        // The new frame goes right after the selected one: with three frames and row 1 selected it
        // lands at row 2. An empty animation has no selected row to follow, so it starts at 0.
        const unsigned position = currentAnimation->frameCount() ? currentAnimation->selectedFrame() + 1 : 0;
        currentAnimation->setSelectedFrame(position);
        currentAnimation->insertFrame(position, 10);
    }
    editor->animationCodeChanged(true, false);
    updateFrameRange();
}

void AnimationEditorPrivate::frameDel()
{
    makeActive();
    if (!currentFrame)
        return;
    if (!confirmDelete(142, tr("Do you really want to delete the frame?")))
        return;
    {
        CounterLock lock(updateLock);
        const unsigned selected = currentAnimation->selectedFrame();
        // Deleting the last row would leave the selection past the end, so it steps back first:
        // row 3 of four frames becomes row 2. In other rows the number stays and the following
        // frame moves into it. A sole frame stays at 0, which also keeps the unsigned value from
        // wrapping.
        if (selected != 0 && selected + 1 == currentAnimation->frameCount())
            currentAnimation->setSelectedFrame(selected - 1);
        FrameCode* frame = currentFrame;
        // Both members are cleared before the removal, so code that runs during it finds null and
        // not a frame on its way out. The local pointer keeps the frame reachable for the call.
        currentFrame = nullptr;
        currentSprite = nullptr;
        frame->remove(true);
    }
    editor->animationCodeChanged(true, false);
    updateFrameRange();
}

// Copies one property from the current frame to the frames after it; earlier ones stay as they
// are. With five frames and row 1 selected, rows 2, 3 and 4 are written. The lock lasts until the
// function returns, so callers send animationCodeChanged after it is released.
void AnimationEditorPrivate::copyToNextFrames(void (*copy)(FrameCode* from, FrameCode* to))
{
    makeActive();
    if (!currentAnimation || currentAnimation->frameCount() < 2 || !currentFrame)
        return;
    CounterLock lock(updateLock);
    animations->beginChange();
    for (unsigned row = currentAnimation->selectedFrame() + 1; row < currentAnimation->frameCount(); ++row)
        copy(currentFrame, currentAnimation->frameAt(row));
    animations->endChange();
}

void AnimationEditorPrivate::frameAllOffset()
{
    copyToNextFrames([](FrameCode* from, FrameCode* to) { to->setOffset(from->offset()); });
    editor->animationCodeChanged(false, false);
}

void AnimationEditorPrivate::frameAllTime()
{
    copyToNextFrames([](FrameCode* from, FrameCode* to) { to->setDelay(from->delay()); });
    editor->animationCodeChanged(true, false);
}

void AnimationEditorPrivate::frameAllFlip()
{
    copyToNextFrames([](FrameCode* from, FrameCode* to) { to->setFlipFlags(from->flipFlags()); });
    editor->animationCodeChanged(false, false);
}

void AnimationEditorPrivate::frameAllScale()
{
    copyToNextFrames([](FrameCode* from, FrameCode* to) { to->setScaleFactor(from->scaleFactor()); });
    editor->animationCodeChanged(false, false);
}

void AnimationEditorPrivate::frameAlign()
{
    makeActive();
    if (!animations)
        return;
    Interface* iface = editor->interface();
    AnimAlign dialog(iface ? iface->mainWindow() : nullptr, animations, animations->indexOf(currentAnimation));
    dialog.exec();
}

void AnimationEditorPrivate::setDrawingMode(QAction* other, bool checked, ContactBoxCode::BoxType type)
{
    makeActive();
    if (updateLock)
        return;
    {
        // If unchecking the other action leads back here with checked false, the lock makes that
        // call return before it switches the renderer to positioning mode.
        CounterLock lock(updateLock);
        if (other)
            other->setChecked(false);
    }
    if (checked)
        renderer->setDrawContactBoxMode(type);
    else
        renderer->setPositioningMode();
}

void AnimationEditorPrivate::boxAddAChanged(bool checked)
{
    setDrawingMode(collisionBoxAction, checked, ContactBoxCode::Attack);
}

void AnimationEditorPrivate::boxAddCChanged(bool checked)
{
    setDrawingMode(attackBoxAction, checked, ContactBoxCode::Collision);
}

ContactBoxCode* AnimationEditorPrivate::appendContactBox(ContactBoxCode::BoxType type, QRect rect)
{
    if (!currentFrame)
        return nullptr;
    ContactBoxCode* box = editor->appendContactBox(currentFrame, type, rect);
    editor->animationCodeChanged(false, false);
    return box;
}

// Only unchecks the two actions. Under the lock, their handlers do not reach the renderer through
// setDrawingMode.
void AnimationEditorPrivate::contactDrawingExit()
{
    CounterLock lock(updateLock);
    for (QAction* action : {attackBoxAction, collisionBoxAction}) {
        if (action)
            action->setChecked(false);
    }
}

void AnimationEditorPrivate::boxDel()
{
    makeActive();
    renderer->removeSelectedContactBoxes();
    repaint();
}

void AnimationEditorPrivate::boxDelAll()
{
    makeActive();
    if (!currentFrame)
        return;
    animations->beginChange();
    clearBoxes(currentFrame);
    animations->endChange();
}

void AnimationEditorPrivate::boxDelAllAnim()
{
    makeActive();
    if (!currentAnimation)
        return;
    animations->beginChange();
    for (const FrameCode* frame : currentAnimation->frames())
        clearBoxes(frame);
    animations->endChange();
}

void AnimationEditorPrivate::boxSwType()
{
    makeActive();
    const QList<ContactBoxCode*> boxes = renderer->selectedContactBoxes();
    if (boxes.isEmpty() || !currentFrame)
        return;
    // Read every box first: appending rewrites the text the nodes stand on.
    QList<QPair<ContactBoxCode::BoxType, QRect>> swapped;
    for (const ContactBoxCode* box : boxes)
        swapped.append({box->boxType() == ContactBoxCode::Attack ? ContactBoxCode::Collision : ContactBoxCode::Attack,
                        box->rect()});
    animations->beginChange();
    // The old boxes go first: an appended box rewrites the lines they stand on, and their
    // nodes would no longer be found to remove.
    renderer->removeSelectedContactBoxes();
    // Calls the editor directly and not this class's own appendContactBox, which would send
    // animationCodeChanged for each box in the middle of the change block.
    for (const auto& box : qAsConst(swapped))
        editor->appendContactBox(currentFrame, box.first, box.second);
    animations->endChange();
}

void AnimationEditorPrivate::boxPrev()
{
    makeActive();
    // Row 0 has no previous frame, and subtracting 1 from the unsigned row would wrap around.
    if (!currentAnimation || currentAnimation->selectedFrame() == 0 || !currentFrame)
        return;
    editor->copyContactBoxes(currentAnimation->frameAt(currentAnimation->selectedFrame() - 1), currentFrame);
    editor->animationCodeChanged(false, false);
}

// Searches every animation in the list, not just the current one, for frames that count as
// instances of the current frame. Since existing boxes there are replaced, the question defaults
// to No.
void AnimationEditorPrivate::boxAllInst()
{
    makeActive();
    if (!currentFrame)
        return;
    Interface* iface = editor->interface();
    if (QMessageBox::question(iface ? iface->mainWindow() : nullptr, tr("Confirmation"),
                              tr("Do you really want to replicate Contact boxes of current frame in all its "
                                 "instances?\nAll existing Contact boxes in these frames will be replaced."),
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        != QMessageBox::Yes)
        return;
    const QString identifier = QStringLiteral("Identifier");
    const QVariant ownIdentifier = currentFrame->property(identifier);
    const Sprite* ownSprite = currentFrame->sprite();
    animations->beginChange();
    for (AnimationCode* animation : animations->animations()) {
        for (FrameCode* frame : animation->frames()) {
            if (frame == currentFrame)
                continue;
            bool instance = false;
            // With a sprite list, two frames match when their sprites are equal, and a frame
            // without a sprite never matches. Without one, the Identifier properties are compared.
            if (sprites) {
                const Sprite* sprite = frame->sprite();
                instance = sprite && ownSprite && sprite->isEqualTo(ownSprite);
            } else {
                instance = frame->property(identifier) == ownIdentifier;
            }
            if (instance)
                editor->copyContactBoxes(currentFrame, frame);
        }
    }
    animations->endChange();
}

} // namespace KV
