/*
 * Polls every 5 ms for an active modal message box, records its title and text and gives the
 * chosen answer, so that a test gets past a blocking dialog.
 */
#include "modalanswer.h"

#include <QAbstractButton>
#include <QApplication>

ModalAnswer::ModalAnswer(QMessageBox::StandardButton answer)
{
    m_timer.setInterval(5);
    QObject::connect(&m_timer, &QTimer::timeout, [this, answer] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        // Recorded before the answer closes the box.
        titles << box->windowTitle();
        texts << box->text();
        // The static boxes report the clicked button, not the dialog's result.
        if (QAbstractButton* button = box->button(answer))
            button->click();
        else
            box->done(answer);
    });
    m_timer.start();
}
