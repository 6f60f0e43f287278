/*
 * Every 5 ms a timer looks for the active modal widget, records it and closes it; the dialog's own
 * event loop keeps the timer running.
 */
#include "messageboxcloser.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>

MessageBoxCloser::MessageBoxCloser(QMessageBox::StandardButton answer)
{
    m_timer.setInterval(5);
    QObject::connect(&m_timer, &QTimer::timeout, [this, answer] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        titles.append(dialog->windowTitle());
        auto* box = qobject_cast<QMessageBox*>(dialog);
        // Other dialogs add an empty text, so both lists stay in step.
        texts.append(box ? box->text() : QString());
        if (box && box->button(answer))
            box->button(answer)->click();
        else if (box)
            box->done(answer);
        else
            dialog->reject();
    });
    m_timer.start();
}
