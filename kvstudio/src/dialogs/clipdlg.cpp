/*
 * Turns the system clipboard into a list of named items. Cut and Copy have the editor fill the
 * clipboard through execAction and then ask for a name; Paste puts the selected item back and
 * emits execAction. Cut and Copy need a receiver that has finished when emit returns, since the
 * clipboard is read right after.
 */
#include "clipdlg.h"

#include "ui_clipdlg.h"

#include "shell/names.h"

#include "kv/core/interface.h"

#include <QApplication>
#include <QClipboard>
#include <QInputDialog>
#include <QMimeData>

ClipDlg::ClipDlg(QWidget* parent) : QDialog(parent), m_ui(new Ui_ClipDlg)
{
    m_ui->setupUi(this);
    m_ui->list->setModel(&m_items);
}

ClipDlg::~ClipDlg()
{
    delete m_ui;
}

void ClipDlg::retranslate()
{
    m_ui->retranslateUi(this);
}

void ClipDlg::showDlg()
{
    show();
    activateWindow();
    raise();
}

void ClipDlg::showEvent(QShowEvent* event)
{
    if (const KV::Interface* interface = KV::Interface::instance())
        setWindowIcon(interface->icon(QLatin1String(KVS::Names::viewClipboard)));
    QDialog::showEvent(event);
}

void ClipDlg::takeFromEditor(EClipboardManager::Action action)
{
    QClipboard* clipboard = QApplication::clipboard();
    // Cleared so that older contents are not taken for the editor's when it puts nothing there.
    clipboard->clear(QClipboard::Clipboard);
    emit execAction(action);
    // Only what the editor put there is kept.
    const QMimeData* contents = clipboard->mimeData();
    if (!contents || contents->formats().isEmpty())
        return;
    bool accepted = false;
    const QString name = QInputDialog::getText(this, QDialog::tr("Cut"), QDialog::tr("Item name:"),
                                               QLineEdit::Normal, QString(), &accepted);
    // Cancelling or an empty name adds no item.
    if (accepted && !name.isEmpty())
        m_items.append(name);
}

void ClipDlg::on_bCut_clicked()
{
    takeFromEditor(EClipboardManager::Cut);
}

void ClipDlg::on_bCopy_clicked()
{
    takeFromEditor(EClipboardManager::Copy);
}

int ClipDlg::selectedRow() const
{
    const QModelIndexList selected = m_ui->list->selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.first().row();
}

void ClipDlg::on_bPaste_clicked()
{
    const int row = selectedRow();
    if (row < 0)
        return;
    // The item has to be on the clipboard before the editor is told to paste.
    m_items.copy(unsigned(row));
    emit execAction(EClipboardManager::Paste);
}

void ClipDlg::on_bRemove_clicked()
{
    const int row = selectedRow();
    if (row >= 0)
        m_items.remove(unsigned(row));
}
