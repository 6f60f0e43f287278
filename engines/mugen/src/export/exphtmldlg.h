#pragma once

#include "mugenglobal.h"

#include "project/mproject.h"

#include <QColor>
#include <QDialog>
#include <QString>

class CommandsList;
class Ui_ExpHtmlDlg;

// The "Export to HTML" tool's dialog: the layout, the user's texts, the commands to list
// (characters) and the rendering options; OK asks for the page and exports the project.
// It keeps no settings: every opening starts from the defaults.
class ExpHtmlDlg : public QDialog
{
    Q_OBJECT
public:
    ExpHtmlDlg(QWidget* parent, MProject* project);
    ~ExpHtmlDlg() override;

    // The export options as the widgets set them, for the layout of the combo box.
    MProject::HTMLInfo info() const;
    // The layouts folder of the project's kind, with its "/".
    const QString& layoutsFolder() const { return m_layouts; }

private slots:
    void on_buttonBox_accepted();
    void on_bkgrnd_clicked();
    void on_emulator_toggled(bool on);

private:
    void listLayouts();
    void showBackground();
    // Tells the user what the export could not do.
    void report(const MProject::HTMLReport& report);

    Ui_ExpHtmlDlg* m_form;
    MProject* m_project;
    QString m_layouts;
    QColor m_background = Qt::white;
    CommandsList* m_commands;
};
