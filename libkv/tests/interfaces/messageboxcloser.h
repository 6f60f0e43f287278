#pragma once

#include <QStringList>
#include <QTimer>

// Closes every modal message box while it lives and keeps the texts they showed, so
// that failure paths can run without a user.
class MessageBoxCloser
{
public:
    MessageBoxCloser();

    QStringList titles;
    QStringList texts;

private:
    QTimer m_timer;
};
