#pragma once

#include <QStringList>
#include <QTimer>

// Answers No to every modal message box and cancels every other modal dialog while it
// lives, keeping their titles and texts, so that questions and failure paths run without
// a user.
class MessageBoxCloser
{
public:
    MessageBoxCloser();

    QStringList titles;
    QStringList texts;

private:
    QTimer m_timer;
};
