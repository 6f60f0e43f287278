// The sprite editor's commands that change the sprite set.
#include "kv/spriteeditor/spriteeditor_p.h"

#include "kv/archive/filesystemarchive.h"
#include "kv/core/interface.h"
#include "kv/core/ktranslator.h"
#include "kv/core/progressprovider.h"
#include "kv/core/progressstats.h"
#include "kv/image/imagefile.h"
#include "kv/image/imageinfo.h"
#include "kv/image/imageprocessing.h"
#include "kv/imageeditor/imagecanvas.h"
#include "kv/media/palette.h"
#include "kv/media/palettes.h"
#include "kv/media/sprites.h"
#include "kv/project/parentproject.h"
#include "kv/project/project.h"
#include "kv/projimport/sprimport.h"
#include "kv/widgets/filedialogs.h"
#include "kv/widgets/itemsdialog.h"
#include "kv/widgets/paldlg.h"
#include "kv/widgets/runmodal.h"

#include <QFile>
#include <QFileInfo>
#include <QFutureSynchronizer>
#include <QMessageBox>
#include <QPointer>
#include <QtConcurrent>

namespace KV {

namespace {

// The property that names a sprite: saveImgAs() builds file names from it and projImport() writes
// it.
const QString s_identifier = QStringLiteral("Identifier");

// A file that does not open or read leaves the image null.
void loadNonCroppedImage(const QString& path, QImage* image)
{
    // add() runs this on worker threads, so it touches only its own path and image and leaves the
    // reporting of errors to the caller.
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        loadImage(&file, fileExtension(path).constData(), *image);
}

// Has the same signature as loadNonCroppedImage(), so that add() can pick either one as the task
// to run. The null test keeps cropImage() away from a file that failed to load.
void loadCroppedImage(const QString& path, QImage* image)
{
    loadNonCroppedImage(path, image);
    if (!image->isNull())
        cropImage(*image, nullptr, 0);
}

QString imageOpenFilter(const Interface& iface)
{
    return iface.trText(7) + QLatin1String(imageFileExtension(ImageFilterAll))
           + QLatin1String(imageFileExtension(ImageOpenFilters));
}

// Whether the image's colour table starts with the palette's 256 colours.
bool matchesPalette(const QImage& image, const Palette* palette)
{
    // Images without a colour table have a colour count of 0, so true-colour images end here and
    // setSpriteImage() goes on to ask for a palette.
    if (!palette || image.colorCount() < 256)
        return false;
    RGBA colours[256];
    if (!palette->colors(colours))
        return false;
    const QVector<QRgb> table = image.colorTable();
    for (int i = 0; i < 256; ++i)
        if (RGBA(table.at(i)) != colours[i])
            return false;
    return true;
}

// Reads each pixel as a 32-bit QRgb, so the image must have a 32-bit format; saveImg() tests for
// ARGB32 before it calls this. An image without pixels counts as opaque.
bool isOpaque(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(line[x]) != 255)
                return false;
    }
    return true;
}

} // namespace

// Loads the chosen files in parallel, then inserts them one after another on the calling thread,
// because the warnings and the sprite set are handled there. The new sprites follow the selected
// one in the order of the file list.
void SpriteEditorPrivate::add()
{
    if (!sprites)
        return;
    makeCurrent();
    const QStringList files = getOpenFileNames(window(), KTranslator::instance()->trText(192), startFolder(),
                                               imageOpenFilter(iface()));
    if (files.isEmpty())
        return;
    storeFolder(files.first());
    QList<QVariant> identifiers;
    bool reversed = false;
    SpriteEditor::CropMode cropMode = SpriteEditor::NoCrop;
    Sprite::PaletteMode paletteMode = Sprite::OwnPalette;
    Palette* palette = nullptr;
    q->spriteIdentifiers(files, identifiers, reversed, cropMode, paletteMode, palette);
    // The hook answers with one identifier per file, matched by index. Any other number ends the
    // command before the set is touched.
    if (identifiers.size() != files.size())
        return;
    sprites->beginChange();
    // Sized once before the loads start: each task holds a pointer to its own element, so the
    // vector must not be resized until waitForFinished() has returned.
    QVector<QImage> images(files.size());
    QFutureSynchronizer<void> loads;
    for (int i = 0; i < files.size(); ++i)
        loads.addFuture(QtConcurrent::run(cropMode == SpriteEditor::CropOnLoad ? loadCroppedImage : loadNonCroppedImage,
                                          files.at(i), &images[i]));
    loads.waitForFinished();
    // With sprite 4 selected and three files, of which the second is unreadable, the others go in
    // at 5 and 6; position ends at 7 and sprite 6 becomes selected.
    unsigned position = sprites->count() == 0 ? 0 : unsigned(sprites->selected()) + 1;
    const unsigned before = sprites->count();
    for (int i = 0; i < files.size(); ++i) {
        // A file the hook left out.
        if (!identifiers.at(i).isValid())
            continue;
        if (images.at(i).isNull()) {
            QMessageBox::warning(window(), iface().trText(2), iface().trText(3).arg(files.at(i)), QMessageBox::Ok);
            continue;
        }
        // The sprite goes in with a null image and gets its pixels from setImage(), which also
        // takes the palette choice. The position moves on only after a successful insert, so
        // skipped files leave no gap.
        Sprite* sprite = sprites->insert(position, identifiers.at(i), QImage(), Share);
        if (!sprite)
            continue;
        sprite->setImage(images.at(i), reversed, paletteMode, palette, Share);
        ++position;
        // CropSprite cuts through the sprite once it holds its image, whereas CropOnLoad has
        // already cut the raw image in the loader.
        if (cropMode == SpriteEditor::CropSprite)
            sprite->crop();
    }
    sprites->endChange();
    // If nothing was inserted the selection stays as it is; in an empty set position would still
    // be 0 and position - 1 would wrap round.
    if (sprites->count() > before)
        sprites->setSelected(position - 1);
    q->spriteCountChanged();
}

void SpriteEditorPrivate::del()
{
    // The cast turns a selection of -1 into a huge number, so this one comparison rejects both a
    // missing selection and one past the end.
    if (!sprites || unsigned(sprites->selected()) >= sprites->count())
        return;
    makeCurrent();
    // The question is opt-in: with the default of false the sprite is removed at once.
    if (iface().option(QStringLiteral("confirm_delete"), false).toBool()
        && QMessageBox::question(window(), KTranslator::instance()->trText(212),
                                 tr("Do you really want to delete the sprite?"), QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::Yes)
               != QMessageBox::Yes)
        return;
    sprites->remove(unsigned(sprites->selected()));
    q->spriteCountChanged();
}

void SpriteEditorPrivate::duplicate()
{
    if (!currentSprite)
        return;
    makeCurrent();
    currentSprite->duplicate();
    sprites->setSelected(unsigned(sprites->selected()) + 1);
    q->spriteCountChanged();
}

// Replaces the image of the selected sprite with one from a file. Loading comes before the crop
// question, so an unreadable file is reported without asking anything; the palette is settled
// afterwards in setSpriteImage().
void SpriteEditorPrivate::openImg()
{
    if (!currentSprite)
        return;
    makeCurrent();
    const QString file = getOpenFileName(window(), KTranslator::instance()->trText(213), startFolder(),
                                         imageOpenFilter(iface()));
    if (file.isEmpty())
        return;
    storeFolder(file);
    QImage image;
    loadNonCroppedImage(file, &image);
    if (image.isNull()) {
        QMessageBox::warning(window(), iface().trText(2), iface().trText(3).arg(file), QMessageBox::Ok);
        return;
    }
    if (QMessageBox::question(window(), KTranslator::instance()->trText(217), tr("Do you want to crop the image?"),
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        == QMessageBox::Yes)
        cropImage(image, nullptr, 0);
    q->setSpriteImage(image);
    selPosChanged(sprites->selected());
}

// Writes the merged canvas layers, and the offset if it was moved, back into the current sprite.
void SpriteEditorPrivate::saveImg()
{
    if (!currentSprite)
        return;
    makeCurrent();
    QImage image = canvas().mergeLayers(nullptr);
    // An opaque merge of a 24-bit sprite stays 24-bit.
    if (currentSprite->imageInformation().format == QImage::Format_RGB32 && image.format() == QImage::Format_ARGB32
        && isOpaque(image))
        image = image.convertToFormat(QImage::Format_RGB32);
    // Offset and image are two separate writes. When both happen they are bracketed by
    // beginChange() and endChange() to form one change; the same flag must guard both calls so
    // that they stay paired.
    const bool moved = axis != currentSprite->offset();
    if (moved) {
        sprites->beginChange();
        currentSprite->setOffset(axis);
    }
    currentSprite->setImage(image, AskToShare);
    // Marked before endChange(), so the canvas already counts as saved when the bracket closes.
    canvas().undoStack().setClean();
    if (moved)
        sprites->endChange();
}

// Asks for a file name first and for the sprites second. One sprite is written under exactly the
// chosen name; several use it as a pattern, with the identifier added to each.
void SpriteEditorPrivate::saveImgAs()
{
    if (!currentSprite)
        return;
    makeCurrent();
    const QString chosen = getSaveFileName(window(), KTranslator::instance()->trText(215), startFolder(),
                                           QLatin1String(imageFileExtension(ImageSaveFilters)));
    if (chosen.isEmpty())
        return;
    storeFolder(chosen);
    // exec() runs a nested event loop in which the dialog may be destroyed. The QPointer then
    // becomes null, which is why it is tested again after exec() and before release().
    QPointer<ItemsDialog> dialog = iface().itemsDialog(window(), "spr_saveimgas", KTranslator::instance()->trText(215),
                                                       sprites, sprites->selected());
    if (!dialog)
        return;
    const bool accepted = dialog->exec() == QDialog::Accepted && dialog;
    // The rows are fetched before release(), while the dialog can still be asked.
    const QModelIndexList rows = accepted ? dialog->selected() : QModelIndexList();
    if (dialog)
        dialog->release();
    if (rows.isEmpty())
        return;
    const QFileInfo target(chosen);
    const QByteArray format = fileExtension(chosen);
    const auto write = [&format](const QString& path, const QImage& image) {
        return FileSystemArchive::writeWhole(path, [&](QIODevice* device) {
            return saveImage(device, format.constData(), image);
        });
    };
    QStringList failed;
    if (rows.size() == 1) {
        const Sprite* sprite = sprites->at(unsigned(rows.first().row()));
        if (sprite && !write(chosen, sprite->image()))
            failed << chosen;
    } else {
        ProgressProvider* provider = iface().progressProvider();
        ProgressStats* job = provider ? provider->create(KTranslator::instance()->trText(215), true) : nullptr;
        if (job)
            job->setMaximum(unsigned(rows.size()));
        for (const QModelIndex& row : rows) {
            const Sprite* sprite = sprites->at(unsigned(row.row()));
            if (sprite) {
                // Choosing hero.png for a sprite with the identifier "3,1" gives hero_3-1.png in
                // the same folder. Only the last suffix is split off, so hero.big.png gives
                // hero.big_3-1.png.
                const QString path =
                    QStringLiteral("%1/%2_%3.%4")
                        .arg(target.absolutePath(), target.completeBaseName(),
                             sprite->property(s_identifier).toString().replace(QLatin1Char(','), QLatin1Char('-')),
                             target.suffix());
                if (!write(path, sprite->image()))
                    failed << path;
            }
            // Cancelling takes effect between files: those already written stay, and failures so
            // far are still reported below.
            if (job) {
                job->incrementValue();
                if (job->wasCancelled())
                    break;
            }
        }
    }
    if (!failed.isEmpty())
        reportFailure(KTranslator::instance()->trText(215), failed);
}

// Copies sprites from another open project into this set, resolving name conflicts as chosen in
// the dialog. At least two projects must be open, since one of them is the destination.
void SpriteEditorPrivate::projImport()
{
    if (!sprites || iface().projectCount() < 2) {
        QMessageBox::warning(window(), tr("Warning"), tr("You can't import from the destination project!"),
                             QMessageBox::Ok, QMessageBox::Ok);
        return;
    }
    makeCurrent();
    SprImportInfo info;
    if (!runModal(new SprImport(&iface(), sprites->palettes()), [&info](SprImport& dialog) { info = dialog.getInfo(); }))
        return;
    auto* source = info.project ? dynamic_cast<Sprites*>(info.project->file(Project::Sprites)) : nullptr;
    if (!source)
        return;
    // Kept apart from position, which moves on with each insert, so that the first new sprite can
    // be selected at the end.
    const unsigned start = sprites->count() == 0 ? 0 : unsigned(sprites->selected()) + 1;
    unsigned position = start;
    sprites->beginChange();
    // Modes from 2 upwards refer to a palette. Without one, or with a lower mode, the sprite gets
    // its own: mode 3 with a null palette becomes OwnPalette.
    Palette* palette = info.paletteMode >= 2 ? info.palette : nullptr;
    const Sprite::PaletteMode mode =
        info.paletteMode >= 2 && palette ? Sprite::PaletteMode(info.paletteMode) : Sprite::OwnPalette;
    int replaced = 0;
    int inserted = 0;
    for (const ImportItem& item : info.items) {
        const Sprite* from = source->at(item.index);
        if (!from || from->isEmpty()) {
            QMessageBox::warning(
                window(), iface().trText(2),
                iface().trText(4).arg(QStringLiteral("sprite"), QString::number(item.index), info.project->name()));
            continue;
        }
        Sprite* target = nullptr;
        const auto insertNew = [&] {
            Sprite* made = sprites->insert(position++, QVariant(), QImage(), Share);
            if (made)
                ++inserted;
            return made;
        };
        // AddAsIs never searches, so equal names may end up side by side. The other modes search
        // again for each item, because earlier inserts shift the indexes behind them.
        const int found = info.conflict == ImportInfo::AddAsIs ? -1 : sprites->find(0, item.name);
        if (info.conflict == ImportInfo::AddAsIs || found < 0) {
            target = insertNew();
        } else if (info.conflict == ImportInfo::Skip) {
            continue;
        } else if (info.conflict == ImportInfo::Replace) {
            target = sprites->at(unsigned(found));
            // This branch is reached when the mode is neither AddAsIs, Skip nor Replace. Answering
            // No does not drop the item; it is inserted as a new sprite next to the existing one.
            ++replaced;
        } else if (QMessageBox::question(window(), tr("Conflict resolution!"),
                                         tr("Sprite '%1' already exists, do you want to replace it?").arg(item.name),
                                         QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
                   == QMessageBox::Yes) {
            target = sprites->at(unsigned(found));
            ++replaced;
        } else {
            target = insertNew();
        }
        // A failed insert gives no target to write into.
        if (!target)
            continue;
        // The loop runs over the target's property names, so a property that only the source has
        // is not carried over.
        for (const QString& property : target->propertyNames())
            target->setProperty(property, from->property(property));
        // Must come after the loop, which may have copied the source's own identifier; the name
        // from the import list has the last word.
        target->setProperty(s_identifier, item.name);
        target->setImage(from->image(), false, mode, palette, Share);
    }
    sprites->endChange();
    // Replacing alone leaves the selection where it was, but the shown sprite may be among those
    // replaced, so it is reloaded instead.
    if (inserted > 0) {
        sprites->setSelected(start);
        q->spriteCountChanged();
    } else if (currentSprite) {
        reloadSelected();
    }
    // Replaced and inserted sprites are counted together: 1 replaced and 2 inserted are reported
    // as 3.
    const int count = replaced + inserted;
    QMessageBox::information(window(), KTranslator::instance()->trText(154),
                             count ? tr("%n new sprite(s) were imported!", nullptr, count) : tr("No new sprite imported!"),
                             QMessageBox::Ok);
}

void SpriteEditorPrivate::splitRGB()
{
    if (!currentSprite)
        return;
    makeCurrent();
    currentSprite->splitRGB();
    q->spriteCountChanged();
}

// Gives the selected sprite a new image. An image whose colour table already equals the sprite's
// palette goes in directly; otherwise the palette dialog decides how its colours are mapped.
void SpriteEditor::setSpriteImage(const QImage& image)
{
    Sprites* set = d->sprites;
    Sprite* target = set && set->selected() >= 0 ? set->at(unsigned(set->selected())) : nullptr;
    if (!target)
        return;
    if (matchesPalette(image, target->palette())) {
        target->setImage(image, AskToShare);
    } else {
        Palettes* palettes = set->palettes();
        PalDlg::Info info;
        // Dismissing the dialog does not drop the image: it is set with a palette of its own, not
        // reversed, and with the sprite's present palette, or index 0, passed along.
        if (!runModal(new PalDlg(d->window(), palettes, 0), [&info](PalDlg& dialog) { info = dialog.getInfo(); })) {
            info.mode = Sprite::OwnPalette;
            info.reversed = false;
            info.palette = target->palette() ? int(target->palette()->index()) : 0;
        }
        // A negative index from the dialog is raised to 0 before the conversion to unsigned, where
        // it would become a huge number.
        Palette* palette = palettes ? palettes->at(unsigned(qMax(0, info.palette))) : nullptr;
        target->setImage(image, info.reversed, Sprite::PaletteMode(info.mode), palette, AskToShare);
    }
    // The set's selection and the sprite shown in the editor are separate pointers, so the canvas
    // is reloaded only when they agree.
    if (target == d->currentSprite)
        d->reloadSelected();
}

} // namespace KV
