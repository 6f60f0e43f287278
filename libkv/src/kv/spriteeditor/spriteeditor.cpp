/*
 * Edits the sprites of one set, one at a time, on a layered canvas. setCurrentFile takes the set,
 * spriteCountChanged fits the position control to it, and spriteChanged turns a sprite into a
 * single canvas layer with an empty undo history. The canvas and the set each have their own
 * history, and undo and redo turn to the set's only while the canvas's is empty. The workspace is
 * borrowed: activate installs the renderer and the connections, deactivate takes them out.
 * SpriteEditorPrivate holds the state, including the refreshing counter that marks control changes
 * made by code.
 */
#include "spriteeditor.h"

#include "kv/core/interface.h"
#include "kv/core/ktranslator.h"
#include "kv/core/regexp.h"
#include "kv/graphics/graphicsworkspace.h"
#include "kv/graphics/timelinewidget.h"
#include "kv/imageeditor/colorpalette.h"
#include "kv/imageeditor/imagecanvas.h"
#include "kv/imageeditor/imagelayer.h"
#include "kv/imageeditor/imagerenderer.h"
#include "kv/media/palette.h"
#include "kv/media/palettes.h"
#include "kv/media/sprites.h"
#include "kv/organizer/organizereditor.h"
#include "kv/paletteeditor/paletteeditor.h"
#include "kv/render/renderer.h"
#include "kv/spriteeditor/reusablewidgetaction.h"
#include "kv/spriteeditor/spriteeditor_p.h"
#include "kv/thumbnails/thumbnailseditor.h"
#include "kv/widgets/menu.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMessageBox>
#include <QScrollBar>
#include <QToolBar>

namespace KV {

SpriteEditor::SpriteEditor(GraphicsWorkspace* workspace, PaletteEditor* paletteEditor, ThumbnailsEditor* thumbnailsEditor)
    : m_workspace(workspace), d(std::make_unique<SpriteEditorPrivate>(this, paletteEditor, thumbnailsEditor))
{
    connect(d.get(), &SpriteEditorPrivate::enabled, this, &SpriteEditor::enabled);
    // A virtual call during construction runs this class's version, not that of a derived editor.
    reconfig();
    if (m_interface)
        deferControls();
}

// Defined here, where SpriteEditorPrivate is a complete type, because unique_ptr needs that to
// delete it.
SpriteEditor::~SpriteEditor() = default;

QAction* SpriteEditor::action() const
{
    return m_interface ? m_interface->editorAction(QStringLiteral("editor_spr"), KTranslator::instance(), 178) : nullptr;
}

const char* SpriteEditor::name() const
{
    return "sprites";
}

unsigned SpriteEditor::areas() const
{
    return EditorPanel | ExtraPanel | ExtraToolBar;
}

void SpriteEditor::activate()
{
    Editor::activate();
    // With no current sprite, canDiscardChanges has nothing to ask about until a sprite becomes
    // current again.
    d->currentSprite = nullptr;
    if (m_workspace) {
        if (TimeLineWidget* timeLine = m_workspace->timeLine())
            timeLine->hide();
        if (QToolBar* bar = m_workspace->toolBar())
            bar->show();
    }
    if (!m_interface)
        return;
    // The unique connections keep setPos and updatePalette from running twice per signal when
    // activate is called again without a deactivate between.
    if (auto* organizer = qobject_cast<OrganizerEditor*>(m_interface->defaultExtraEditor(Interface::ExtraEditorOrganizer)))
        connect(organizer, &OrganizerEditor::itemClicked, d.get(), &SpriteEditorPrivate::setPos, Qt::UniqueConnection);
    if (d->paletteEditor)
        connect(d->paletteEditor, &PaletteEditor::currentPaletteChanged, d.get(), &SpriteEditorPrivate::updatePalette,
                Qt::UniqueConnection);
    switchExtraEditor(d->explorerAction && d->explorerAction->isChecked());
    m_interface->switchWorkspace(m_workspace);
    setRenderer();
    m_interface->setStatusText(
        2, tr("Renderer: %1").arg(Renderer::name(m_interface->option(QStringLiteral("native_painting"), false).toBool())));
    // New controls show the set and sprite already there.
    if (makeControls())
        spriteCountChanged();
}

void SpriteEditor::createControls()
{
    d->declareControls();
}

void SpriteEditor::deactivate()
{
    Editor::deactivate();
    if (m_interface)
        if (auto* organizer = qobject_cast<OrganizerEditor*>(m_interface->defaultExtraEditor(Interface::ExtraEditorOrganizer)))
            disconnect(organizer, &OrganizerEditor::itemClicked, d.get(), &SpriteEditorPrivate::setPos);
    if (d->paletteEditor)
        disconnect(d->paletteEditor, &PaletteEditor::currentPaletteChanged, d.get(), &SpriteEditorPrivate::updatePalette);
    if (m_workspace)
        m_workspace->setRenderer(nullptr);
}

void SpriteEditor::reconfig()
{
    if (!d->frameSpriteAction || !m_interface)
        return;
    // While the counter is above 0, canChangeFieldValue is false, so a handler that asks it can
    // tell this change from one made by the user. A counter, unlike a flag, lets such sections
    // nest.
    ++d->refreshing;
    d->frameSpriteAction->setChecked(m_interface->option(QStringLiteral("switch_frame_spr"), false).toBool());
    --d->refreshing;
}

void SpriteEditor::retranslate()
{
    if (!m_interface)
        return;
    const KTranslator& texts = *KTranslator::instance();
    trMenu(m_interface->menu("sprites"), texts, 178);
    trMenu(d->layersMenu.get(), texts, 204);
    trMenu(d->imageMenu.get(), texts, 224);
    trMenu(d->selectMenu.get(), texts, 232);
    trMenu(d->rotationMenu.get(), texts, 227);
}

QList<ProjectFile::SearchResult> SpriteEditor::find(const RegExp& pattern, unsigned flags)
{
    if (pattern.pattern().isEmpty() || !d->sprites)
        return {};
    const QList<ProjectFile::SearchResult> results = d->sprites->search(pattern, flags);
    // The line of a result is the position of a sprite in the set, so the first match can be
    // selected directly.
    if (!results.isEmpty())
        emit d->setSelPos(int(results.first().line));
    return results;
}

void SpriteEditor::replace(const QList<ProjectFile::SearchResult>& results, const QString& text)
{
    Sprites* set = d->sprites;
    if (!set)
        return;
    // Two or more results are bracketed as one change. The loop skips bad results with continue
    // and never returns, so beginChange is always matched by endChange.
    const bool batch = results.size() > 1;
    if (batch)
        set->beginChange();
    for (const ProjectFile::SearchResult& result : results) {
        // The set may have shrunk since the search, so a position past its end is skipped.
        if (result.line >= set->count())
            continue;
        QString value = text;
        // Each capture fills the lowest numbered marker still left: "spr_%1_%2" with the captures
        // "walk" and "3" becomes "spr_walk_3".
        for (const QString& capture : result.captures)
            value = value.arg(capture);
        if (Sprite* sprite = set->at(result.line))
            sprite->setProperty(QStringLiteral("Identifier"), value);
    }
    d->selPosChanged(set->selected());
    if (batch)
        set->endChange();
}

int SpriteEditor::canEditFileType() const
{
    return 1;
}

bool SpriteEditor::canSwitchOut() const
{
    return canDiscardChanges();
}

bool SpriteEditor::canDiscard(const ProjectFile* file) const
{
    // Only the set being edited can have unsaved canvas changes; other files, and null, are left
    // to the base class.
    if (file && file == static_cast<const ProjectFile*>(d->sprites))
        return canDiscardChanges();
    return FileEditor::canDiscard(file);
}

void SpriteEditor::navigateTo(unsigned index, unsigned)
{
    emit d->setSelPos(int(index));
}

void SpriteEditor::setCurrentFile(ProjectFile* file)
{
    // The old set has to be let go while d->sprites still points to it, or its changes would go on
    // marking the editor as modified.
    if (d->sprites)
        disconnect(d->sprites, &OrganizableObject::modified, this, &FileEditor::modified);
    FileEditor::setCurrentFile(file);
    d->currentSprite = nullptr;
    d->sprites = dynamic_cast<Sprites*>(file);
    if (d->paletteEditor)
        d->paletteEditor->setPalettes(d->sprites ? d->sprites->palettes() : nullptr);
    // A null file or one of another kind ends here, with the palette editor emptied but the
    // organizer, the thumbnails and the position control left as they were.
    if (!d->sprites)
        return;
    connect(d->sprites, &OrganizableObject::modified, this, &FileEditor::modified);
    if (m_interface) {
        if (auto* organizer =
                qobject_cast<OrganizerEditor*>(m_interface->defaultExtraEditor(Interface::ExtraEditorOrganizer))) {
            QAction* byPalette = m_interface->action("org_palette");
            organizer->setObject(byPalette && byPalette->isChecked()
                                     ? static_cast<OrganizableObject*>(d->sprites->palettes())
                                     : d->sprites);
        }
    }
    if (d->thumbnailsEditor)
        d->thumbnailsEditor->setFiles(d->sprites, d->thumbActions);
    if (d->frameSpriteAction && d->frameSpriteAction->isChecked())
        d->selectFrameSprite();
    spriteCountChanged();
}

void SpriteEditor::spriteChanged(Sprite* sprite)
{
    // Without a sprite or an image the canvas keeps its layers, its history and the axis.
    if (!sprite)
        return;
    const QImage image = sprite->image();
    if (image.isNull())
        return;
    ImageCanvas& canvas = d->canvas();
    canvas.layers().removeAll();
    // The format must be set before toCanvasFormat below, which converts the image to whatever
    // format the canvas has at that time.
    canvas.setFormat(image.format() == QImage::Format_Indexed8 ? ImageCanvas::Indexed : ImageCanvas::RGBA, true);
    canvas.setSize(image.size(), QPoint(), true);
    ImageLayer* layer = canvas.newRasterLayer(d->toCanvasFormat(image), 0);
    if (layer)
        layer->setName(sprite->property(QStringLiteral("Identifier")).toString(), false);
    // Clearing comes after the layer is built, so that loading cannot be undone and leaves the
    // stack clean, which canDiscardChanges relies on.
    canvas.undoStack().clear();
    d->setCurrentLayerRow(0);
    d->axis = sprite->offset();
}

void SpriteEditor::spriteCountChanged()
{
    Sprites* set = d->sprites;
    // The last valid position: 4 for five sprites, and 0 for an empty set or none. A selection of
    // 7 in a set cut down to five sprites is therefore moved to 4.
    const int maximum = set ? qMax(int(set->count()) - 1, 0) : 0;
    if (auto* bar = m_interface ? qobject_cast<QScrollBar*>(m_interface->control(QStringLiteral("spr_sel"))) : nullptr) {
        // Changing the range can move the bar's value and signal it, so this counts as refreshing.
        ++d->refreshing;
        bar->setRange(0, maximum);
        if (set && set->selected() > maximum)
            set->setSelected(unsigned(maximum));
        emit d->setSelPos(set ? set->selected() : 0);
        --d->refreshing;
    } else if (set && set->selected() > maximum) {
        set->setSelected(unsigned(maximum));
    }
    // Called directly as well, since a bar whose value did not change sends no signal, though
    // another sprite may now be at that position.
    d->selPosChanged(set ? set->selected() : 0);
    // The cast turns a negative position into a huge number, which fails the test, as does 0 in an
    // empty set.
    emit d->enabled(set && unsigned(set->selected()) < set->count());
}

void SpriteEditor::switchPalette(Palette*)
{
    // The palette passed in is not used; the renderer is only told to draw the layers anew.
    d->renderer->layerChanged();
}

void SpriteEditor::setRenderer()
{
    if (!m_workspace)
        return;
    m_workspace->setRenderer(d->renderer.get());
    if (m_interface)
        d->renderer->setBackground(m_interface->color(QStringLiteral("back_start")),
                                   m_interface->color(QStringLiteral("back_end")));
    d->renderer->setVisibility(false, true);
    if (QToolBar* bar = m_workspace->toolBar()) {
        // Clearing first makes the earlier action give the options widget back before a new one
        // takes it.
        bar->clear();
        bar->addAction(new ReusableWidgetAction(d->renderer->optionsWidget(), bar));
    }
}

Sprites* SpriteEditor::sprites() const
{
    return d->sprites;
}

Sprite* SpriteEditor::currentSprite() const
{
    return d->currentSprite;
}

ImageRenderer& SpriteEditor::imageRenderer() const
{
    return *d->renderer;
}

PaletteEditor* SpriteEditor::palettesEditor() const
{
    return d->paletteEditor;
}

bool SpriteEditor::canChangeFieldValue() const
{
    return isActive() && d->refreshing == 0 && d->currentSprite;
}

bool SpriteEditor::canDiscardChanges() const
{
    // Asks only if a sprite is current, this editor's renderer is the one in the workspace and the
    // canvas has changes. Any answer but Yes keeps them.
    if (!d->currentSprite || !m_workspace || m_workspace->renderer() != d->renderer.get()
        || d->canvas().undoStack().isClean())
        return true;
    return QMessageBox::question(d->window(), tr("Discard changes?"),
                                 tr("Do you want to discard the changes made in the current sprite?"),
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
           == QMessageBox::Yes;
}

void SpriteEditor::undo()
{
    QUndoStack& stack = d->canvas().undoStack();
    // A canvas step in either direction keeps undo on the canvas. After one stroke is undone, a
    // second undo does nothing, because the stroke can still be redone, and the set's history is
    // not touched.
    if (stack.canUndo() || stack.canRedo()) {
        stack.undo();
        d->renderer->layerChanged();
    } else if (d->sprites) {
        d->sprites->undo();
        spriteCountChanged();
    }
}

void SpriteEditor::redo()
{
    QUndoStack& stack = d->canvas().undoStack();
    if (stack.canUndo() || stack.canRedo()) {
        stack.redo();
        d->renderer->layerChanged();
    } else if (d->sprites) {
        d->sprites->redo();
        // A step in the set's history can add or remove sprites, so the range and the selection
        // are worked out again.
        spriteCountChanged();
    }
}

void SpriteEditor::refreshSprite()
{
    if (d->currentSprite)
        d->reloadSelected();
}

void SpriteEditor::switchExtraEditor(bool on)
{
    if (!m_interface)
        return;
    ExtraEditor* panel = nullptr;
    // The organizer option wins over `on`, which only chooses between the other two panels.
    if (m_interface->option(QStringLiteral("show_organizer"), false).toBool())
        panel = m_interface->defaultExtraEditor(Interface::ExtraEditorOrganizer);
    else if (on)
        panel = d->thumbnailsEditor;
    else
        panel = d->paletteEditor;
    m_interface->switchExtraEditor(panel, 0);
    // Filled whenever `on` is set, even if the organizer is the panel being shown.
    if (d->thumbnailsEditor && on && d->sprites)
        d->thumbnailsEditor->setFiles(d->sprites, d->thumbActions);
}

} // namespace KV
