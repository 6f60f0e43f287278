#pragma once

#include <QString>

class QWidget;

// Where the running program keeps its shipped files and its main window, for code that
// runs before the main window exists or after it is gone.
namespace Application {

// "Resources" beside the executable folder `executableFolder`, absolute.
QString resourceFolderBeside(const QString& executableFolder);
// The running program's resource folder, found once.
QString resourceFolder();
// The published interface's main window, the parent of the program's own dialogs; null
// while none is published.
QWidget* mainWindow();

} // namespace Application
