/*
 * Finds the resource folder from the place of the executable and the main window from the
 * published interface.
 */
#include "application.h"

#include "kv/core/interface.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace Application {

QString resourceFolderBeside(const QString& executableFolder)
{
    return QFileInfo(executableFolder + QStringLiteral("/../Resources")).absoluteFilePath();
}

QString resourceFolder()
{
    // The first call fixes the path for the rest of the run, so the application object must exist
    // by then.
    static const QString path = resourceFolderBeside(QCoreApplication::applicationDirPath());
    return path;
}

QWidget* mainWindow()
{
    const KV::Interface* application = KV::Interface::instance();
    return application ? application->mainWindow() : nullptr;
}

} // namespace Application
