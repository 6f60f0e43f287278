/*
 * Carries out the commands on the animation list (adding, deleting, duplicating, optimizing) and
 * those that move between the visual view and the animation's code. The list commands bring the
 * editor to the front, and those that add, delete or duplicate also stop playback before testing
 * the list or current animation. Text editing runs through a dialog: the current animation's code
 * goes out with its version, and edited text comes back through setCode with the frame selection
 * and playback restored. Counters such as updateLock and editCodeGuard keep notifications raised
 * by a command from being handled as new requests.
 */
#include "kv/animeditor/animationeditor_p.h"

#include "kv/animeditor/animedittxt.h"
#include "kv/code/animationcode.h"
#include "kv/code/animations.h"
#include "kv/code/codedocument.h"
#include "kv/core/interface.h"
#include "kv/core/ktranslator.h"
#include "kv/graphics/timelinewidget.h"

#include <QAction>
#include <QInputDialog>
#include <QMessageBox>

namespace KV {

namespace {

const QString s_geometryOption = QStringLiteral("anim_editcode_geometry");
// Stands for "nothing selected", since 0 is a valid position.
constexpr int NoIndex = 0x7FFFFFFF;

QWidget* window(const AnimationEditor* editor)
{
    return editor->interface() ? editor->interface()->mainWindow() : nullptr;
}

} // namespace

void AnimationEditorPrivate::add()
{
    makeActive();
    forceStop();
    if (!animations)
        return;
    QString identifier;
    QString name;
    int time = 0;
    if (!editor->newAnimationInformation(identifier, name, time) || identifier.isEmpty())
        return;
    animations->beginChange();
    // The new entry goes right behind the selected one: with entry 1 selected it gets position 2.
    // An empty list has no selection to build on, so position 0 is used.
    const unsigned position = animations->count() ? animations->selected() + 1 : 0;
    animations->setSelected(position);
    // insert can yield null; the first frame and name are then skipped, but endChange still closes
    // the change begun above.
    if (AnimationCode* animation = animations->insert(position, identifier)) {
        animation->addFrame(time);
        animation->setName(name);
    }
    animations->endChange();
    updateCurrLine();
}

void AnimationEditorPrivate::del()
{
    makeActive();
    forceStop();
    if (!currentAnimation)
        return;
    if (!confirmDelete(131, tr("Do you really want to delete the animation?")))
        return;
    animations->remove(animations->selected());
    updateCurrLine();
}

void AnimationEditorPrivate::duplicate()
{
    makeActive();
    forceStop();
    if (!currentAnimation)
        return;
    {
        // While updateLock is held, codeChanged returns at once, so the edits below do not trigger
        // a range update. The lock ends with this block, before the count change is announced.
        CounterLock lock(updateLock);
        const unsigned row = animations->selected();
        QString identifier;
        if (QMessageBox::question(window(editor), KTranslator::instance()->trText(132),
                                  tr("Do you want to define a new identifier?"), QMessageBox::Yes | QMessageBox::No,
                                  QMessageBox::Yes)
            == QMessageBox::Yes)
            identifier = QInputDialog::getText(window(editor), tr("Duplicate animation"), tr("Identifier:"));
        // The identifier is empty both when the user answers No and when the input dialog is
        // cancelled, so cancelling does not stop the duplication.
        animations->duplicate(row, identifier);
        animations->setSelected(row + 1);
    }
    editor->animationCountChanged();
}

void AnimationEditorPrivate::optimize()
{
    makeActive();
    if (!animations)
        return;
    const int removed = animations->optimize();
    QMessageBox::information(window(editor), tr("Optimize done!"),
                             tr("Code clean, and %1 line(s) were removed in the optimization!").arg(removed),
                             QMessageBox::Ok);
}

void AnimationEditorPrivate::editCode(bool checked)
{
    Interface* iface = editor->interface();
    if (iface && !editor->isActive())
        iface->switchEditor(editor);
    if (editCodeGuard)
        return;
    // Both positions are read before the view is torn down, because they are emitted again once it
    // has been rebuilt.
    const int animation = animations ? int(animations->selected()) : NoIndex;
    const int frame = currentAnimation ? int(currentAnimation->selectedFrame()) : NoIndex;
    {
        CounterLock guard(editCodeGuard);
        // The action shows the old state during deactivate and the new one during activate.
        // Changing it can lead back into this method, where the raised guard ends the nested call.
        editCodeAction->setChecked(!checked);
        editor->deactivate();
        editCodeAction->setChecked(checked);
    }
    editor->activate();
    editor->setCurrentFile(animations);
    if (animation != NoIndex)
        emit setSelPos(animation);
    if (frame != NoIndex)
        emit setFrameSelPos(frame);
}

void AnimationEditorPrivate::editCode()
{
    Interface* iface = editor->interface();
    if (!iface || !codeEditor)
        return;
    iface->switchEditor(codeEditor);
    moveCodeLine();
}

void AnimationEditorPrivate::codeChanged()
{
    if (updateLock)
        return;
    CounterLock guard(codeChangeGuard);
    updateRange();
}

void AnimationEditorPrivate::editAnimCode()
{
    makeActive();
    forceStop();
    if (!currentAnimation || !codeDialog)
        return;
    // A stored geometry replaces the remembered one on each opening; without an interface the
    // rectangle from the last closing is used. A null rectangle leaves the dialog where it is.
    if (Interface* iface = editor->interface())
        s_editTxtGeometry = iface->option(s_geometryOption, QVariant()).toRect();
    if (!s_editTxtGeometry.isNull())
        codeDialog->setGeometry(s_editTxtGeometry);
    // The dialog is reused, so a plain connect would add another connection at each opening and
    // run textEditClosed several times.
    connect(codeDialog.data(), &QDialog::rejected, this, &AnimationEditorPrivate::textEditClosed, Qt::UniqueConnection);
    codeDialog->setText(currentAnimation->code(), animations->document()->root().version());
    codeDialog->show();
}

void AnimationEditorPrivate::textEditClosed()
{
    if (!codeDialog)
        return;
    s_editTxtGeometry = codeDialog->geometry();
    if (Interface* iface = editor->interface())
        iface->setOption(s_geometryOption, s_editTxtGeometry);
}

void AnimationEditorPrivate::updateFromText(const QString& text)
{
    if (!currentAnimation)
        return;
    // Frame and playing state are taken before setCode replaces the animation's content, and are
    // put back afterwards.
    const unsigned frame = currentAnimation->selectedFrame();
    const bool playing = isPlaying();
    currentAnimation->setCode(text);
    emit setFrameSelPos(int(frame));
    if (!playing)
        return;
    playback.show(Playing);
    emit frameEnabled(false);
    if (TimeLineWidget* line = timeLine())
        line->play();
}

} // namespace KV
