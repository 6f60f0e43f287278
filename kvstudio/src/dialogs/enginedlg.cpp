/*
 * Collects the four texts that describe an engine program and leaves storing them to the caller,
 * who reads getInfo() after the dialog is accepted. Picking a template replaces the parameters
 * text, and the browse buttons replace the path in their field.
 */
#include "enginedlg.h"
#include "ui_enginedlg.h"

#include "shell/einterface.h"
#include "shell/names.h"

#include "kv/widgets/filedialogs.h"

EngineDlg::EngineDlg(QWidget* parent, const QMap<QString, QString>& templates, const QString& filter,
                     KV::EngineInstances::Info* info)
    : QDialog(parent), m_ui(new Ui_EngineDlg), m_filter(filter)
{
    m_ui->setupUi(this);
    adjustSize();
    // Filling the list must not pick a template before the first one is shown.
    m_ui->eng_params_list->blockSignals(true);
    for (auto it = templates.cbegin(); it != templates.cend(); ++it)
        m_ui->eng_params_list->addItem(it.key(), it.value());
    m_ui->eng_params_list->blockSignals(false);
    // Called by hand because the signals were blocked while the list was filled. It must come
    // before the record is copied in, or the first template would overwrite the parameters being
    // edited.
    on_eng_params_list_currentIndexChanged(0);
    if (info) {
        m_ui->eng_name->setText(info->name);
        m_ui->eng_exe->setText(info->executable);
        m_ui->eng_params->setText(info->parameters);
        m_ui->eng_icon->setText(info->icon);
    }
    if (EInterface* window = EInterface::instance())
        setWindowIcon(window->icon(QLatin1String(KVS::Names::fileRun)));
    setWindowTitle(info ? tr("Edit") : tr("Add"));
}

EngineDlg::~EngineDlg()
{
    delete m_ui;
}

KV::EngineInstances::Info EngineDlg::getInfo() const
{
    // Positional: name, executable, parameters, icon, the order the record expects.
    return {m_ui->eng_name->text(), m_ui->eng_exe->text(), m_ui->eng_params->text(), m_ui->eng_icon->text()};
}

void EngineDlg::on_exe_browse_clicked()
{
    browse(tr("Executable"), m_filter, m_ui->eng_exe);
}

void EngineDlg::on_icon_browse_clicked()
{
    browse(tr("Icon"), tr("Portable Network Graphic (*.png)"), m_ui->eng_icon);
}

void EngineDlg::on_eng_params_list_currentIndexChanged(int index)
{
    m_ui->eng_params->setText(m_ui->eng_params_list->itemData(index).toString());
}

void EngineDlg::browse(const QString& caption, const QString& filter, QLineEdit* field)
{
    const QString path = KV::getOpenFileName(this, caption, QString(), filter);
    // An empty path leaves the field as it was.
    if (!path.isEmpty())
        field->setText(path);
}
