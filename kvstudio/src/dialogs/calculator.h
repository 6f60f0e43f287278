#pragma once

#include <QDialog>

class QPushButton;
class Ui_Calculator;

// A small calculator window with one entry line: two-operand operations applied by "=",
// one-operand operations on the entry, integer bit operations and a factorial.
class Calculator : public QDialog
{
    Q_OBJECT

public:
    explicit Calculator(QWidget* parent);
    ~Calculator() override;

    void retranslate();

public slots:
    void showDlg();
    void on_equal_clicked();
    void on_back_clicked();
    void on_clear_clicked();
    void unary_clicked();
    void twoop_clicked();
    void num_clicked();
    void on_dot_clicked();
    void on_pi_clicked();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    bool resultShown() const { return !m_result.isEmpty(); }
    // Clears when a result is shown, so that typing starts over.
    void startEntry();
    void showEntry();
    QString senderText() const;
    double binary(double left, double right);
    QString unary(const QString& operation, double x);
    void divByZero();
    QPushButton* buttonForKey(int key) const;

    Ui_Calculator* m_ui;
    double m_left = 0.0;
    QString m_operator;
    QString m_result;
    QString m_entry;
};
