/*
 * Moves animations between the edited list and files or other projects, and builds frames and
 * animations from sprites chosen in the thumbnails. The file actions ask for a name, remember its
 * folder for the next dialog, then hand the work to the editor or to an extension picked by file
 * name and engine. A project import first copies the animations while collecting the identifiers
 * their frames use, then brings in the sprites the target does not have yet. Edits made to the
 * lists here are bracketed by beginChange and endChange, and the bracket must be closed on each
 * path that opened it.
 */
#include "kv/animeditor/animationeditor_p.h"

#include "kv/animeditor/animimportdlg.h"
#include "kv/animeditor/gifdialog.h"
#include "kv/code/animationcode.h"
#include "kv/code/animations.h"
#include "kv/code/contactboxescode.h"
#include "kv/code/framecode.h"
#include "kv/core/interface.h"
#include "kv/core/ktranslator.h"
#include "kv/core/progressprovider.h"
#include "kv/core/progressstats.h"
#include "kv/engineapi/engine.h"
#include "kv/extension/animationexporterextension.h"
#include "kv/extension/animationimporterextension.h"
#include "kv/media/sprite.h"
#include "kv/media/sprites.h"
#include "kv/project/parentproject.h"
#include "kv/project/project.h"
#include "kv/thumbnails/thumbnailseditor.h"
#include "kv/widgets/filedialogs.h"
#include "kv/widgets/itemsdialog.h"

#include <QFileInfo>
#include <QMessageBox>

#include <memory>

namespace KV {

namespace {

// GIF files and animation files remember separate folders; export and import of animations share
// the second one.
const QString s_gifPath = QStringLiteral("gif_path");
const QString s_animPath = QStringLiteral("anim_path");
const QString s_identifier = QStringLiteral("Identifier");

QWidget* window(const AnimationEditor* editor)
{
    return editor->interface() ? editor->interface()->mainWindow() : nullptr;
}

// The project's value of `key`, else its "project_path"; the interface's options for a
// list without a project.
QString startFolder(const AnimationEditor* editor, const Animations* list, const QString& key)
{
    const Project* project = list->project();
    const Interface* iface = editor->interface();
    const auto read = [&](const QString& name) {
        return project ? project->option(name).toString() : iface->option(name, QVariant()).toString();
    };
    const QString folder = read(key);
    return folder.isEmpty() ? read(QStringLiteral("project_path")) : folder;
}

// Writes to the same place startFolder reads from: the project if the list has one, else the
// interface. For "/work/a/run.gif" the stored value is "/work/a".
void rememberFolder(AnimationEditor* editor, Animations* list, const QString& key, const QString& fileName)
{
    const QString folder = QFileInfo(fileName).absolutePath();
    if (Project* project = list->project())
        project->setOption(key, folder, true);
    else
        editor->interface()->setOption(key, folder);
}

QString engineIdentifier(const Interface* iface)
{
    const Engine* engine = iface->currentEngine();
    return engine ? engine->queryString(Engine::EngineName, 0) : QString();
}

// The result may be null when there is no progress provider, and it is handed to the extension as
// it is.
ProgressStats* progressJob(const Interface* iface, const QString& label)
{
    ProgressProvider* provider = iface->progressProvider();
    return provider ? provider->create(label, false) : nullptr;
}

// Null if the project or its parent is missing, which importAnimations treats as not sharing an
// engine.
const Engine* engineOf(const Project* project)
{
    return project && project->parent() ? project->parent()->engine() : nullptr;
}

// The source animation as the target's text when both files share an engine; else
// property by property, frame by frame, box by box.
void copyAnimation(const AnimationCode* source, AnimationCode* target, bool sameEngine, const QString& identifier)
{
    if (sameEngine) {
        target->setCode(source->code());
        // setCode brought the source's whole text, its identifier included, so the wanted
        // identifier has to be set afterwards.
        target->setProperty(s_identifier, identifier);
        return;
    }
    for (const QString& name : source->propertyNames())
        target->setProperty(name, source->property(name));
    for (const FrameCode* frame : source->frames()) {
        // 10 is only a starting delay. The properties are copied after it, so a delay among them
        // takes its place.
        FrameCode* copy = target->addFrame(10);
        if (!copy)
            continue;
        for (const QString& name : frame->propertyNames())
            copy->setProperty(name, frame->property(name));
        for (auto type : {ContactBoxCode::Attack, ContactBoxCode::Collision}) {
            const ContactBoxesCode* boxes = frame->contactBoxes(type);
            // The null test sits in the loop condition, so a frame without a list of this type
            // simply adds no boxes.
            for (unsigned i = 0; boxes && i < boxes->count(); ++i)
                copy->addContactBox(type, boxes->at(i)->rect());
        }
    }
}

} // namespace

void AnimationEditorPrivate::warnFileError(const QString& text) const
{
    const Interface* iface = editor->interface();
    QMessageBox::warning(window(editor), iface->trText(2), text, QMessageBox::Ok);
}

// Asks for the file name first and the GIF settings second; cancelling either writes nothing and
// leaves the remembered folder alone. The folder is stored before writing, so it is kept even if
// the write fails.
void AnimationEditorPrivate::saveGIF()
{
    makeActive();
    forceStop();
    const QString title = KTranslator::instance()->trText(134);
    if (!currentAnimation || !currentAnimation->frameCount()) {
        QMessageBox::warning(window(editor), title, tr("You can't save an empty animation as GIF."), QMessageBox::Ok);
        return;
    }
    const QString fileName = getSaveFileName(window(editor), title, startFolder(editor, animations, s_gifPath),
                                             tr("Graphics Interchange Format (*.gif)"));
    if (fileName.isEmpty())
        return;
    GIFDialog dialog(window(editor));
    if (dialog.exec() != QDialog::Accepted)
        return;
    rememberFolder(editor, animations, s_gifPath, fileName);
    if (!editor->saveGIF(currentAnimation, dialog.getScale(), dialog.getVelocity(), fileName))
        warnFileError(tr("Can't write the file '%1'!").arg(fileName));
}

void AnimationEditorPrivate::exportTo()
{
    makeActive();
    Interface* iface = editor->interface();
    if (!animations || !iface)
        return;
    const QString engine = engineIdentifier(iface);
    const QString filter = AnimationFileExtension::filter(Extension::TypeAnimationExporter, engine);
    // An empty filter means there is no file type to offer for this engine, so the action ends
    // before any dialog opens.
    if (filter.isEmpty())
        return;
    const QString title = KTranslator::instance()->trText(152);
    // The dialog is given back through release() and not deleted, and the smart pointer does this
    // on every return path. It stays alive past exec because its selected rows are read later.
    const std::unique_ptr<ItemsDialog, void (*)(ItemsDialog*)> dialog(
        iface->itemsDialog(window(editor), "anim_export", title, animations, int(animations->selected())),
        [](ItemsDialog* made) { made->release(); });
    if (!dialog || dialog->exec() != QDialog::Accepted)
        return;
    const QString fileName = getSaveFileName(window(editor), title, startFolder(editor, animations, s_animPath), filter);
    if (fileName.isEmpty())
        return;
    rememberFolder(editor, animations, s_animPath, fileName);
    const QModelIndexList rows = dialog->selected();
    QVector<AnimationCode*> chosen;
    // The whole list's size is the upper bound, so the vector does not grow while rows are added.
    chosen.reserve(int(animations->count()));
    for (const QModelIndex& row : rows) {
        if (AnimationCode* animation = animations->at(unsigned(row.row())))
            chosen << animation;
    }
    // The static_cast relies on the lookup being asked for exporters only. A null result stays
    // null and is tested next.
    auto* exporter = static_cast<AnimationExporterExtension*>(
        AnimationFileExtension::forFile(Extension::TypeAnimationExporter, fileName, engine));
    if (!exporter)
        return;
    if (!exporter->exportAnimations(chosen, fileName, progressJob(iface, tr("Exporting animations..."))))
        warnFileError(tr("Can't write the file '%1'!").arg(fileName));
}

void AnimationEditorPrivate::importFrom()
{
    makeActive();
    Interface* iface = editor->interface();
    if (!animations || !iface)
        return;
    const QString engine = engineIdentifier(iface);
    const QString filter = AnimationFileExtension::filter(Extension::TypeAnimationImporter, engine);
    if (filter.isEmpty())
        return;
    const QString fileName = getOpenFileName(window(editor), KTranslator::instance()->trText(153),
                                             startFolder(editor, animations, s_animPath), filter);
    if (fileName.isEmpty())
        return;
    rememberFolder(editor, animations, s_animPath, fileName);
    auto* importer = static_cast<AnimationImporterExtension*>(
        AnimationFileExtension::forFile(Extension::TypeAnimationImporter, fileName, engine));
    if (!importer)
        return;
    const bool imported = importer->importAnimations(fileName, animations, progressJob(iface, tr("Importing animations...")));
    // Also after a failure: the importer may have added some before it stopped.
    editor->animationCountChanged();
    if (!imported)
        warnFileError(iface->trText(3).arg(fileName));
}

// Runs the import in two stages. Sprites follow only if at least one animation was imported, the
// dialog asked for them and this editor has a sprite list.
void AnimationEditorPrivate::projImport()
{
    makeActive();
    forceStop();
    Interface* iface = editor->interface();
    if (!iface || !animations)
        return;
    // With a single project open there is no other one to import from.
    if (iface->projectCount() < 2) {
        QMessageBox::warning(window(editor), tr("Warning"), tr("You can't import from the destination project!"),
                             QMessageBox::Ok);
        return;
    }
    AnimImportDlg dialog(iface);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const AnimImportInfo info = dialog.getInfo();
    // The cast also checks the file's type: the result is null without a project or when its file
    // is not an animation list.
    const Animations* source =
        info.project ? dynamic_cast<const Animations*>(info.project->file(Project::Animations)) : nullptr;
    if (!source)
        return;
    QList<QVariant> spriteIds;
    const unsigned imported = importAnimations(info, *source, spriteIds);
    if (imported && info.importSprites && sprites && !spriteIds.isEmpty())
        importSprites(*info.project, spriteIds);
    const QString title = KTranslator::instance()->trText(154);
    QMessageBox::information(window(editor), title,
                             imported ? tr("%n animation(s) were imported!", nullptr, int(imported))
                                      : tr("No animation imported!"),
                             QMessageBox::Ok);
}

// Inserts new animations after the selected one and overwrites existing ones in place. With five
// animations and row 2 selected, first is 3; two insertions move position to 5, and with one
// replacement the result is 1 + (5 - 3) = 3. Identifiers of the frames' sprites are added to
// spriteIds without duplicates.
unsigned AnimationEditorPrivate::importAnimations(const ImportInfo& info, const Animations& source,
                                                  QList<QVariant>& spriteIds)
{
    const bool sameEngine = engineOf(info.project) && engineOf(info.project) == engineOf(animations->project());
    const unsigned first = animations->count() ? animations->selected() + 1 : 0;
    unsigned position = first;
    unsigned replaced = 0;
    const auto insert = [&](const QString& identifier) {
        AnimationCode* made = animations->insert(position, identifier);
        ++position;
        return made;
    };
    animations->beginChange();
    for (const ImportItem& item : info.items) {
        // The dialog's index is checked against the source list, and an item that no longer fits
        // is passed over silently.
        const AnimationCode* animation = item.index < source.count() ? source.at(item.index) : nullptr;
        if (!animation)
            continue;
        AnimationCode* target = nullptr;
        // AddAsIs does not search at all, so it can add a second animation with an identifier
        // already in the list.
        const int found = info.conflict == ImportInfo::AddAsIs ? -1 : animations->find(0, item.name);
        if (found < 0) {
            target = insert(item.name);
        } else if (info.conflict == ImportInfo::Skip) {
            continue;
        } else if (info.conflict == ImportInfo::Replace || askReplace(item.name)) {
            target = animations->at(unsigned(found));
            ++replaced;
        } else {
            target = insert(item.name);
        }
        if (target)
            copyAnimation(animation, target, sameEngine, item.name);
        // Reached only for items that were not skipped, so sprites used solely by skipped
        // animations are not requested.
        for (const FrameCode* frame : animation->frames()) {
            const QVariant id = frame->property(s_identifier);
            if (!spriteIds.contains(id))
                spriteIds << id;
        }
    }
    const unsigned imported = replaced + (position - first);
    if (imported)
        animations->setSelected(first);
    animations->endChange();
    return imported;
}

bool AnimationEditorPrivate::askReplace(const QString& identifier) const
{
    return QMessageBox::question(window(editor), tr("Conflict resolution!"),
                                 tr("Animation '%1' already exists, do you want to replace it?").arg(identifier),
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
           == QMessageBox::Yes;
}

// Copies sprites by identifier. One not found in the source is passed over, an empty one is
// reported and left out, and one the target already has is kept as it stands there.
void AnimationEditorPrivate::importSprites(const Project& from, const QList<QVariant>& spriteIds)
{
    const Sprites* source = dynamic_cast<const Sprites*>(from.file(Project::Sprites));
    if (!source)
        return;
    const Interface* iface = editor->interface();
    bool opened = false;
    for (const QVariant& id : spriteIds) {
        const int row = source->find(0, id);
        const Sprite* original = row >= 0 ? source->at(unsigned(row)) : nullptr;
        if (!original)
            continue;
        if (original->isEmpty()) {
            QMessageBox::warning(window(editor), iface->trText(2),
                                 iface->trText(4).arg(tr("sprite")).arg(original->index()).arg(from.name()),
                                 QMessageBox::Ok, QMessageBox::NoButton);
            continue;
        }
        if (sprites->find(0, id) >= 0)
            continue;
        // The change block opens at the first sprite to be added. If there is none, the target
        // list sees neither beginChange nor endChange.
        if (!opened) {
            sprites->beginChange();
            opened = true;
        }
        Sprite* copy = sprites->add(QVariant(), QImage(), Share);
        if (!copy)
            continue;
        // The names come from the new sprite, so a property that only the original has is not
        // carried over.
        for (const QString& name : copy->propertyNames())
            copy->setProperty(name, original->property(name));
        copy->setImage(original->image(), false, Sprite::OwnPalette, nullptr, Share);
    }
    if (opened)
        sprites->endChange();
}

void AnimationEditorPrivate::addSel()
{
    if (thumbnails)
        addFrames(thumbnails->selected(), false);
}

void AnimationEditorPrivate::addAll()
{
    if (thumbnails)
        addFrames(thumbnails->all(), true);
}

// Inserts one frame per sprite after the selected frame and selects the last one inserted. With
// four frames, row 1 selected and three sprites, the rows are 2, 3 and 4, and row 4 ends up
// selected. evenNone lets an empty list through; position then stays at 2 and row 1 remains
// selected.
void AnimationEditorPrivate::addFrames(const QList<Sprite*>& chosen, bool evenNone)
{
    if (!currentAnimation || (chosen.isEmpty() && !evenNone))
        return;
    // The local pointer keeps the loop on the same animation even if currentAnimation changes
    // meanwhile.
    AnimationCode* animation = currentAnimation;
    animations->beginChange();
    unsigned position = animation->frameCount() ? animation->selectedFrame() + 1 : 0;
    for (Sprite* sprite : chosen) {
        if (FrameCode* frame = animation->insertFrame(position, 10))
            frame->setSprite(sprite);
        ++position;
    }
    animation->setSelectedFrame(position ? position - 1 : 0);
    animations->endChange();
}

void AnimationEditorPrivate::newAnim()
{
    if (thumbnails)
        newAnimation(thumbnails->selected(), false);
}

void AnimationEditorPrivate::newAnimAll()
{
    if (thumbnails)
        newAnimation(thumbnails->all(), true);
}

// With evenNone set, an empty sprite list still creates an animation, just without frames. That is
// how newAnimAll differs from newAnim, which needs a selection.
void AnimationEditorPrivate::newAnimation(const QList<Sprite*>& chosen, bool evenNone)
{
    if (!animations || (chosen.isEmpty() && !evenNone))
        return;
    QString identifier;
    QString name;
    int delay = 0;
    // Asked before the change block opens, so cancelling leaves the list untouched.
    if (!editor->newAnimationInformation(identifier, name, delay))
        return;
    Animations* list = animations;
    list->beginChange();
    // Follows the selected animation, or starts at 0 in an empty list, where there is no selected
    // row to count from.
    const unsigned position = list->count() ? list->selected() + 1 : 0;
    if (AnimationCode* animation = list->insert(position, identifier)) {
        animation->setName(name);
        for (Sprite* sprite : chosen) {
            if (FrameCode* frame = animation->addFrame(delay))
                frame->setSprite(sprite);
        }
        list->setSelected(position);
    }
    // Placed outside the if, so the block is closed even when insert returns null.
    list->endChange();
}

} // namespace KV
