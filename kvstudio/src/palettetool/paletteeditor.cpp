/*
 * Runs the palette editor dialog, which has two sides, each a palette widget with an image view.
 * One side is active: the radio buttons choose it through selectSide(), which sets curPal, curImg
 * and basePal for the other methods. Signals from the palettes recolour the active view by way of
 * updateMask(), while those of the inactive side are ignored. The scroll bars load sprites and
 * palettes from the project's sprite archive into the first side; without an archive they are
 * hidden and the commit actions disabled.
 */
#include "paletteeditor.h"
#include "ui_paletteeditor.h"

#include "shell/names.h"
#include "shell/translation.h"

#include "kv/core/interface.h"
#include "kv/image/paletteobject.h"
#include "kv/media/palette.h"
#include "kv/media/palettes.h"
#include "kv/media/sprite.h"
#include "kv/media/sprites.h"
#include "kv/paletteeditor/palettewidget.h"
#include "kv/project/project.h"
#include "kv/widgets/eimagewidget.h"

#include <QAction>
#include <QColorDialog>

#include <algorithm>

namespace {

// The dialog's actions serve no editor in particular.
const char* const allowAll[] = {nullptr};

// One action of the dialog and the form button that shows it; createActions() walks the table once
// to make and attach them.
struct Command
{
    const char* name;
    unsigned textId;
    bool checkable;
    // A pointer to member, so that the table can be constant and exist before any form;
    // createActions() applies it to the dialog's own form.
    QToolButton* Ui_PaletteEditor::*button;
    const char* slot;
};

// In the order of the text table; the picker is checkable, and its state is read where
// it is used.
const Command commands[] = {
    {"advpal_open", 106, false, &Ui_PaletteEditor::openPal, SLOT(open())},
    {"advpal_save", 107, false, &Ui_PaletteEditor::savePal, SLOT(save())},
    {"advpal_zoom_out", 108, false, &Ui_PaletteEditor::zoomOut, SLOT(zoomOut())},
    {"advpal_zoom_in", 109, false, &Ui_PaletteEditor::zoomIn, SLOT(zoomIn())},
    {"advpal_open_img", 110, false, &Ui_PaletteEditor::openImg, SLOT(openImg())},
    {"advpal_save_img", 111, false, &Ui_PaletteEditor::saveImg, SLOT(saveImg())},
    {"advpal_switch_pos", 112, false, &Ui_PaletteEditor::swPos, SLOT(swPos())},
    {"advpal_gradient", 113, false, &Ui_PaletteEditor::corGrad, SLOT(grad())},
    {"advpal_set_color", 114, false, &Ui_PaletteEditor::setCor, SLOT(setCor())},
    {"advpal_del_duplicate", 115, false, &Ui_PaletteEditor::delDupl, SLOT(delDupl())},
    {"advpal_add_diff", 116, false, &Ui_PaletteEditor::addDiff, SLOT(addDiff())},
    {"advpal_optimize", 117, false, &Ui_PaletteEditor::optPal, SLOT(optPal())},
    {"advpal_auto_sort", 118, false, &Ui_PaletteEditor::autoOrg, SLOT(autoOrg())},
    {"advpal_grayscale", 119, false, &Ui_PaletteEditor::grayScale, SLOT(grayScale())},
    {"advpal_gen_pal_imgs", 120, false, &Ui_PaletteEditor::genPal, SLOT(genPal())},
    {"advpal_insert_pal_imgs", 121, false, &Ui_PaletteEditor::insPal, SLOT(insPal())},
    {"advpal_undo", 122, false, &Ui_PaletteEditor::undo, SLOT(undo())},
    {"advpal_redo", 123, false, &Ui_PaletteEditor::redo, SLOT(redo())},
    {"advpal_adapt_image", 124, false, &Ui_PaletteEditor::adaptImg, SLOT(adaptImg())},
    {"advpal_invert_all", 125, false, &Ui_PaletteEditor::invPal, SLOT(invertAll())},
    {"advpal_save_new", 126, false, &Ui_PaletteEditor::savGrpIdx, SLOT(saveNew())},
    {"advpal_commit_changes", 127, false, &Ui_PaletteEditor::commChanges, SLOT(commChanges())},
    {"advpal_commit_spr_changes", 128, false, &Ui_PaletteEditor::commSprChanges, SLOT(commSprChanges())},
    {"advpal_pick_color", 129, true, &Ui_PaletteEditor::pickCor, nullptr},
    {"advpal_effect_apply", 130, false, &Ui_PaletteEditor::effApply, SLOT(effectApply())},
    {"advpal_huesat_reset", 131, false, &Ui_PaletteEditor::hueNo, SLOT(hueSatNo())},
    {"advpal_huesat_apply", 130, false, &Ui_PaletteEditor::hueYes, SLOT(hueSatYes())},
    {"advpal_rgb_reset", 131, false, &Ui_PaletteEditor::rgbNo, SLOT(rgbNo())},
    {"advpal_rgb_apply", 130, false, &Ui_PaletteEditor::rgbYes, SLOT(rgbYes())},
    {"advpal_selto_left", 132, false, &Ui_PaletteEditor::selRL, SLOT(selToLeft())},
    {"advpal_selto_right", 133, false, &Ui_PaletteEditor::selLR, SLOT(selToRight())},
    {"advpal_colto_left", 134, false, &Ui_PaletteEditor::corRL, SLOT(corToLeft())},
    {"advpal_colto_right", 135, false, &Ui_PaletteEditor::corLR, SLOT(corToRight())},
};

// The actions that are switched off without a sprite archive. The names must match entries of the
// command table, because the action found for each is used without a null check.
const char* const commitActions[] = {"advpal_save_new", "advpal_commit_changes", "advpal_commit_spr_changes"};

// Null without a project, and also when the project's sprite file is missing or of another type.
KV::Sprites* spriteArchive(KV::Project* project)
{
    return project ? dynamic_cast<KV::Sprites*>(project->file(KV::Project::Sprites)) : nullptr;
}

} // namespace

// The project may be null, but the interface is used at once and must not be.
PaletteEditor::PaletteEditor(KV::Project* project, KV::Interface* interface)
    : QDialog(interface->mainWindow()), ui(std::make_unique<Ui_PaletteEditor>()), sprites(spriteArchive(project)),
      actions(&icons), m_project(project), m_interface(interface)
{
    ui->setupUi(this);
    std::fill(std::begin(basePal), std::end(basePal), KV::RGBA(0, 0, 0, 255));
    ui->imgSel->setMinimum(0);
    ui->palSel->setMinimum(0);
    if (sprites) {
        // An archive of 5 sprites gives the range 0 to 4; an empty one would give -1 and is held
        // at 0.
        ui->imgSel->setMaximum(std::max(int(sprites->count()) - 1, 0));
        ui->palSel->setMaximum(std::max(int(sprites->palettes()->count()) - 1, 0));
        // Connected after the ranges are set: a value clamped by setMaximum() would otherwise call
        // the handlers before pal1 and charImg exist.
        connect(ui->imgSel, &QScrollBar::valueChanged, this, &PaletteEditor::imgSelChanged);
        connect(ui->palSel, &QScrollBar::valueChanged, this, &PaletteEditor::palSelChanged);
    } else {
        for (QWidget* browsing : {static_cast<QWidget*>(ui->imgSel), static_cast<QWidget*>(ui->palSel),
                                  static_cast<QWidget*>(ui->imgSelLb), static_cast<QWidget*>(ui->palSelLb)})
            browsing->hide();
    }
    // The order matters. Checking charOpt below can call activeChar(), which needs the palettes,
    // the views and the connections, and showInitialSelection() looks up the actions.
    createPalettes(interface);
    createViews();
    connectForm();
    createActions();
    ui->charOpt->setChecked(true);
    // setChecked() emits its signal only on a change, so the active side is also set directly and
    // is valid in either case.
    curPal = pal1;
    curImg = charImg;
    showInitialSelection();
    icons.apply(&actions);
    actions.retranslate();
    setWindowIcon(interface->icon(QLatin1String(KVS::Names::toolsPalEditor)));
}

PaletteEditor::~PaletteEditor()
{
    // The actions are the dialog's alone.
    actions.reset();
}

void PaletteEditor::createPalettes(KV::Interface* interface)
{
    const bool fit = interface->option(QLatin1String(KVS::Names::palFitSpace), false).toBool();
    pal1 = new KV::PaletteWidget(this);
    pal2 = new KV::PaletteWidget(this);
    pal1->setObjectName(QStringLiteral("pal1"));
    pal2->setObjectName(QStringLiteral("pal2"));
    pal1->setRedistributable(fit);
    pal2->setRedistributable(fit);
    // pal1 goes ahead of whatever the form already placed in this layout, and pal2 after it.
    ui->palLay->insertWidget(0, pal1);
    ui->palLay->addWidget(pal2);
    connect(pal1, &KV::PaletteWidget::changed, this, &PaletteEditor::pal1Changed);
    connect(pal2, &KV::PaletteWidget::changed, this, &PaletteEditor::pal2Changed);
    connect(pal1, &KV::PaletteWidget::selectionChanged, this, &PaletteEditor::pal1SelChanged);
    connect(pal2, &KV::PaletteWidget::selectionChanged, this, &PaletteEditor::pal2SelChanged);
    connect(pal1, &KV::PaletteWidget::colorDblClick, this, &PaletteEditor::setCor1);
    connect(pal2, &KV::PaletteWidget::colorDblClick, this, &PaletteEditor::setCor2);
}

void PaletteEditor::createViews()
{
    charImg = new EImageWidget(ui->charArea);
    imgpalImg = new EImageWidget(ui->imgpalArea);
    charImg->setObjectName(QStringLiteral("charImg"));
    imgpalImg->setObjectName(QStringLiteral("imgpalImg"));
    ui->charArea->setWidget(charImg);
    ui->imgpalArea->setWidget(imgpalImg);
    connect(charImg, &EImageWidget::colorClicked, this, &PaletteEditor::colorClicked);
    connect(imgpalImg, &EImageWidget::colorClicked, this, &PaletteEditor::colorClicked);
}

void PaletteEditor::connectForm()
{
    connect(ui->mask, &QCheckBox::toggled, this, &PaletteEditor::maskToggled);
    connect(ui->maskCor, &QPushButton::clicked, this, &PaletteEditor::maskCl);
    connect(ui->charOpt, &QRadioButton::toggled, this, &PaletteEditor::activeChar);
    connect(ui->imgpalOpt, &QRadioButton::toggled, this, &PaletteEditor::activeImgPal);
    // Both sliders share one slot, so the value it receives does not tell which of them moved.
    for (QSlider* slider : {ui->hueHue, ui->hueSat})
        connect(slider, &QSlider::valueChanged, this, &PaletteEditor::hueSatChanged);
    for (QSlider* slider : {ui->rgbR, ui->rgbG, ui->rgbB})
        connect(slider, &QSlider::valueChanged, this, &PaletteEditor::rgbChanged);
}

void PaletteEditor::createActions()
{
    for (const Command& command : commands) {
        // A button takes its icon, text and checked state from its default action, so later
        // changes to the action show up on the button.
        QAction* made = actions.add(allowAll, QString::fromLatin1(command.name), Translation::Unit::instance(),
                                    command.textId, command.checkable, this, command.slot, nullptr);
        (ui.get()->*command.button)->setDefaultAction(made);
    }
}

void PaletteEditor::showInitialSelection()
{
    if (!sprites) {
        for (const char* name : commitActions)
            actions.findByIcon(QLatin1String(name))->setEnabled(false);
        return;
    }
    // setValue() emits nothing when the value stays the same, as with a selected palette 0 on a
    // bar already at 0, so the handler is also called by hand; the image below is treated alike.
    ui->palSel->setValue(int(sprites->palettes()->selected()));
    palSelChanged(ui->palSel->value());
    // A negative selection becomes the first sprite.
    ui->imgSel->setValue(std::max(sprites->selected(), 0));
    imgSelChanged(ui->imgSel->value());
}

void PaletteEditor::activeChar(bool on)
{
    // toggled() also fires for the button being switched off, and only the one switched on may
    // choose the side.
    if (!on)
        return;
    selectSide(pal1, charImg);
    // This calls activeImgPal(false) if that button was on, which returns at once, so the two
    // handlers cannot call each other endlessly.
    ui->imgpalOpt->setChecked(false);
}

void PaletteEditor::activeImgPal(bool on)
{
    if (!on)
        return;
    selectSide(pal2, imgpalImg);
    ui->charOpt->setChecked(false);
}

void PaletteEditor::selectSide(KV::PaletteWidget* palette, EImageWidget* view)
{
    curPal = palette;
    curImg = view;
    // basePal is replaced together with the side, since it must hold colours of the palette that
    // curPal now points to.
    std::copy_n(palette->palette()->table(), 256, basePal);
    resetEffect(true, true);
}

// Shows `colours` in the active view, with the selected entries in the mask colour while the mask
// is on: if entry 5 is selected and the mask is red, pixels of index 5 appear red. Only the view
// changes, never the palette. The selection is read from curPal, so `colours` must belong to that
// palette too. `always` says whether the view is also recoloured with the mask off.
void PaletteEditor::updateMask(const KV::RGBA (&colours)[256], bool always)
{
    if (ui->mask->isChecked()) {
        KV::RGBA shown[256];
        const KV::RGBA masked(uchar(maskColor.red()), uchar(maskColor.green()), uchar(maskColor.blue()), 255);
        for (int i = 0; i < 256; ++i)
            shown[i] = curPal->selection[i] ? masked : colours[i];
        curImg->setPalette(shown);
    } else if (always) {
        curImg->setPalette(colours);
    }
}

void PaletteEditor::paletteChanged(KV::PaletteWidget* palette, bool active)
{
    if (!active)
        return;
    KV::RGBA colours[256];
    palette->palette()->toPalette(colours);
    updateMask(colours, true);
    // While the palette is locked its changes reach the view but not basePal, which keeps the
    // colours of the last unlocked state.
    if (!palette->isLocked())
        std::copy_n(colours, 256, basePal);
}

void PaletteEditor::pal1Changed()
{
    // The active side is judged by the radio button here, not by curPal.
    paletteChanged(pal1, ui->charOpt->isChecked());
}

void PaletteEditor::pal2Changed()
{
    paletteChanged(pal2, ui->imgpalOpt->isChecked());
}

// With an effect on, its handler runs again so that it covers the new selection; hueSatOn is
// tested before rgbOn. Otherwise the colours are unchanged, and the view needs repainting only if
// the mask is shown.
void PaletteEditor::selectionChanged(KV::PaletteWidget* palette, bool active)
{
    if (!active)
        return;
    if (hueSatOn) {
        hueSatChanged(0);
    } else if (rgbOn) {
        rgbChanged(0);
    } else {
        KV::RGBA colours[256];
        palette->palette()->toPalette(colours);
        updateMask(colours, false);
    }
}

void PaletteEditor::pal1SelChanged()
{
    selectionChanged(pal1, ui->charOpt->isChecked());
}

void PaletteEditor::pal2SelChanged()
{
    selectionChanged(pal2, ui->imgpalOpt->isChecked());
}

// The argument is ignored, as updateMask() reads the check box itself. The repaint is
// unconditional because switching the mask off must bring the real colours back.
void PaletteEditor::maskToggled(bool)
{
    KV::RGBA colours[256];
    curPal->palette()->toPalette(colours);
    updateMask(colours, true);
}

void PaletteEditor::maskCl()
{
    const QColor chosen = QColorDialog::getColor(maskColor, this, QString());
    // Cancelling the colour dialog returns an invalid colour; the old mask colour then stays.
    if (!chosen.isValid())
        return;
    maskColor = chosen;
    maskToggled(true);
}

void PaletteEditor::colorClicked(uchar index, bool select)
{
    if (!ui->pickCor->defaultAction()->isChecked())
        return;
    // The selection array is written directly, so the handler of the active side is called here
    // and the palette widget is told to repaint.
    curPal->selection[index] = select;
    if (curPal == pal1)
        pal1SelChanged();
    else
        pal2SelChanged();
    curPal->update();
}

void PaletteEditor::zoomOut()
{
    // Starting from 1, the steps are 0.5 and 0.25, where halving stops; zoomIn() likewise ends at
    // 8 after 2 and 4.
    if (curImg->zoomFactor() > 0.25f)
        curImg->setZoom(curImg->zoomFactor() / 2);
}

void PaletteEditor::zoomIn()
{
    if (curImg->zoomFactor() < 8.0f)
        curImg->setZoom(curImg->zoomFactor() * 2);
}

void PaletteEditor::undo()
{
    // The effect is reset before the history step, in redo() as well, so that the step does not
    // start in the middle of one.
    resetEffect(true, true);
    curPal->undo();
}

void PaletteEditor::redo()
{
    resetEffect(true, true);
    curPal->redo();
}

void PaletteEditor::imgSelChanged(int index)
{
    if (!sprites || index < 0 || unsigned(index) >= sprites->count())
        return;
    const KV::Sprite* sprite = sprites->at(unsigned(index));
    charImg->setImage(sprite->image());
    // Loads the chosen palette from the archive into pal1 again, so changing the image also
    // replaces colours edited there.
    palSelChanged(ui->palSel->value());
    ui->imgSelLb->setText(sprite->property(QStringLiteral("Identifier")).toString());
}

void PaletteEditor::palSelChanged(int index)
{
    if (!sprites || index < 0 || unsigned(index) >= sprites->palettes()->count())
        return;
    const KV::Palette* palette = sprites->palettes()->at(unsigned(index));
    KV::RGBA colours[256];
    // Entries that colors() does not fill stay opaque black instead of being undefined.
    std::fill(std::begin(colours), std::end(colours), KV::RGBA(0, 0, 0, 255));
    palette->colors(colours);
    // The archive's palette is only read: its colours are copied into pal1, and editing happens on
    // that copy.
    pal1->palette()->fromPalette(colours);
    pal1->flatten();
    ui->palSelLb->setText(palette->property(QStringLiteral("Identifier")).toString());
}
