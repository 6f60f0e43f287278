#pragma once

#include <QMessageBox>
#include <QStringList>
#include <QTimer>

// Answers every modal message box (No unless told otherwise) and cancels every other modal
// dialog while it lives, keeping their titles and texts, so that questions and failure paths
// run without a user.
class MessageBoxCloser
{
public:
    explicit MessageBoxCloser(QMessageBox::StandardButton answer = QMessageBox::No);

    QStringList titles;
    QStringList texts;

private:
    QTimer m_timer;
};
