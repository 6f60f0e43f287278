// The File menu's commands: open, save, close, backups and runs of projects, the dialogs
// they ask through.
#include "einterface.h"

#include "dialogs/backupdlg.h"
#include "dialogs/rundlg.h"
#include "shell/eengine.h"
#include "shell/externalrun.h"
#include "shell/projectlifecycle.h"

#include "kv/core/names.h"
#include "kv/engineapi/engine.h"
#include "kv/extension/extensionmanager.h"
#include "kv/extension/ioextension.h"
#include "kv/project/parentproject.h"
#include "kv/project/project.h"
#include "kv/widgets/filedialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QRect>
#include <QTabBar>
#include <QPlainTextEdit>

namespace {

// The folder a project was last opened from, else the home folder (not wherever the program
// was started from).
QString projectFolder(const KV::Interface& application)
{
    const QString folder = application.option(QLatin1String(KV::Names::projectPath), QString()).toString();
    return folder.isEmpty() ? QDir::homePath() : folder;
}

// "Engine name (patterns)" for every engine in name order, joined with ";;".
template <typename Patterns>
QString engineFilter(Patterns patterns)
{
    QStringList entries;
    // qAsConst keeps the loop from detaching the shared container that list() points to.
    for (EEngine* engine : qAsConst(*EEngine::list()))
        entries << QStringLiteral("%1 (%2)").arg(engine->engine()->queryString(KV::Engine::EngineName, 0),
                                                 patterns(*engine->engine()));
    return entries.join(QStringLiteral(";;"));
}

} // namespace

void EInterface::fileNew()
{
    newProject();
}

void EInterface::fileOpen()
{
    const QString filter =
        engineFilter([](const KV::Engine& engine) { return engine.queryString(KV::Engine::ProjectFilter, 0); });
    const QString path = KV::getOpenFileName(this, tr("Open project"), projectFolder(*this), filter);
    if (!path.isEmpty())
        openProject(path);
}

// Offers one entry that takes all archive types at once, followed by one entry for each type.
void EInterface::fileOpenArchive()
{
    QStringList patterns;
    QString entries;
    for (KV::Extension* extension : KV::ExtensionManager::list(KV::Extension::TypeArchive)) {
        const QString suffix = QString::fromLatin1(extension->extension()).toLower();
        // Each entry brings its own leading ";;", so the whole string can be put right behind the
        // combined entry. The cast relies on the list holding archive extensions only.
        entries += QStringLiteral(";;%1 (*.%2)")
                       .arg(QString::fromLatin1(static_cast<KV::IOExtension*>(extension)->extensionName()), suffix);
        patterns << QStringLiteral("*.") + suffix;
    }
    // With the suffixes zip and rar the combined entry ends in "(*.zip *.rar)" and is followed by
    // ";;" and the entries for "*.zip" and "*.rar".
    const QString filter = trText(7) + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')') + entries;
    const QString path = KV::getOpenFileName(this, tr("Open archive"), projectFolder(*this), filter);
    if (!path.isEmpty())
        openProject(path);
}

void EInterface::fileOpenSingle()
{
    const QString filter = engineFilter([](const KV::Engine& engine) {
        // Puts the patterns of all the engine's file types into one space-separated list, so each
        // engine gives a single entry.
        return QStringList(engine.singleFileFilters().values()).join(QLatin1Char(' '));
    });
    const QString path = KV::getOpenFileName(this, tr("Open file"), projectFolder(*this), filter);
    if (!path.isEmpty())
        navigateTo(path, 0u, 0u, false);
}

// When the save reports false, the user is asked for a place through fileSaveAs.
void EInterface::fileSave()
{
    if (m_currentParent && !m_lifecycle->save(*m_currentParent))
        fileSaveAs();
}

// A game is saved into a folder, any other project into a single file, hence the two dialogs. A
// cancelled dialog gives an empty path and nothing is saved.
void EInterface::fileSaveAs()
{
    if (!m_currentParent || !m_currentProject)
        return;
    const KV::Engine* engine = m_currentParent->engine();
    const QString folder = m_currentProject->option(QLatin1String(KV::Names::projectPath)).toString();
    QString path;
    if (!m_currentParent->isGame()) {
        QString suffix = QFileInfo(m_currentProject->fileName()).suffix();
        // A project without a suffix takes the first pattern of the engine's filter: "*.abc *.xyz"
        // gives "*.abc", and mid(2) cuts that to "abc". The pattern has to begin with "*.".
        if (suffix.isEmpty())
            suffix = engine->queryString(KV::Engine::ProjectFilter, 0).section(QLatin1Char(' '), 0, 0).mid(2);
        const QString filter =
            tr("%1 project (*.%2)").arg(engine->queryString(KV::Engine::EngineName, 0), suffix);
        path = KV::getSaveFileName(this, tr("Save project as..."), folder, filter);
    } else {
        path = KV::getExistingDirectory(this, tr("Save project as..."), folder);
    }
    if (!path.isEmpty())
        m_lifecycle->saveAs(*m_currentProject, path);
}

void EInterface::fileClose()
{
    if (m_projectTabs->count() > 0)
        projTabsClosed(m_projectTabs->currentIndex());
}

// Goes from the last tab to the first, so the indexes still to come do not shift. With three tabs
// n is 3 and tab 2 is closed; if the count is still 3 afterwards, that project was kept.
void EInterface::fileCloseAll()
{
    for (int n = m_projectTabs->count(); n > 0; --n) {
        projTabsClosed(n - 1);
        // The user kept that project: the rest stay open too.
        if (m_projectTabs->count() >= n)
            return;
    }
}

void EInterface::fileCloseAllCurr()
{
    // The current index is read again on each turn, because it drops when a tab before it closes.
    // With four tabs and tab 2 current, tab 3 closes, 2 is passed over, closing 1 turns the
    // current tab into 1, and 0 closes last. The check against count() covers a close that removed
    // more than one tab.
    for (int tab = m_projectTabs->count() - 1; tab >= 0; --tab) {
        if (tab < m_projectTabs->count() && tab != m_projectTabs->currentIndex())
            projTabsClosed(tab);
    }
}

void EInterface::fileBackup()
{
    if (m_currentParent)
        m_lifecycle->backup(*m_currentParent);
}

void EInterface::fileLoadBackup()
{
    if (!m_currentParent)
        return;
    // The inner block destroys the dialog before the restore begins.
    QString chosen;
    {
        BackupDlg chooser(this, m_currentParent->basePath());
        if (chooser.exec() == QDialog::Accepted)
            chosen = chooser.get();
    }
    m_lifecycle->restoreBackup(*m_currentParent, chosen);
}

// Must run before fileRun, which uses m_run unchecked. The runner reaches the program dialog and
// the debugger's state through callbacks, and its text lands in the engine output when it has
// finished.
void EInterface::initRun()
{
    m_run = new ExternalRun(
        *this, [this](KV::Engine& engine, unsigned last) { return chooseEngineProgram(engine, last); },
        [this] { return debuggerRunning(); }, this);
    connect(m_run, &ExternalRun::finished, this, [this](const QString& text) { engineOutput()->setPlainText(text); });
}

void EInterface::fileRun()
{
    m_run->start(m_currentParent);
}

// Returns the index of the chosen program, or -1 when the dialog was dismissed or nothing was
// selected.
int EInterface::chooseEngineProgram(KV::Engine& engine, unsigned last)
{
    static const QString geometryKey = QStringLiteral("project_run_geometry");
    // Read from the options on the first call only; later calls use the value kept here. A
    // dismissed dialog does not change it.
    static QRect geometry = option(geometryKey, QRect()).toRect();
    RunDlg dialog(this, &engine, last);
    if (!geometry.isNull())
        dialog.setGeometry(geometry);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedIndex() < 0)
        return -1;
    geometry = dialog.geometry();
    setOption(geometryKey, geometry);
    return dialog.selectedIndex();
}
