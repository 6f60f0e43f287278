#pragma once

#include <QMessageBox>
#include <QStringList>
#include <QTimer>

// Answers every modal message box with one button while it lives, keeping the titles and
// texts it saw, so that warnings and questions run without a user.
class ModalAnswer
{
public:
    explicit ModalAnswer(QMessageBox::StandardButton answer = QMessageBox::Ok);

    QStringList titles;
    QStringList texts;

private:
    QTimer m_timer;
};
