// The check for a newer release on the release site.
#include "einterface.h"

#include "shell/names.h"
#include "shell/updatecheck.h"

#include <QDesktopServices>
#include <QDir>
#include <QMessageBox>

void EInterface::helpUpdate()
{
    update(false);
}

void EInterface::update(bool silent)
{
    QString platform = QStringLiteral("macos");
    // A "presets" folder among the resources turns the platform sent with the check into
    // "macos_portable".
    if (QDir(resourcePath() + QStringLiteral("/presets")).exists())
        platform += QStringLiteral("_portable");
    const QUrl site(option(QLatin1String(KVS::Names::updateServer), QString()).toString());
    // The window owns the check, so one that never answers is freed with it.
    auto* check = new UpdateCheck(site, platform, this);
    // The answer can arrive after this method has returned, so the lambda holds copies of silent
    // and the pointer. With the window as context, the connection ends when the window does.
    connect(check, &UpdateCheck::finished, this, [this, check, silent](const UpdateCheck::Answer& answer) {
        // The check is still emitting its signal here, so it is deleted later from the event loop.
        check->deleteLater();
        switch (answer.result) {
        // A newer release is offered even in silent mode; silent only holds back the other two
        // answers.
        case UpdateCheck::Newer:
            if (QMessageBox::question(this, tr("Update"),
                                      tr("Update available! Do you want to download it now?\nNote: You must manually "
                                         "uninstall the previous version first before installing the new one."),
                                      QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
                == QMessageBox::Yes)
                QDesktopServices::openUrl(answer.url);
            break;
        case UpdateCheck::Current:
            if (!silent)
                QMessageBox::information(this, tr("Update"), tr("No updates available!"));
            break;
        case UpdateCheck::Failed:
            if (!silent)
                QMessageBox::critical(this, tr("Error"), tr("Error checking for updates!"));
            break;
        }
    });
}
