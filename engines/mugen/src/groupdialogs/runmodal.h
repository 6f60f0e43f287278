#pragma once

#include <QDialog>
#include <QPointer>

// Runs `dialog`, made on the heap for one operation, with exec() and deletes it, also
// when its parent deleted it while it ran. True when it was accepted; `read` then took
// the answer from it.
template <typename Dialog, typename Read>
bool runModal(Dialog* dialog, Read read)
{
    QPointer<Dialog> guard(dialog);
    const bool accepted = dialog->exec() == QDialog::Accepted && guard;
    if (accepted)
        read(*dialog);
    delete guard.data();
    return accepted;
}
