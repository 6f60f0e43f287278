#pragma once

#include "managers/actionmanager.h"
#include "managers/iconmanager.h"
#include "widgets/panel.h"

#include <QMap>
#include <QPointer>
#include <QString>
#include <QStringList>

class EControl;
class QStackedLayout;

namespace KVS {

class ScriptObjectDestroyer;
class ToolBarItems;

// The registries that workspace presets fill: toolbar item lists, named controls, editor
// panels and extra panels. A global layer (class-wide) holds the preset list, the start
// toolbar and the global controls; each engine wrapper owns one manager with that engine's
// lists, controls, panels, actions and icons.
class PresetManager
{
public:
    // Makes the lists "main", "extra", "code", "graphics" and "sound".
    PresetManager();
    ~PresetManager();

    PresetManager(const PresetManager&) = delete;
    PresetManager& operator=(const PresetManager&) = delete;

    // Lists the files of the resource folder's "/presets/" by base name.
    static void update();
    static const QStringList& presets() { return m_presets; }
    // Runs the preset `name` and its `apply`, then applies the style sheet, colour set and
    // icon set (each the argument, else the preset's global of that name, else "Dark",
    // "Dark", "Nuvola"), then the current engine's preset of the same name.
    static void apply(const QString& name, const QString& iconset, const QString& stylesheet,
                      const QString& colorset);
    // The global control of that name, or null.
    static EControl* globalControl(const QString& name) { return m_globalCtrls.value(name); }
    // Replaces (and deletes) a global control of the same name.
    static void addGlobalControl(const QString& name, EControl* control);
    static void retranslateGlobal();
    // Deletes every global control and releases the global actions.
    static void releaseGlobal();
    // The list the main toolbar shows while no engine is current ("start" in presets).
    static ToolBarItems* startToolBar();

    // Clears the lists, controls, panel layouts and script objects, then runs the current
    // engine's preset `name` from its "/presets/" folder.
    void apply(const QString& name);
    // Deletes the engine's controls, takes back the global ones' widgets, resets the
    // actions, deletes the script objects and clears menus left with only separators.
    void reset();
    void retranslate();

    // The global control of that name, else this manager's, else null.
    EControl* control(const QString& name) const;
    // Replaces (and deletes) a control of the same name.
    void addControl(const QString& name, EControl* control);
    // The list of that name, made empty with icon size 24 when absent.
    ToolBarItems* addToolBar(const QString& name);
    // The editor (left) or extra (right) panel of that name, made as a page of `stack` (the
    // main window's stack of that side) when absent; null when absent and `stack` is null.
    Panel* addEditorPanel(const QString& name, QStackedLayout* stack);
    Panel* addExtraPanel(const QString& name, QStackedLayout* stack);

    ToolBarItems* toolBar(const QString& name) const { return m_toolBars.value(name); }
    Panel* editorPanel(const QString& name) const { return m_editorPanels.value(name); }
    Panel* extraPanel(const QString& name) const { return m_extraPanels.value(name); }

    ActionManager* actionManager() { return &m_actionManager; }
    IconManager* iconManager() { return &m_iconManager; }

private:
    static QStringList m_presets;
    static QMap<QString, EControl*> m_globalCtrls;

    QMap<QString, EControl*> m_controls;
    QMap<QString, ToolBarItems*> m_toolBars;
    // Owned by their Qt parents, the main window's panel containers; guarded, since the
    // engine outlives a main window.
    QMap<QString, QPointer<Panel>> m_editorPanels;
    QMap<QString, QPointer<Panel>> m_extraPanels;
    ActionManager m_actionManager;
    IconManager m_iconManager;
    ScriptObjectDestroyer* m_destroyer;
};

} // namespace KVS
