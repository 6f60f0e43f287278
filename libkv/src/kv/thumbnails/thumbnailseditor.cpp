/*
 * Runs the side pane of sprite thumbnails: the constructor declares the list view, four action
 * buttons and the save button to the interface. An editor hands over its set and actions through
 * setFiles(), which leads by way of filesChanged() and update() to the model; the model then calls
 * back for the set and its thumbnails. The enabled signal follows the number of rows and switches
 * the save action. Saving writes the selected thumbnails' sprites at full size and can be
 * cancelled through the progress signal.
 */
#include "thumbnailseditor.h"

#include "kv/archive/filesystemarchive.h"
#include "kv/core/interface.h"
#include "kv/core/ktranslator.h"
#include "kv/image/imagefile.h"
#include "kv/media/sprite.h"
#include "kv/media/sprites.h"
#include "kv/project/project.h"
#include "kv/thumbnails/thumbnailseditor_p.h"
#include "kv/widgets/control.h"
#include "kv/widgets/filedialogs.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFileInfo>
#include <QListView>
#include <QMessageBox>
#include <QToolButton>

namespace KV {

namespace {

// Ends with a null pointer because no count is passed along with the array.
const char* const s_saveEditors[] = {"sprites", "animations", nullptr};
const QString s_sizeOption = QStringLiteral("thumb_size");
const QString s_pathOption = QStringLiteral("spr_path");

} // namespace

ThumbnailsEditorPrivate::ThumbnailsEditorPrivate(Interface& interface, ThumbnailsEditor* editor)
    : interface(&interface), q(editor)
{
    // The head is extended to a list view record and passed on as a plain declaration. That record
    // is a temporary, so it exists only for the duration of the control() call.
    const WidgetControl head = WidgetControl::make(Control::ListView);
    view = qobject_cast<QAbstractItemView*>(interface.control(
        QStringLiteral("thumb_view"), WidgetControl::ListView::make(head, 1, true, true).declaration()));
    if (auto* list = qobject_cast<QListView*>(view)) {
        // update() passes the same option to the engine, so the icon area and the pixmaps agree in
        // size.
        const int size = interface.option(s_sizeOption, QVariant()).toInt();
        list->setIconSize(QSize(size, size));
        list->setUniformItemSizes(true);
        list->setSpacing(4);
    }
    if (view)
        view->setModel(&model);
    // The buttons start without an action; setFiles() finds them again under the same names,
    // thumb_action1 to thumb_action4.
    for (int i = 1; i <= 4; ++i)
        interface.control(QStringLiteral("thumb_action%1").arg(i), Control::actionButton(nullptr));
    QAction* saveAction = interface.action(s_saveEditors, QStringLiteral("thumb_save"), KTranslator::instance(), 293,
                                           false, this, SLOT(save()), SIGNAL(enabled(bool)), false);
    interface.control(QStringLiteral("thumb_save"), Control::actionButton(saveAction));
}

void ThumbnailsEditorPrivate::save()
{
    const QModelIndexList rows = view ? view->selectionModel()->selectedIndexes() : QModelIndexList();
    if (!sprites || rows.isEmpty())
        return;
    Project* project = sprites->project();
    const QString start = project ? project->option(s_pathOption, QVariant()).toString() : QString();
    const QString chosen = getSaveFileName(interface->mainWindow(), tr("Save sprites"), start,
                                           QString::fromLatin1(imageFileExtension(ImageSaveFilters)));
    if (chosen.isEmpty())
        return;
    const QFileInfo target(chosen);
    // The folder is remembered before anything is written, so it is kept even if saving fails or
    // is cancelled.
    if (project)
        project->setOption(s_pathOption, target.absolutePath(), true);
    // Receivers of the progress signal set this through the pointer, which is valid only during
    // save(). It is read after each file.
    bool cancel = false;
    const auto total = unsigned(rows.size());
    emit q->onSaveProgress(0, total, &cancel);
    const QByteArray format = target.suffix().toUpper().toLatin1();
    unsigned done = 0;
    QStringList failed;
    for (const QModelIndex& row : rows) {
        const ThumbnailsEditor::Thumbnail& thumbnail = model.thumbnails.at(row.row());
        // Choosing hero.png with a caption of 12 gives hero_12.png. The caption is added even when
        // a single image is selected.
        const QString path = QStringLiteral("%1/%2_%3.%4")
                                 .arg(target.absolutePath(), target.completeBaseName(), thumbnail.text, target.suffix());
        const QImage image = thumbnail.sprite->image();
        // A failed file does not stop the others; all failures are gathered into one warning at
        // the end.
        if (!FileSystemArchive::writeWhole(path, [&](QIODevice* device) { return saveImage(device, format.constData(), image); }))
            failed << QDir::toNativeSeparators(path);
        emit q->onSaveProgress(++done, total, &cancel);
        if (cancel)
            break;
    }
    if (!failed.isEmpty())
        QMessageBox::warning(interface->mainWindow(), tr("Save sprites"),
                             tr("These files could not be written:\n%1").arg(failed.join(QLatin1Char('\n'))));
}

ThumbnailsEditor::ThumbnailsEditor(Interface& interface) : d(new ThumbnailsEditorPrivate(interface, this)) {}

ThumbnailsEditor::~ThumbnailsEditor() = default;

const char* ThumbnailsEditor::name() const
{
    return "thumbnails";
}

QString ThumbnailsEditor::displayName() const
{
    return KTranslator::instance()->trText(284);
}

bool ThumbnailsEditor::isModified() const
{
    return false;
}

// Takes the normal route with a null set and four null actions, so the buttons are hidden and the
// model is emptied in one go.
void ThumbnailsEditor::deactivate()
{
    m_active = false;
    QAction* none[4] = {};
    setFiles(nullptr, none);
}

void ThumbnailsEditor::filesChanged(Sprites*)
{
    update();
}

void ThumbnailsEditor::setFiles(Sprites* sprites, QAction** actions)
{
    for (int i = 0; i < 4; ++i) {
        auto* button = qobject_cast<QToolButton*>(d->interface->control(QStringLiteral("thumb_action%1").arg(i + 1)));
        if (!button)
            continue;
        // A null action hides the button but leaves its former default action in place.
        if (actions[i])
            button->setDefaultAction(actions[i]);
        button->setVisible(actions[i] != nullptr);
    }
    // Must be stored before filesChanged(), because the rebuild reads the set back through
    // sprites().
    d->sprites = sprites;
    // Still reflects the rows of the previous set; update() emits again after the rebuild.
    emit d->enabled(d->model.rowCount() > 0);
    filesChanged(sprites);
}

void ThumbnailsEditor::update()
{
    d->model.update(d->interface->option(s_sizeOption, QVariant()).toInt(), this);
    emit d->enabled(d->model.rowCount() > 0);
}

Sprites* ThumbnailsEditor::sprites() const
{
    return d->sprites;
}

QList<Sprite*> ThumbnailsEditor::selected() const
{
    QList<Sprite*> out;
    if (!d->view)
        return out;
    // View rows index the thumbnails directly, which holds only while the view shows this model
    // without a sorting or filtering proxy.
    for (const QModelIndex& index : d->view->selectionModel()->selectedIndexes())
        out << d->model.thumbnails.at(index.row()).sprite;
    return out;
}

QList<Sprite*> ThumbnailsEditor::all() const
{
    QList<Sprite*> out;
    for (const Thumbnail& thumbnail : d->model.thumbnails)
        out << thumbnail.sprite;
    return out;
}

} // namespace KV
