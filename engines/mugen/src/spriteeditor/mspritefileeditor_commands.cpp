// The sprite file editor's commands on ranges, groups and files of the archive.
#include "spriteeditor/mspritefileeditor.h"

#include "groupdialogs/delgrp.h"
#include "groupdialogs/expdlg.h"
#include "groupdialogs/rengrp.h"
#include "groupdialogs/saveitem.h"
#include "media/msprite.h"
#include "media/msprites.h"
#include "spriteeditor/alignedexport.h"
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
#include "kv/image/imagefile.h"
#include "kv/project/project.h"
#include "kv/widgets/filedialogs.h"
#include "kv/widgets/runmodal.h"

#include <QFileInfo>
#include <QMessageBox>

namespace {

// Runs the archive-wide commands of the editor: most ask through a modal dialog, then hand the
// answer to a helper on sprites or to the archive, and then refresh the view. Except in import and
// in aligning with the guides, makeCurrent() comes before the sprite or archive is looked up. Crop
// and resize go to the core editor instead while image mode is on. Cancelling a command's own
// dialog leaves before anything is changed. Progress is created only after the dialogs, so a
// cancelled command starts no job.
constexpr MSprites::Version version101 = 0x01000100;
constexpr MSprites::Version version201 = 0x02000100;

// Returns null when there is no interface or no progress provider. Callers pass the result on
// unchecked, so whatever takes it must accept null as "no progress to show".
KV::ProgressStats* job(KV::Interface* iface, const QString& label, bool cancellable)
{
    KV::ProgressProvider* provider = iface ? iface->progressProvider() : nullptr;
    return provider ? provider->create(label, cancellable) : nullptr;
}

} // namespace

void MSpriteFileEditor::crop()
{
    if (imageMode()) {
        KV::SpriteEditor::crop();
        return;
    }
    makeCurrent();
    MSprite* sprite = current();
    if (!sprite)
        return;
    SaveItemInfo range;
    // The callback copies the answer out of the dialog into a local, and the dialog is not touched
    // after runModal. The other commands here follow the same pattern.
    if (!KV::runModal(new SaveItem(m_interface->mainWindow(), sprite->properties().group, "spr_crop"),
                  [&range](SaveItem& dialog) { range = dialog.getInfo(); }))
        return;
    // Range 0 means the current sprite alone, cropped directly without a progress job. Other
    // ranges go through the batch helper, which relies on a current sprite implying a non-null
    // archive().
    if (range.range == 0)
        sprite->crop();
    else
        cropSprites(*archive(), range, job(m_interface, tr("Croping sprites..."), true), SpriteBatches::idealThreads());
    refreshSprite();
}

void MSpriteFileEditor::resize()
{
    if (imageMode()) {
        KV::SpriteEditor::resize();
        return;
    }
    makeCurrent();
    MSprite* sprite = current();
    MSprites* shown = archive();
    if (!sprite || !shown)
        return;
    ResizeSprInfo info;
    if (!KV::runModal(new ResizeSpr(m_interface->mainWindow(), sprite->properties().group),
                  [&info](ResizeSpr& dialog) { info = dialog.getInfo(); }))
        return;
    // Unlike crop, range 0 also goes through the helper called next; it only gets a null progress.
    KV::ProgressStats* progress = info.range == 0 ? nullptr : job(m_interface, tr("Resizing sprites..."), true);
    resizeSprites(*shown, sprite, info, progress, SpriteBatches::idealThreads());
    if (QMessageBox::question(m_interface->mainWindow(), tr("Scale contact boxes"),
                              tr("Do you want to scale contact boxes of frames that uses theses sprites?"),
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        == QMessageBox::Yes) {
        // The boxes are scaled after the sprites, by the same xScale and yScale, and only for the
        // images this resize covered. Without a project, or when its animations file is absent or
        // of another type, the step is skipped silently.
        KV::Project* project = shown->project();
        if (auto* animations = project ? dynamic_cast<KV::Animations*>(project->file(KV::Project::Animations)) : nullptr)
            scaleContactBoxes(*animations, resizedImages(*shown, sprite, info), info.xScale, info.yScale);
    }
    refreshSprite();
}

// fx and fy count halves of the image: 0 is the left or top edge, 1 the middle, 2 the right or
// bottom edge. Does nothing when the graphics are not active or there is no current sprite.
void MSpriteFileEditor::alignWithGuides(int fx, int fy)
{
    const MSprite* sprite = graphicsActive() ? current() : nullptr;
    if (!sprite)
        return;
    const KV::ImageInfo image = sprite->imageInformation();
    const QPoint guides = m_renderer->guideLines();
    // Multiplying before dividing keeps the far edge exact for odd sizes. For a 33 by 48 image
    // with guides at (10, 20), (1, 1) gives 33 / 2 - 10 = 6 and 48 / 2 - 20 = 4, while (2, 2)
    // gives 33 - 10 = 23 and 48 - 20 = 28.
    setAxis(fx * image.width / 2 - guides.x(), fy * image.height / 2 - guides.y());
}

void MSpriteFileEditor::alignTopLeft()
{
    alignWithGuides(0, 0);
}

void MSpriteFileEditor::alignTopRight()
{
    alignWithGuides(2, 0);
}

void MSpriteFileEditor::alignBotLeft()
{
    alignWithGuides(0, 2);
}

// The far edge is the full width and height, one past the last pixel, not width - 1 and height -
// 1.
void MSpriteFileEditor::alignBotRight()
{
    alignWithGuides(2, 2);
}

void MSpriteFileEditor::alignTopCenter()
{
    alignWithGuides(1, 0);
}

void MSpriteFileEditor::alignBotCenter()
{
    alignWithGuides(1, 2);
}

void MSpriteFileEditor::alignCenterCenter()
{
    alignWithGuides(1, 1);
}

void MSpriteFileEditor::alignCenterLeft()
{
    alignWithGuides(0, 1);
}

void MSpriteFileEditor::alignCenterRight()
{
    alignWithGuides(2, 1);
}

void MSpriteFileEditor::alignTools()
{
    makeCurrent();
    MSprites* shown = archive();
    if (!shown)
        return;
    // The dialog opens even without a current sprite; index -1 tells it so.
    const MSprite* sprite = current();
    auto* dialog = new SprAlign(m_interface->mainWindow(), shown, sprite ? int(sprite->index()) : -1);
    // Connected before the dialog runs, so that the editor redraws on each update emitted while it
    // is still open. Its result is not needed, hence the empty callback.
    connect(dialog, &SprAlign::update, this, &KV::SpriteEditor::refreshSprite);
    KV::runModal(dialog, [](SprAlign&) {});
}

void MSpriteFileEditor::saveImgAlign()
{
    makeCurrent();
    const MSprite* sprite = current();
    MSprites* shown = archive();
    if (!sprite || !shown)
        return;
    SaveItemInfo range;
    if (!KV::runModal(new SaveItem(m_interface->mainWindow(), sprite->properties().group, "spr_saveimg_aligned"),
                  [&range](SaveItem& dialog) { range = dialog.getInfo(); }))
        return;
    const QString file = KV::getSaveFileName(m_interface->mainWindow(), MTranslator::instance()->trText(70),
                                             startFolder(), QLatin1String(KV::imageFileExtension(KV::ImageSaveFilters)));
    if (file.isEmpty())
        return;
    // Stored before the export starts, so the folder is remembered even if writing fails.
    storeFolder(file);
    KV::ProgressStats* progress = range.range == 0 ? nullptr : job(m_interface, tr("Saving images..."), true);
    QPoint axis;
    // The export also fills in axis, so it has to run before the question that shows those values.
    QStringList failed = exportAligned(*shown, sprite, range, file, progress, &axis);
    // The text file is written only on Yes, next to the chosen image: for /out/a.png it is
    // /out/axis.txt. If that write fails, its path joins the failed images and a single report
    // covers both.
    if (QMessageBox::question(m_interface->mainWindow(), tr("Perfect axis"),
                              tr("The axis is X: %1, Y: %2. Do you want to save this information to a file?")
                                  .arg(axis.x())
                                  .arg(axis.y()),
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
            == QMessageBox::Yes
        && !writeAxisText(QFileInfo(file).absolutePath(), axis))
        failed << QFileInfo(file).absolutePath() + QStringLiteral("/axis.txt");
    if (!failed.isEmpty())
        reportFailure(MTranslator::instance()->trText(70), failed);
}

bool MSpriteFileEditor::changeVersion()
{
    MSprites* shown = archive();
    if (!shown || !m_interface)
        return false;
    int chosen = 0;
    if (!KV::runModal(new SaveSpr(m_interface->mainWindow(), int(shown->version())),
                  [&chosen](SaveSpr& dialog) { chosen = dialog.getVersion(); }))
        return false;
    const auto version = MSprites::Version(chosen);
    // Choosing the version the archive already has counts as success without converting, so that
    // saveAs goes on.
    if (version == shown->version())
        return true;
    // Declined, the archive keeps its version and its true-colour sprites: a Save As goes on
    // in that version.
    if (shown->version() == version201 && shown->hasNonIndexedSprites()
        && QMessageBox::question(m_interface->mainWindow(), tr("Convert sprites to 8-bit"),
                                 tr("This version doesn't support 24/32-bit sprites. Do you want to convert these "
                                    "sprites to 8-bit automatically using an optimized palette?"),
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton)
               != QMessageBox::Yes)
        return true;
    // The conversion cannot be cancelled, and the beta signal follows it, so listeners hear of the
    // new version only once it is set.
    shown->setVersion(version, job(m_interface, tr("Converting sprites..."), false));
    refreshSprite();
    emit enableBeta(version == version101);
    return true;
}

// The version dialog comes first, and cancelling it also cancels the save.
void MSpriteFileEditor::saveAs()
{
    makeCurrent();
    if (changeVersion())
        KV::FileEditor::saveAs();
}

void MSpriteFileEditor::fileExport()
{
    makeCurrent();
    KV::Project* project = m_interface ? m_interface->currentProject() : nullptr;
    // With no archive in the editor, the current project's sprites file is exported instead, so
    // the command does not need one open here.
    MSprites* shown = archive();
    if (!shown && project)
        shown = dynamic_cast<MSprites*>(project->file(KV::Project::Sprites));
    if (!shown)
        return;
    int group = -1;
    if (!KV::runModal(new ExpDlg(m_interface->mainWindow(), "spr_export"), [&group](ExpDlg& dialog) { group = dialog.group(); }))
        return;
    const QString file = KV::getSaveFileName(m_interface->mainWindow(), MTranslator::instance()->trText(75),
                                             startFolder(), tr("Korvane Export (*.kve);;Elecbyte SprMaker 2 (*.def)"));
    if (file.isEmpty())
        return;
    storeFolder(file);
    QStringList failed;
    // A failure that names no files is reported under the chosen file, so the message is never an
    // empty list.
    if (!shown->exportToFiles(file, group, job(m_interface, tr("Exporting sprites..."), false), &failed))
        reportFailure(tr("Export"), failed.isEmpty() ? QStringList{file} : failed);
}

void MSpriteFileEditor::fileImport()
{
    MSprites* shown = archive();
    if (!shown || !m_interface)
        return;
    const QString file = KV::getOpenFileName(m_interface->mainWindow(), MTranslator::instance()->trText(76),
                                             startFolder(), tr("Korvane Export (*.kve)"));
    if (file.isEmpty())
        return;
    storeFolder(file);
    // Imported sprites go right after the selected one: with sprite 2 selected the position is 3.
    // An empty archive starts at 0, whatever its selection says.
    const int position = shown->count() ? shown->selected() + 1 : 0;
    shown->importFromFiles(file, position, MSprites::AskConflict, job(m_interface, tr("Importing sprites..."), false));
    // As unsigned, a negative selection becomes a huge number, fails the comparison below and is
    // handed back unchanged instead of being moved on by one.
    const unsigned selected = unsigned(shown->selected());
    shown->setSelected(selected < shown->count() ? selected + 1 : selected);
    spriteCountChanged();
    refreshSprite();
}

void MSpriteFileEditor::delGroup()
{
    makeCurrent();
    const MSprite* sprite = current();
    if (!sprite)
        return;
    DelGrpInfo info;
    if (!KV::runModal(new DelGrp(m_interface->mainWindow(), sprite->properties().group, "spr_delete_grp"),
                  [&info](DelGrp& dialog) { info = dialog.getInfo(); }))
        return;
    deleteSpriteGroup(*archive(), info);
    // Deleting can change how many sprites there are, so the count is updated here rather than
    // just the drawn sprite.
    spriteCountChanged();
}

void MSpriteFileEditor::renameGroup()
{
    makeCurrent();
    const MSprite* sprite = current();
    if (!sprite)
        return;
    // The dialog starts from the current sprite's group, which is why a current sprite is required
    // although the rename works on the whole archive.
    RenGrpInfo info;
    if (!KV::runModal(new RenGrp(m_interface->mainWindow(), sprite->properties().group),
                  [&info](RenGrp& dialog) { info = dialog.getInfo(); }))
        return;
    renameSpriteGroup(*archive(), info);
    refreshSprite();
}
