/*
 * Edits a path through a file browse edit. createWidget() sets the filter and the base archive and
 * path from the options, and changed() passes each reported path on to emitChange().
 */
#include "filevalueedit.h"

#include "kv/archive/filesystemarchive.h"
#include "kv/filebrowse/filebrowseedit.h"

namespace KV {

void FileValueEdit::setValue(QWidget* widget, const QVariant& value) const
{
    load<FileBrowseEdit>(widget, [&value](FileBrowseEdit* edit) { edit->setValue(value.toString()); });
}

QWidget* FileValueEdit::createWidget(QWidget* parent, const QMap<QString, QVariant>& options)
{
    auto* edit = new FileBrowseEdit(parent);
    edit->setFilter(option(options, QStringLiteral("filter"), QStringLiteral("*.*")).toString());
    // Typed as Archive*, the type the result is cast to; a "baseArchive" option must hold an
    // Archive pointer too.
    Archive* fileSystem = FileSystemArchive::instance();
    auto* archive = static_cast<Archive*>(pointerOption(options, QStringLiteral("baseArchive"), fileSystem));
    edit->setBasePath(archive, option(options, QStringLiteral("basePath"), QString()).toString());
    connect(edit, &FileBrowseEdit::valueChanged, this, &FileValueEdit::changed);
    return edit;
}

void FileValueEdit::changed(const QString& value)
{
    emitChange(value);
}

} // namespace KV
