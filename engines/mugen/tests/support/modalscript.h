#pragma once

#include <QList>
#include <QStringList>
#include <QTimer>

#include <functional>

class QWidget;

namespace MugenTest {

// Answers the modal windows of a test in order, one step each: a step gets the window and
// closes it. A window with no step left is rejected and noted, so a test never hangs on an
// unexpected question.
class ModalScript
{
public:
    using Step = std::function<void(QWidget*)>;

    ModalScript();

    ModalScript& then(Step step);
    // Presses the message box button of that standard-button value (QMessageBox::Yes, ...).
    ModalScript& press(int button);
    // Types `value` into the integer input box and accepts it.
    ModalScript& enter(int value);
    ModalScript& cancel();
    ModalScript& accept();
    // Picks `files` (several are picked at once) in a file dialog.
    ModalScript& pick(const QStringList& files);

    // The title and text (for a message box or an input box) of every window seen.
    QStringList titles;
    QStringList texts;
    QStringList unexpected;
    bool done() const { return m_steps.isEmpty(); }
    // Answers nothing more, so that the next script has the windows to itself.
    void stop() { m_timer.stop(); }

private:
    void answer();

    QList<Step> m_steps;
    QTimer m_timer;
};

} // namespace MugenTest
