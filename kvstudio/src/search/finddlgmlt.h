#pragma once

#include <QDialog>
#include <QPoint>

class Ui_FindDlgMlt;

// The modeless find and replace dialog for texts of several lines. Its text is always
// searched literally; like the quick find bar it only emits requests for the current editor.
class FindDlgMlt : public QDialog
{
    Q_OBJECT

public:
    explicit FindDlgMlt(QWidget* parent);
    ~FindDlgMlt() override;

    // Searches in the direction of the last Next or Previous of the find group.
    void find(uint options);
    void doFindOpt(uint options);
    void retranslate();

signals:
    void doFind(const QString& regExpPattern, bool caseSensitive, uint options);
    void doReplace(const QString& replaceWith, uint options);

public slots:
    // Shows the dialog where it was last closed.
    void showDlg();
    void on_previous_but_clicked();
    void on_next_but_clicked();
    void on_previous_but_2_clicked();
    void on_next_but_2_clicked();
    void on_all_but_clicked();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QString pattern() const;
    void focusFindText();

    Ui_FindDlgMlt* m_ui;
    QPoint m_position;
    uint m_direction = 0;
};
