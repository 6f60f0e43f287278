/*
 * Shows a position in two spin boxes and reports edits of either one as a complete point. Both
 * boxes feed one slot, which stays silent while changeAxis() fills them.
 */
#include "exaxisdlg.h"

#include "ui_exaxisdlg.h"

#include "kv/core/interface.h"

#include <QCloseEvent>

ExAxisDlg::ExAxisDlg(QWidget* parent) : QDialog(parent), ui(new Ui_ExAxisDlg)
{
    ui->setupUi(this);
    adjustSize();
    connect(ui->xVal, QOverload<int>::of(&QSpinBox::valueChanged), this, &ExAxisDlg::valueChanged);
    connect(ui->yVal, QOverload<int>::of(&QSpinBox::valueChanged), this, &ExAxisDlg::valueChanged);
}

ExAxisDlg::~ExAxisDlg()
{
    delete ui;
}

void ExAxisDlg::display(QPoint position)
{
    changeAxis(position);
    show();
}

void ExAxisDlg::changeAxis(QPoint position)
{
    // setValue() emits valueChanged at once. Unmuted, going from (1, 2) to (5, 6) would report the
    // half-updated point (5, 2) before (5, 6).
    m_notify = false;
    ui->xVal->setValue(position.x());
    ui->yVal->setValue(position.y());
    m_notify = true;
}

void ExAxisDlg::retranslate()
{
    ui->retranslateUi(this);
}

void ExAxisDlg::closeEvent(QCloseEvent* event)
{
    emit axisClose();
    event->accept();
}

void ExAxisDlg::showEvent(QShowEvent* event)
{
    if (const KV::Interface* interface = KV::Interface::instance())
        setWindowIcon(interface->icon(QStringLiteral("view_extra_cross")));
    QDialog::showEvent(event);
}

void ExAxisDlg::valueChanged(int)
{
    if (m_notify)
        emit axisChanged(QPoint(ui->xVal->value(), ui->yVal->value()));
}
