/*
 * Turns the buttons of the multi-line find and replace dialog into doFind and doReplace signals.
 * Next and Previous also record their direction, which find() reuses for searches started from
 * elsewhere. After each request the focus returns to the find text, all of it selected, so typing
 * replaces it.
 */
#include "finddlgmlt.h"

#include "ui_finddlgmlt.h"

#include "shell/names.h"

#include "kv/core/interface.h"

#include <QCloseEvent>
#include <QRegularExpression>

FindDlgMlt::FindDlgMlt(QWidget* parent) : QDialog(parent), m_ui(new Ui_FindDlgMlt)
{
    m_ui->setupUi(this);
    adjustSize();
}

FindDlgMlt::~FindDlgMlt()
{
    delete m_ui;
}

QString FindDlgMlt::pattern() const
{
    return QRegularExpression::escape(m_ui->findTxt->toPlainText());
}

void FindDlgMlt::focusFindText()
{
    activateWindow();
    m_ui->findTxt->selectAll();
    m_ui->findTxt->setFocus();
}

void FindDlgMlt::find(uint options)
{
    // Bit 1 means backward: after Previous, find(8) sends 9; after Next, 8.
    doFindOpt(options | m_direction);
}

void FindDlgMlt::doFindOpt(uint options)
{
    emit doFind(pattern(), m_ui->case_2->isChecked(), options);
    focusFindText();
}

void FindDlgMlt::on_next_but_clicked()
{
    m_direction = 0;
    doFindOpt(0);
}

void FindDlgMlt::on_previous_but_clicked()
{
    m_direction = 1;
    doFindOpt(1);
}

void FindDlgMlt::on_previous_but_2_clicked()
{
    emit doReplace(m_ui->replaceTxt->toPlainText(), 0);
    focusFindText();
}

void FindDlgMlt::on_next_but_2_clicked()
{
    on_previous_but_2_clicked();
}

void FindDlgMlt::on_all_but_clicked()
{
    // doReplace carries no pattern, so the find goes out first with the current one.
    emit doFind(pattern(), m_ui->case_2->isChecked(), 8);
    emit doReplace(m_ui->replaceTxt->toPlainText(), 8);
    focusFindText();
}

void FindDlgMlt::showDlg()
{
    // The position is null until the dialog has been closed once; until then its placement is left
    // alone.
    if (!m_position.isNull())
        move(m_position);
    show();
    activateWindow();
    raise();
    m_ui->findTxt->setFocus();
}

void FindDlgMlt::retranslate()
{
    m_ui->retranslateUi(this);
}

void FindDlgMlt::closeEvent(QCloseEvent* event)
{
    m_position = pos();
    QDialog::closeEvent(event);
}

void FindDlgMlt::showEvent(QShowEvent* event)
{
    if (const KV::Interface* interface = KV::Interface::instance())
        setWindowIcon(interface->icon(QLatin1String(KVS::Names::editFindReplaceMulti)));
    QDialog::showEvent(event);
}
