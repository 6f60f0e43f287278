/*
 * Ties the sprite editor's palette list to a side editor that works on one palette at a time,
 * while the private object d holds the widgets and the command handlers. setPalettes moves the
 * signal connections from the old list to the new one and then has d refresh the selector.
 * Requests to select a palette go through d's definePos, so selector, view and current palette
 * change together. Both objects share the list, the current palette and the refreshing counter,
 * which is above zero while d itself is updating the controls.
 */
#include "paletteeditor.h"
#include "paletteeditor_p.h"

#include "kv/animeditor/animationeditor.h"
#include "kv/core/interface.h"
#include "kv/core/ktranslator.h"
#include "kv/editor/editor.h"
#include "kv/media/palette.h"
#include "kv/media/palettes.h"
#include "kv/paletteeditor/palettewidget.h"
#include "kv/paletteeditor/remapdlg.h"
#include "kv/widgets/menu.h"

#include <QAction>

namespace KV {

PaletteEditor::PaletteEditor() : d(std::make_unique<PaletteEditorPrivate>(this))
{
    connect(d.get(), &PaletteEditorPrivate::enabled, this, &PaletteEditor::enabled);
    if (m_interface)
        deferControls();
}

PaletteEditor::~PaletteEditor() = default;

const char* PaletteEditor::name() const
{
    return "palettes";
}

QString PaletteEditor::displayName() const
{
    return KTranslator::instance()->trText(110);
}

bool PaletteEditor::isModified() const
{
    return false;
}

void PaletteEditor::activate()
{
    ExtraEditor::activate();
    // New controls show the palette already there.
    if (makeControls())
        d->updateRange();
}

void PaletteEditor::createControls()
{
    d->createControls();
}

void PaletteEditor::paletteChanged(Palette*)
{
}

PaletteWidget* PaletteEditor::widget() const
{
    return d->widget.get();
}

Palettes* PaletteEditor::palettes() const
{
    return d->palettes;
}

Palette* PaletteEditor::currentPalette() const
{
    return d->currentPalette;
}

void PaletteEditor::setPalettes(Palettes* list)
{
    if (d->palettes) {
        // The old list is disconnected even when the same list is passed again, so that its
        // signals reach the slots once and not twice.
        disconnect(d->palettes, &Palettes::changed, d.get(), &PaletteEditorPrivate::palChanged);
        if (QAbstractItemModel* model = d->palettes->remapModel())
            disconnect(model, &QAbstractItemModel::dataChanged, d.get(), &PaletteEditorPrivate::remapChanged);
    }
    d->palettes = list;
    // The pointer leads into the old list, so it is dropped before updateRange picks a palette
    // from the new one.
    d->currentPalette = nullptr;
    if (!list) {
        if (d->remapWindow)
            d->remapWindow->setModel(nullptr);
        return;
    }
    connect(list, &Palettes::changed, d.get(), &PaletteEditorPrivate::palChanged);
    QAbstractItemModel* model = list->remapModel();
    if (d->remapWindow)
        d->remapWindow->setModel(model);
    if (model)
        connect(model, &QAbstractItemModel::dataChanged, d.get(), &PaletteEditorPrivate::remapChanged);
    d->updateRange();
}

void PaletteEditor::setCurrentPalette(Palette* palette)
{
    if (palette)
        d->definePos(int(palette->index()));
}

// A palette already stored under the identifier is overwritten, otherwise the colours go to add
// under that identifier. A refused identifier leaves the list as it was, but the view is still
// refreshed.
void PaletteEditor::setPalette(RGBA (&colors)[256])
{
    if (d->palettes) {
        QVariant id;
        if (paletteIdentifier(id)) {
            const int position = d->palettes->find(0, id);
            if (position >= 0)
                d->palettes->at(unsigned(position))->setColors(colors, AskToShare);
            else
                d->palettes->add(colors, id, NoShare);
        }
    }
    d->updateRange();
}

bool PaletteEditor::canChangeFieldValue() const
{
    // selPosChanged raises refreshing around paletteChanged for a real palette, so fields filled
    // in there do not count as edits by the user.
    return isActive() && d->refreshing == 0 && d->currentPalette;
}

bool PaletteEditor::switchToSprites()
{
    Interface* iface = d->iface();
    Editor* sprites = iface ? iface->editor("sprites") : nullptr;
    if (!sprites)
        return false;
    if (iface->currentEditor() == sprites)
        return true;
    if (!sprites->action() || !sprites->action()->isVisible())
        return false;
    iface->switchEditor(sprites);
    return true;
}

void PaletteEditor::engineSwitched(bool on)
{
    Interface* iface = d->iface();
    Editor* sprites = iface ? iface->editor("sprites") : nullptr;
    if (!sprites) {
        emit d->noFile(false);
        emit d->enabled(false);
        return;
    }
    if (on) {
        // The unique connection keeps a repeated call with on set from delivering the signal
        // twice.
        connect(sprites, &Editor::visible, d.get(), &PaletteEditorPrivate::noFile, Qt::UniqueConnection);
        connect(sprites, &Editor::visible, d.get(), &PaletteEditorPrivate::enabled, Qt::UniqueConnection);
    } else {
        disconnect(sprites, &Editor::visible, d.get(), &PaletteEditorPrivate::noFile);
        disconnect(sprites, &Editor::visible, d.get(), &PaletteEditorPrivate::enabled);
    }
    // The signal reports later changes, so the present state is sent once by hand below.
    const bool shown = sprites->action() && sprites->action()->isVisible();
    emit d->noFile(shown);
    emit d->enabled(shown);
}

void PaletteEditor::retranslate()
{
    if (Interface* iface = d->iface())
        trMenu(iface->menu("palettes"), *KTranslator::instance(), 110);
    if (d->remapWindow)
        d->remapWindow->retranslate();
}

void PaletteEditor::remapChanged()
{
    Interface* iface = d->iface();
    if (!d->palettes || !iface)
        return;
    Editor* current = iface->currentEditor();
    // Selecting the same position again makes selPosChanged reload the colours; without a current
    // palette, position 0 is tried.
    if (current && current == iface->editor("sprites"))
        d->definePos(d->currentPalette ? int(d->currentPalette->index()) : 0);
    else if (current && current == iface->editor("animations"))
        if (auto* animations = qobject_cast<AnimationEditor*>(current))
            animations->update();
}

} // namespace KV
