/*
 * Edits the sprites of an archive in two modes, told apart by whether m_imgEditorAction is
 * checked. In sprite mode the class draws with m_renderer and edits name, identifiers and axis; in
 * image mode it hands drawing, palettes and undo to KV::SpriteEditor. spriteChanged pushes the
 * current sprite into the fields and into m_spriteInfo, which feeds the renderer through
 * m_provider, and the field slots write back to the sprite. m_updating counts the stretches in
 * which code fills the fields, so that slots testing it do not take this for user input.
 */
#include "mspritefileeditor.h"

#include "codeeditors/meditoractions.h"
#include "groupdialogs/delgrp.h"
#include "groupdialogs/expdlg.h"
#include "groupdialogs/groupquestion.h"
#include "groupdialogs/rengrp.h"
#include "groupdialogs/saveitem.h"
#include "media/mpalette.h"
#include "media/mpalettes.h"
#include "media/msprite.h"
#include "media/msprites.h"
#include "spriteeditor/addedspriteidentifiers.h"
#include "spriteeditor/addspr.h"
#include "spriteeditor/alignedexport.h"
#include "spriteeditor/mspriteeditordata.h"
#include "spriteeditor/resizespr.h"
#include "spriteeditor/savespr.h"
#include "spriteeditor/spralign.h"
#include "spriteeditor/spritebatches.h"
#include "spriteeditor/spritecrop.h"
#include "spriteeditor/spritegroups.h"
#include "spriteeditor/spriteresize.h"
#include "texts/mtranslator.h"

#include "kv/code/animations.h"
#include "kv/core/interface.h"
#include "kv/core/progressprovider.h"
#include "kv/core/progressstats.h"
#include "kv/editor/actiontable.h"
#include "kv/graphics/graphicsworkspace.h"
#include "kv/image/imagefile.h"
#include "kv/paletteeditor/paletteeditor.h"
#include "kv/paletteeditor/palettewidget.h"
#include "kv/project/project.h"
#include "kv/widgets/control.h"
#include "kv/widgets/filedialogs.h"
#include "kv/widgets/menu.h"
#include "kv/widgets/runmodal.h"

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QScrollBar>
#include <QToolBar>

namespace {

// The list ends with a null pointer in place of a length; keep it last when adding names.
const char* const allowSpr[] = {"sprites", nullptr};

// A version packs four numbers, one per byte from the top: cursorChanged shows 0x01000100 as
// 1.0.1.0.
constexpr MSprites::Version version101 = 0x01000100;
constexpr MSprites::Version version201 = 0x02000100;
// Text numbers, the same ones declareActions gives to spr_saveimg_aligned, spr_export and
// spr_import; change both places together.
constexpr unsigned alignedSaveCaption = 70;
constexpr unsigned exportCaption = 75;
constexpr unsigned importCaption = 76;

// The first two are options of the project, read by startFolder; the last two are options of the
// interface and so hold across projects.
const QString spritePath = QStringLiteral("spr_path");
const QString projectPath = QStringLiteral("project_path");
const QString reverseAxisOption = QStringLiteral("reverse_spr_axis");
const QString transparencyOption = QStringLiteral("show_trans_color");

// Enabled and shown only in image-editing mode.
const char* const imgEditAction[] = {
    "spr_layer_add",        "spr_layer_delete", "spr_layer_duplicate", "spr_layer_mergevis", "spr_layer_mergeall",
    "spr_view_original",    "spr_image_properties", "spr_select_all",  "spr_select_none",    "spr_select_invert",
    "spr_image_rotate",     "spr_image_fliph",  "spr_image_flipv",     "spr_saveimg",        "spr_explorer",
    "spr_layer_save",       "spr_layer_play"};
const char* const imgEditWidget[] = {
    "spr_layers_blendmode", "spr_layers_opacity", "spr_layers_menu",     "spr_layers_list",    "spr_tool_canvasmove",
    "spr_tool_selmove",     "spr_tool_rectsel",   "spr_tool_freesel",    "spr_tool_magicwand", "spr_tool_picker",
    "spr_tool_pen",         "spr_tool_eraser",    "spr_tool_remap_pen",  "spr_tool_paintbucket", "spr_tool_options",
    "spr_foreground",       "spr_background",     "spr_explorer",        "spr_layer_save",     "spr_layer_play"};
// Disabled and hidden in image-editing mode.
const char* const sprAction[] = {"pal_pick_color", "spr_align", "spr_pos_left", "spr_pos_up"};
// enableControls only shows or hides these. Whether one of them is also disabled depends on its
// name standing in sprAction as well.
const char* const sprWidget[] = {
    "spr_name_lb",          "spr_name",           "spr_grp_lb",         "spr_grp",             "spr_num_lb",
    "spr_num",              "spr_xaxis_lb",       "spr_xaxis",          "spr_yaxis_lb",        "spr_yaxis",
    "spr_dec_load",         "spr_trans_color",    "spr_info_lb",        "spr_onion_skin",      "spr_onion_sel",
    "spr_onion_lb",         "spr_prev_grp",       "spr_next_grp",       "spr_pos_left",        "spr_pos_up",
    "spr_pos_right",        "spr_pos_down",       "spr_align_topleft",  "spr_align_topright",  "spr_align_bottomleft",
    "spr_align_bottomright", "spr_align_topcenter", "spr_align_bottomcenter", "spr_align_centercenter",
    "spr_align_centerleft", "spr_align_centerright", "spr_switch_pal",  "spr_openimg",         "spr_saveimgas",
    "spr_delete_grp",       "spr_rename_grp"};

// The depth shown to the user, not the storage size: RGB32 takes 32 bits per pixel but carries no
// alpha, so it counts as 24. Formats outside the list give 0.
int bitDepth(QImage::Format format)
{
    switch (format) {
    case QImage::Format_Indexed8: return 8;
    case QImage::Format_RGB32: return 24;
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied: return 32;
    default: return 0;
    }
}

// The text names the number before the group, so the arg() calls run in the opposite order to the
// parameters.
AddedIdentifiers::Answer conflictAnswer(QWidget* parent, int group, int number)
{
    return askIndexConflict(parent, MSpriteFileEditor::tr("Confict"),
                            MSpriteFileEditor::tr("The index %1 of the group %2 is already in use. Do you want to use the "
                                                  "next available index?\nOtherwise, choose Discard to skip this sprite or "
                                                  "No to insert as is.")
                                .arg(number)
                                .arg(group));
}

} // namespace

MSpriteFileEditor::MSpriteFileEditor(KV::GraphicsWorkspace* workspace, KV::PaletteEditor* palettes,
                                     KV::ThumbnailsEditor* thumbnails)
    : KV::SpriteEditor(workspace, palettes, thumbnails),
      m_renderer(std::make_unique<MGraphicsRenderer>()),
      m_provider(*this, m_spriteInfo)
{
    m_spriteInfo.modeByte = 14;
    // A size of -1 x -1 goes with having no sprite; spriteChanged sets the same value when the
    // current sprite goes away.
    m_spriteInfo.size = QSizeF(-1, -1);
    m_spriteInfo.transparent = true;
    m_renderer->setSprites(&m_provider);
    m_renderer->setItemPositionMode(KV::GraphicsRenderer::MainCrossItem, 1, 0, 0);
    connect(m_renderer.get(), &KV::GraphicsRenderer::itemMoved, this, &MSpriteFileEditor::itemMoved);
    connect(m_renderer.get(), &KV::GraphicsRenderer::itemReleased, this, &MSpriteFileEditor::itemReleased);
    connect(m_renderer.get(), &KV::GraphicsRenderer::cursorChanged, this, &MSpriteFileEditor::cursorChanged);
    connect(this, &KV::Editor::visible, this, &MSpriteFileEditor::visibilityChanged);
    // Without an interface m_imgEditorAction is not made here, and the null test in imageMode()
    // then keeps the editor in sprite mode.
    if (m_interface)
        declareActions();
}

MSpriteFileEditor::~MSpriteFileEditor() = default;

// Destroys the object, which therefore has to be created with new; the caller's pointer is dead
// afterwards.
void MSpriteFileEditor::release()
{
    delete this;
}

void MSpriteFileEditor::declareActions()
{
    KV::Menu* menu = m_interface->menu("sprites");
    // Taken before anything is inserted, so that value(0) is the entry that stood first in the
    // menu, or null when the menu is missing or empty.
    const QList<QAction*> found = menu ? menu->actions() : QList<QAction*>();
    MEditorActions::declareFileActions(*m_interface, allowSpr, "sprites", "spr", 66, this, true, found.value(0),
                                       MEditorActions::BinaryFiles);
    using Table = KV::ActionTable;
    const Table table(*m_interface, allowSpr, MTranslator::instance(), this);
    const char* on = SIGNAL(enabled(bool));
    const char* shown = SIGNAL(visible(bool));
    const QList<QAction*> aligned =
        table.make({{Table::ControlOnly, "spr_saveimg_aligned", 70, false, SLOT(saveImgAlign()), on}}, nullptr);
    // spr_edit_img, like pal_pick_color below, passes true and has a slot taking a bool: both
    // actions keep a checked state, which is why their pointers are stored. The rest are plain
    // commands.
    const QList<QAction*> groups =
        table.make({{Table::ControlOnly, "spr_delete_grp", 71, false, SLOT(delGroup()), on},
                    {Table::ControlOnly, "spr_rename_grp", 72, false, SLOT(renameGroup()), on},
                    {Table::ControlOnly, "spr_align", 73, false, SLOT(alignTools()), on},
                    {Table::ControlOnly, "spr_edit_img", 74, true, SLOT(imgEditor(bool)), shown, &m_imgEditorAction}},
                   nullptr);
    const QList<QAction*> files =
        table.make({{Table::ControlOnly, "spr_export", 75, false, SLOT(fileExport()), on},
                    {Table::ControlOnly, "spr_import", 76, false, SLOT(fileImport()), shown}},
                   nullptr);
    if (menu) {
        // Insertion takes the action to insert in front of, so placing something after an entry
        // means naming its successor. For the last entry value() runs past the end and gives null;
        // for an action that is not in the menu indexOf() gives -1, and the first entry is used.
        const auto after = [menu](QAction* action) {
            const QList<QAction*> entries = menu->actions();
            return entries.value(entries.indexOf(action) + 1);
        };
        menu->insertActions(after(m_interface->action("spr_saveimgas")), aligned);
        menu->insertActions(after(m_interface->action("spr_crop")), groups);
        menu->insertActions(m_interface->action("spr_import_proj"), files);
    }
    const QList<QAction*> picker = table.make(
        {{Table::ControlOnly, "pal_pick_color", 37, true, SLOT(pickColor(bool)), on, &m_pickColorAction}}, nullptr);
    if (KV::Menu* palettes = m_interface->menu("palettes"))
        palettes->insertActions(m_interface->action("pal_apply_sprite"), picker);
    // The panel's buttons, made with the other actions so that the preset gives them their icons.
    table.make({{Table::ControlOnly, "spr_prev_grp", 82, false, SLOT(prevGrp()), on},
                {Table::ControlOnly, "spr_next_grp", 83, false, SLOT(nextGrp()), on},
                {Table::ControlOnly, "spr_pos_left", 84, false, SLOT(axisLeft()), on},
                {Table::ControlOnly, "spr_pos_up", 85, false, SLOT(axisUp()), on},
                {Table::ControlOnly, "spr_pos_right", 86, false, SLOT(axisRight()), on},
                {Table::ControlOnly, "spr_pos_down", 87, false, SLOT(axisDown()), on}},
               nullptr);
    table.make({{Table::ControlOnly, "spr_align_topleft", 92, false, SLOT(alignTopLeft()), shown},
                {Table::ControlOnly, "spr_align_topright", 93, false, SLOT(alignTopRight()), shown},
                {Table::ControlOnly, "spr_align_bottomleft", 94, false, SLOT(alignBotLeft()), shown},
                {Table::ControlOnly, "spr_align_bottomright", 95, false, SLOT(alignBotRight()), shown},
                {Table::ControlOnly, "spr_align_topcenter", 96, false, SLOT(alignTopCenter()), shown},
                {Table::ControlOnly, "spr_align_bottomcenter", 97, false, SLOT(alignBotCenter()), shown},
                {Table::ControlOnly, "spr_align_centercenter", 98, false, SLOT(alignCenterCenter()), shown},
                {Table::ControlOnly, "spr_align_centerleft", 99, false, SLOT(alignCenterLeft()), shown},
                {Table::ControlOnly, "spr_align_centerright", 100, false, SLOT(alignCenterRight()), shown}},
               nullptr);
}

// The core's controls come first, then the engine's own. Each declaration pairs a slot, which
// receives what the user enters, with a signal of this class that sets the widget; a null slot
// marks a widget that is only written to.
void MSpriteFileEditor::createControls()
{
    KV::SpriteEditor::createControls();
    using KV::Control;
    using KV::WidgetControl;
    KV::Interface& ui = *m_interface;
    const KV::Translator* texts = MTranslator::instance();
    const char* on = SIGNAL(enabled(bool));
    const auto label = [&](const char* name, unsigned textId) {
        ui.control(QLatin1String(name), WidgetControl::Text::make(WidgetControl::make(Control::Label), texts, textId)
                                            .declaration());
    };
    const auto spinBox = [&](const char* name, const char* slot, const char* setter, int minimum, int maximum) {
        const WidgetControl head = WidgetControl::make(Control::SpinBox, this, slot, setter, SIGNAL(enabled(bool)));
        ui.control(QLatin1String(name), WidgetControl::SpinBox::make(head, minimum, maximum).declaration());
    };
    const auto checkBox = [&](const char* name, unsigned textId, const char* slot, const char* setter,
                              const char* enable) {
        // The enabling signal is a parameter because spr_trans_color passes null: no signal of
        // this class enables or disables it.
        const WidgetControl head = WidgetControl::make(Control::CheckBox, this, slot, setter, enable);
        return ui.control(QLatin1String(name), WidgetControl::Text::make(head, texts, textId).declaration());
    };
    label("spr_name_lb", 77);
    // The name field is enabled by enableBeta, not by enabled like the other fields, since its use
    // depends on the archive's version.
    auto* name = qobject_cast<QLineEdit*>(ui.control(
        QStringLiteral("spr_name"),
        WidgetControl::LineEdit::make(WidgetControl::make(Control::LineEdit, this, SLOT(nameChanged(QString)),
                                                          SIGNAL(setName(QString)), SIGNAL(enableBeta(bool))),
                                      nullptr)
            .declaration()));
    if (name)
        name->setMaxLength(13);
    label("spr_grp_lb", 78);
    spinBox("spr_grp", SLOT(grpChanged(int)), SIGNAL(setGroup(int)), 0, 65535);
    label("spr_num_lb", 79);
    spinBox("spr_num", SLOT(numChanged(int)), SIGNAL(setNumber(int)), 0, 65535);
    label("spr_xaxis_lb", 80);
    // Axes may be negative and use the signed 16-bit range, while group and number above use the
    // unsigned one.
    spinBox("spr_xaxis", SLOT(xChanged(int)), SIGNAL(setX(int)), -32768, 32767);
    label("spr_yaxis_lb", 81);
    spinBox("spr_yaxis", SLOT(yChanged(int)), SIGNAL(setY(int)), -32768, 32767);
    checkBox("spr_dec_load", 88, SLOT(decLoadChanged(bool)), SIGNAL(setDecLoad(bool)), on);
    auto* transparency = qobject_cast<QAbstractButton*>(
        checkBox("spr_trans_color", 89, SLOT(transChanged(bool)), SIGNAL(setTrans(bool)), nullptr));
    ui.control(QStringLiteral("spr_info_lb"),
               WidgetControl::make(Control::Label, this, nullptr, SIGNAL(setInfoText(QString))).declaration());
    checkBox("spr_onion_skin", 91, SLOT(onionSkinChanged(bool)), SIGNAL(setOnionSkin(bool)), on);
    ui.control(QStringLiteral("spr_onion_sel"), WidgetControl::make(Control::ScrollBar, this,
                                                                    SLOT(onionSelPosChanged(int)),
                                                                    SIGNAL(setOnionSelPos(int)))
                                                    .declaration());
    ui.control(QStringLiteral("spr_onion_lb"),
               WidgetControl::make(Control::Label, this, nullptr, SIGNAL(setOnionText(QString))).declaration());
    if (transparency) {
        // setChecked() emits toggled, and transChanged would write the option just read back to
        // the interface; the raised counter makes it return first.
        ++m_updating;
        transparency->setChecked(ui.option(transparencyOption, QVariant()).toBool());
        --m_updating;
    }
    // The name field follows the version of the archive already shown.
    if (const MSprites* shown = archive())
        emit enableBeta(shown->version() == version101);
}

// Null when no file is shown or the shown one is not an MSprites.
MSprites* MSpriteFileEditor::archive() const
{
    return qobject_cast<MSprites*>(sprites());
}

MSprite* MSpriteFileEditor::current() const
{
    return dynamic_cast<MSprite*>(currentSprite());
}

bool MSpriteFileEditor::graphicsActive() const
{
    return m_interface && m_interface->currentWorkspace() == workspace();
}

// The gate for the name, identifier and axis fields: it gives the current sprite only when field
// changes are allowed and this editor's workspace is in front. Null means the edit is dropped.
MSprite* MSpriteFileEditor::editable() const
{
    return canChangeFieldValue() && graphicsActive() ? current() : nullptr;
}

// The checked state of the action is the mode itself; no second flag exists that could disagree
// with it.
bool MSpriteFileEditor::imageMode() const
{
    return m_imgEditorAction && m_imgEditorAction->isChecked();
}

// Read from the options at each call, so a changed setting counts from the next refresh or edit
// on.
bool MSpriteFileEditor::reversedAxis() const
{
    return m_interface && m_interface->option(reverseAxisOption, QVariant()).toBool();
}

// For commands that can be given while another editor is active, such as the group buttons; called
// before the current sprite is looked up.
void MSpriteFileEditor::makeCurrent()
{
    if (m_interface && !isActive())
        m_interface->switchEditor(this);
}

void MSpriteFileEditor::activate()
{
    if (KV::GraphicsWorkspace* pane = workspace()) {
        // The two extra crosses belong to other users of the shared workspace; deactivate turns
        // them on again.
        pane->enableCross(KV::GraphicsWorkspace::SecondaryCross, false);
        pane->enableCross(KV::GraphicsWorkspace::ExtraCross, false);
    }
    KV::SpriteEditor::activate();
    if (KV::GraphicsWorkspace* pane = workspace()) {
        if (QToolBar* bar = pane->toolBar())
            bar->setVisible(imageMode());
        // UniqueConnection keeps a second activate() without a deactivate() between from
        // connecting twice, which would run the slot twice per click. deactivate() removes both
        // connections made here.
        connect(pane, &KV::GraphicsWorkspace::statusBarClicked, this, &MSpriteFileEditor::statusClicked,
                Qt::UniqueConnection);
    }
    connect(m_renderer.get(), &KV::GraphicsRenderer::colorCaptured, this, &MSpriteFileEditor::colorCaptured,
            Qt::UniqueConnection);
}

void MSpriteFileEditor::reconfig()
{
    KV::SpriteEditor::reconfig();
    // Applied after the core's own work, so that the visibility the current mode needs is what
    // remains.
    enableControls(imageMode());
}

void MSpriteFileEditor::engineSwitched(bool current)
{
    KV::SpriteEditor::engineSwitched(current);
    if (current)
        enableControls(imageMode());
}

void MSpriteFileEditor::deactivate()
{
    if (KV::GraphicsWorkspace* pane = workspace()) {
        pane->enableCross(KV::GraphicsWorkspace::SecondaryCross, true);
        pane->enableCross(KV::GraphicsWorkspace::ExtraCross, true);
        disconnect(pane, &KV::GraphicsWorkspace::statusBarClicked, this, &MSpriteFileEditor::statusClicked);
    }
    KV::SpriteEditor::deactivate();
    disconnect(m_renderer.get(), &KV::GraphicsRenderer::colorCaptured, this, &MSpriteFileEditor::colorCaptured);
    // colorCaptured is no longer connected, so a pick action left checked would promise something
    // that no longer works.
    if (m_pickColorAction)
        m_pickColorAction->setChecked(false);
}

bool MSpriteFileEditor::canDiscard(const KV::ProjectFile* file) const
{
    // Unsaved image changes concern just the file on display, and only in image mode. The cast
    // turns the sprites pointer into its ProjectFile base, so that both sides of the comparison
    // have the same type.
    if (file && file == static_cast<const KV::ProjectFile*>(sprites()) && imageMode())
        return canDiscardChanges();
    return KV::FileEditor::canDiscard(file);
}

void MSpriteFileEditor::setCurrentFile(KV::ProjectFile* file)
{
    // Looked up before the core takes the file, so that whatever this call sets off already finds
    // the remembered onion position of the new project. A project seen for the first time gets a
    // fresh object at position 0.
    if (KV::Project* project = file ? file->project() : nullptr) {
        m_editorData = static_cast<MSpriteEditorData*>(project->userData(MSpriteEditorData::userDataId));
        if (!m_editorData) {
            m_editorData = new MSpriteEditorData;
            project->setUserData(MSpriteEditorData::userDataId, m_editorData);
        }
    }
    KV::SpriteEditor::setCurrentFile(file);
    if (const MSprites* shown = archive())
        emit enableBeta(shown->version() == version101);
}

void MSpriteFileEditor::visibilityChanged(bool visible)
{
    // A hidden editor is treated like sprite mode, so the image tools disappear together with it.
    enableControls(visible && imageMode());
    emit enableBeta(visible);
}

// Asks once for the whole batch, then works out one entry per file. Without an archive, or when
// the dialog is cancelled, the output parameters keep the values they came with.
void MSpriteFileEditor::spriteIdentifiers(const QStringList& files, QList<QVariant>& ids, bool& reversed,
                                          KV::SpriteEditor::CropMode& cropMode,
                                          KV::Sprite::PaletteMode& paletteMode, KV::Palette*& palette)
{
    const MSprites* shown = archive();
    if (!shown)
        return;
    QWidget* window = m_interface ? m_interface->mainWindow() : nullptr;
    const MSprite* sprite = current();
    const auto* own = sprite ? static_cast<const MPalette*>(sprite->palette()) : nullptr;
    // The dialog starts from the current sprite's palette and axis, or from palette 1, 1 and axis
    // 0, 0 when there is none.
    const KV::SubItem paletteId = own ? own->subItem() : KV::SubItem{1, 1};
    AddSprInfo info;
    if (!KV::runModal(new AddSpr(window, paletteId, sprite ? sprite->offset() : QPoint()),
                  [&info](AddSpr& dialog) { info = dialog.getInfo(); }))
        return;
    reversed = info.reversed;
    cropMode = KV::SpriteEditor::CropMode(info.crop);
    paletteMode = KV::Sprite::PaletteMode(info.paletteMode);
    // find() gives a negative position for an unknown identifier; the palette is then null, and
    // the caller has to cope with that.
    const int found = shown->palettes()->find(0, QVariant::fromValue(info.palette));
    palette = found >= 0 ? shown->palettes()->at(unsigned(found)) : nullptr;
    // The headers are read up front because an anchor needs the image size: the bottom middle of a
    // 40 x 60 image lies elsewhere than that of a 20 x 30 one.
    const QVector<KV::ImageInfo> headers = AddedSpriteIdentifiers::readHeaders(files);
    AddedSpriteIdentifiers identifiers(
        *shown, info, [window](const QString& fileName) { return askGroupOfFile(window, fileName); },
        [window](int group, int number) { return conflictAnswer(window, group, number); });
    ids = identifiers.entries(files, headers);
}

// Refreshes the fields and the drawing for a new or changed current sprite; null clears them. In
// image mode the core does this work instead.
void MSpriteFileEditor::spriteChanged(KV::Sprite* sprite)
{
    if (imageMode()) {
        KV::SpriteEditor::spriteChanged(sprite);
        return;
    }
    // Each emit below can make its widget report a change; xChanged and yChanged return while the
    // counter is raised, so showing a sprite does not rewrite its axis.
    ++m_updating;
    const auto* shown = dynamic_cast<const MSprite*>(sprite);
    if (shown) {
        const MSprite::Properties& p = shown->properties();
        emit setName(p.name);
        emit setGroup(p.group);
        emit setNumber(p.index);
        setAxis(p.x, p.y);
        emit setDecLoad(p.flags & MSprite::Properties::DecompressOnLoad);
        const KV::ImageInfo image = shown->imageInformation();
        emit setInfoText(tr("%1 x %2 px (%3 bit) - %4")
                             .arg(image.width)
                             .arg(image.height)
                             .arg(bitDepth(image.format))
                             .arg(shown->imageIsShared() ? tr("shared") : tr("unique")));
        // A bare pointer that m_provider goes on using after this call, which is why the other
        // branch has to reset it to null.
        m_spriteInfo.sprite = shown;
        m_spriteInfo.size = QSizeF(image.width, image.height);
        // The top left corner is drawn at minus the axis, which puts the axis on the origin: axis
        // 30, 100 places the image at -30, -100.
        m_spriteInfo.position = QPointF(-p.x, -p.y);
        // The option asks to show the transparent colour, so it is the inverse of drawing with
        // transparency; without an interface the sprite is drawn transparent.
        m_spriteInfo.transparent = !(m_interface && m_interface->option(transparencyOption, QVariant()).toBool());
    } else {
        emit setName(QString());
        emit setGroup(0);
        emit setNumber(0);
        emit setX(0);
        emit setY(0);
        emit setDecLoad(false);
        emit setInfoText(tr("No image"));
        m_spriteInfo.sprite = nullptr;
        m_spriteInfo.size = QSizeF(-1, -1);
    }
    --m_updating;
    m_renderer->update();
}

void MSpriteFileEditor::spriteCountChanged()
{
    KV::SpriteEditor::spriteCountChanged();
    // Repeated after the core's update, and the onion slider follows because its range is the
    // number of sprites.
    enableControls(imageMode());
    updateOnionRange();
}

void MSpriteFileEditor::switchPalette(KV::Palette* palette)
{
    if (imageMode()) {
        KV::SpriteEditor::switchPalette(palette);
        return;
    }
    // In sprite mode the palette changes the drawing only; nothing is written to the sprite here.
    m_renderer->setPalette(palette);
    m_renderer->update();
}

void MSpriteFileEditor::setRenderer()
{
    if (imageMode())
        KV::SpriteEditor::setRenderer();
    else if (workspace())
        workspace()->setRenderer(m_renderer.get());
}

void MSpriteFileEditor::setAxis(int x, int y)
{
    setAxisX(x);
    setAxisY(y);
}

// Only the display is turned round: with the option on, a stored 30 appears as -30. xChanged
// undoes this, so the sprite itself stays in one convention.
void MSpriteFileEditor::setAxisX(int x)
{
    emit setX(reversedAxis() ? -x : x);
}

void MSpriteFileEditor::setAxisY(int y)
{
    emit setY(reversedAxis() ? -y : y);
}

// Moves the image after an axis change. The provider's record and the renderer's item both get the
// position: the item moves at once, and the record agrees with it when it is next read.
void MSpriteFileEditor::moveDrawnSprite()
{
    if (const MSprite* sprite = current()) {
        const QPoint axis = sprite->offset();
        m_spriteInfo.position = QPointF(-axis.x(), -axis.y());
        m_renderer->setItemPosition(KV::GraphicsRenderer::ProviderSpriteItem, QPointF(-axis.x(), -axis.y()), 0, true);
    }
}

void MSpriteFileEditor::nameChanged(const QString& text)
{
    // m_updating is not tested in the name and identifier slots; for them canChangeFieldValue()
    // inside editable() decides.
    if (MSprite* sprite = editable())
        sprite->setName(text);
}

void MSpriteFileEditor::grpChanged(int value)
{
    // The identifier is set as a pair, so the index is read back and kept; numChanged does the
    // same with the group.
    if (MSprite* sprite = editable())
        sprite->setItem({value, sprite->properties().index});
}

void MSpriteFileEditor::numChanged(int value)
{
    if (MSprite* sprite = editable())
        sprite->setItem({sprite->properties().group, value});
}

void MSpriteFileEditor::xChanged(int value)
{
    MSprite* sprite = m_updating ? nullptr : editable();
    if (!sprite)
        return;
    // The inverse of setAxisX: with the option on, an entered -30 is stored as 30. The other
    // coordinate is taken over unchanged.
    sprite->setOffset(QPoint(reversedAxis() ? -value : value, sprite->offset().y()));
    moveDrawnSprite();
}

void MSpriteFileEditor::yChanged(int value)
{
    MSprite* sprite = m_updating ? nullptr : editable();
    if (!sprite)
        return;
    sprite->setOffset(QPoint(sprite->offset().x(), reversedAxis() ? -value : value));
    moveDrawnSprite();
}

void MSpriteFileEditor::decLoadChanged(bool on)
{
    // Unlike editable(), this does not ask for the graphics workspace to be in front.
    MSprite* sprite = canChangeFieldValue() ? current() : nullptr;
    if (!sprite)
        return;
    const quint16 flags = sprite->properties().flags;
    // Only this one bit is set or cleared; the other flags keep their values.
    sprite->setFlags(on ? flags | MSprite::Properties::DecompressOnLoad : flags & ~MSprite::Properties::DecompressOnLoad);
}

void MSpriteFileEditor::transChanged(bool on)
{
    // Returns early when createControls presets the check box, since the value then comes from the
    // option itself.
    if (m_updating)
        return;
    if (m_interface)
        m_interface->setOption(transparencyOption, on);
    m_spriteInfo.transparent = !on;
    m_renderer->update();
}

void MSpriteFileEditor::axisLeft()
{
    if (MSprite* sprite = graphicsActive() ? current() : nullptr) {
        // The image is drawn at minus the axis, so raising x moves it left: from axis 10 to 11 its
        // left edge goes from -10 to -11. For the same reason axisRight subtracts, axisUp adds and
        // axisDown subtracts.
        sprite->setOffset(sprite->offset() + QPoint(1, 0));
        // The field has to follow, but its change signal would bring xChanged to set the same
        // offset a second time; the counter stops that.
        ++m_updating;
        setAxisX(sprite->offset().x());
        --m_updating;
        moveDrawnSprite();
    }
}

void MSpriteFileEditor::axisRight()
{
    if (MSprite* sprite = graphicsActive() ? current() : nullptr) {
        sprite->setOffset(sprite->offset() - QPoint(1, 0));
        ++m_updating;
        setAxisX(sprite->offset().x());
        --m_updating;
        moveDrawnSprite();
    }
}

void MSpriteFileEditor::axisUp()
{
    // The drawing's y grows downwards, so one more on the axis lifts the image by a pixel.
    if (MSprite* sprite = graphicsActive() ? current() : nullptr) {
        sprite->setOffset(sprite->offset() + QPoint(0, 1));
        ++m_updating;
        setAxisY(sprite->offset().y());
        --m_updating;
        moveDrawnSprite();
    }
}

void MSpriteFileEditor::axisDown()
{
    if (MSprite* sprite = graphicsActive() ? current() : nullptr) {
        sprite->setOffset(sprite->offset() - QPoint(0, 1));
        ++m_updating;
        setAxisY(sprite->offset().y());
        --m_updating;
        moveDrawnSprite();
    }
}

// Follows a drag in the fields alone; the sprite keeps its offset until itemReleased, so the many
// steps of a drag do not each change it.
void MSpriteFileEditor::itemMoved(KV::GraphicsRenderer::ItemType type, int, QPoint position)
{
    if (type != KV::GraphicsRenderer::ProviderSpriteItem)
        return;
    ++m_updating;
    // Position and axis are opposites: an item dragged to -30, -100 shows axis 30, 100.
    setAxis(-position.x(), -position.y());
    --m_updating;
}

void MSpriteFileEditor::itemReleased(KV::GraphicsRenderer::ItemType type, int index, QPoint position)
{
    if (type != KV::GraphicsRenderer::ProviderSpriteItem)
        return;
    itemMoved(type, index, position);
    // The one place where a drag reaches the sprite, with the final position negated to give the
    // axis.
    if (MSprite* sprite = current())
        sprite->setOffset(-position);
}

void MSpriteFileEditor::cursorChanged(QPoint position)
{
    const MSprites* shown = archive();
    if (!shown || !m_interface)
        return;
    const QPoint guides = m_renderer->guideLines();
    const MSprites::Version v = shown->version();
    m_interface->setStatusText(0, tr("Position: %1, %2").arg(position.x()).arg(position.y()));
    // A horizontal line is fixed by its y and a vertical one by its x, hence the swapped order.
    m_interface->setStatusText(1, tr("Horizontal guide: %1, Vertical guide: %2").arg(guides.y()).arg(guides.x()));
    // Takes the version apart byte by byte, so 0x02000100 reads 2.0.1.0.
    m_interface->setStatusText(2, QStringLiteral("Version: %1.%2.%3.%4")
                                      .arg(v >> 24)
                                      .arg((v >> 16) & 0xff)
                                      .arg((v >> 8) & 0xff)
                                      .arg(v & 0xff));
}

void MSpriteFileEditor::prevGrp()
{
    makeCurrent();
    if (const MSprite* sprite = current()) {
        // previousGroup() gives a position in the archive, not a group number. Selecting it does
        // not redraw by itself here, so refreshSprite() follows.
        archive()->setSelected(sprite->previousGroup());
        refreshSprite();
    }
}

void MSpriteFileEditor::nextGrp()
{
    makeCurrent();
    if (const MSprite* sprite = current()) {
        archive()->setSelected(sprite->nextGroup());
        refreshSprite();
    }
}

// Fits the onion slider to the number of sprites and brings the remembered position back into
// range: position 7 with 5 sprites left becomes 4. An empty archive gives the range 0 to 0.
void MSpriteFileEditor::updateOnionRange()
{
    const MSprites* shown = archive();
    ++m_updating;
    const unsigned n = shown ? shown->count() : 0;
    const int last = qMax(int(n) - 1, 0);
    if (auto* bar = m_interface ? qobject_cast<QScrollBar*>(m_interface->control(QStringLiteral("spr_onion_sel")))
                                : nullptr)
        bar->setRange(0, last);
    if (m_editorData) {
        if (unsigned(m_editorData->onionPosition) >= n)
            m_editorData->onionPosition = last;
        emit setOnionSelPos(m_editorData->onionPosition);
    }
    --m_updating;
    // Called by hand and only after the counter is down: while it is raised the slot returns at
    // once, so the slider's own signals above have drawn nothing.
    onionSelPosChanged(m_editorData ? m_editorData->onionPosition : 0);
}

void MSpriteFileEditor::onionSelPosChanged(int position)
{
    const MSprites* shown = archive();
    if (m_updating || !graphicsActive() || !shown)
        return;
    if (m_editorData)
        m_editorData->onionPosition = position;
    // A null sprite is passed on to the renderer as well, so an earlier onion sprite does not stay
    // there.
    const MSprite* onion = position >= 0 ? shown->sprite(unsigned(position)) : nullptr;
    m_renderer->setOnionSkinSprite(onion);
    m_renderer->update();
    if (onion)
        emit setOnionText(QStringLiteral("%1 / %2 (%3, %4)")
                              .arg(shown->count() ? position + 1 : 0)
                              .arg(shown->count())
                              .arg(onion->properties().group)
                              .arg(onion->properties().index));
    else
        emit setOnionText(QStringLiteral("0 / 0"));
}

void MSpriteFileEditor::onionSkinChanged(bool on)
{
    if (m_updating || !graphicsActive() || !m_interface)
        return;
    m_renderer->setOnionSkin(on,
                             KV::GraphicsRenderer::OnionEffect(m_interface->option(QStringLiteral("onion_effect"), 0).toUInt()),
                             m_interface->option(QStringLiteral("onion_opacity"), 0).toFloat());
    // Moves the slider to the selected sprite. The counter is not raised, so the slider's signal
    // reaches onionSelPosChanged, which sets the onion sprite and stores the position.
    if (const MSprites* shown = archive())
        emit setOnionSelPos(shown->selected());
    m_renderer->update();
}

void MSpriteFileEditor::imgEditor(bool on)
{
    if (m_updating)
        return;
    makeCurrent();
    // Only leaving image mode can lose changes, so only then is the user asked. When they refuse,
    // the action is already unchecked and has to be checked again; the counter keeps that from
    // running this slot a second time.
    if (!on && !canDiscardChanges()) {
        ++m_updating;
        m_imgEditorAction->setChecked(true);
        --m_updating;
        return;
    }
    enableControls(on);
    if (imageMode()) {
        // The extra editor opens only if spr_explorer is checked; the first test covers an
        // interface without that action.
        switchExtraEditor(m_interface->action("spr_explorer") && m_interface->action("spr_explorer")->isChecked());
        KV::SpriteEditor::setRenderer();
    } else {
        switchExtraEditor(false);
        if (workspace())
            workspace()->setRenderer(m_renderer.get());
    }
    // Runs last, when mode, controls and renderer agree, so that the sprite is shown by the side
    // now in charge.
    refreshSprite();
}

void MSpriteFileEditor::enableControls(bool imageMode)
{
    // With no project open the controls are left as they are.
    if (!m_interface || m_interface->projectCount() == 0)
        return;
    const auto show = [this](const char* name, bool visible) {
        // Names without a control are skipped, so one list may serve for actions and controls
        // alike; the same holds for actions in the next helper.
        if (QWidget* control = m_interface->control(QLatin1String(name)))
            control->setVisible(visible);
    };
    const auto enable = [this](const char* name, bool on) {
        if (QAction* action = m_interface->action(name))
            action->setEnabled(on);
    };
    // Each mode's commands act on what that mode shows; the other mode's are disabled, so
    // that none of them works on a view that is not there.
    for (const char* name : imgEditAction) {
        enable(name, imageMode);
        show(name, imageMode);
    }
    for (const char* name : imgEditWidget)
        show(name, imageMode);
    for (const char* name : sprAction) {
        enable(name, !imageMode);
        show(name, !imageMode);
    }
    for (const char* name : sprWidget)
        show(name, !imageMode);
    if (workspace() && workspace()->toolBar())
        workspace()->toolBar()->setVisible(imageMode);
}

void MSpriteFileEditor::pickColor(bool on)
{
    // Picked colours are marked in the palette editor, so without a current palette the renderer
    // keeps its mode.
    if (!palettesEditor() || !palettesEditor()->currentPalette())
        return;
    makeCurrent();
    if (on)
        m_renderer->setCaptureMode();
    else
        m_renderer->setPositioningMode();
}

void MSpriteFileEditor::colorCaptured(uchar index)
{
    KV::PaletteWidget* widget = palettesEditor() ? palettesEditor()->widget() : nullptr;
    if (!widget)
        return;
    // Adds the picked colour to the selection; entries selected earlier stay selected.
    widget->selection[index] = true;
    widget->update();
}

// In image mode the core undoes steps on the image, otherwise the archive undoes its own. The
// archive's step may add or remove sprites, so the controls and the onion range are brought up to
// date afterwards; redo, cut and paste follow the same pattern.
void MSpriteFileEditor::undo()
{
    if (imageMode()) {
        KV::SpriteEditor::undo();
    } else if (MSprites* shown = archive()) {
        shown->undo();
        spriteCountChanged();
    }
}

void MSpriteFileEditor::redo()
{
    if (imageMode()) {
        KV::SpriteEditor::redo();
    } else if (MSprites* shown = archive()) {
        shown->redo();
        spriteCountChanged();
    }
}

void MSpriteFileEditor::cut()
{
    if (imageMode()) {
        KV::SpriteEditor::cut();
    } else if (MSprites* shown = archive()) {
        shown->cut();
        spriteCountChanged();
    }
}

void MSpriteFileEditor::copy()
{
    // Copying leaves the archive unchanged, so no update follows.
    if (imageMode())
        KV::SpriteEditor::copy();
    else if (const MSprites* shown = archive())
        shown->copy();
}

void MSpriteFileEditor::paste()
{
    if (imageMode()) {
        KV::SpriteEditor::paste();
    } else if (MSprites* shown = archive()) {
        shown->paste();
        spriteCountChanged();
    }
}

void MSpriteFileEditor::statusClicked()
{
    changeVersion();
}

// The folder last stored by storeFolder or, before the first one, the project's own folder; an
// empty string without a project.
QString MSpriteFileEditor::startFolder() const
{
    const KV::Project* project = sprites() ? sprites()->project() : nullptr;
    if (!project)
        return QString();
    const QString folder = project->option(spritePath, QVariant()).toString();
    return folder.isEmpty() ? project->option(projectPath, QVariant()).toString() : folder;
}

// Keeps the folder without the file name, so art/hero.png stores the absolute path of art. Does
// nothing without a project.
void MSpriteFileEditor::storeFolder(const QString& file) const
{
    if (KV::Project* project = sprites() ? sprites()->project() : nullptr)
        project->setOption(spritePath, QFileInfo(file).absolutePath(), true);
}

// Needs an interface: m_interface is used without a test. Each path goes on its own line, written
// with the platform's separators.
void MSpriteFileEditor::reportFailure(const QString& title, const QStringList& files) const
{
    QStringList names;
    for (const QString& file : files)
        names << QDir::toNativeSeparators(file);
    QMessageBox::warning(m_interface->mainWindow(), title,
                         tr("These files could not be written or read:\n%1").arg(names.join(QLatin1Char('\n'))));
}
