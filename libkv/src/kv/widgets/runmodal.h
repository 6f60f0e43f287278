#pragma once

#include <QDialog>
#include <QPointer>

namespace KV {

// Runs `dialog`, made on the heap for one use, with exec() and deletes it, also when its
// parent deleted it while it ran. True when it was accepted; `read` then took the answer.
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

} // namespace KV
