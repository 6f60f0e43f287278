/*
 * Builds the sound editor's menu, tools and controls and carries out the selection of a sound. The
 * position bar is the centre: emitting setSelPos moves it, and its slot selPosChanged stops
 * playback, asks about unsaved edits, selects in the list and lets showSound load the sample
 * through SoundEditor::soundChanged. A raised updateDepth marks changes the code makes itself, so
 * a nested selPosChanged does not select again. The signals enabled and noFile switch the controls
 * on and off.
 */
#include "kv/sound_editor/editor/soundeditor_p.h"

#include "kv/core/interface.h"
#include "kv/core/ktranslator.h"
#include "kv/editor/actiontable.h"
#include "kv/extension/extensionmanager.h"
#include "kv/media/sound.h"
#include "kv/media/sounds.h"
#include "kv/sound_editor/editor/soundeditor.h"
#include "kv/sound_editor/widgets/soundworkspace.h"
#include "kv/widgets/control.h"
#include "kv/widgets/menu.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QScrollBar>

#include <cmath>
#include <limits>

namespace KV {

namespace {

const char* const s_soundEditors[] = {"sounds", nullptr};

// Looks the bar up by name on each call; null without an interface or when the control is no
// scroll bar, so callers test the result.
QScrollBar* positionBar(Interface* iface)
{
    return iface ? qobject_cast<QScrollBar*>(iface->control(QStringLiteral("snd_sel"))) : nullptr;
}

} // namespace

// Runs inside SoundEditor's constructor. The tool group must exist before createControls adds the
// tools to it. Both create methods dereference the interface, so they are skipped without one.
SoundEditorPrivate::SoundEditorPrivate(SoundEditor* editor)
    : editor(editor), selectMenu(new Menu), effectsMenu(new Menu)
{
    sampleInfo.bits = 1;
    Interface* iface = editor->interface();
    toolGroup = new QActionGroup(iface ? iface->mainWindow() : nullptr);
    statusTimer.setInterval(100);
    connect(&statusTimer, &QTimer::timeout, this, &SoundEditorPrivate::updateStatus);
    connect(editor, &Editor::visible, this, &SoundEditorPrivate::noFile);
    connect(editor, &Editor::visible, this, &SoundEditorPrivate::enabled);
    if (iface) {
        createActions();
        createControls();
    }
    const QList<QAction*> tools = toolGroup->actions();
    // A tool's data is its place in the group: toolChanged sends it to the workspace, and
    // currToolChanged uses the same number to find the tool.
    for (int slot = 0; slot < tools.size(); ++slot)
        tools.at(slot)->setData(slot);
    if (!tools.isEmpty())
        tools.first()->setChecked(true);
    // setChecked does not emit triggered, so the workspace is told about the first tool here.
    editor->workspace->setCurrentTool(0);
    connect(toolGroup, &QActionGroup::triggered, this, &SoundEditorPrivate::toolChanged);
}

SoundEditorPrivate::~SoundEditorPrivate()
{
    delete selectMenu;
    delete effectsMenu;
    // Null by now if the main window has already deleted the group, and deleting null does
    // nothing.
    delete toolGroup;
}

void SoundEditorPrivate::createActions()
{
    const char* on = SIGNAL(enabled(bool));
    QAction* play = nullptr;
    QAction* loop = nullptr;
    QAction* pause = nullptr;
    QAction* stop = nullptr;
    Interface* iface = editor->interface();
    const ActionTable table(*iface, s_soundEditors, KTranslator::instance(), this);
    Menu* menu = iface->menu("sounds");
    // The order of the rows is the order in the menu. Adding follows noFile, which the constructor
    // ties to the editor's visibility, so it does not depend on a selected sound; the other rows
    // follow enabled, which updateRange emits as false for an empty list. The addresses in the
    // last column receive the actions that playback is given below.
    table.make({{ActionTable::InMenu, "snd_add", 238, false, SLOT(add()), SIGNAL(noFile(bool))},
                {ActionTable::InMenu, "snd_delete", 239, false, SLOT(del()), on},
                {ActionTable::InMenu, "snd_duplicate", 243, false, SLOT(duplicate()), on},
                {ActionTable::InMenu, "snd_open_sample", 240, false, SLOT(openSnd()), on},
                {ActionTable::InMenu, "snd_save_sample", 241, false, SLOT(saveSndAs()), on},
                {ActionTable::InMenu, "snd_resample", 242, false, SLOT(resample()), on},
                {ActionTable::InMenu, "snd_play", 244, true, SLOT(play(bool)), on, &play},
                {ActionTable::InMenu, "snd_play_loop", 245, true, SLOT(playLoop(bool)), on, &loop},
                {ActionTable::InMenu, "snd_pause", 246, true, SLOT(pause(bool)), on, &pause},
                {ActionTable::InMenu, "snd_stop", 247, true, SLOT(stop(bool)), on, &stop},
                {ActionTable::Separator}},
               menu);
    if (menu)
        menu->addMenu(selectMenu);
    table.make({{ActionTable::InMenu, "snd_select_all", 254, false, SLOT(selAll()), on},
                {ActionTable::InMenu, "snd_select_none", 255, false, SLOT(selNone()), on}},
               selectMenu);
    table.make({{ActionTable::InMenu, "snd_remove_selection", 256, false, SLOT(remSel()), on},
                {ActionTable::InMenu, "snd_fill_silence", 257, false, SLOT(muteSel()), on},
                {ActionTable::InMenu, "snd_fade_in", 258, false, SLOT(fadeIn()), on},
                {ActionTable::InMenu, "snd_fade_out", 259, false, SLOT(fadeOut()), on}},
               menu);
    createEffectsMenu(menu);
    table.make({{ActionTable::Separator},
                {ActionTable::InMenu, "snd_save_changes", 260, false, SLOT(editSave()), on},
                {ActionTable::InMenu, "snd_discard_changes", 261, false, SLOT(editDiscard()), on}},
               menu);
    playback.add(SoundSample::Playing, play);
    playback.add(SoundSample::Looping, loop);
    playback.add(SoundSample::Paused, pause);
    playback.add(SoundSample::Stopped, stop);
}

void SoundEditorPrivate::createEffectsMenu(Menu* menu)
{
    const QList<Extension*>& effects = ExtensionManager::list(Extension::TypeSoundEffect);
    for (int index = 0; index < effects.size(); ++index) {
        QAction* action = effectsMenu->addAction(QString::fromLatin1(effects.at(index)->extension()));
        // The effect actions share one slot, so each carries its index in the extension list.
        action->setData(index);
        connect(action, &QAction::triggered, this, &SoundEditorPrivate::effectTriggered);
    }
    if (!effects.isEmpty() && menu)
        menu->addMenu(effectsMenu);
}

void SoundEditorPrivate::createControls()
{
    Interface* iface = editor->interface();
    const Translator* texts = KTranslator::instance();
    Menu* menu = iface->menu("sounds");
    const auto text = [&](const char* name, Control::Type type, unsigned textId) {
        iface->control(QLatin1String(name), WidgetControl::Text::make(WidgetControl::make(type, this), texts, textId)
                                                .declaration());
    };
    const auto spinBox = [&](const char* name, const char* slot, const char* setter) {
        const WidgetControl head = WidgetControl::make(Control::SpinBox, this, slot, setter, SIGNAL(enabled(bool)));
        // No sound is loaded when the box is made, so it accepts 0 to 2147483647 instead of the
        // limits of a sample.
        iface->control(QLatin1String(name),
                       WidgetControl::SpinBox::make(head, 0, std::numeric_limits<qint32>::max()).declaration());
    };
    const auto widget = [&](const char* name, Control::Type type, const char* slot, const char* setter,
                            const char* enable) {
        return iface->control(QLatin1String(name), WidgetControl::make(type, this, slot, setter, enable).declaration());
    };
    const ActionTable table(*iface, s_soundEditors, texts, this);
    const char* on = SIGNAL(enabled(bool));

    text("snd_selection", Control::GroupBox, 263);
    text("snd_start_lb", Control::Label, 264);
    text("snd_sel_start_lb", Control::Label, 266);
    spinBox("snd_sel_start", SLOT(startChanged(int)), SIGNAL(setSelStart(int)));
    text("snd_end_lb", Control::Label, 265);
    text("snd_sel_end_lb", Control::Label, 267);
    spinBox("snd_sel_end", SLOT(endChanged(int)), SIGNAL(setSelEnd(int)));
    text("snd_curr_sample_lb", Control::Label, 268);
    spinBox("snd_curr_sample", SLOT(currChanged(int)), SIGNAL(setCurrSample(int)));

    // The order of these rows sets the tool numbers, from 0 for snd_tool_offset to 6 for
    // snd_tool_draw, which must agree with the workspace's numbering.
    const QList<QAction*> tools =
        table.make({{ActionTable::ControlOnly, "snd_tool_offset", 269, true, nullptr, on},
                    {ActionTable::ControlOnly, "snd_tool_zoom", 270, true, nullptr, on},
                    {ActionTable::ControlOnly, "snd_tool_select", 271, true, nullptr, on},
                    {ActionTable::ControlOnly, "snd_tool_move", 272, true, nullptr, on},
                    {ActionTable::ControlOnly, "snd_tool_hresize", 273, true, nullptr, on},
                    {ActionTable::ControlOnly, "snd_tool_vresize", 274, true, nullptr, on},
                    {ActionTable::ControlOnly, "snd_tool_draw", 275, true, nullptr, on}},
                   nullptr);
    for (QAction* tool : tools)
        toolGroup->addAction(tool);
    table.make({{ActionTable::Separator},
                {ActionTable::InMenu, "snd_import_proj", 250, false, SLOT(projImport()), SIGNAL(noFile(bool))}},
               menu);

    volumeControl = widget("snd_volume", Control::Slider, SLOT(volumeChanged(int)), SIGNAL(setVolume(int)), nullptr);
    if (volumeControl)
        volumeControl->setToolTip(SoundEditor::tr("Volume"));
    // Wires both directions of the selection: moving the bar calls selPosChanged, and emitting
    // setSelPos moves the bar.
    widget("snd_sel", Control::ScrollBar, SLOT(selPosChanged(int)), SIGNAL(setSelPos(int)), SIGNAL(noFile(bool)));
    widget("snd_sel_lb", Control::Label, nullptr, SIGNAL(setPosText(QString)), nullptr);
    widget("snd_info_lb", Control::Label, nullptr, SIGNAL(setInfoText(QString)), nullptr);

    table.make({{ActionTable::ControlOnly, "snd_prev", 251, false, SLOT(previous()), on},
                {ActionTable::ControlOnly, "snd_next", 253, false, SLOT(next()), on}},
               nullptr);
}

SoundSample SoundEditorPrivate::sampleOf(const Sound& sound)
{
    SoundSample sample;
    sample.info = sound.sampleInformation();
    sample.data = sound.sampleData();
    return sample;
}

void SoundEditorPrivate::makeActive()
{
    Interface* iface = editor->interface();
    if (iface && !editor->isActive())
        iface->switchEditor(editor);
}

void SoundEditorPrivate::stopPlayback()
{
    editor->workspace->stop();
    statusTimer.stop();
}

void SoundEditorPrivate::toolChanged(QAction* tool)
{
    editor->workspace->setCurrentTool(tool->data().toInt());
}

void SoundEditorPrivate::currToolChanged(int index)
{
    const QList<QAction*> tools = toolGroup->actions();
    // A number with no tool is ignored, which also covers the empty group when there is no
    // interface.
    if (index < 0 || index >= tools.size())
        return;
    const QScopedValueRollback<int> lock(updateDepth, updateDepth + 1);
    tools.at(index)->setChecked(true);
}

// Sends an organizer click through the bar, so it meets the same checks as scrolling.
void SoundEditorPrivate::setPos(int index)
{
    emit setSelPos(index);
}

// Has to run after the number of sounds changed. When the last of 5 sounds, index 4, goes, maximum
// becomes 3 and the selection moves to 3; a selection of -1 wraps to 4294967295 and ends up there
// as well.
void SoundEditorPrivate::updateRange()
{
    if (QScrollBar* bar = positionBar(editor->interface())) {
        const int maximum = soundList ? int(soundList->count()) - 1 : 0;
        int position = 0;
        {
            const QScopedValueRollback<int> lock(updateDepth, updateDepth + 1);
            // Needed on each call: an empty list's maximum of -1 pulls the bar's minimum down to
            // -1, and this raises it again.
            bar->setMinimum(0);
            bar->setMaximum(maximum);
            if (soundList) {
                // Unsigned: an empty list (maximum -1) never clamps.
                if (unsigned(soundList->selected()) > unsigned(maximum))
                    soundList->setSelected(unsigned(maximum));
                position = soundList->selected();
                emit setSelPos(position);
            }
        }
        // The emission above ran under the lock and selected nothing, so the sound is loaded here,
        // once.
        selPosChanged(position);
    }
    // False for an empty list, as 0 is not below 0, and for a negative selection, which wraps to a
    // large number.
    emit enabled(soundList && unsigned(soundList->selected()) < soundList->count());
}

void SoundEditorPrivate::selPosChanged(int index)
{
    SoundWorkspace* workspace = editor->workspace;
    // Read before stopPlayback ends the loop; the check at the end uses it to go on looping with
    // the new sound.
    const SoundSample::State state = workspace->currentState();
    stopPlayback();
    // Emissions of setSelPos made under the lock, here and in updateRange, come back to this
    // branch; their caller loads the sound itself.
    if (updateDepth || !soundList) {
        // Ends a drag of the scroll bar that is in progress.
        if (QScrollBar* bar = positionBar(editor->interface())) {
            QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), Qt::LeftButton, Qt::NoButton,
                                Qt::NoModifier);
            QApplication::sendEvent(bar, &release);
        }
    } else {
        makeActive();
        bool agreed = false;
        {
            // The lock also spans the question box: its event loop may deliver further moves of
            // the bar, which must not begin a second selection.
            const QScopedValueRollback<int> lock(updateDepth, updateDepth + 1);
            agreed = editor->canDiscardChanges();
            if (agreed) {
                emit setSelPos(index);
                soundList->setSelected(unsigned(index));
            } else {
                // On refusal the bar returns to the sound that is still selected.
                emit setSelPos(soundList->selected());
            }
        }
        if (agreed)
            showSound(index);
        updateStatus();
    }
    if (state == SoundSample::Looping)
        workspace->play(true);
}

void SoundEditorPrivate::showSound(int index)
{
    if (index < 0 || unsigned(index) >= soundList->count()) {
        showNoSound();
        return;
    }
    current = soundList->at(unsigned(index));
    sampleInfo = current->sampleInformation();
    {
        // Loading the sample and filling a derived editor's fields must not count as user edits;
        // canChangeFieldValue is false meanwhile.
        const QScopedValueRollback<int> lock(updateDepth, updateDepth + 1);
        editor->soundChanged(current);
    }
    emit setPosText(QStringLiteral("%1 / %2").arg(index + 1).arg(soundList->count()));
    // A rate of 0 has no length.
    duration = sampleInfo.rate ? double(sampleInfo.numSamples) / sampleInfo.rate : 0.0;
    // 33075 samples at 22050 Hz give 1.5 seconds and floor(1.5 * 60) = 90 ticks; part of a tick is
    // dropped. Fewer than 2 channels read as Mono, other counts as Stereo.
    emit setInfoText(SoundEditor::tr("Channels: %1 (%2)\nSample rate: %3 Hz\nBits per sample: %4 bits\n"
                                     "Duration: %5 seconds\nTick count: %6 at 60Hz")
                         .arg(sampleInfo.channels)
                         .arg(sampleInfo.channels < 2 ? SoundEditor::tr("Mono") : SoundEditor::tr("Stereo"))
                         .arg(sampleInfo.rate)
                         .arg(sampleInfo.bits)
                         .arg(duration)
                         .arg(qint64(std::floor(duration * 60))));
}

void SoundEditorPrivate::showNoSound()
{
    // Cleared before soundChanged, so that code called from there finds no sound to edit or to ask
    // about.
    current = nullptr;
    emit setPosText(QStringLiteral("0 / 0"));
    emit setInfoText(SoundEditor::tr("Channels: ---\nSample rate: ---\nBits per sample: ---\nDuration: ---\n"
                                     "Tick count: ---"));
    editor->soundChanged(nullptr);
}

void SoundEditorPrivate::previous()
{
    if (soundList && soundList->selected() != 0)
        emit setSelPos(soundList->selected() - 1);
}

void SoundEditorPrivate::next()
{
    // The count is converted before subtracting: for an empty list the limit is -1, whereas
    // unsigned arithmetic would wrap to 4294967295.
    if (soundList && soundList->selected() < int(soundList->count()) - 1)
        emit setSelPos(soundList->selected() + 1);
}

} // namespace KV
