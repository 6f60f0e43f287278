/*
 * Carries out the palette menu commands and keeps three things in step: the list's selection, the
 * selector controls and the colour widget. Selection ends in selPosChanged, which sets
 * currentPalette and loads its colours into the widget; edits travel back from the widget through
 * changed() into the palette. The refreshing counter breaks the loop between these two directions,
 * since each side answers a change of the other with a signal. Commands that alter palettes first
 * call spritesStep, so that the sprites editor is current, and then test the list or the current
 * palette.
 */
#include "paletteeditor.h"
#include "paletteeditor_p.h"

#include "kv/archive/filesystemarchive.h"
#include "kv/core/interface.h"
#include "kv/core/ktranslator.h"
#include "kv/core/progressprovider.h"
#include "kv/core/progressstats.h"
#include "kv/editor/actiontable.h"
#include "kv/image/imagefile.h"
#include "kv/image/paletteobject.h"
#include "kv/media/palette.h"
#include "kv/media/palettes.h"
#include "kv/media/sprite.h"
#include "kv/media/sprites.h"
#include "kv/organizer/organizereditor.h"
#include "kv/paletteeditor/palettewidget.h"
#include "kv/paletteeditor/remapdlg.h"
#include "kv/project/parentproject.h"
#include "kv/project/project.h"
#include "kv/widgets/control.h"
#include "kv/widgets/filedialogs.h"
#include "kv/widgets/itemsdialog.h"

#include <QAction>
#include <QColorDialog>
#include <QFileInfo>
#include <QScrollBar>

#include <algorithm>
#include <iterator>

namespace KV {

namespace {

// These lists of editor names end with a null pointer, which has to stay last when a name is
// added.
const char* const s_spriteEditors[] = {"sprites", nullptr};
const char* const s_remapEditors[] = {"sprites", "animations", nullptr};

// Gives the buffer defined contents before colours are read into it, so an entry the reader leaves
// untouched is opaque black and not an uninitialised value.
void fillBlack(RGBA (&buffer)[256])
{
    std::fill(std::begin(buffer), std::end(buffer), RGBA(0, 0, 0, 255));
}

} // namespace

PaletteEditorPrivate::PaletteEditorPrivate(PaletteEditor* editor)
    : q(editor), widget(new PaletteWidget)
{
    Interface* interface = iface();
    // The main window is the parent and may delete the dialog first, which is why it is held in a
    // QPointer.
    remapWindow = new RemapDlg(interface ? interface->mainWindow() : nullptr);
    if (interface) {
        const Translator* texts = KTranslator::instance();
        // Two signals serve the commands. PaletteEditor emits noFile with the visibility of the
        // sprites editor, so clear, clear unused and add do not depend on a palette being
        // selected. The commands tied to enabled also follow updateRange, which sends false when
        // the list is empty.
        const char* noFileSignal = SIGNAL(noFile(bool));
        const char* on = SIGNAL(enabled(bool));
        Menu* menu = interface->menu("palettes");
        const ActionTable sprites(*interface, s_spriteEditors, texts, this);
        const ActionTable remapTable(*interface, s_remapEditors, texts, this);
        sprites.make({{ActionTable::InMenu, "pal_clear", 111, false, SLOT(clear()), noFileSignal},
                      {ActionTable::InMenu, "pal_clear_unused", 112, false, SLOT(clearUnused()), noFileSignal},
                      {ActionTable::InMenu, "pal_add", 113, false, SLOT(add()), noFileSignal},
                      {ActionTable::InMenu, "pal_delete", 114, false, SLOT(del()), on},
                      {ActionTable::InMenu, "pal_delete_duplicates", 115, false, SLOT(delDupl()), on},
                      {ActionTable::InMenu, "pal_open", 116, false, SLOT(open()), on},
                      {ActionTable::InMenu, "pal_save", 117, false, SLOT(save()), on},
                      {ActionTable::Separator}},
                     menu);
        // Remapping gets a table of its own because it belongs to the animations editor as well.
        // It is made between the two sprite groups so that it keeps this place in the order of
        // creation.
        remapTable.make({{ActionTable::InMenu, "pal_remap", 118, false, SLOT(remap()), on}, {ActionTable::Separator}},
                        menu);
        sprites.make({{ActionTable::InMenu, "pal_undo", 119, false, SLOT(undo()), on},
                      {ActionTable::InMenu, "pal_redo", 120, false, SLOT(redo()), on},
                      {ActionTable::InMenu, "pal_switch_color", 121, false, SLOT(switchColor()), on},
                      {ActionTable::InMenu, "pal_set_color", 122, false, SLOT(setColor()), on},
                      {ActionTable::InMenu, "pal_apply_sprite", 123, false, SLOT(setSprPal()), on}},
                     menu);
        // These have no menu. The address of orgAction is passed along because palOrg later reads
        // the action's checked state.
        sprites.make({{ActionTable::ControlOnly, "pal_prev", 124, false, SLOT(prevPal()), on},
                      {ActionTable::ControlOnly, "pal_next", 125, false, SLOT(nextPal()), on},
                      {ActionTable::ControlOnly, "org_palette", 110, true, SLOT(palOrg()), nullptr, &orgAction}},
                     nullptr);
    }
    connect(widget.get(), &PaletteWidget::changed, this, &PaletteEditorPrivate::changed);
    connect(widget.get(), &PaletteWidget::colorMoved, this, &PaletteEditorPrivate::colorMoved);
    connect(widget.get(), &PaletteWidget::colorDblClick, this, &PaletteEditorPrivate::colorDblClicked);
}

void PaletteEditorPrivate::createControls()
{
    // The pointer is used untested, so an interface must exist; the constructor of PaletteEditor
    // defers the controls on that condition.
    Interface* interface = iface();
    // The scroll bar is wired both ways: setSelPos moves it, and its own movement calls
    // selPosChanged. Code that moves it must therefore decide whether the answer is wanted.
    interface->control(QStringLiteral("pal_sel"),
                       WidgetControl::make(Control::ScrollBar, this, SLOT(selPosChanged(int)), SIGNAL(setSelPos(int)))
                           .declaration());
    interface->control(QStringLiteral("pal_sel_lb"),
                       WidgetControl::make(Control::Label, this, nullptr, SIGNAL(setPosText(QString))).declaration());
    interface->control(QStringLiteral("pal_view"), widget.get());
}

PaletteEditorPrivate::~PaletteEditorPrivate()
{
    // If the main window has already deleted the dialog, the QPointer is null and the delete does
    // nothing.
    delete remapWindow.data();
}

Interface* PaletteEditorPrivate::iface() const
{
    return q->interface();
}

QWidget* PaletteEditorPrivate::window() const
{
    return iface() ? iface()->mainWindow() : nullptr;
}

bool PaletteEditorPrivate::spritesStep()
{
    return q->switchToSprites();
}

QString PaletteEditorPrivate::openFilter() const
{
    const QString all = iface() ? iface()->trText(7) : QString();
    return all + QLatin1String(imageFileExtension(PaletteFilterAll)) + QLatin1String(imageFileExtension(PaletteOpenFilters));
}

QString PaletteEditorPrivate::projectPath() const
{
    // Each link of the chain from list to sprites to project may be null; the result is then an
    // empty path.
    Sprites* sprites = palettes ? palettes->sprites() : nullptr;
    Project* project = sprites ? sprites->project() : nullptr;
    return project ? project->option(QStringLiteral("project_path")).toString() : QString();
}

bool PaletteEditorPrivate::confirm(const QString& title, const QString& text)
{
    return Interface::askUser(Interface::Question, title, text, Interface::Yes | Interface::No, Interface::Yes)
           == Interface::Yes;
}

void PaletteEditorPrivate::warnFiles(const QStringList& files)
{
    const QString title = iface() ? iface()->trText(2) : QString();
    // Without an interface there is no translated sentence, and the bare placeholder reduces the
    // message to the file names.
    const QString text = iface() ? iface()->trText(3) : QStringLiteral("%1");
    Interface::askUser(Interface::Warning, title, text.arg(files.join(QStringLiteral("\n"))), Interface::Ok,
                       Interface::Ok);
}

bool PaletteEditorPrivate::readPalette(const QString& file, RGBA (&buffer)[256])
{
    FileSystemArchive* files = FileSystemArchive::instance();
    QIODevice* device = files->openFile(file, QIODevice::ReadOnly);
    bool read = false;
    if (device) {
        // The object works directly on the caller's buffer, so the colours need no copying
        // afterwards.
        PaletteObject object(buffer);
        read = object.fromFile(device, fileExtension(file).constData());
        // An opened device is handed back whether or not reading succeeded.
        files->closeFile(device);
    }
    if (!read)
        warnFiles({file});
    return read;
}

void PaletteEditorPrivate::definePos(int position)
{
    if (palettes && position > int(palettes->count()))
        position = std::max(int(palettes->count()), 0);
    // With refreshing raised, the scroll bar's answer to setSelPos returns from selPosChanged at
    // once. The direct call afterwards then does the selection exactly once, even if the bar
    // already stood at this position and reports nothing.
    ++refreshing;
    emit setSelPos(position);
    --refreshing;
    selPosChanged(position);
}

// Fits the selector to the list after its size may have changed, then reloads the selected
// palette. With 3 palettes and position 5 selected, the range becomes 0 to 2 and the selection
// moves to 2. With an empty list the range is 0 to 0, enabled is sent as false and selPosChanged
// takes its branch for no palette.
void PaletteEditorPrivate::updateRange()
{
    if (!palettes)
        return;
    const unsigned count = palettes->count();
    if (auto* bar = qobject_cast<QScrollBar*>(iface() ? iface()->control(QStringLiteral("pal_sel")) : nullptr)) {
        // Changing the range can move the bar, and its signal would select a palette before the
        // selection has been corrected.
        ++refreshing;
        bar->setRange(0, std::max(int(count) - 1, 0));
        if (palettes->selected() >= count)
            palettes->setSelected(count > 0 ? count - 1 : 0);
        emit setSelPos(int(palettes->selected()));
        --refreshing;
    }
    emit enabled(palettes->selected() < count);
    selPosChanged(int(palettes->selected()));
}

void PaletteEditorPrivate::selPosChanged(int position)
{
    // A call that arrives while the controls are being updated is an echo of that update and must
    // not select anything.
    if (refreshing > 0 || !palettes)
        return;
    if (position >= 0)
        palettes->setSelected(unsigned(position));
    if (position < 0 || unsigned(position) >= palettes->count()) {
        // Cleared before the widget is blackened: if the widget reports that as a change,
        // changed() finds no palette and the black is not written into the one selected before.
        currentPalette = nullptr;
        emit setPosText(QStringLiteral("0 / 0"));
        q->paletteChanged(nullptr);
        widget->palette()->setColor(nullptr, RGBA(0, 0, 0, 255));
    } else {
        // Loading colours can make the widget report a change, and changed() would then store them
        // straight back into the palette.
        ++refreshing;
        currentPalette = palettes->at(unsigned(position));
        // Positions count from 0 but are shown from 1, so position 0 of 5 reads "1 / 5".
        emit setPosText(QStringLiteral("%1 / %2").arg(position + 1).arg(palettes->count()));
        q->paletteChanged(currentPalette);
        RGBA colours[256];
        fillBlack(colours);
        if (currentPalette)
            currentPalette->colors(colours);
        widget->palette()->fromPalette(colours);
        // The loaded colours become the bottom of the undo history. Otherwise undo could bring
        // back the colours of the palette shown before and store them in this one.
        widget->flatten();
        --refreshing;
    }
    emit q->currentPaletteChanged();
}

// A change in the number of palettes needs a new selector range. A change of colours needs just a
// reload, which is skipped while refreshing is raised, because the change may then be this
// editor's own write.
void PaletteEditorPrivate::palChanged(bool count)
{
    if (count)
        updateRange();
    else if (currentPalette && refreshing == 0 && q->isActive())
        selPosChanged(int(currentPalette->index()));
}

void PaletteEditorPrivate::remapChanged(QModelIndex, QModelIndex)
{
    q->remapChanged();
}

void PaletteEditorPrivate::changed()
{
    if (refreshing > 0 || !q->isActive() || !currentPalette)
        return;
    // The write makes the list report a change. Without the guard palChanged would reload the
    // palette and flatten the widget, and the undo history would be lost after each edit.
    refreshing = 1;
    currentPalette->setColors(widget->palette()->table(), AskToShare);
    refreshing = 0;
    emit q->currentPaletteChanged();
}

void PaletteEditorPrivate::colorMoved(unsigned short, unsigned short)
{
    if (q->isActive() && currentPalette)
        currentPalette->setColors(widget->palette()->table(), AskToShare);
}

void PaletteEditorPrivate::colorDblClicked(unsigned short)
{
    // The index is not needed, because setColor works on the widget's selection, which the release
    // of the first click has already updated when selecting is on.
    setColor();
}

void PaletteEditorPrivate::prevPal()
{
    // Unlike in definePos, refreshing stays untouched here: the bar moves and its own signal calls
    // selPosChanged. The test for 0 keeps the position from becoming negative.
    if (palettes && palettes->selected() > 0)
        emit setSelPos(int(palettes->selected()) - 1);
}

void PaletteEditorPrivate::nextPal()
{
    // With 3 palettes, position 1 moves on to 2, while at 2 the test 3 < 3 fails and nothing
    // happens.
    if (palettes && palettes->selected() + 1 < palettes->count())
        emit setSelPos(int(palettes->selected()) + 1);
}

void PaletteEditorPrivate::clear()
{
    if (!spritesStep() || !palettes)
        return;
    palettes->clear();
    updateRange();
    q->remapChanged();
}

void PaletteEditorPrivate::clearUnused()
{
    if (!spritesStep() || !palettes)
        return;
    palettes->clearUnused();
    updateRange();
}

void PaletteEditorPrivate::delDupl()
{
    if (!spritesStep() || !palettes)
        return;
    const int selected = int(palettes->selected());
    palettes->removeDuplicate();
    updateRange();
    definePos(selected);
}

void PaletteEditorPrivate::del()
{
    if (!spritesStep() || !palettes || palettes->selected() >= palettes->count())
        return;
    // Remembered before the removal, because updateRange may move the selection.
    const unsigned selected = palettes->selected();
    // The interface is not null here, since spritesStep has succeeded and that needs one.
    if (iface()->option(QStringLiteral("confirm_delete"), QVariant()).toBool()
        && !confirm(tr("Delete palette"), tr("Do you really want to delete the palette?")))
        return;
    palettes->remove(selected);
    updateRange();
    // The palette that followed has moved into the freed position and is selected. Had the last
    // one been removed, position 2 of 3 say, the test 2 < 2 fails and the choice made by
    // updateRange stands.
    if (selected < palettes->count())
        definePos(int(selected));
}

void PaletteEditorPrivate::add()
{
    if (!spritesStep() || !palettes)
        return;
    // New palettes go directly behind the selected one, or to position 0 in an empty list.
    const unsigned position = palettes->count() > 0 ? palettes->selected() + 1 : 0;
    if (!confirm(tr("Add palette"), tr("Do you want to load the palettes from files?"))) {
        RGBA empty[256];
        // A refusal to load files is not a cancel: it inserts a palette of fully transparent
        // entries with the identifier 0.
        std::fill(std::begin(empty), std::end(empty), RGBA(0, 0, 0, 0));
        palettes->insert(position, empty, QVariant(0), Share);
        definePos(int(position));
        return;
    }
    const QStringList files = getOpenFileNames(window(), tr("Add palettes"), projectPath(), openFilter());
    if (files.isEmpty())
        return;
    QList<QVariant> ids;
    bool reversed = false;
    q->paletteIdentifiers(files, ids, reversed);
    // Besides being a refusal, too few identifiers would make ids.at(j) in the loop below read
    // past the end.
    if (ids.size() < files.size())
        return;
    RGBA buffer[256];
    fillBlack(buffer);
    // It shares the buffer with readPalette, so switchColors acts on the colours of the file just
    // read.
    PaletteObject object(buffer);
    const bool batch = files.size() > 1;
    // Several insertions are bracketed as one change. The loop must not return early, or endChange
    // would be missed.
    if (batch)
        palettes->beginChange();
    unsigned inserted = 0;
    for (int j = 0; j < files.size(); ++j) {
        // A file without an identifier, or unreadable (named to the user), adds nothing.
        if (!ids.at(j).isValid() || !readPalette(files.at(j), buffer))
            continue;
        if (reversed)
            object.switchColors(nullptr, true);
        // Counting insertions and not files leaves no gap for a skipped one. From position 3 with
        // the second of three files unreadable, the others go to 3 and 4, and definePos selects 3
        // + 2 - 1 = 4.
        palettes->insert(position + inserted, buffer, ids.at(j), NoShare);
        ++inserted;
    }
    if (batch)
        palettes->endChange();
    if (inserted > 0)
        definePos(int(position + inserted - 1));
}

void PaletteEditorPrivate::open()
{
    if (!spritesStep() || !currentPalette)
        return;
    const QString file = getOpenFileName(window(), KTranslator::instance()->trText(126), projectPath(), openFilter());
    if (file.isEmpty())
        return;
    RGBA buffer[256];
    fillBlack(buffer);
    // An unreadable file leaves the palette as it is.
    if (!readPalette(file, buffer))
        return;
    currentPalette->setColors(buffer, AskToShare);
    // This reload flattens the widget's history, so undo does not bring back the colours from
    // before the file was opened.
    selPosChanged(int(palettes->selected()));
}

void PaletteEditorPrivate::save()
{
    if (!spritesStep() || !currentPalette || !iface())
        return;
    // The dialog runs its own event loop and can be deleted during it, for instance together with
    // its parent. The QPointer is therefore tested before the dialog is used again.
    QPointer<ItemsDialog> dialog = iface()->itemsDialog(window(), "pal_save", KTranslator::instance()->trText(127),
                                                         palettes, int(currentPalette->index()));
    const bool accepted = dialog->exec() == QDialog::Accepted;
    if (!dialog)
        return;
    // Selection and title are fetched before release(), after which the dialog is no longer
    // touched.
    const QModelIndexList rows = accepted ? dialog->selected() : QModelIndexList();
    const QString caption = dialog->windowTitle();
    dialog->release();
    if (rows.isEmpty())
        return;
    const QString name =
        getSaveFileName(window(), caption, projectPath(), paletteSaveFilters());
    if (name.isEmpty())
        return;
    ProgressStats* job = iface()->progressProvider() ? iface()->progressProvider()->create(tr("Saving palettes..."), true)
                                                     : nullptr;
    if (job)
        job->setMaximum(unsigned(rows.size()));
    const QFileInfo info(name);
    const QString folder = info.absolutePath();
    const QString base = info.completeBaseName();
    const QString suffix = info.suffix();
    FileSystemArchive* files = FileSystemArchive::instance();
    QStringList failed;
    for (const QModelIndex& row : rows) {
        Palette* palette = palettes->at(unsigned(row.row()));
        if (!palette)
            continue;
        RGBA buffer[256];
        fillBlack(buffer);
        palette->colors(buffer);
        // Commas in an identifier become hyphens in the file name, so "5,1" is written as "5-1".
        const QString id = palette->property(QStringLiteral("Identifier")).toString().replace(QLatin1Char(','), QLatin1Char('-'));
        const QString file =
            rows.size() == 1 ? name : QStringLiteral("%1/%2_%3.%4").arg(folder, base, id, suffix);
        QIODevice* device = files->openFile(file, QIODevice::WriteOnly);
        bool written = false;
        if (device) {
            PaletteObject object(buffer);
            written = object.toFile(device, fileExtension(file).constData());
            // The result of closing counts too, so an error at that point also marks the file as
            // failed. After a failed write the file is discarded instead of closed.
            written = written ? files->closeFile(device) : (files->discardFile(device), false);
        }
        if (!written)
            failed.append(file);
        if (job) {
            job->incrementValue();
            // Tested after the file is finished, so cancelling does not break off in the middle of
            // one; failures up to then are still shown.
            if (job->wasCancelled())
                break;
        }
    }
    if (!failed.isEmpty())
        warnFiles(failed);
}

void PaletteEditorPrivate::remap()
{
    // There is no spritesStep here, because this command also serves the animations editor and
    // must not switch away from it.
    if (palettes && remapWindow)
        remapWindow->show();
}

void PaletteEditorPrivate::undo()
{
    // The widget emits changed after stepping back, and the changed() slot stores the restored
    // colours in the palette.
    if (spritesStep() && palettes && palettes->selected() < palettes->count())
        widget->undo();
}

void PaletteEditorPrivate::redo()
{
    if (spritesStep() && palettes && palettes->selected() < palettes->count())
        widget->redo();
}

void PaletteEditorPrivate::switchColor()
{
    if (spritesStep() && palettes && palettes->selected() < palettes->count())
        widget->palette()->switchColors(widget->selection, false);
}

void PaletteEditorPrivate::setColor()
{
    if (!spritesStep() || !palettes || palettes->selected() >= palettes->count())
        return;
    // The dialog starts with the first selected colour, or with entry 0 when nothing is selected.
    const RGBA start = widget->palette()->table()[widget->firstSelection()];
    const QColor chosen = QColorDialog::getColor(QColor(start.red, start.green, start.blue, start.alpha), window(),
                                                 tr("Color"), QColorDialog::ShowAlphaChannel);
    // An invalid colour means that the dialog was cancelled.
    if (chosen.isValid())
        widget->palette()->setColor(widget->selection, RGBA(uchar(chosen.red()), uchar(chosen.green()),
                                                            uchar(chosen.blue()), uchar(chosen.alpha())));
}

void PaletteEditorPrivate::setSprPal()
{
    if (!spritesStep() || !currentPalette || !iface())
        return;
    // The list needs no test of its own: setPalettes clears the current palette whenever it
    // replaces the list, so a current palette implies a list.
    Sprites* sprites = palettes->sprites();
    if (!sprites)
        return;
    QPointer<ItemsDialog> dialog = iface()->itemsDialog(window(), "pal_apply_sprite",
                                                         KTranslator::instance()->trText(123), sprites,
                                                         int(sprites->selected()));
    const bool accepted = dialog->exec() == QDialog::Accepted;
    if (!dialog)
        return;
    const QModelIndexList rows = accepted ? dialog->selected() : QModelIndexList();
    dialog->release();
    for (const QModelIndex& row : rows)
        if (Sprite* sprite = sprites->at(unsigned(row.row())))
            sprite->setPalette(currentPalette);
    // Called once after the loop, so that the display is refreshed a single time however many
    // sprites were changed.
    if (!rows.isEmpty())
        q->remapChanged();
}

void PaletteEditorPrivate::palOrg()
{
    Interface* interface = iface();
    if (!interface || !palettes)
        return;
    auto* organizer = qobject_cast<OrganizerEditor*>(interface->defaultExtraEditor(Interface::ExtraEditorOrganizer));
    // The organizer is left alone unless it is the side editor now in use.
    if (!organizer || interface->currentExtraEditor() != organizer)
        return;
    // Checked shows the palettes in the organizer, unchecked returns it to the sprites of the same
    // list.
    if (orgAction && orgAction->isChecked())
        organizer->setObject(palettes);
    else
        organizer->setObject(palettes->sprites());
}

} // namespace KV
