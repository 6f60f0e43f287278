/*
 * Shows modal message boxes and returns once the user has answered. Without an application
 * interface the boxes have no parent window.
 */
#include "zipmessages.h"

#include "kv/core/interface.h"

#include <QMessageBox>

namespace {

QWidget* mainWindow()
{
    const KV::Interface* application = KV::Interface::instance();
    return application ? application->mainWindow() : nullptr;
}

} // namespace

void ZipMessages::critical(const QString& title, const QString& text)
{
    QMessageBox::critical(mainWindow(), title, text, QMessageBox::Ok);
}

void ZipMessages::information(const QString& title, const QString& text)
{
    QMessageBox::information(mainWindow(), title, text, QMessageBox::Ok);
}

// Closing the box without choosing counts as No, so the caller goes ahead only on an explicit Yes.
bool ZipMessages::question(const QString& title, const QString& text)
{
    return QMessageBox::question(mainWindow(), title, text, QMessageBox::Yes | QMessageBox::No)
        == QMessageBox::Yes;
}
