/*
 * Connects the sprite editor's actions, controls, tools and menus to its slots, and decides which
 * sprite is being edited. A request to move goes out as setSelPos to the scroll bar, whose change
 * comes back to selPosChanged; there unsaved work is checked, the undo history is cleared and the
 * sprite is handed to the public editor. The counter refreshing is shared by these paths: while it
 * is above zero, slots that it guards treat a change as coming from code, not from the user. The
 * actions must be declared before the controls, because the layer menu button looks up one of
 * them.
 */
#include "kv/spriteeditor/spriteeditor_p.h"

#include "kv/code/animationcode.h"
#include "kv/code/animations.h"
#include "kv/code/framecode.h"
#include "kv/core/interface.h"
#include "kv/core/ktranslator.h"
#include "kv/editor/actiontable.h"
#include "kv/imageeditor/colorpalette.h"
#include "kv/imageeditor/colorwidget.h"
#include "kv/imageeditor/imagecanvas.h"
#include "kv/imageeditor/imagerenderer.h"
#include "kv/media/sprite.h"
#include "kv/media/sprites.h"
#include "kv/paletteeditor/paletteeditor.h"
#include "kv/project/project.h"
#include "kv/widgets/control.h"
#include "kv/widgets/menu.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QMouseEvent>
#include <QScrollBar>

namespace KV {

namespace {

// No length is passed along with this list, so the null entry has to stay last.
const char* const s_spriteEditors[] = {"sprites", nullptr};
// Thirteen entries stand before the closing -1. They pair with positions 0 to 12 in blendModeAt,
// which turns them into composition modes 0 and 12 to 23, so a change of order or number here
// needs the same change there.
const int s_blendModes[] = {191, 192, 193, 194, 195, 196, 197, 198, 199, 200, 201, 202, 203, -1};
const QString s_pathOption = QStringLiteral("spr_path");

} // namespace

// The renderer is built from colorPalette, and members are initialised in the order of their
// declaration, so colorPalette has to be declared ahead of renderer in the class. The palette
// editor may be null, and the colour palette then gets a null widget.
SpriteEditorPrivate::SpriteEditorPrivate(SpriteEditor* editor, PaletteEditor* palettes, ThumbnailsEditor* thumbnails)
    : q(editor),
      paletteEditor(palettes),
      thumbnailsEditor(thumbnails),
      colorPalette(new ColorPalette(palettes ? palettes->widget() : nullptr, this)),
      renderer(std::make_unique<ImageRenderer>(colorPalette)),
      // Owned here: a main window parent would delete this member when the window goes first.
      toolGroup(nullptr),
      imageMenu(std::make_unique<Menu>()),
      layersMenu(std::make_unique<Menu>()),
      selectMenu(std::make_unique<Menu>()),
      rotationMenu(std::make_unique<Menu>())
{
    // These are palette indexes, not colours. Index 0 is what fillValue returns, or looks up, for
    // emptied pixels until another background is chosen.
    colorPalette->setBackground(0);
    colorPalette->setForeground(255);
    connect(&renderer->canvas(), &ImageCanvas::formatChanged, this, &SpriteEditorPrivate::formatChanged);
    // The editor's visible signal is passed on through three signals of this object, so that
    // actions and controls declared with this object as their source can follow it. enabled2 has a
    // second source in formatChanged, and the later of the two emissions decides its state.
    connect(q, &Editor::visible, this, &SpriteEditorPrivate::noFile);
    connect(q, &Editor::visible, this, &SpriteEditorPrivate::enabled);
    connect(q, &Editor::visible, this, &SpriteEditorPrivate::enabled2);
    // Without an interface there is nowhere to register actions, so the object is built without
    // any; the slots that need the interface test for it again.
    if (q->interface())
        declare();
}

// Defined here and not in the class because the unique_ptr members can only delete types that are
// complete, and ImageRenderer and Menu are complete in this place.
SpriteEditorPrivate::~SpriteEditorPrivate() = default;

// Null without an interface; dialogs opened with the result then have no parent window.
QWidget* SpriteEditorPrivate::window() const
{
    return q->interface() ? q->interface()->mainWindow() : nullptr;
}

ImageCanvas& SpriteEditorPrivate::canvas() const
{
    return renderer->canvas();
}

// The menu actions come first, which puts the explorer entry made below after them in the sprites
// menu. Two tables are used because the slots live on two objects: table looks them up on this
// object, editorTable on the public editor.
void SpriteEditorPrivate::declare()
{
    declareMenuActions();
    declareTools();
    Menu* menu = iface().menu("sprites");
    ActionTable table(iface(), s_spriteEditors, KTranslator::instance(), this);
    table.make({{ActionTable::ControlOnly, "spr_prev", 179, false, SLOT(previous()), SIGNAL(enabled(bool))},
                {ActionTable::ControlOnly, "spr_next", 180, false, SLOT(next()), SIGNAL(enabled(bool))}},
               nullptr);
    ActionTable editorTable(iface(), s_spriteEditors, KTranslator::instance(), q);
    editorTable.make({{ActionTable::Separator},
                      {ActionTable::InMenu, "spr_explorer", 284, true, SLOT(switchExtraEditor(bool)),
                       SIGNAL(enabled(bool)), &explorerAction}},
                     menu);
    // These four belong to no menu here, so the pointers kept in thumbActions are the way to reach
    // them later.
    table.make({{ActionTable::ActionOnly, "spr_thumb_add", 289, false, SLOT(addSel()), SIGNAL(enabled(bool)),
                 &thumbActions[0]},
                {ActionTable::ActionOnly, "spr_thumb_add_all", 290, false, SLOT(addAll()), SIGNAL(enabled(bool)),
                 &thumbActions[1]},
                {ActionTable::ActionOnly, "spr_thumb_add_aligned", 291, false, SLOT(addSelAligned()),
                 SIGNAL(enabled(bool)), &thumbActions[2]},
                {ActionTable::ActionOnly, "spr_thumb_add_all_aligned", 292, false, SLOT(addAllAligned()),
                 SIGNAL(enabled(bool)), &thumbActions[3]}},
               nullptr);
}

// SLOT and SIGNAL strings are resolved at run time, so an entry put in the wrong table compiles
// but does not connect. resize and crop are slots of the public editor and therefore go through
// editorTable, while the rest use table. The calls are interleaved because each one adds its
// entries to the menu in turn.
void SpriteEditorPrivate::declareMenuActions()
{
    Menu* menu = iface().menu("sprites");
    const ActionTable table(iface(), s_spriteEditors, KTranslator::instance(), this);
    const ActionTable editorTable(iface(), s_spriteEditors, KTranslator::instance(), q);
    // Entries bound to enabled(bool) act on an existing sprite or its layers; those bound to
    // noFile(bool), such as adding or importing, follow the other signal.
    const char* const current = SIGNAL(enabled(bool));
    const char* const file = SIGNAL(noFile(bool));
    table.make({{ActionTable::InMenu, "spr_add", 192, false, SLOT(add()), file},
                {ActionTable::InMenu, "spr_delete", 212, false, SLOT(del()), current},
                {ActionTable::InMenu, "spr_duplicate", 218, false, SLOT(duplicate()), current},
                {ActionTable::InMenu, "spr_openimg", 213, false, SLOT(openImg()), current},
                {ActionTable::InMenu, "spr_saveimg", 214, false, SLOT(saveImg()), current},
                {ActionTable::InMenu, "spr_saveimgas", 215, false, SLOT(saveImgAs()), current}},
               menu);
    editorTable.make({{ActionTable::InMenu, "spr_resize", 226, false, SLOT(resize()), current},
                      {ActionTable::InMenu, "spr_crop", 217, false, SLOT(crop()), current}},
                     menu);
    table.make({{ActionTable::InMenu, "spr_split_channels", 231, false, SLOT(splitRGB()), current}}, menu);
    // The sprites menu can be missing, but the four submenus belong to this object and are filled
    // below either way, so the button made from layersMenu in declareControls keeps working.
    if (menu) {
        menu->addMenu(layersMenu.get());
        menu->addMenu(imageMenu.get());
        menu->addMenu(selectMenu.get());
        menu->addMenu(rotationMenu.get());
    }
    table.make({{ActionTable::InMenu, "spr_layer_add", 205, false, SLOT(layerAdd()), current},
                {ActionTable::InMenu, "spr_layer_delete", 206, false, SLOT(layerDel()), current},
                {ActionTable::InMenu, "spr_layer_duplicate", 207, false, SLOT(layerClone()), current},
                {ActionTable::Separator},
                {ActionTable::InMenu, "spr_layer_mergevis", 208, false, SLOT(layerMergeVis()), current},
                {ActionTable::InMenu, "spr_layer_mergeall", 209, false, SLOT(layerMergeAll()), current},
                {ActionTable::Separator},
                {ActionTable::InMenu, "spr_layer_save", 210, false, SLOT(layerSave()), current},
                {ActionTable::InMenu, "spr_layer_play", 211, false, SLOT(playLayers()), current}},
               layersMenu.get());
    table.make({{ActionTable::InMenu, "spr_view_original", 223, true, SLOT(imgViewOrig(bool)), file},
                {ActionTable::InMenu, "spr_image_properties", 225, false, SLOT(imgProps()), current}},
               imageMenu.get());
    table.make({{ActionTable::InMenu, "spr_select_all", 233, false, SLOT(selAll()), current},
                {ActionTable::InMenu, "spr_select_none", 234, false, SLOT(selNone()), current},
                {ActionTable::InMenu, "spr_select_invert", 235, false, SLOT(selInv()), current}},
               selectMenu.get());
    table.make({{ActionTable::InMenu, "spr_image_rotate", 228, false, SLOT(imgRotate()), current},
                {ActionTable::InMenu, "spr_image_fliph", 229, false, SLOT(imgFlipH()), current},
                {ActionTable::InMenu, "spr_image_flipv", 230, false, SLOT(imgFlipV()), current}},
               rotationMenu.get());
    table.make({{ActionTable::Separator},
                {ActionTable::InMenu, "spr_import_proj", 221, false, SLOT(projImport()), file},
                {ActionTable::Separator},
                {ActionTable::InMenu, "spr_frame_spr", 222, true, SLOT(frameSpr(bool)), file, &frameSpriteAction}},
               menu);
}

// Blend mode and opacity are bound to enabled2, which follows the canvas format, while other
// controls here use noFile. Runs after declareMenuActions, since the layer menu button takes its
// default action by name from the interface.
void SpriteEditorPrivate::declareControls()
{
    Interface& ui = iface();
    const WidgetControl blendHead = WidgetControl::make(Control::ComboBox, this, SLOT(layerBlending(int)),
                                                        SIGNAL(setLayerBlending(int)), SIGNAL(enabled2(bool)));
    ui.control(QStringLiteral("spr_layers_blendmode"),
               WidgetControl::ComboBox::make(blendHead, KTranslator::instance(), s_blendModes, false).declaration());
    const WidgetControl opacityHead = WidgetControl::make(Control::SpinBox, this, SLOT(layerOpacity(int)),
                                                          SIGNAL(setLayerOpacity(int)), SIGNAL(enabled2(bool)));
    ui.control(QStringLiteral("spr_layers_opacity"), WidgetControl::SpinBox::make(opacityHead, 0, 100).declaration());
    QAction* duplicateLayer = ui.action("spr_layer_duplicate");
    ui.control(QStringLiteral("spr_layers_menu"), Control::actionMenuButton(duplicateLayer, layersMenu.get()));
    layerList = qobject_cast<QAbstractItemView*>(ui.control(
        QStringLiteral("spr_layers_list"),
        WidgetControl::ListView::make(WidgetControl::make(Control::ListView), 0, true, false).declaration()));
    if (layerList) {
        // setModel gives the view a new selection model, so the connection must be made
        // afterwards; one made earlier would listen to the model that was replaced.
        layerList->setModel(&canvas().layers());
        connect(layerList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                &SpriteEditorPrivate::layerChanged);
    }
    // This bar is the hub for changing sprites: code emits setSelPos to move it, and its own
    // change calls selPosChanged.
    ui.control(QStringLiteral("spr_sel"), WidgetControl::make(Control::ScrollBar, this, SLOT(selPosChanged(int)),
                                                              SIGNAL(setSelPos(int)), SIGNAL(noFile(bool)))
                                              .declaration());
    ui.control(QStringLiteral("spr_sel_lb"),
               WidgetControl::make(Control::Label, this, nullptr, SIGNAL(setPosText(QString))).declaration());
    const WidgetControl switchHead = WidgetControl::make(Control::CheckBox, this, SLOT(switchPalChanged(bool)),
                                                         nullptr, SIGNAL(noFile(bool)));
    switchPaletteBox = qobject_cast<QAbstractButton*>(ui.control(
        QStringLiteral("spr_switch_pal"), WidgetControl::Text::make(switchHead, KTranslator::instance(), 236).declaration()));
    if (switchPaletteBox) {
        // Setting the box from the stored option can trigger switchPalChanged, which would write
        // the same option back; the raised counter makes it return at once.
        ++refreshing;
        switchPaletteBox->setChecked(ui.option(QStringLiteral("switch_to_imgpal"), QVariant()).toBool());
        --refreshing;
    }
}

// The position of a tool in the table becomes its action's data, and toolChanged casts that number
// to ImageTool::Type. The rows must therefore keep the order of that enumeration. paste also
// relies on it by choosing the action at index 1, spr_tool_selmove.
void SpriteEditorPrivate::declareTools()
{
    struct Tool
    {
        const char* name;
        unsigned textId;
    };
    const Tool tools[] = {{"spr_tool_canvasmove", 181}, {"spr_tool_selmove", 182},  {"spr_tool_rectsel", 183},
                          {"spr_tool_freesel", 184},    {"spr_tool_magicwand", 185}, {"spr_tool_picker", 186},
                          {"spr_tool_pen", 187},        {"spr_tool_eraser", 188},    {"spr_tool_remap_pen", 189},
                          {"spr_tool_paintbucket", 190}};
    const ActionTable table(iface(), s_spriteEditors, KTranslator::instance(), this);
    for (const Tool& tool : tools) {
        QAction* action = nullptr;
        table.make({{ActionTable::ControlOnly, tool.name, tool.textId, true, nullptr, SIGNAL(noFile(bool)), &action}},
                   nullptr);
        if (action)
            toolGroup.addAction(action);
    }
    toolGroup.setExclusive(true);
    const QList<QAction*> actions = toolGroup.actions();
    // The numbers are set before the first chooseTool, because toolChanged reads them; an action
    // without data would give 0.
    for (int i = 0; i < actions.size(); ++i)
        actions.at(i)->setData(i);
    if (!actions.isEmpty())
        chooseTool(actions.first());
    connect(&toolGroup, &QActionGroup::triggered, this, &SpriteEditorPrivate::toolChanged);
    iface().control(QStringLiteral("spr_foreground"), colorPalette->foregroundWidget());
    iface().control(QStringLiteral("spr_background"), colorPalette->backgroundWidget());
}

// Checking an action from code does not make the group emit triggered, so toolChanged is called
// directly.
void SpriteEditorPrivate::chooseTool(QAction* action)
{
    action->setChecked(true);
    toolChanged(action);
}

void SpriteEditorPrivate::toolChanged(QAction* action)
{
    if (!action)
        return;
    // The renderer goes first, since the palette is then given whatever tool the renderer reports
    // as current.
    renderer->setCurrentTool(ImageTool::Type(action->data().toInt()));
    colorPalette->setCurrentTool(renderer->currentTool());
}

// Called at the start of commands so that they act in the visible editor. Does nothing when this
// editor is already active or has no interface.
void SpriteEditorPrivate::makeCurrent()
{
    if (!q->isActive() && q->interface())
        iface().switchEditor(q);
}

// Prefers the folder last kept by storeFolder in the project's options and falls back to the
// project's own path. Without sprites or a project the result is an empty string.
QString SpriteEditorPrivate::startFolder() const
{
    const Project* project = sprites ? sprites->project() : nullptr;
    if (!project)
        return QString();
    const QString folder = project->option(s_pathOption, QVariant()).toString();
    return folder.isEmpty() ? project->option(QStringLiteral("project_path"), QVariant()).toString() : folder;
}

// Keeps the folder, not the file name: for /art/hero.png the option becomes /art. Nothing is
// stored when there is no project.
void SpriteEditorPrivate::storeFolder(const QString& file) const
{
    if (Project* project = sprites ? sprites->project() : nullptr)
        project->setOption(s_pathOption, QFileInfo(file).absolutePath(), true);
}

// Shows one message for the whole list, one path to a line, with the separators of the platform.
void SpriteEditorPrivate::reportFailure(const QString& title, const QStringList& files) const
{
    QStringList names;
    for (const QString& file : files)
        names << QDir::toNativeSeparators(file);
    QMessageBox::warning(window(), title, tr("These files could not be written:\n%1").arg(names.join(QLatin1Char('\n'))));
}

// Only asks the scroll bar to move; the sprite changes when the bar's signal reaches
// selPosChanged. Position 0 and a negative selection both stop here.
void SpriteEditorPrivate::previous()
{
    if (sprites && sprites->selected() > 0)
        emit setSelPos(sprites->selected() - 1);
}

// The cast makes a selection of -1 wrap round to 0 after the addition, so with at least one sprite
// next() goes to the first. With five sprites and position 4 selected, 5 < 5 fails and nothing
// moves.
void SpriteEditorPrivate::next()
{
    if (sprites && unsigned(sprites->selected()) + 1 < sprites->count())
        emit setSelPos(sprites->selected() + 1);
}

void SpriteEditorPrivate::setPos(int position)
{
    emit setSelPos(position);
}

// Loads the selected sprite again even though its position is the same. A scroll bar reports only
// real changes, so emitting setSelPos might start nothing; the bar is therefore set quietly under
// the counter and selPosChanged is then called once by hand.
void SpriteEditorPrivate::reloadSelected()
{
    if (!sprites)
        return;
    ++refreshing;
    emit setSelPos(sprites->selected());
    --refreshing;
    selPosChanged(sprites->selected());
}

// The one place where the current sprite changes. It asks about unsaved work first, and a refusal
// puts the bar back and leaves sprite, canvas and undo history as they were. A position outside
// the list, including -1, ends with no current sprite.
void SpriteEditorPrivate::selPosChanged(int position)
{
    if (refreshing || !sprites) {
        // Ends a drag of the scroll bar that the refused change left pressed.
        if (QWidget* bar = q->interface() ? iface().control(QStringLiteral("spr_sel")) : nullptr) {
            QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(bar, &release);
        }
        return;
    }
    makeCurrent();
    // The question can open a dialog and run code that moves the bar; with the counter raised,
    // such a nested call leaves through the branch above.
    ++refreshing;
    const bool discard = q->canDiscardChanges();
    // Putting the bar back must not ask again.
    if (!discard)
        emit setSelPos(sprites->selected());
    --refreshing;
    if (!discard)
        return;
    // The recorded steps belong to the sprite being left, so they must be gone before another
    // image is loaded into the canvas.
    canvas().undoStack().clear();
    emit setSelPos(position);
    // A negative position is kept away from the unsigned cast, which would turn -1 into a huge
    // index.
    if (position >= 0)
        sprites->setSelected(unsigned(position));
    if (position >= 0 && unsigned(position) < sprites->count()) {
        currentSprite = sprites->at(unsigned(position));
        // The palette is switched before spriteChanged, so the sprite's own palette is already
        // current when the editor takes over the image.
        if (switchPaletteBox && switchPaletteBox->isChecked() && currentSprite && currentSprite->palette()
            && paletteEditor)
            paletteEditor->setCurrentPalette(currentSprite->palette());
        // The counter keeps controls updated during loading from writing their values back. The
        // text counts from one: position 0 of 5 reads "1 / 5".
        ++refreshing;
        emit setPosText(QStringLiteral("%1 / %2").arg(position + 1).arg(sprites->count()));
        q->spriteChanged(currentSprite);
        --refreshing;
    } else {
        // Cleared before the editor is told, so that code run by spriteChanged does not find the
        // old sprite here.
        currentSprite = nullptr;
        emit setPosText(QStringLiteral("0 / 0"));
        q->spriteChanged(nullptr);
    }
}

// Follows the selected animation to its selected frame and on to that frame's sprite. A null at
// any step ends the search without moving. The jump goes through setSelPos, so unsaved work is
// still asked about.
void SpriteEditorPrivate::selectFrameSprite()
{
    if (!sprites || !q->isActive())
        return;
    Project* project = sprites->project();
    auto* animations = project ? dynamic_cast<Animations*>(project->file(Project::Animations)) : nullptr;
    const AnimationCode* animation = animations ? animations->at(animations->selected()) : nullptr;
    const FrameCode* frame = animation ? animation->frameAt(animation->selectedFrame()) : nullptr;
    if (const Sprite* sprite = frame ? frame->sprite() : nullptr)
        emit setSelPos(int(sprite->index()));
}

void SpriteEditorPrivate::frameSpr(bool checked)
{
    // Only switching the option on by hand jumps to the frame's sprite. The option itself is
    // stored in both states, also while refreshing.
    if (!refreshing && checked)
        selectFrameSprite();
    if (q->interface())
        iface().setOption(QStringLiteral("switch_frame_spr"), checked);
}

void SpriteEditorPrivate::switchPalChanged(bool on)
{
    if (refreshing || !q->interface())
        return;
    iface().setOption(QStringLiteral("switch_to_imgpal"), on);
}

// Passes the palette editor's current palette to the sprite editor; without a palette editor there
// is nothing to pass.
void SpriteEditorPrivate::updatePalette()
{
    if (paletteEditor)
        q->switchPalette(paletteEditor->currentPalette());
}

// Turns the blend mode and opacity controls on for an RGBA canvas and off for an indexed one.
void SpriteEditorPrivate::formatChanged()
{
    emit enabled2(canvas().format() == ImageCanvas::RGBA);
}

} // namespace KV
