#pragma once

#include "kv/engineapi/engineinstances.h"

#include <QDialog>
#include <QMap>

class QLineEdit;
class Ui_EngineDlg;

// Adds or edits one external engine program: its name, executable, icon and parameters,
// the parameters offered from the engine's templates. Nothing typed is checked here.
class EngineDlg : public QDialog
{
    Q_OBJECT

public:
    // `templates`: template name -> parameter text; `filter`: the executable browser's
    // filter; `info`: the record to edit, null to add one.
    EngineDlg(QWidget* parent, const QMap<QString, QString>& templates, const QString& filter,
              KV::EngineInstances::Info* info);
    ~EngineDlg() override;

    // The four fields as typed.
    KV::EngineInstances::Info getInfo() const;

private slots:
    void on_exe_browse_clicked();
    void on_icon_browse_clicked();
    void on_eng_params_list_currentIndexChanged(int index);

private:
    // A file chosen with `caption` and `filter` replaces the text of `field`.
    void browse(const QString& caption, const QString& filter, QLineEdit* field);

    Ui_EngineDlg* m_ui;
    QString m_filter;
};
