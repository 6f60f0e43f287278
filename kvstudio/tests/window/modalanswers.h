#pragma once

#include <QList>
#include <QStringList>
#include <QTimer>

#include <functional>

class QFileDialog;
class QWidget;

// Answers the modal dialogs that come up while it lives, in order: each answer is given
// the active modal widget and says whether it dealt with it. A dialog no answer is left
// for is rejected, a message box answered No. Titles of every dialog met are kept.
class ModalAnswers
{
public:
    using Answer = std::function<bool(QWidget*)>;

    ModalAnswers();

    ModalAnswers& then(Answer answer);
    // A file dialog: picks `path` and accepts.
    ModalAnswers& file(const QString& path);
    // A message box: clicks `button` (a QMessageBox::StandardButton).
    ModalAnswers& button(int button);
    // Any dialog: accepts it as it is.
    ModalAnswers& accept();
    // Puts `path` into a file dialog's choice, whichever of its fields has the focus.
    static void pick(QFileDialog* dialog, const QString& path);

    QStringList titles;
    QStringList texts;

private:
    QList<Answer> m_answers;
    QTimer m_timer;
};
