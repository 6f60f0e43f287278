#pragma once

#include <QHash>
#include <QIcon>
#include <QMap>
#include <QPointer>
#include <QStringList>
#include <QVector>

class QAction;

namespace KVS {

class ActionManager;

// Icons by name from the current icon set: a folder below "/iconsets/" whose
// "iconset.xml" maps icon names to image files. An engine may ship a set of the same
// name; its entries win, and a file beginning with "*" names the global set's file.
class IconManager
{
public:
    IconManager() = default;

    // Lists the icon sets of the resource folder.
    static void update();
    // Makes `name` the current set and sets the icons of every global action; while held,
    // only of those the main window shows, the others' wait for the release.
    static void apply(const QString& name);
    // Decoding an image costs: before the window's first frame only the icons it shows.
    static void hold();
    static void release();
    // The window goes before its first frame: nothing waits any more.
    static void dropWaiting();
    // A waiting action about to be shown gets its icon now.
    static void applyWaiting(QAction* action);
    // Loads the current engine's copy of the current set and sets the icons of the
    // action manager's actions.
    void apply(ActionManager* actions);

    // Cached; an empty icon when no set has the name.
    QIcon icon(const QString& name) const;
    // From the global set only, not cached by name.
    static QIcon globalIcon(const QString& name);
    static QString basePath(bool global);
    // Adds the "icon" elements of an "iconset.xml" to `map`.
    static void loadIconSet(const QString& path, QMap<QString, QString>& map);

    static const QStringList& iconSets() { return m_icons; }
    static const QString& current() { return m_current; }

private:
    static QStringList m_icons;
    static QString m_current;
    static QMap<QString, QString> m_globalPngs;
    static QMap<QString, QIcon> m_icos;
    // One icon per image file, so that a file several actions name is decoded once.
    static QHash<QString, QIcon> m_files;

    static bool m_held;
    static QVector<QPointer<QAction>> m_waiting;

    static QIcon fileIcon(const QString& path);
    static void applyGlobal(QAction* action);

    QMap<QString, QString> m_pngs;
};

} // namespace KVS
