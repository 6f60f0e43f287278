#pragma once

#include "managers/actionmanager.h"
#include "managers/iconmanager.h"
#include "widgets/panel.h"

#include <QMap>
#include <QPointer>
#include <QSet>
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

    // The panel's editor makes its controls when it is first shown: until layOut(panel) the
    // preset passes it by, as if the engine had no such panel.
    void hold(Panel* panel);
    // Runs the preset applied last for `panel` alone (no toolbars, no other panel), once
    // its editor has made the controls; a held panel no longer waits.
    void layOut(Panel* panel);
    // What the running preset fills: null for a held panel, and while one panel is laid out
    // alone, null for every toolbar and every other panel.
    ToolBarItems* filledToolBar(const QString& name) const;
    Panel* filledEditorPanel(const QString& name) const { return filled(editorPanel(name)); }
    Panel* filledExtraPanel(const QString& name) const { return filled(extraPanel(name)); }

    ActionManager* actionManager() { return &m_actionManager; }
    IconManager* iconManager() { return &m_iconManager; }

private:
    Panel* filled(Panel* panel) const;
    // Runs the engine's preset `name`, its objects kept until the next apply or reset.
    void run(const QString& name);

    static QStringList m_presets;
    static QMap<QString, EControl*> m_globalCtrls;

    QMap<QString, EControl*> m_controls;
    QMap<QString, ToolBarItems*> m_toolBars;
    // Owned by their Qt parents, the main window's panel containers; guarded, since the
    // engine outlives a main window.
    QMap<QString, QPointer<Panel>> m_editorPanels;
    QMap<QString, QPointer<Panel>> m_extraPanels;
    QSet<Panel*> m_held;
    // The preset applied last; null before the first.
    QString m_applied;
    Panel* m_alone = nullptr;
    ActionManager m_actionManager;
    IconManager m_iconManager;
    ScriptObjectDestroyer* m_destroyer;
};

} // namespace KVS
