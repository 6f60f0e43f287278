/*
 * Answers modal dialogs from a 5 ms timer, which keeps firing inside the event loop that a
 * blocking dialog runs. A tick records the active dialog and hands it to the next queued answer;
 * the methods below mostly just queue such answers and return the object for chaining.
 */
#include "modalanswers.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QProgressDialog>

ModalAnswers::ModalAnswers()
{
    m_timer.setInterval(5);
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // Hidden and progress dialogs are passed over: they are not recorded and use up no answer.
        if (!dialog || !dialog->isVisible() || qobject_cast<QProgressDialog*>(dialog))
            return;
        // Both lists grow together, so an index means the same dialog in each; one that isn't a
        // message box adds an empty text. A dialog still open at a later tick is recorded again.
        titles << dialog->windowTitle();
        auto* box = qobject_cast<QMessageBox*>(dialog);
        texts << (box ? box->text() : QString());
        // An answer is used up even if it returns false, and the dialog then gets the default
        // below.
        if (!m_answers.isEmpty() && m_answers.takeFirst()(dialog))
            return;
        if (box && box->button(QMessageBox::No))
            box->button(QMessageBox::No)->click();
        else
            dialog->reject();
    });
    m_timer.start();
}

ModalAnswers& ModalAnswers::then(Answer answer)
{
    m_answers << std::move(answer);
    return *this;
}

ModalAnswers& ModalAnswers::file(const QString& path)
{
    return then([path](QWidget* widget) {
        auto* dialog = qobject_cast<QFileDialog*>(widget);
        if (!dialog)
            return false;
        pick(dialog, path);
        static_cast<QDialog*>(dialog)->accept();
        return true;
    });
}

void ModalAnswers::pick(QFileDialog* dialog, const QString& path)
{
    // The name field ignores a selected file while it has the focus, as it has on a display.
    if (QWidget* focused = dialog->focusWidget())
        focused->clearFocus();
    dialog->selectFile(path);
}

ModalAnswers& ModalAnswers::button(int button)
{
    return then([button](QWidget* widget) {
        auto* box = qobject_cast<QMessageBox*>(widget);
        QAbstractButton* chosen = box ? box->button(QMessageBox::StandardButton(button)) : nullptr;
        if (!chosen)
            return false;
        chosen->click();
        return true;
    });
}

ModalAnswers& ModalAnswers::accept()
{
    return then([](QWidget* widget) {
        auto* dialog = qobject_cast<QDialog*>(widget);
        if (!dialog)
            return false;
        dialog->accept();
        return true;
    });
}
