#pragma once

#include <QDialog>

class QToolButton;
class Ui_WelcomeDialog;

// The first-run dialog: the user picks a theme and a language, or imports the settings of
// an older installation. Accepting it stores the choice and marks the program initialized.
class WelcomeDialog : public QDialog
{
    Q_OBJECT

public:
    explicit WelcomeDialog(QWidget* parent = nullptr);
    ~WelcomeDialog() override;

    // Copies the settings of an installation older than 3.6 from `folder` into the settings
    // folder, as the dialog's boxes choose, reloads the configuration and checks the theme it
    // names. False (nothing copied) when the folder holds no "config.xml".
    bool importFrom(const QString& folder);

private slots:
    void on_okBut_clicked();
    void on_importBut_clicked();
    void on_language_currentIndexChanged(int index);

private:
    void addLanguages();
    void checkAvailableThemes();
    // The theme buttons in the order their options are looked up.
    QList<QToolButton*> themeButtons() const;

    Ui_WelcomeDialog* m_ui;
};
