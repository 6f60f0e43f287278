/*
 * Keeps the current animation, frame and sprite in step with the panel's selectors, the info
 * record the renderer draws from, the timeline and the code view. A selection enters through
 * selPosChanged, which points the player at the animation and hands over to frameSelPosChanged;
 * that one fills the fields and the info record, then moves the timeline or the code line.
 * Playback runs the other way: playAnimation steps the player up to the timeline's tick and moves
 * the frame selector to the player's frame. Two counters break the loops this would cause: slots
 * that see updateLock raised return at once, and playGuard marks changes that come from playback
 * or go to the timeline. Setters are therefore emitted under a lock where the slot is called by
 * hand afterwards, and without one where the control's own change is meant to run the slot.
 */
#include "kv/animeditor/animationeditor_p.h"

#include "kv/animeditor/animedittxt.h"
#include "kv/animeditor/editordata.h"
#include "kv/code/animationcode.h"
#include "kv/code/animations.h"
#include "kv/code/codedocument.h"
#include "kv/code/framecode.h"
#include "kv/codeeditor/codeeditor.h"
#include "kv/core/interface.h"
#include "kv/core/ktranslator.h"
#include "kv/editor/actiontable.h"
#include "kv/editor/codeworkspace.h"
#include "kv/graphics/graphicsworkspace.h"
#include "kv/graphics/timelinewidget.h"
#include "kv/image/imageinfo.h"
#include "kv/media/sprite.h"
#include "kv/widgets/control.h"

#include <QAction>
#include <QInputDialog>
#include <QMessageBox>
#include <QScrollBar>
#include <QTextBlock>

namespace KV {

namespace {

const char* const s_animEditors[] = {"animations", nullptr};
// The position in this list matters: frameSelPosChanged sends the frame's flip flags as the combo
// box index, so the text at position n must describe flag value n.
const int s_flipTexts[] = {164, 166, 165, 167, -1};

const QColor s_endlessMarker(190, 110, 40);
const QColor s_loopMarker(140, 190, 40);
const QColor s_frameMarker(160, 140, 40);

// Frame times summed through `index`; -1 when one of them lasts for ever. `start` gets
// the frame's first tick (for an endless run, the start of its first endless frame).
int ticksThrough(const AnimationCode* animation, unsigned index, unsigned& start)
{
    // `index` must be below the frame count, as frameAt is called without a check. With delays 5,
    // 3, -1, index 1 gives 8 with start 5, while index 2 gives -1 with start 8.
    int sum = 0;
    for (unsigned i = 0; i <= index; ++i) {
        const int delay = animation->frameAt(i)->delay();
        if (delay < 0) {
            start = unsigned(sum);
            return -1;
        }
        start = unsigned(sum);
        sum += delay;
    }
    return sum;
}

// The scroll bar of a selector control, or null when the presets left it out.
QScrollBar* selector(Interface* iface, const char* name)
{
    // A control of another class also gives null, because of the cast, so callers need only one
    // check.
    return iface ? qobject_cast<QScrollBar*>(iface->control(QLatin1String(name))) : nullptr;
}

// Sets the range only where it differs, so that the bar emits nothing for an unchanged one.
void setRange(QScrollBar* bar, int maximum)
{
    if (bar->minimum() != 0)
        bar->setMinimum(0);
    if (bar->maximum() != maximum)
        bar->setMaximum(maximum);
}

} // namespace

// Static, so the geometry is shared by all editors and outlives each of them.
QRect AnimationEditorPrivate::s_editTxtGeometry;

// The `info` parameter is a reference that hides the member pointer of the same name; both reach
// the same record, which this object fills but does not own. The renderer, by contrast, is deleted
// in the destructor.
AnimationEditorPrivate::AnimationEditorPrivate(AnimationEditor* editor, ThumbnailsEditor* thumbnails,
                                               GraphicsRenderer* renderer, SpriteProvider::Info& info,
                                               GraphicsRenderer::ItemType spriteItemType)
    : editor(editor), thumbnails(thumbnails), renderer(renderer), spriteItemType(spriteItemType), info(&info)
{
    // An editor may come without an interface. Then there is no parent window for the dialog and
    // no actions are made, so every later use of the interface or of editCodeAction has to allow
    // for null.
    Interface* iface = editor->interface();
    QWidget* window = iface ? iface->mainWindow() : nullptr;
    const CodeWorkspace* code = editor->codeWorkspace();
    codeDialog = new AnimEditTxt(window, iface, code ? code->editor()->font() : QFont());
    // The editor's visible signal is passed straight on to all five enabling signals, so whatever
    // is bound to them follows the editor being shown or hidden until updateEnabled works out the
    // finer state.
    for (const char* signal : {SIGNAL(noFile(bool)), SIGNAL(enabled(bool)), SIGNAL(frameEnabled(bool)),
                               SIGNAL(frameEnabledNC(bool)), SIGNAL(frameEnabledExtra(bool))})
        connect(editor, SIGNAL(visible(bool)), this, signal);
    connect(codeDialog.data(), &AnimEditTxt::updateFromText, this, &AnimationEditorPrivate::updateFromText);

    // From here on the renderer asks this object for its sprite through count and get, so the info
    // record has to stay valid as long as the renderer is attached.
    renderer->setSprites(this);
    renderer->setItemPositionMode(GraphicsRenderer::MainCrossItem, 1, 0, 0);
    // The frame sprite gets the same mode, 14, as the info record below. With ProviderSpriteItem
    // only the record carries it.
    if (spriteItemType != GraphicsRenderer::ProviderSpriteItem)
        renderer->setItemPositionMode(spriteItemType, 14, 0, 0);
    info.modeByte = 14;
    info.parentIndex = 0;
    connect(renderer, &GraphicsRenderer::appendContactBox, this, &AnimationEditorPrivate::appendContactBox);
    connect(renderer, &GraphicsRenderer::contactDrawingExit, this, &AnimationEditorPrivate::contactDrawingExit);
    connect(renderer, &GraphicsRenderer::itemMoved, editor, &AnimationEditor::itemMoved);
    connect(renderer, &GraphicsRenderer::itemReleased, editor, &AnimationEditor::itemReleased);
    connect(renderer, &GraphicsRenderer::cursorChanged, editor, &AnimationEditor::cursorChanged);
    if (iface)
        createActions();
}

AnimationEditorPrivate::~AnimationEditorPrivate()
{
    // The renderer is detached before it is deleted, so that it holds no pointer to this provider
    // while it is torn down.
    renderer->setSprites(nullptr);
    delete renderer;
    // The dialog is a child of the main window. If the window went first, the QPointer is already
    // null and the delete does nothing.
    delete codeDialog;
}

void AnimationEditorPrivate::createActions()
{
    // Each action is bound by name to one of these signals, which carry its enabled state: noFile
    // for commands that need no animation, enabled for those that need one, frameEnabled for those
    // that need a frame, and frameEnabledNC for those that also need the graphics view.
    const char* noFile = SIGNAL(noFile(bool));
    const char* on = SIGNAL(enabled(bool));
    const char* frameOn = SIGNAL(frameEnabled(bool));
    const char* frameOnNC = SIGNAL(frameEnabledNC(bool));
    QAction* play = nullptr;
    QAction* stop = nullptr;
    Interface* iface = editor->interface();
    const ActionTable table(*iface, s_animEditors, KTranslator::instance(), this);
    // The edit-code action is made without a slot and not checkable; inCodeView reports the code
    // view only once it has been made checkable and is checked. Slots are given as strings, so a
    // renamed slot is not caught by the compiler.
    table.make({{ActionTable::InMenu, "anim_editcode", 129, false, nullptr, noFile, &editCodeAction},
                {ActionTable::InMenu, "anim_code", 133, false, SLOT(editAnimCode()), on},
                {ActionTable::Separator},
                {ActionTable::InMenu, "anim_add", 130, false, SLOT(add()), noFile},
                {ActionTable::InMenu, "anim_delete", 131, false, SLOT(del()), on},
                {ActionTable::InMenu, "anim_duplicate", 132, false, SLOT(duplicate()), on},
                {ActionTable::InMenu, "anim_save_gif", 134, false, SLOT(saveGIF()), on},
                {ActionTable::InMenu, "anim_play", 135, true, SLOT(playChanged(bool)), on, &play},
                {ActionTable::InMenu, "anim_stop", 136, true, SLOT(stopChanged(bool)), on, &stop},
                {ActionTable::Separator},
                {ActionTable::InMenu, "anim_frame_add", 141, false, SLOT(frameAdd()), on},
                {ActionTable::InMenu, "anim_frame_delete", 142, false, SLOT(frameDel()), frameOn},
                {ActionTable::InMenu, "anim_frameall_offset", 157, false, SLOT(frameAllOffset()), frameOn},
                {ActionTable::InMenu, "anim_frameall_time", 155, false, SLOT(frameAllTime()), frameOn},
                {ActionTable::InMenu, "anim_frameall_flip", 156, false, SLOT(frameAllFlip()), frameOn},
                {ActionTable::InMenu, "anim_frameall_scale", 158, false, SLOT(frameAllScale()), frameOn},
                {ActionTable::InMenu, "anim_frame_align", 159, false, SLOT(frameAlign()), frameOn},
                {ActionTable::Separator},
                {ActionTable::InMenu, "anim_box_add_attack", 143, true, SLOT(boxAddAChanged(bool)), frameOnNC,
                 &attackBoxAction},
                {ActionTable::InMenu, "anim_box_add_collision", 144, true, SLOT(boxAddCChanged(bool)), frameOnNC,
                 &collisionBoxAction},
                {ActionTable::InMenu, "anim_box_del", 145, false, SLOT(boxDel()), frameOnNC},
                {ActionTable::InMenu, "anim_box_delall", 146, false, SLOT(boxDelAll()), frameOn},
                {ActionTable::InMenu, "anim_box_delall_anim", 147, false, SLOT(boxDelAllAnim()), frameOn},
                {ActionTable::InMenu, "anim_box_type", 148, false, SLOT(boxSwType()), frameOnNC},
                {ActionTable::InMenu, "anim_box_prev", 149, false, SLOT(boxPrev()), frameOn},
                {ActionTable::InMenu, "anim_box_allinst", 150, false, SLOT(boxAllInst()), frameOn},
                {ActionTable::Separator},
                {ActionTable::InMenu, "anim_optimize", 151, false, SLOT(optimize()), noFile},
                {ActionTable::InMenu, "anim_export", 152, false, SLOT(exportTo()), noFile, nullptr,
                 Extension::TypeAnimationExporter},
                {ActionTable::InMenu, "anim_import", 153, false, SLOT(importFrom()), noFile, nullptr,
                 Extension::TypeAnimationImporter},
                {ActionTable::InMenu, "anim_import_proj", 154, false, SLOT(projImport()), noFile}},
               iface->menu("animations"));
    // The two actions act as one state display. forceStop relies on it: it asks the group, not the
    // timeline, whether there is something to stop.
    playback.add(Playing, play);
    playback.add(Stopped, stop);
    // The panel's buttons and the sprite explorer's commands are made with the others, so
    // that the preset gives them their icons.
    table.make({{ActionTable::ControlOnly, "anim_pos_left", 137, false, SLOT(axisLeft()), frameOn},
                {ActionTable::ControlOnly, "anim_pos_up", 138, false, SLOT(axisUp()), frameOn},
                {ActionTable::ControlOnly, "anim_pos_right", 139, false, SLOT(axisRight()), frameOn},
                {ActionTable::ControlOnly, "anim_pos_down", 140, false, SLOT(axisDown()), frameOn}},
               nullptr);
    table.make({{ActionTable::ControlOnly, "anim_onion_find", 177, false, SLOT(findOnionAnim())},
                {ActionTable::ControlOnly, "anim_prev_anim", 172, false, SLOT(prevAnim()), on},
                {ActionTable::ControlOnly, "anim_next_anim", 173, false, SLOT(nextAnim()), on},
                {ActionTable::ControlOnly, "anim_prev_frame", 174, false, SLOT(prevFrame()), frameOn},
                {ActionTable::ControlOnly, "anim_next_frame", 175, false, SLOT(nextFrame()), frameOn},
                {ActionTable::ActionOnly, "anim_thumb_add", 285, false, SLOT(addSel()), on, &thumbnailActions[0]},
                {ActionTable::ActionOnly, "anim_thumb_add_all", 286, false, SLOT(addAll()), on, &thumbnailActions[1]},
                {ActionTable::ActionOnly, "anim_thumb_new", 287, false, SLOT(newAnim()), on, &thumbnailActions[2]},
                {ActionTable::ActionOnly, "anim_thumb_new_all", 288, false, SLOT(newAnimAll()), on,
                 &thumbnailActions[3]}},
               nullptr);
}

// Each control is declared with the slot its change calls and the signal that sets it. Emitting
// such a signal therefore moves the control, and the control's change comes back through the slot;
// the rest of the class builds on this round trip.
void AnimationEditorPrivate::createControls()
{
    Interface* iface = editor->interface();
    const Translator* texts = KTranslator::instance();
    // A label with text id 0 gets no translated text, only its setter signal; this is how the
    // position labels are made.
    const auto label = [&](const char* name, const char* setter, const char* enable, unsigned textId) {
        const WidgetControl head = WidgetControl::make(Control::Label, this, nullptr, setter, enable);
        if (textId)
            iface->control(QLatin1String(name), WidgetControl::Text::make(head, texts, textId).declaration());
        else
            iface->control(QLatin1String(name), head.declaration());
    };
    const auto widget = [&](const char* name, Control::Type type, const char* slot, const char* setter,
                            const char* enable) {
        iface->control(QLatin1String(name), WidgetControl::make(type, this, slot, setter, enable).declaration());
    };
    // The full int range is needed because offsets can be negative and a negative time marks a
    // frame that lasts for ever.
    const auto spinBox = [&](const char* name, const char* slot, const char* setter) {
        const WidgetControl head = WidgetControl::make(Control::SpinBox, this, slot, setter, SIGNAL(frameEnabled(bool)));
        iface->control(QLatin1String(name),
                       WidgetControl::SpinBox::make(head, INT32_MIN, INT32_MAX).declaration());
    };
    // Bound to frameEnabledExtra, since scale and angle exist only in engines whose
    // extraPropertiesAvailable says so.
    const auto doubleSpinBox = [&](const char* name, const char* slot, const char* setter, double maximum,
                                   double step) {
        const WidgetControl head = WidgetControl::make(Control::DoubleSpinBox, this, slot, setter,
                                                       SIGNAL(frameEnabledExtra(bool)));
        iface->control(QLatin1String(name), WidgetControl::DoubleSpinBox::make(head, 0.0, maximum, step).declaration());
    };
    const char* extra = SIGNAL(frameEnabledExtra(bool));

    widget("anim_sel", Control::ScrollBar, SLOT(selPosChanged(int)), SIGNAL(setSelPos(int)), SIGNAL(noFile(bool)));
    label("anim_sel_lb", SIGNAL(setPosText(QString)), nullptr, 0);
    label("anim_frame_lb", nullptr, nullptr, 160);
    widget("anim_frame_sel", Control::ScrollBar, SLOT(frameSelPosChanged(int)), SIGNAL(setFrameSelPos(int)),
           SIGNAL(noFile(bool)));
    label("anim_frame_sel_lb", SIGNAL(setFramePosText(QString)), nullptr, 0);
    label("anim_frame_xaxis_lb", nullptr, nullptr, 161);
    spinBox("anim_frame_xaxis", SLOT(frameXChanged(int)), SIGNAL(setFrameX(int)));
    label("anim_frame_yaxis_lb", nullptr, nullptr, 162);
    spinBox("anim_frame_yaxis", SLOT(frameYChanged(int)), SIGNAL(setFrameY(int)));
    label("anim_frame_flip_lb", nullptr, nullptr, 163);
    const WidgetControl flipHead = WidgetControl::make(Control::ComboBox, this, SLOT(frameFlipChanged(int)),
                                                       SIGNAL(setFrameFlip(int)), SIGNAL(frameEnabled(bool)));
    iface->control(QStringLiteral("anim_frame_flip"),
                   WidgetControl::ComboBox::make(flipHead, texts, s_flipTexts, false).declaration());
    label("anim_frame_xscale_lb", nullptr, extra, 168);
    doubleSpinBox("anim_frame_xscale", SLOT(frameScaleXChanged(double)), SIGNAL(setFrameScaleX(double)), 100.0, 0.1);
    label("anim_frame_yscale_lb", nullptr, extra, 169);
    doubleSpinBox("anim_frame_yscale", SLOT(frameScaleYChanged(double)), SIGNAL(setFrameScaleY(double)), 100.0, 0.1);
    label("anim_frame_angle_lb", nullptr, extra, 170);
    doubleSpinBox("anim_frame_angle", SLOT(frameAngleChanged(double)), SIGNAL(setFrameAngle(double)), 360.0, 1.0);
    label("anim_frame_time_lb", nullptr, nullptr, 171);
    spinBox("anim_frame_time", SLOT(frameTimeChanged(int)), SIGNAL(setFrameTime(int)));
    const WidgetControl onionHead = WidgetControl::make(Control::CheckBox, this, SLOT(onionSkinChanged(bool)),
                                                        SIGNAL(setOnionSkin(bool)), SIGNAL(frameEnabledNC(bool)));
    iface->control(QStringLiteral("anim_onion_skin"), WidgetControl::Text::make(onionHead, texts, 176).declaration());
    // Bound to no enabling signal, unlike the onion frame selector below, which follows noFile.
    widget("anim_onion_sel", Control::ScrollBar, SLOT(onionSelPosChanged(int)), SIGNAL(setOnionSelPos(int)), nullptr);
    widget("anim_onion_framesel", Control::ScrollBar, SLOT(onionFrameSelPosChanged(int)),
           SIGNAL(setOnionFrameSelPos(int)), SIGNAL(noFile(bool)));
    label("anim_onion_lb", SIGNAL(setOnionText(QString)), nullptr, 0);
}

QString AnimationEditorPrivate::name() const
{
    return currentAnimation ? currentAnimation->name() : QString();
}

// Only the first tick of a frame has a marker. With delays 5, 3, -1 the markers stand at ticks 0,
// 5 and 8, and tick 6 gives false. If a frame has delay 0, it shares its start with the next one
// and wins, being found first.
bool AnimationEditorPrivate::markerAtTick(unsigned int tick, Marker& marker) const
{
    if (!currentAnimation)
        return false;
    unsigned start = 0;
    for (const FrameCode* frame : currentAnimation->frames()) {
        const int delay = frame->delay();
        if (start == tick) {
            // An endless frame takes this colour even when it is also the loop point.
            if (delay < 0)
                marker.color = s_endlessMarker;
            else if (frame->property(QStringLiteral("LoopPoint")).toBool())
                marker.color = s_loopMarker;
            else
                marker.color = s_frameMarker;
            // For an endless frame the length stays negative.
            marker.length = delay;
            return true;
        }
        // Nothing can start after an endless frame, and its negative delay must not reach the
        // unsigned sum below, where it would wrap round to a huge number.
        if (delay < 0 || start > tick)
            return false;
        start += unsigned(delay);
    }
    return false;
}

unsigned AnimationEditorPrivate::count() const
{
    // The provider offers at most one sprite, that of the current frame, which is why both
    // versions of get ignore their index.
    return currentSprite ? 1 : 0;
}

SpriteProvider::Info& AnimationEditorPrivate::get(unsigned int)
{
    return *info;
}

const SpriteProvider::Info& AnimationEditorPrivate::get(unsigned int) const
{
    return *info;
}

bool AnimationEditorPrivate::inCodeView() const
{
    // Both tests are needed: the action counts as a view toggle only while it is checkable, and it
    // is null when the editor has no interface.
    return editCodeAction && editCodeAction->isCheckable() && editCodeAction->isChecked();
}

void AnimationEditorPrivate::makeActive()
{
    // Called at the start of slots that menus and controls can trigger while another editor is
    // current, so that the command acts on the editor the user then sees.
    Interface* iface = editor->interface();
    if (iface && !editor->isActive())
        iface->switchEditor(editor);
}

void AnimationEditorPrivate::forceStop()
{
    // Harmless to call repeatedly. stopChanged shows Stopped before it selects the animation
    // again, so the forceStop inside selPosChanged finds nothing left to do and the two do not
    // recurse.
    if (!playback.isShown(Stopped))
        stopChanged(false);
}

bool AnimationEditorPrivate::isPlaying() const
{
    const TimeLineWidget* line = timeLine();
    return line && line->isPlaying();
}

TimeLineWidget* AnimationEditorPrivate::timeLine() const
{
    return editor->graphics() ? editor->graphics()->timeLine() : nullptr;
}

void AnimationEditorPrivate::repaint()
{
    renderer->update();
}

void AnimationEditorPrivate::forgetList()
{
    // The player lets go of the list first, then every raw pointer into it is cleared, including
    // those held by the info record and the renderer. No setter is emitted here, so the selectors
    // keep their old contents until updateRange runs.
    player.change(nullptr, 0, true);
    currentAnimation = nullptr;
    currentFrame = nullptr;
    currentSprite = nullptr;
    editorData = nullptr;
    onionAnimation = nullptr;
    animations = nullptr;
    sprites = nullptr;
    info->sprite = nullptr;
    // A size of -1 by -1 stands for no sprite, here as in frameSelPosChanged.
    info->size = QSizeF(-1.0, -1.0);
    renderer->setContactBoxes(ContactBoxCode::Attack, nullptr);
    renderer->setContactBoxes(ContactBoxCode::Collision, nullptr);
    renderer->setOnionSkinSprite(nullptr, QPoint());
}

// To be run when the number of animations may have changed. It brings the stored selection back
// into range and then selects again, so that everything below the selector follows, also when the
// index itself stayed the same.
void AnimationEditorPrivate::updateRange()
{
    forceStop();
    const unsigned total = animations ? animations->count() : 0;
    if (QScrollBar* bar = selector(editor->interface(), "anim_sel")) {
        // Shrinking the range can make the bar change its value and call selPosChanged halfway
        // through. The lock holds that back; the one real selection is the direct call after the
        // block.
        CounterLock lock(updateLock);
        setRange(bar, total ? int(total) - 1 : 0);
        // With 3 animations left and 4 selected, the selection becomes 2; with an empty list it
        // becomes 0, which selPosChanged then treats as no animation.
        if (animations && animations->selected() >= total)
            animations->setSelected(total ? total - 1 : 0);
        emit setSelPos(animations ? int(animations->selected()) : 0);
    }
    selPosChanged(animations ? int(animations->selected()) : 0);
    updateOnionRange();
    updateEnabled();
}

void AnimationEditorPrivate::updateEnabled()
{
    emit enabled(usable(animations && animations->selected() < animations->count()));
    updateFrameEnabled();
}

// Away from the editor its menu stays usable while the editor can be switched to: a command
// makes it current on the file shown first. Left as the file it let go of had it, the menu
// would be the way back, and closed.
bool AnimationEditorPrivate::usable(bool here) const
{
    // `here` is the state for the active editor and is looked at only then.
    if (editor->isActive())
        return here;
    const QAction* switcher = editor->action();
    return switcher && switcher->isVisible();
}

// Selects animation `index` and then its frame; an index outside the list, or no list, leads to
// the empty state. While playback runs, forceStop first goes through a complete selection of the
// stored animation, and only then is the new one taken.
void AnimationEditorPrivate::selPosChanged(int index)
{
    if (updateLock)
        return;
    makeActive();
    forceStop();
    player.change(animations, index, true);
    // One tick after the change puts the player on the animation's first tick, which is what
    // lastTick 0 means. The pair has to stay together, because playAnimation counts its steps from
    // lastTick.
    player.tick();
    lastTick = 0;
    const unsigned total = animations ? animations->count() : 0;
    if (index >= 0 && unsigned(index) < total) {
        animations->setSelected(unsigned(index));
        currentAnimation = animations->at(unsigned(index));
        if (codeDialog)
            codeDialog->setText(currentAnimation->code(), animations->document()->root().version());
        unsigned frame = 0;
        {
            // Under this lock updateFrameRange only adjusts the selector and the enabled states,
            // as its call of frameSelPosChanged returns at once. The frame is shown a single time,
            // by the call after the block.
            CounterLock lock(updateLock);
            emit setPosText(QStringLiteral("%1 / %2").arg(index + 1).arg(total));
            editor->animationChanged(currentAnimation);
            // Read before updateFrameRange, which may clamp the stored value. If frame 7 was
            // selected and only 5 frames exist, the range update stores 4, but the 7 read here
            // fails the test below and the animation opens at frame 0.
            frame = currentAnimation->selectedFrame();
            const unsigned frames = currentAnimation->frameCount();
            updateFrameRange();
            if (frame >= frames)
                frame = 0;
            emit setFrameSelPos(int(frame));
        }
        frameSelPosChanged(int(frame));
    } else {
        // The pointers are cleared before updateFrameRange, which is not locked here and so lets
        // frameSelPosChanged empty the fields and the picture.
        currentSprite = nullptr;
        currentFrame = nullptr;
        currentAnimation = nullptr;
        updateFrameRange();
        if (codeDialog)
            codeDialog->setText(QString(), 0);
        emit setPosText(QStringLiteral("0 / 0"));
        editor->animationChanged(nullptr);
        if (!updateCurrLine() && editor->graphics())
            editor->graphics()->update();
    }
    if (TimeLineWidget* line = timeLine())
        line->setVisible(currentAnimation != nullptr);
}

// Fits the frame selector to the current animation. With 5 frames and frame 5 selected, the
// maximum becomes 4 and so does the selection. Without a selector nothing is clamped and the
// stored index is returned as it is, so callers must still check it.
unsigned AnimationEditorPrivate::clampFrameRange()
{
    const unsigned frames = currentAnimation ? currentAnimation->frameCount() : 0;
    const int last = frames ? int(frames) - 1 : 0;
    if (QScrollBar* bar = selector(editor->interface(), "anim_frame_sel")) {
        CounterLock lock(updateLock);
        bar->setMinimum(0);
        bar->setMaximum(last);
        if (currentAnimation && currentAnimation->selectedFrame() >= frames)
            currentAnimation->setSelectedFrame(unsigned(last));
        emit setFrameSelPos(currentAnimation ? int(currentAnimation->selectedFrame()) : 0);
    }
    return currentAnimation ? currentAnimation->selectedFrame() : 0;
}

void AnimationEditorPrivate::updateFrameRange()
{
    // The clamping finishes and releases its own lock before frameSelPosChanged starts. A lock
    // held by the caller stays in force, and then the frame is not shown from here.
    if (selector(editor->interface(), "anim_frame_sel"))
        frameSelPosChanged(int(clampFrameRange()));
    updateFrameEnabled();
}

void AnimationEditorPrivate::updateFrameEnabled()
{
    // Reads the stored selection, not currentFrame, so it is right even when frameSelPosChanged
    // was held back by a lock.
    const bool frame = currentAnimation && currentAnimation->selectedFrame() < currentAnimation->frameCount();
    emit frameEnabledExtra(usable(editor->extraPropertiesAvailable() && frame));
    emit frameEnabledNC(usable(frame && !inCodeView()));
    emit frameEnabled(usable(frame));
}

// Shows frame `index` of the current animation in the fields, the info record, the engine's view
// and the timeline. It is reached from the selector, by direct calls after a locked update, and
// during playback with playGuard raised.
void AnimationEditorPrivate::frameSelPosChanged(int index)
{
    if (updateLock)
        return;
    makeActive();
    if (currentAnimation)
        currentAnimation->setSelectedFrame(unsigned(index));
    // A negative index turns into a huge unsigned number, fails the test and ends in the case
    // without a frame, just as any index does in an empty animation.
    FrameCode* frame = currentAnimation && unsigned(index) < currentAnimation->frameCount()
                           ? currentAnimation->frameAt(unsigned(index))
                           : nullptr;
    if (!frame) {
        // Cleared before the fields are zeroed, so that a slot woken by one of the setters already
        // sees no current frame.
        currentFrame = nullptr;
        currentSprite = nullptr;
        emit setFramePosText(QStringLiteral("0 / 0"));
        for (auto setter : {&AnimationEditorPrivate::setFrameX, &AnimationEditorPrivate::setFrameY,
                            &AnimationEditorPrivate::setFrameTime, &AnimationEditorPrivate::setFrameFlip})
            emit(this->*setter)(0);
        for (auto setter : {&AnimationEditorPrivate::setFrameScaleX, &AnimationEditorPrivate::setFrameScaleY,
                            &AnimationEditorPrivate::setFrameAngle})
            emit(this->*setter)(0.0);
        info->sprite = nullptr;
        info->size = QSizeF(-1.0, -1.0);
        editor->frameChanged(nullptr);
        if (!inCodeView()) {
            if (!playGuard && timeLine())
                timeLine()->setCurrentTick(0, false);
            renderer->setContactBoxes(ContactBoxCode::Attack, nullptr);
            renderer->setContactBoxes(ContactBoxCode::Collision, nullptr);
        }
        repaint();
        return;
    }
    currentFrame = frame;
    currentSprite = frame->sprite();
    unsigned start = 0;
    // For delays 5, 3, -1 the second frame reads "2 / 3 - 8 ticks": the number is the time up to
    // the end of the frame, while `start`, here 5, is kept for the timeline.
    const int ticks = ticksThrough(currentAnimation, unsigned(index), start);
    {
        CounterLock lock(updateLock);
        emit setFramePosText(
            QStringLiteral("%1 / %2 - %3 ticks").arg(index + 1).arg(currentAnimation->frameCount()).arg(ticks));
        // While a field change is under way the fields are left alone, so the refresh does not
        // write into the control being edited.
        if (fieldChangeDepth == 0) {
            emit setFrameX(frame->offsetX());
            emit setFrameY(frame->offsetY());
            emit setFrameTime(frame->delay());
            emit setFrameFlip(int(frame->flipFlags()));
            emit setFrameScaleX(frame->scaleX());
            emit setFrameScaleY(frame->scaleY());
            emit setFrameAngle(frame->angle());
        }
        info->flipFlags = quint8(frame->flipFlags());
        info->position = QPointF(frame->offset());
        // The size is reset first, so a frame without a sprite does not keep the measurements of
        // the one before.
        info->size = QSizeF(-1.0, -1.0);
        if (currentSprite) {
            const ImageInfo image = currentSprite->imageInformation();
            info->size = QSizeF(image.width, image.height);
        }
        info->scale = frame->scaleFactor();
        info->angle = frame->angle();
        info->sprite = currentSprite;
        editor->frameChanged(frame);
    }
    // Playback moves the timeline and the player itself, so both are left alone while playGuard is
    // raised. In the code view updateCurrLine moves the text line instead and returns true.
    if (!playGuard && !updateCurrLine()) {
        // Keeps playAnimation from acting on the tick set below. The player goes back to tick 0
        // although the timeline stands at `start`; a later playAnimation makes up the difference,
        // so going from start 5 to tick 6 costs six steps.
        CounterLock guard(playGuard);
        player.reset();
        player.tick();
        lastTick = 0;
        if (TimeLineWidget* line = timeLine())
            line->setCurrentTick(start, true);
    }
    repaint();
}

void AnimationEditorPrivate::prevAnim()
{
    // Emitted without a lock on purpose: the scroll bar's change calls selPosChanged, which does
    // the rest. Without the selector control the command has no effect.
    if (animations && animations->selected() != 0)
        emit setSelPos(int(animations->selected()) - 1);
}

void AnimationEditorPrivate::nextAnim()
{
    // On the last animation this sends one past the end, and the bar's maximum holds the value
    // where it is.
    if (animations && animations->selected() < animations->count())
        emit setSelPos(int(animations->selected()) + 1);
}

void AnimationEditorPrivate::prevFrame()
{
    if (currentAnimation && currentAnimation->selectedFrame() != 0)
        emit setFrameSelPos(int(currentAnimation->selectedFrame()) - 1);
}

void AnimationEditorPrivate::nextFrame()
{
    if (currentAnimation && currentAnimation->selectedFrame() < currentAnimation->frameCount())
        emit setFrameSelPos(int(currentAnimation->selectedFrame()) + 1);
}

bool AnimationEditorPrivate::updateCurrLine()
{
    // The result tells callers whether the code view has taken care of the position; on false they
    // update the graphics side. codeChangeGuard keeps the text cursor where it is while it is
    // raised.
    if (codeChangeGuard || !inCodeView())
        return false;
    moveCodeLine();
    return true;
}

void AnimationEditorPrivate::moveCodeLine()
{
    if (!currentAnimation || !editor->codeWorkspace())
        return;
    // A node may have no line in the text, so the search goes on through the nodes after it until
    // one has a valid block. If none has, the cursor stays.
    const CodeNode* node = currentFrame ? static_cast<const CodeNode*>(currentFrame) : currentAnimation;
    for (; node; node = node->next()) {
        if (node->block().isValid()) {
            editor->codeWorkspace()->editor()->setCurrentLine(unsigned(node->block().blockNumber()),
                                                              CodeEditor::LineCenter);
            return;
        }
    }
}

void AnimationEditorPrivate::playChanged(bool)
{
    makeActive();
    // The action may already show itself as checked, so the display is put back to Stopped.
    if (inCodeView()) {
        playback.show(Stopped);
        return;
    }
    if (updateLock)
        return;
    TimeLineWidget* line = timeLine();
    // The timeline and the player are both taken back to the start, so pressing play during
    // playback begins again from the first frame.
    if (line)
        line->stop();
    playback.show(Playing);
    player.reset();
    player.tick();
    lastTick = 0;
    // Frame commands and fields are off during playback; updateFrameEnabled in stopChanged brings
    // them back.
    emit frameEnabled(false);
    emit setFrameSelPos(0);
    if (line)
        line->play();
}

void AnimationEditorPrivate::stopChanged(bool)
{
    makeActive();
    if (updateLock)
        return;
    // Has to come before selPosChanged below, whose forceStop would otherwise call this method
    // again.
    playback.show(Stopped);
    {
        // Slots that the stopping timeline may wake find the lock raised and return.
        CounterLock lock(updateLock);
        if (TimeLineWidget* line = timeLine())
            line->stop();
    }
    // Taken afresh from the list, so the selection rests on what the list holds now and not on the
    // pointer kept from playback.
    currentAnimation = animations && animations->selected() < animations->count()
                           ? animations->at(animations->selected())
                           : nullptr;
    if (currentAnimation)
        selPosChanged(int(animations->selected()));
    updateFrameEnabled();
    editor->stoppedAnimation();
}

// Brings the player to the timeline's `tick`. The player can only step forward, so a tick behind
// lastTick means starting over from 0 and stepping up again.
void AnimationEditorPrivate::playAnimation(unsigned int tick)
{
    if (playGuard)
        return;
    if (tick < lastTick) {
        player.reset();
        player.tick();
        lastTick = 0;
    }
    // The number of steps is fixed before the loop, because lastTick can fall inside it when the
    // animation jumps back to its loop point.
    for (unsigned steps = tick - lastTick; steps; --steps)
        lastTick = player.tick();
    TimeLineWidget* line = timeLine();
    // If the player has looped, say to 0 while the timeline stands at 8, the timeline is set to
    // the player's tick. The guard stops this change from coming back here.
    if (lastTick != tick && line) {
        CounterLock guard(playGuard);
        line->setCurrentTick(lastTick, false);
    }
    if (FrameCode* frame = player.frame) {
        if (frame != currentFrame && currentAnimation) {
            // The selector change runs frameSelPosChanged to show the frame. Without the guard
            // that method would reset the player in the middle of playback and move the timeline.
            CounterLock guard(playGuard);
            emit setFrameSelPos(currentAnimation->indexOfFrame(frame));
        }
        // frameTime is passed less one, so the first tick of a frame counts as 0. This happens on
        // every step, also when the frame stays the same.
        editor->interpolateFrames(player.nextFrame, player.frameTime - 1);
    }
    // Every 60 ticks is enough for a readable rate and spares the status bar an update on each
    // step.
    if (lastTick % 60 == 0 && line && line->isPlaying() && editor->interface())
        editor->interface()->setStatusText(0, QStringLiteral("%1 FPS").arg(double(line->currentFPS()), 0, 'g'));
}

void AnimationEditorPrivate::updateOnionRange()
{
    QScrollBar* bar = selector(editor->interface(), "anim_onion_sel");
    if (!bar || !editorData)
        return;
    {
        CounterLock lock(updateLock);
        const unsigned total = animations ? animations->count() : 0;
        setRange(bar, total ? int(total) - 1 : 0);
        if (animations) {
            // The cast catches a negative index too: with 4 animations both -1 and 9 become 3.
            if (unsigned(editorData->onionAnimationIndex) >= total)
                editorData->onionAnimationIndex = total ? int(total) - 1 : 0;
            emit setOnionSelPos(editorData->onionAnimationIndex);
        }
    }
    onionSelPosChanged(editorData->onionAnimationIndex);
}

void AnimationEditorPrivate::onionSkinChanged(bool on)
{
    if (updateLock || !editorData)
        return;
    // Stored before onionSelPosChanged is called, which returns at once while the flag is off.
    // Switching off thus only tells the renderer and repaints.
    editorData->onionSkin = on;
    Interface* iface = editor->interface();
    const auto effect = iface ? iface->option(QStringLiteral("onion_effect"), QVariant()).toUInt() : 0u;
    const float opacity = iface ? iface->option(QStringLiteral("onion_opacity"), QVariant()).toFloat() : 0.0f;
    renderer->setOnionSkin(on, GraphicsRenderer::OnionEffect(effect), opacity);
    if (!animations)
        return;
    {
        // The selector is set under the lock and the slot called by hand, so the onion frame is
        // refreshed even if the selector already stood at this index and reports no change.
        CounterLock lock(updateLock);
        emit setOnionSelPos(editorData->onionAnimationIndex);
    }
    onionSelPosChanged(editorData->onionAnimationIndex);
    repaint();
}

void AnimationEditorPrivate::onionSelPosChanged(int index)
{
    if (updateLock || !editorData || !editorData->onionSkin)
        return;
    onionAnimation = animations && unsigned(index) < animations->count() ? animations->at(unsigned(index)) : nullptr;
    editorData->onionAnimationIndex = index;
    QScrollBar* bar = selector(editor->interface(), "anim_onion_framesel");
    if (!bar)
        return;
    // The remembered frame wins, clamped to the onion animation, so that the selector and
    // the frame shown agree.
    const unsigned frames = onionAnimation ? onionAnimation->frameCount() : 0;
    const int last = frames ? int(frames) - 1 : 0;
    // A remembered frame 6 in an animation of 4 frames becomes 3, and onionFrameSelPosChanged then
    // stores that 3 as the new remembered frame. With no frames the result is 0, which shows none.
    const int frame = qBound(0, editorData->onionFrameIndex, last);
    {
        CounterLock lock(updateLock);
        bar->setMinimum(0);
        bar->setMaximum(last);
        emit setOnionFrameSelPos(frame);
    }
    onionFrameSelPosChanged(frame);
}

void AnimationEditorPrivate::onionFrameSelPosChanged(int index)
{
    if (updateLock || !editorData || !editorData->onionSkin)
        return;
    editorData->onionFrameIndex = index;
    FrameCode* frame = onionAnimation && unsigned(index) < onionAnimation->frameCount()
                           ? onionAnimation->frameAt(unsigned(index))
                           : nullptr;
    // An animation without frames, or none at all, also has to take the old sprite off the
    // renderer, or it would stay in the picture.
    if (!frame) {
        renderer->setOnionSkinSprite(nullptr, QPoint());
        repaint();
        emit setOnionText(tr("Animation: none, Frame: none"));
        return;
    }
    // Placing the onion sprite is left to this virtual call; here only the repaint and the text
    // follow.
    editor->onionFrameChanged(frame);
    repaint();
    const Sprite* sprite = frame->sprite();
    emit setOnionText(tr("Animation: %1, Frame: %2")
                          .arg(onionAnimation->property(QStringLiteral("Identifier")).toString(),
                               sprite ? sprite->property(QStringLiteral("Identifier")).toString() : tr("none")));
}

void AnimationEditorPrivate::findOnionAnim()
{
    Interface* iface = editor->interface();
    QWidget* window = iface ? iface->mainWindow() : nullptr;
    const QString title = KTranslator::instance()->trText(177);
    const QString answer = QInputDialog::getText(window, title, QString());
    // A cancelled dialog gives an empty string as well, so both end here without a message.
    if (answer.isEmpty() || !animations)
        return;
    const int found = animations->find(0, answer);
    if (found < 0) {
        QMessageBox::information(window, title, tr("No animation found!"), QMessageBox::Ok);
        return;
    }
    {
        // Same pattern as in onionSkinChanged. With the onion skin off, the direct call below does
        // nothing, so only the selector moves.
        CounterLock lock(updateLock);
        emit setOnionSelPos(found);
    }
    onionSelPosChanged(found);
    repaint();
}

void AnimationEditorPrivate::setPos(int index)
{
    // No lock is taken, so the change of the selector runs the full selection in selPosChanged.
    emit setSelPos(index);
}

void AnimationEditorPrivate::extraAxisChanged(QPoint position)
{
    renderer->setItemPosition(GraphicsRenderer::ExtraCrossItem, QPointF(position), 0, true);
}

} // namespace KV
