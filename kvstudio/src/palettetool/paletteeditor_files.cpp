/*
 * Moves colours and images between the dialog, the disk and the sprite archive. Opened palettes
 * land in curPal and opened pictures in curImg; saving goes through writeFile(), which replaces a
 * file only after a complete write. The file dialogs start in the folder from startPath(), and
 * storePath() records the new one as soon as a file is chosen. genPal() and insPal() run over many
 * files through eachImage() and report their failures together at the end. The commits write into
 * the archive and do nothing without `sprites`.
 */
#include "paletteeditor.h"
#include "ui_paletteeditor.h"

#include "shell/eengine.h"
#include "shell/names.h"
#include "shell/translation.h"
#include "widgets/eprogress.h"

#include "kv/archive/filesystemarchive.h"
#include "kv/core/interface.h"
#include "kv/core/names.h"
#include "kv/image/colorquantizer.h"
#include "kv/image/imagefile.h"
#include "kv/image/imageprocessing.h"
#include "kv/image/paletteobject.h"
#include "kv/media/palette.h"
#include "kv/media/palettes.h"
#include "kv/media/sprites.h"
#include "kv/paletteeditor/paletteeditor.h"
#include "kv/paletteeditor/palettewidget.h"
#include "kv/project/parentproject.h"
#include "kv/project/project.h"
#include "kv/spriteeditor/spriteeditor.h"
#include "kv/widgets/eimagewidget.h"
#include "kv/widgets/filedialogs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>

#include <algorithm>
#include <functional>

namespace {

QString allSupported()
{
    return Translation::Unit::instance()->trText(7);
}

QString filter(KV::ImageExtensionType all, KV::ImageExtensionType each)
{
    // The parts are joined without separators, so each must bring its own.
    return allSupported() + QLatin1String(KV::imageFileExtension(all)) + QLatin1String(KV::imageFileExtension(each));
}

QString paletteOpenFilter()
{
    return filter(KV::PaletteFilterAll, KV::PaletteOpenFilters);
}

QString imageOpenFilter()
{
    return filter(KV::ImageFilterAll, KV::ImageOpenFilters);
}

// Reads an image of the file's suffix format; null when it cannot be opened or read.
QImage readImage(const QString& path)
{
    QImage image;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        KV::loadImage(&file, KV::fileExtension(path).constData(), image);
    return image;
}

// A safe save: the file keeps its old content unless `write` succeeds and the new content
// takes its place.
bool writeFile(const QString& path, const std::function<bool(QIODevice*)>& write)
{
    // An opened device ends in exactly one of discardFile() or closeFile(). The result of
    // closeFile() counts too, because putting the new content in place can still fail.
    KV::Archive* disk = KV::FileSystemArchive::instance();
    QIODevice* device = disk->openFile(path, QIODevice::WriteOnly);
    if (!device)
        return false;
    if (!write(device)) {
        disk->discardFile(device);
        return false;
    }
    return disk->closeFile(device);
}

bool writeImage(const QString& path, const QImage& image)
{
    // Held in a variable so that constData() stays valid while the lambda runs.
    const QByteArray format = KV::fileExtension(path);
    return writeFile(path, [&](QIODevice* device) { return KV::saveImage(device, format.constData(), image); });
}

} // namespace

QString PaletteEditor::startPath(const char* key) const
{
    // m_project may be null when there is no archive, so it is touched only past this check. A
    // project with no stored folder yet starts at its own path.
    if (!sprites)
        return QString();
    const QString stored = m_project->option(QLatin1String(key)).toString();
    return stored.isEmpty() ? m_project->option(QLatin1String(KV::Names::projectPath)).toString() : stored;
}

QString PaletteEditor::palPath() const
{
    return startPath(KVS::Names::palPath);
}

QString PaletteEditor::imgPath() const
{
    return startPath(KVS::Names::sprPath);
}

void PaletteEditor::storePath(const char* key, const QString& file) const
{
    // absolutePath() drops the file name: /a/b/c.pal is stored as /a/b.
    if (sprites)
        m_project->setOption(QLatin1String(key), QFileInfo(file).absolutePath(), true);
}

bool PaletteEditor::ask(const QString& title, const QString& text)
{
    // No is the default button, so pressing Enter declines, and any answer but Yes counts as no.
    return QMessageBox::question(this, title, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
           == QMessageBox::Yes;
}

void PaletteEditor::reportUnreadable(const QStringList& files)
{
    const Translation::Unit* texts = Translation::Unit::instance();
    QStringList lines;
    for (const QString& file : files)
        lines << texts->trText(3).arg(QDir::toNativeSeparators(file));
    QMessageBox::warning(this, texts->trText(2), lines.join(QLatin1Char('\n')));
}

void PaletteEditor::reportUnwritable(const QStringList& files)
{
    QStringList lines;
    for (const QString& file : files)
        lines << tr("The file '%1' can't be written!").arg(QDir::toNativeSeparators(file));
    QMessageBox::warning(this, tr("Save file error!"), lines.join(QLatin1Char('\n')));
}

void PaletteEditor::open()
{
    const QString file = KV::getOpenFileName(this, tr("Open palette"), palPath(), paletteOpenFilter());
    if (file.isEmpty())
        return;
    storePath(KVS::Names::palPath, file);
    // Taken off before loading, so that the controls don't keep a preview of the old colours.
    resetEffect(true, true);
    QFile device(file);
    if (!device.open(QIODevice::ReadOnly) || !curPal->palette()->fromFile(&device, KV::fileExtension(file).constData())) {
        reportUnreadable({file});
        return;
    }
    // An image gives its colours and shows in the view, which the palette then recolours.
    const QImage image = readImage(file);
    // A file that gives colours but no picture leaves the view as it was. Otherwise the palette
    // just read is put on the view, whether or not the mask is on.
    if (!image.isNull()) {
        curImg->setImage(image);
        KV::RGBA colours[256];
        curPal->palette()->toPalette(colours);
        updateMask(colours, true);
    }
}

void PaletteEditor::save()
{
    const QString file = KV::getSaveFileName(this, tr("Save palette"), palPath(), KV::paletteSaveFilters());
    if (file.isEmpty())
        return;
    storePath(KVS::Names::palPath, file);
    const QByteArray format = KV::fileExtension(file);
    const KV::PaletteObject* palette = curPal->palette();
    // The palette is written as it stands: resetEffect() isn't called, so a slider preview that is
    // on goes into the file.
    if (!writeFile(file, [&](QIODevice* device) { return palette->toFile(device, format.constData()); }))
        reportUnwritable({file});
}

void PaletteEditor::openImg()
{
    const QString file = KV::getOpenFileName(this, tr("Open image"), imgPath(), imageOpenFilter());
    if (file.isEmpty())
        return;
    storePath(KVS::Names::sprPath, file);
    const QImage image = readImage(file);
    if (image.isNull())
        reportUnreadable({file});
    const bool indexed = image.format() == QImage::Format_Indexed8;
    if (indexed && ask(tr("Open palette"), tr("This image is color indexed. Do you want to load the palette?"))) {
        resetEffect(true, true);
        KV::RGBA colours[256];
        // A table can be shorter than 256: with 16 colours, entries 16 to 255 stay opaque black.
        std::fill(std::begin(colours), std::end(colours), KV::RGBA(0, 0, 0, 255));
        const QVector<QRgb> table = image.colorTable();
        for (int i = 0; i < std::min(table.size(), 256); ++i)
            colours[i] = KV::RGBA(table[i]);
        curPal->palette()->fromPalette(colours);
    }
    curImg->setImage(image);
    if (!indexed
        && ask(tr("Generete optimized palette?"),
               tr("This image isn't indexed. Do you want to generate an optimized palette for it?"))) {
        // The order matters: optPal() builds the palette from the image set above, and adaptImg()
        // then redraws that image with it.
        optPal();
        adaptImg();
        curPal->flatten();
    }
}

QImage PaletteEditor::imageToSave() const
{
    QImage image = curImg->displayedImage();
    // The mask colour is for the eye only: the file gets the palette's own colours.
    if (ui->mask->isChecked() && image.format() == QImage::Format_Indexed8) {
        QVector<QRgb> table(256);
        for (int i = 0; i < 256; ++i)
            table[i] = curPal->palette()->table()[i].toArgb();
        // Setting the table detaches this copy, so the view goes on showing the mask.
        image.setColorTable(table);
    }
    return image;
}

void PaletteEditor::saveImg()
{
    const QString file = KV::getSaveFileName(this, tr("Save image"), imgPath(),
                                             QLatin1String(KV::imageFileExtension(KV::ImageSaveFilters)));
    if (file.isEmpty())
        return;
    storePath(KVS::Names::sprPath, file);
    if (!writeImage(file, imageToSave()))
        reportUnwritable({file});
}

// Cancelling is looked at after each visit: the current file is finished, at least the first one
// is handled, and what earlier visits did stays done.
void PaletteEditor::eachImage(const QStringList& files, const QString& label, const std::function<void(const QString&)>& visit)
{
    EProgress progress(this, label, true);
    progress.setMaximum(unsigned(files.size()));
    for (const QString& file : files) {
        visit(file);
        progress.incrementValue();
        if (progress.wasCancelled())
            break;
    }
}

void PaletteEditor::genPal()
{
    resetEffect(true, true);
    const QStringList files = KV::getOpenFileNames(this, tr("Open image"), imgPath(), imageOpenFilter());
    if (files.isEmpty())
        return;
    storePath(KVS::Names::sprPath, files.first());
    // One quantizer takes in all the images visited, so they share the resulting palette. After a
    // cancel it is built from the files seen so far.
    KV::ColorQuantizer quantizer(256, 8);
    QStringList unreadable;
    eachImage(files, tr("Generating palette... please wait!"), [&](const QString& file) {
        const QImage image = readImage(file);
        if (image.isNull())
            unreadable << file;
        else
            quantizer.processImage(image);
    });
    KV::RGBA colours[256];
    quantizer.getColorTable(colours);
    curPal->palette()->fromPalette(colours);
    if (!unreadable.isEmpty())
        reportUnreadable(unreadable);
}

void PaletteEditor::insPal()
{
    const QStringList files = KV::getOpenFileNames(this, tr("Open image"), imgPath(), imageOpenFilter());
    if (files.isEmpty())
        return;
    storePath(KVS::Names::sprPath, files.first());
    QStringList unreadable;
    QStringList unwritable;
    // Each image is rewritten in place, in the format of its suffix. One that can't be read is
    // skipped and the rest go on; after a cancel, the files already rewritten stay changed.
    eachImage(files, tr("Inserting palette in the images... please wait!"), [&](const QString& file) {
        KV::RGBA colours[256];
        curPal->palette()->toPalette(colours);
        QImage image = readImage(file);
        if (image.isNull()) {
            unreadable << file;
            return;
        }
        KV::adaptImageToPalette(image, colours);
        if (!writeImage(file, image))
            unwritable << file;
    });
    if (!unreadable.isEmpty())
        reportUnreadable(unreadable);
    if (!unwritable.isEmpty())
        reportUnwritable(unwritable);
}

void PaletteEditor::commChanges()
{
    if (!sprites)
        return;
    KV::Palettes* palettes = sprites->palettes();
    const int index = ui->palSel->value();
    // palSel can stand at 0 with an empty palette list, so the index is checked against the count.
    if (index < 0 || unsigned(index) >= palettes->count())
        return;
    // The left palette is the one committed, whichever side is active.
    palettes->at(unsigned(index))->setColors(pal1->palette()->table(), KV::Share);
}

EEngine* PaletteEditor::currentEngine() const
{
    return EEngine::fromEngine(m_interface->currentEngine());
}

void PaletteEditor::afterPaletteAdded()
{
    // The last index is one less than the count: 5 palettes give a maximum of 4. An empty list
    // would give -1, so it is held at 0.
    ui->palSel->setMaximum(std::max(int(sprites->palettes()->count()) - 1, 0));
}

void PaletteEditor::commSprChanges()
{
    if (!sprites || unsigned(ui->imgSel->value()) >= sprites->count())
        return;
    const QImage image = curImg->displayedImage();
    // setSpriteImage() takes no index, so the target sprite is selected for the call and the
    // earlier selection put back afterwards. A negative remembered value comes back as 0.
    const int remembered = sprites->selected();
    sprites->setSelected(unsigned(ui->imgSel->value()));
    const EEngine* engine = currentEngine();
    // Without an engine or a sprite editor the image isn't written, but the selection is still
    // restored.
    if (auto* editor = engine ? dynamic_cast<KV::SpriteEditor*>(engine->editor(QStringLiteral("sprites"))) : nullptr)
        editor->setSpriteImage(image);
    sprites->setSelected(unsigned(std::max(remembered, 0)));
    afterPaletteAdded();
}

void PaletteEditor::saveNew()
{
    if (!sprites)
        return;
    const EEngine* engine = currentEngine();
    auto* editor = engine ? dynamic_cast<KV::PaletteEditor*>(engine->extraEditor(QStringLiteral("palettes"))) : nullptr;
    // The active palette is handed to the engine's palette editor; without one nothing is passed
    // on.
    if (editor) {
        KV::RGBA colours[256];
        curPal->palette()->toPalette(colours);
        editor->setPalette(colours);
    }
    afterPaletteAdded();
}
