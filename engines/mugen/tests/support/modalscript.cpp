/*
 * Closes modal windows from a timer while the code under test is blocked in their event loops.
 * Each tick looks at the active modal window, records its title and text, and hands it to the next
 * queued step. The builder methods just queue steps, so the script must be set up before the
 * windows open and must live until they have closed.
 */
#include "modalscript.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>

namespace MugenTest {

namespace {

// Name of the dynamic property that marks a window as handled.
const char* const seen = "modalScriptSeen";

} // namespace

ModalScript::ModalScript()
{
    QObject::connect(&m_timer, &QTimer::timeout, [this] { answer(); });
    // The 5 ms timer also fires inside the nested event loop of a modal window, which is what lets
    // answer() run while exec() blocks.
    m_timer.start(5);
}

ModalScript& ModalScript::then(Step step)
{
    m_steps << std::move(step);
    return *this;
}

// A box without that button, or another kind of dialog, is rejected instead, so the waiting code
// gets control back.
ModalScript& ModalScript::press(int button)
{
    return then([button](QWidget* window) {
        auto* box = qobject_cast<QMessageBox*>(window);
        if (box && box->button(QMessageBox::StandardButton(button)))
            box->button(QMessageBox::StandardButton(button))->click();
        else if (auto* dialog = qobject_cast<QDialog*>(window))
            dialog->reject();
    });
}

ModalScript& ModalScript::enter(int value)
{
    return then([value](QWidget* window) {
        if (auto* input = qobject_cast<QInputDialog*>(window)) {
            input->setIntValue(value);
            input->accept();
        } else if (auto* dialog = qobject_cast<QDialog*>(window)) {
            dialog->reject();
        }
    });
}

ModalScript& ModalScript::cancel()
{
    return then([](QWidget* window) {
        if (auto* dialog = qobject_cast<QDialog*>(window))
            dialog->reject();
    });
}

ModalScript& ModalScript::accept()
{
    return then([](QWidget* window) {
        if (auto* dialog = qobject_cast<QDialog*>(window))
            dialog->accept();
    });
}

ModalScript& ModalScript::pick(const QStringList& files)
{
    return then([files](QWidget* window) {
        auto* dialog = qobject_cast<QFileDialog*>(window);
        if (!dialog) {
            if (auto* other = qobject_cast<QDialog*>(window))
                other->reject();
            return;
        }
        QStringList quoted;
        // Several names are quoted and joined by spaces, as the dialog's name field expects: a.sff
        // and b.sff become "a.sff" "b.sff". A single name goes in bare.
        for (const QString& file : files)
            quoted << (files.size() > 1 ? QLatin1Char('"') + file + QLatin1Char('"') : file);
        // This is the name field of Qt's own file dialog; a native dialog has no such child
        // widget.
        if (auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            edit->setText(quoted.join(QLatin1Char(' ')));
        // QFileDialog::accept() is protected, so it is called by name through the meta-object.
        QMetaObject::invokeMethod(dialog, "accept");
    });
}

void ModalScript::answer()
{
    QWidget* window = QApplication::activeModalWidget();
    // A window being closed stays the active modal one until its event loop ends.
    if (!window || window->property(seen).toBool())
        return;
    // Marked before the step runs, because a step may spin an event loop in which the timer fires
    // again for the same window.
    window->setProperty(seen, true);
    titles << window->windowTitle();
    if (auto* box = qobject_cast<QMessageBox*>(window))
        texts << box->text();
    else if (auto* input = qobject_cast<QInputDialog*>(window))
        texts << input->labelText();
    else
        texts << QString();
    if (m_steps.isEmpty()) {
        unexpected << window->windowTitle();
        if (auto* dialog = qobject_cast<QDialog*>(window))
            dialog->reject();
        return;
    }
    // The step leaves the queue before it is called, so a window that it opens gets the following
    // step.
    m_steps.takeFirst()(window);
}

} // namespace MugenTest
