#include "messageboxcloser.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>

MessageBoxCloser::MessageBoxCloser()
{
    m_timer.setInterval(5);
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        titles.append(dialog->windowTitle());
        auto* box = qobject_cast<QMessageBox*>(dialog);
        texts.append(box ? box->text() : QString());
        if (box)
            box->done(QMessageBox::No);
        else
            dialog->reject();
    });
    m_timer.start();
}
