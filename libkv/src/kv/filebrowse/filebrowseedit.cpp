/*
 * A path field with a browse button and completion from the folder being typed. Any change of the
 * text, typed or set by code, runs through FileBrowseEditPrivate::changed(), which points the
 * completion model at the matching folder and then emits valueChanged(). The base path and filter
 * feed the same model but emit nothing. Browsing only sets the text, so it takes the same route.
 */
#include "filebrowseedit.h"

#include "kv/archive/filesystemarchive.h"
#include "kv/filebrowse/filebrowseedit_p.h"
#include "kv/models/filemodel.h"
#include "kv/widgets/filedialogs.h"

#include <QCompleter>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QToolButton>

namespace KV {

namespace {

// The folder part of a typed path followed by a slash, as completed entries begin.
QString completionPrefix(const QString& text)
{
    // "maps/a" gives "maps/", "/a" gives "/", and "a" gives "./".
    if (text.isEmpty())
        return QString();
    const int slash = text.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return QStringLiteral("./");
    if (slash == 0)
        return QStringLiteral("/");
    return text.left(slash + 1);
}

} // namespace

FileBrowseEdit::FileBrowseEdit(QWidget* parent)
    : QWidget(parent)
    , d(new FileBrowseEditPrivate(this))
    , m_edit(new QLineEdit(this))
    , m_filter(QStringLiteral("*.*"))
{
    auto* layout = new QHBoxLayout(this);
    layout->setSpacing(8);
    layout->setContentsMargins(0, 0, 0, 0);

    m_edit->setMinimumWidth(150);
    m_edit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_edit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[^<>:\"|?*]*")), m_edit));
    // textChanged also fires for setText(), which setValue() and browse() rely on to refresh the
    // model and notify listeners.
    connect(m_edit, &QLineEdit::textChanged, d.get(), &FileBrowseEditPrivate::changed);

    auto* completer = new QCompleter(d->m_model, this);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    // The popup shows the model's entries whatever is typed, so narrowing them is left to the
    // model.
    completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    m_edit->setCompleter(completer);

    d->m_button = new QToolButton(this);
    d->m_button->setText(QStringLiteral("..."));
    connect(d->m_button, &QToolButton::clicked, d.get(), &FileBrowseEditPrivate::browse);

    layout->addWidget(m_edit);
    layout->addWidget(d->m_button);
}

FileBrowseEdit::~FileBrowseEdit() = default;

QString FileBrowseEdit::value() const
{
    return m_edit->text();
}

void FileBrowseEdit::setFilter(const QString& filter)
{
    if (filter == m_filter)
        return;
    m_filter = filter;
    // Goes straight to the model, because updatePath() would stop early when the folder is
    // unchanged.
    d->updateModel();
}

void FileBrowseEdit::setBasePath(Archive* archive, const QString& basePath)
{
    if (archive == d->m_archive && basePath == m_basePath)
        return;
    d->m_archive = archive;
    m_basePath = basePath;
    d->updatePath(m_edit->text());
}

void FileBrowseEdit::setValue(const QString& value)
{
    m_edit->setText(value);
}

// Only stores the pointer, as the widget is still being constructed at this point.
FileBrowseEditPrivate::FileBrowseEditPrivate(FileBrowseEdit* browseEdit)
    : m_browseEdit(browseEdit)
    , m_model(new FileModel(this))
{
}

void FileBrowseEditPrivate::changed(const QString& value)
{
    updatePath(value);
    emit m_browseEdit->valueChanged(value);
}

void FileBrowseEditPrivate::updatePath(const QString& text)
{
    // With base "/p", "maps/a" lists "/p/maps", and so does "maps/", whose trailing slash marks
    // the text itself as the folder.
    const QString typed = m_browseEdit->m_basePath + QLatin1Char('/') + text;
    const QString folder = QDir::cleanPath(text.endsWith(QLatin1Char('/')) ? QDir(typed).absolutePath()
                                                                           : QFileInfo(typed).absolutePath());
    // The prefix follows every change: "" and "x" share a folder but not a prefix.
    m_model->setPrefix(completionPrefix(m_browseEdit->m_edit->text()));
    // Typing on within one folder ends here, so the folder is not listed again for each character.
    if (folder == m_path)
        return;
    m_path = folder;
    updateModel();
}

void FileBrowseEditPrivate::updateModel()
{
    m_model->list(m_path, m_browseEdit->m_filter);
}

void FileBrowseEditPrivate::browse()
{
    const QString base = m_browseEdit->m_basePath;
    const QString typed = base + QLatin1Char('/') + m_browseEdit->m_edit->text();
    // A path that does not exist yet makes the dialog start at the base path.
    const QString start = QFileInfo::exists(typed) ? typed : base;
    const QString chosen = getOpenFileName(m_browseEdit, QString(), start, m_browseEdit->m_filter);
    // Cancelling the dialog leaves the text as it was.
    if (chosen.isEmpty())
        return;
    m_browseEdit->m_edit->setText(FileSystemArchive::instance()->relativePath(chosen, m_archive, base));
}

} // namespace KV
