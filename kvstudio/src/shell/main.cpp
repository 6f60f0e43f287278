#include "shell/closerequest.h"
#include "managers/configmanager.h"
#include "managers/settingsxml.h"
#include "shell/application.h"
#include "shell/einterface.h"
#include "shell/names.h"
#include "shell/runguard.h"
#include "shell/translation.h"
#include "dialogs/welcomedialog.h"

#include "kv/extension/extensionmanager.h"

#include <QApplication>
#include <QDesktopWidget>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QThreadPool>
#include <QXmlStreamReader>

#include <fontconfig/fontconfig.h>

#include <cstdio>
#include <cstdlib>
#include <future>
#include <optional>

namespace {

enum ExitCode {
    HandedOver = 1,
    ConfigurationUnreadable = 2,
    FirstRunCancelled = 3,
};

void setupAppFont(QApplication& application)
{
    QFont font = QApplication::font();
    font.setPointSize(int(font.pointSize() * application.desktop()->devicePixelRatioF()));
    QApplication::setFont(font);
}

bool holdsElement(const QString& path, const char* rootElement)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QXmlStreamReader reader(&file);
    reader.setNamespaceProcessing(false);
    while (!reader.atEnd() && !reader.hasError()) {
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == QLatin1String(rootElement))
            return true;
    }
    return false;
}

// The per-user copy of a shipped XML file, copied from the resources when the user has
// no usable one.
QString sharedFile(const char* fileName, const QString& appFolder, const char* rootElement)
{
    const QString userPath = KVS::ConfigManager::path() + QLatin1String(fileName);
    if (holdsElement(userPath, rootElement))
        return userPath;
    // The shipped copy: the first of the shared folder, the resource folder and the
    // executable's folder that holds the file.
    const QStringList sources = {appFolder + QStringLiteral("/../common"),
                                 Application::resourceFolderBeside(appFolder), appFolder};
    QString source = appFolder;
    for (const QString& candidate : sources) {
        if (QFileInfo::exists(candidate + QLatin1String(fileName))) {
            source = candidate;
            break;
        }
    }
    QDir().mkpath(QFileInfo(userPath).absolutePath());
    QFile::copy(source + QLatin1String(fileName), userPath);
    return userPath;
}

} // namespace

int main(int argc, char* argv[])
{
    const QString startFolder = QDir::currentPath();
    const QString appFolder = QFileInfo(QString::fromLocal8Bit(argv[0])).absolutePath();
    KVS::ConfigManager* store = KVS::ConfigManager::instance();
    QCoreApplication::addLibraryPath(appFolder + QStringLiteral("/qt5"));
    QDir::setCurrent(appFolder);

    const QString configPath = sharedFile("/config.xml", appFolder, "config");
    const bool configLoaded = store->load(configPath);
    sharedFile("/shortcuts.xml", appFolder, "shortcut");

    // Paths are handed on absolute: the running instance has its own current folder.
    const QString fileArgument =
        argc > 1 ? QFileInfo(QDir(startFolder), QString::fromLocal8Bit(argv[1])).absoluteFilePath() : QString();

    // Every start takes the guard, also one without a file: a later start with a file must
    // find it, and two instances of one settings folder would overwrite each other's
    // settings at exit.
    std::optional<RunGuard> guard(std::in_place,
                                  RunGuard::instanceKey(QStringLiteral("orn_korvane"), KVS::ConfigManager::path()));
    if (!guard->tryToRun()) {
        if (QFileInfo::exists(fileArgument))
            guard->addOpenFile(fileArgument);
        return HandedOver;
    }

    // Fontconfig (thread-safe) reads its configuration and font caches, which the first
    // font the window measures would wait for, while the application object sets up OpenGL.
    const std::future<FcBool> fontconfig = std::async(std::launch::async, FcInit);
    QApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orventa Korvane"));
    setupAppFont(application);
    QThreadPool::globalInstance()->setExpiryTimeout(-1);
    CloseRequest closeRequest;

    const Translation::Unit* texts = Translation::Unit::instance();
    for (const QString& message : store->messages())
        QMessageBox::critical(nullptr, texts->trText(0), message);
    if (!configLoaded) {
        QMessageBox::critical(nullptr, texts->trText(0), texts->trText(136));
        return ConfigurationUnreadable;
    }

    EInterface window;
    if (!store->values.value(QLatin1String(KVS::Names::initialized), false).toBool()
        && WelcomeDialog().exec() != QDialog::Accepted)
        return FirstRunCancelled;

    window.start();
    QObject::connect(&*guard, &RunGuard::openFile, &window, &EInterface::openFile);
    guard->start(QThread::InheritPriority);
    // Before the file named here: an archive opens through its extension.
    std::optional<KV::ExtensionManager> extensions(std::in_place,
                                                   window.applicationPath() + QStringLiteral("/extensions"));
    if (!fileArgument.isEmpty() && QFileInfo::exists(fileArgument))
        window.openFile(fileArgument);

    const int result = QApplication::exec();
    QString reason;
    if (!store->save(configPath, &reason))
        KVS::SettingsXml::showWriteError(configPath, reason, nullptr);
    // Freeing the widget tree and the application takes longer than the rest of the exit:
    // once everything else their teardown does is done, the process ends without it.
    extensions.reset();
    if (!window.releaseForExit())
        return result;
    // No save that still runs on the pool is cut off.
    QThreadPool::globalInstance()->waitForDone();
    // Its system semaphores and shared segment outlive the process unless removed.
    guard.reset();
    std::fflush(nullptr);
    std::_Exit(result);
}
