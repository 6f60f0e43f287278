/*
 * Offers the state controller templates of a folder beside a code editor. A click remembers a
 * template by name, and a double click inserts its text into the editor. The toolbar's actions
 * create, edit or delete template files through dialogs and the file system archive; creating and
 * deleting then refresh the model. Editing and deleting work on the remembered name, so they do
 * nothing until one has been clicked.
 */
#include "mcontrollerswidget.h"

#include "codeeditors/sctrleditdialog.h"
#include "texts/mtranslator.h"

#include "kv/archive/filesystemarchive.h"
#include "kv/codeeditor/codeeditor.h"
#include "kv/core/interface.h"
#include "kv/widgets/filedialogs.h"

#include <QAction>
#include <QDir>
#include <QListView>
#include <QMessageBox>
#include <QStyle>
#include <QTextCodec>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

const char* const allowSt[] = {"states", nullptr};

QString newTemplateText()
{
    return QStringLiteral("[State ]\ntype = ");
}

} // namespace

MControllersWidget::MControllersWidget(KV::CodeEditor* editor)
    : m_editor(editor), m_toolBar(new QToolBar(this)), m_list(new QListView(this))
{
    setFixedWidth(125);
    m_toolBar->setFloatable(false);
    // Three buttons of the toolbar's usual size do not fit the fixed width.
    const int small = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
    m_toolBar->setIconSize(QSize(small, small));
    // The slots are looked up by these strings at run time, so renaming one without its entry here
    // still compiles but leaves the button dead.
    struct
    {
        const char* name;
        unsigned textId;
        const char* slot;
    } const commands[] = {{"st_sctrl_new", 15, SLOT(sCtrlNew())},
                          {"st_sctrl_edit", 16, SLOT(sCtrlEdit())},
                          {"st_sctrl_delete", 17, SLOT(sCtrlDel())}};
    // Without an interface the toolbar stays empty, while the list still works.
    if (KV::Interface* interface = KV::Interface::instance()) {
        for (const auto& command : commands) {
            if (QAction* action = interface->action(allowSt, QLatin1String(command.name), MTranslator::instance(),
                                                    command.textId, false, this, command.slot, nullptr, false))
                m_toolBar->addAction(action);
        }
    }
    m_list->setModel(&m_model);
    connect(m_list, &QAbstractItemView::doubleClicked, this, &MControllersWidget::insertSCtrl);
    connect(m_list, &QAbstractItemView::clicked, this, &MControllersWidget::selectSCtrl);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_toolBar);
    layout->addWidget(m_list);
}

int MControllersWidget::codec() const
{
    const KV::Interface* interface = KV::Interface::instance();
    // -1 stands for "no code page chosen", both without an interface and as the option's default.
    return interface ? interface->option(QStringLiteral("default_codepage"), -1).toInt() : -1;
}

void MControllersWidget::insertSCtrl(const QModelIndex& index)
{
    if (!index.isValid() || m_editor->isReadOnly() || !m_editor->document())
        return;
    // The focus moves to the editor, so that typing goes on right behind the inserted template.
    m_editor->setFocus();
    const QString text = m_model.text(index, codec());
    if (!text.isEmpty())
        m_editor->insertPlainText(text);
}

void MControllersWidget::selectSCtrl(const QModelIndex& index)
{
    // The name is kept instead of the row, because an update of the model may shift the rows;
    // selectedRow() looks the row up again at each use.
    m_selected = m_model.data(index, Qt::DisplayRole).toString();
}

int MControllersWidget::selectedRow() const
{
    return m_selected.isEmpty() ? -1 : m_model.row(m_selected);
}

// Reports a failure to the user itself, which is why the callers ignore the result.
bool MControllersWidget::write(const QString& path, const QString& text)
{
    KV::FileSystemArchive* archive = KV::FileSystemArchive::instance();
    QIODevice* device = archive->openFile(path, QIODevice::WriteOnly);
    const QByteArray bytes = QTextCodec::codecForLocale()->fromUnicode(text);
    // The count is compared with the encoded bytes, not the characters, so a partial write counts
    // as failed.
    bool written = device && device->write(bytes) == bytes.size();
    // closeFile() stands first so that it runs even after a failed write; the other way round, &&
    // would skip it and leave the device open. A failure on closing also counts.
    if (device)
        written = archive->closeFile(device) && written;
    if (!written)
        QMessageBox::critical(window(), tr("State controller"),
                              tr("The file %1 could not be written.").arg(QDir::toNativeSeparators(path)));
    return written;
}

void MControllersWidget::sCtrlNew()
{
    SCtrlEditDialog dialog(newTemplateText(), window());
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The name is asked for only after the text was accepted, so cancelling here drops the text.
    const QString path = KV::getSaveFileName(window(), tr("Save State controller"), SCtrlManager::folder(),
                                             tr("State controller (*.sctrl)"));
    if (path.isEmpty())
        return;
    write(path, dialog.text());
    m_model.update();
}

void MControllersWidget::sCtrlEdit()
{
    const int row = selectedRow();
    if (row < 0)
        return;
    // The text is read by row, while the file is written back by name; both come from the same
    // selection. The name does not change, so the list needs no update.
    SCtrlEditDialog dialog(m_model.text(m_model.index(row), codec()), window());
    if (dialog.exec() == QDialog::Accepted)
        write(m_model.filePath(m_selected), dialog.text());
}

void MControllersWidget::sCtrlDel()
{
    if (selectedRow() < 0)
        return;
    const QString title = tr("Delete");
    const KV::Interface* interface = KV::Interface::instance();
    // The question comes only if the option is set, and any answer but Yes, closing the box
    // included, keeps the file.
    if (interface && interface->option(QStringLiteral("confirm_delete"), QVariant()).toBool()
        && QMessageBox::question(window(), title, tr("Do you really want to delete the state controller?"),
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
               != QMessageBox::Yes)
        return;
    const QString path = m_model.filePath(m_selected);
    if (!KV::FileSystemArchive::instance()->removeFile(path))
        QMessageBox::critical(window(), title,
                              tr("The file %1 could not be deleted.").arg(QDir::toNativeSeparators(path)));
    // Runs after a failed removal too, so the list is brought up to date either way.
    m_model.update();
}
