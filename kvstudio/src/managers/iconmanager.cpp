/*
 * Resolves icon names to image files through two maps, one shared for the resource folder's set
 * and one per manager for the current engine's set. update() has to list the sets first, because a
 * name not listed is refused. The static apply() then chooses the set, empties the shared caches
 * and gives the global actions their icons; the member apply() follows, as it reads the chosen
 * name. Between hold() and release() the icons of global actions not on view are put off in a
 * waiting list.
 */
#include "iconmanager.h"

#include "managers/actionmanager.h"
#include "shell/application.h"
#include "shell/translation.h"

#include "kv/core/interface.h"
#include "kv/engineapi/engine.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMessageBox>
#include <QXmlStreamReader>

#include <algorithm>
#include <utility>

namespace KVS {

QStringList IconManager::m_icons;
QString IconManager::m_current;
QMap<QString, QString> IconManager::m_globalPngs;
QMap<QString, QIcon> IconManager::m_icos;
QHash<QString, QIcon> IconManager::m_files;
bool IconManager::m_held = false;
QVector<QPointer<QAction>> IconManager::m_waiting;

namespace {

QString setsFolder(const QString& base)
{
    return base + QStringLiteral("/iconsets/");
}

KV::Engine* currentEngine()
{
    const KV::Interface* application = KV::Interface::instance();
    return application ? application->currentEngine() : nullptr;
}

// Whether a widget of the main window, not hidden there, shows the action; menus show
// their icons only once opened.
bool shownInMainWindow(const QAction& action)
{
    const QWidget* window = Application::mainWindow();
    const QList<QWidget*> widgets = action.associatedWidgets();
    // isVisibleTo() asks whether the widget would show once the window does, so it works before
    // the window itself is visible, when isVisible() would still be false.
    return window && std::any_of(widgets.cbegin(), widgets.cend(), [window](const QWidget* widget) {
               return !qobject_cast<const QMenu*>(widget) && widget->window() == window && widget->isVisibleTo(window);
           });
}

} // namespace

QString IconManager::basePath(bool global)
{
    KV::Engine* engine = currentEngine();
    // Without a current engine the resource folder stands in, so the result does not depend on an
    // engine being there.
    return global || !engine ? Application::resourceFolder() : engine->resourcePath();
}

void IconManager::update()
{
    m_icons = QDir(setsFolder(Application::resourceFolder()))
                  .entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

void IconManager::loadIconSet(const QString& path, QMap<QString, QString>& map)
{
    QFile file(path);
    // A missing file is passed over silently, as an engine need not ship a set of this name.
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return;
    QXmlStreamReader reader(&file);
    reader.setNamespaceProcessing(false);
    while (!reader.atEnd() && !reader.hasError()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == QLatin1String("icon")) {
            const QXmlStreamAttributes attributes = reader.attributes();
            // A later element of the same name replaces the earlier one. Entries read before an
            // error stay in the map.
            map[attributes.value(QLatin1String("name")).toString()] =
                attributes.value(QLatin1String("file")).toString();
        }
    }
    if (!reader.hasError())
        return;
    const Translation::Unit* texts = Translation::Unit::instance();
    QMessageBox::critical(Application::mainWindow(), texts->trText(0),
                          texts->trText(1).arg(reader.errorString()).arg(reader.lineNumber()).arg(reader.columnNumber()));
}

QIcon IconManager::fileIcon(const QString& path)
{
    // The key is the whole path, so equally named files of the engine and of the resource folder
    // stay apart. A path that gives no image is cached as well.
    auto found = m_files.find(path);
    if (found == m_files.end())
        found = m_files.insert(path, QIcon(path));
    return *found;
}

void IconManager::apply(const QString& name)
{
    // Everything drawn from the former set goes first, above all m_icos, whose names would
    // otherwise keep returning old icons. An unknown name therefore leaves no current set, while
    // the actions keep the icons they have.
    m_current.clear();
    m_globalPngs.clear();
    m_icos.clear();
    m_files.clear();
    m_waiting.clear();
    if (!m_icons.contains(name))
        return;
    m_current = name;
    loadIconSet(setsFolder(Application::resourceFolder()) + name + QStringLiteral("/iconset.xml"), m_globalPngs);
    if (m_globalPngs.isEmpty())
        return;
    for (QAction* action : qAsConst(ActionManager::m_globalActions)) {
        if (m_held && !shownInMainWindow(*action))
            m_waiting << action;
        else
            applyGlobal(action);
    }
}

void IconManager::applyGlobal(QAction* action)
{
    const QString file = m_globalPngs.value(ActionManager::iconFromGlobalAction(action));
    // An action the new set does not name gets an empty icon, or it would keep the one from the
    // former set.
    action->setIcon(file.isEmpty()
                        ? QIcon()
                        : fileIcon(setsFolder(Application::resourceFolder()) + m_current + QLatin1Char('/') + file));
}

void IconManager::hold()
{
    m_held = true;
}

void IconManager::release()
{
    m_held = false;
    // The list is taken out before the loop, so an applyWaiting() call during it finds nothing to
    // do. The guarded pointers turn null for actions deleted while waiting, and those are skipped.
    const QVector<QPointer<QAction>> waiting = std::exchange(m_waiting, {});
    for (QAction* action : waiting)
        if (action)
            applyGlobal(action);
}

void IconManager::dropWaiting()
{
    // Ends the hold like release(), but decodes nothing.
    m_held = false;
    m_waiting.clear();
}

void IconManager::applyWaiting(QAction* action)
{
    const int at = m_waiting.indexOf(action);
    if (at < 0)
        return;
    // Taken off the list so that release() does not set the same icon again.
    m_waiting.remove(at);
    applyGlobal(action);
}

void IconManager::apply(ActionManager* actions)
{
    // Emptied before the early returns, so no entry of a former set outlives a failed lookup.
    m_pngs.clear();
    if (!actions || !m_icons.contains(m_current))
        return;
    loadIconSet(setsFolder(basePath(false)) + m_current + QStringLiteral("/iconset.xml"), m_pngs);
    if (m_globalPngs.isEmpty() && m_pngs.isEmpty())
        return;
    for (QAction* action : actions->actions())
        action->setIcon(icon(ActionManager::iconFromGlobalAction(action)));
}

// The engine's entry decides first. "*run.png" there becomes "run.png" in the resource folder,
// while plain "run.png" is sought in the engine's folder. A name the engine does not map falls
// back to the global map.
QIcon IconManager::icon(const QString& name) const
{
    const auto cached = m_icos.constFind(name);
    if (cached != m_icos.constEnd())
        return *cached;
    QString file = m_pngs.value(name);
    bool global = true;
    if (!file.isEmpty()) {
        global = file.startsWith(QLatin1Char('*'));
        if (global)
            file.remove(0, 1);
    } else {
        file = m_globalPngs.value(name);
    }
    QIcon result;
    if (!file.isEmpty())
        result = fileIcon(setsFolder(basePath(global)) + m_current + QLatin1Char('/') + file);
    // Empty results are stored too, which spares a repeated search for unknown names. The cache is
    // shared by all managers and lasts until the static apply() empties it.
    m_icos.insert(name, result);
    return result;
}

QIcon IconManager::globalIcon(const QString& name)
{
    const QString file = m_globalPngs.value(name);
    if (file.isEmpty())
        return QIcon();
    return fileIcon(setsFolder(basePath(false)) + m_current + QLatin1Char('/') + file);
}

} // namespace KVS
