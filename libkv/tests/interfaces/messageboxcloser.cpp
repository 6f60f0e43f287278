/*
 * Polls every 5 ms for an active modal message box, records its title and text, then ends it with
 * the answer No.
 */
#include "messageboxcloser.h"

#include <QApplication>
#include <QMessageBox>

MessageBoxCloser::MessageBoxCloser()
{
    m_timer.setInterval(5);
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        titles.append(box->windowTitle());
        texts.append(box->text());
        box->done(QMessageBox::No);
    });
    m_timer.start();
}
