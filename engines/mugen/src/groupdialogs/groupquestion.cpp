/*
 * Two modal questions for adding items to an archive, each turning the dialog's result into a
 * value the caller can act on.
 */
#include "groupquestion.h"

#include <QCoreApplication>
#include <QInputDialog>
#include <QMessageBox>

std::optional<int> askGroupOfFile(QWidget* parent, const QString& fileName)
{
    bool ok = false;
    // The range starts one above the smallest int, so that value cannot be entered. Cancelling is
    // known only from `ok`, since the returned number could also be a real answer.
    const int group = QInputDialog::getInt(
        parent, QCoreApplication::translate("GroupQuestion", "Group"),
        QCoreApplication::translate("GroupQuestion",
                                    "Can't detect the group on filename: '%1'.\nChoose a group number to use:")
            .arg(fileName),
        InitialGroup, -2147483647, 2147483647, 1, &ok);
    return ok ? std::optional<int>(group) : std::nullopt;
}

AddedIdentifiers::Answer askIndexConflict(QWidget* parent, const QString& title, const QString& question)
{
    QMessageBox box(QMessageBox::Question, title, question,
                    QMessageBox::Yes | QMessageBox::YesToAll | QMessageBox::No | QMessageBox::NoToAll
                        | QMessageBox::Discard,
                    parent);
    box.setDefaultButton(QMessageBox::Yes);
    switch (box.exec()) {
    case QMessageBox::Yes: return AddedIdentifiers::Yes;
    case QMessageBox::YesToAll: return AddedIdentifiers::YesToAll;
    case QMessageBox::NoToAll: return AddedIdentifiers::NoToAll;
    case QMessageBox::Discard: return AddedIdentifiers::Discard;
    // No, and any result not listed above, refuses this one item only.
    default: return AddedIdentifiers::No;
    }
}
