/*
 * Runs preset scripts in two layers and owns what they fill. The static apply() runs the global
 * script, applies style sheet, colours and icon set, and then hands the name to the current
 * engine's manager. That manager clears its lists, controls and panel layouts, runs the engine's
 * script and sets the action icons. A panel passed to hold() is left out of such runs until
 * layOut() repeats the script for it alone; the filled accessors do this by returning null for
 * whatever the run must not touch.
 */
#include "presetmanager.h"

#include "managers/colormanager.h"
#include "managers/stylesheetmanager.h"
#include "controls/econtrol.h"
#include "shell/application.h"
#include "shell/eengine.h"
#include "widgets/deferredpolish.h"
#include "widgets/panel.h"
#include "managers/scripting/scriptmanager.h"
#include "managers/scripting/scriptmanager_pqt.h"
#include "managers/toolbaritems.h"

#include "kv/core/interface.h"
#include "kv/engineapi/engine.h"

#include <QAction>
#include <QDir>
#include <QLayout>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStackedLayout>

#include <algorithm>

namespace KVS {

QStringList PresetManager::m_presets;
QMap<QString, EControl*> PresetManager::m_globalCtrls;

namespace {

const char* const engineToolBars[] = {"main", "extra", "code", "graphics", "sound"};

QString presetFile(const QString& folder, const QString& name)
{
    return folder + QStringLiteral("/presets/") + name + QStringLiteral(".lua");
}

// The first of `chosen`, the script's global `global` and `fallback` that is not empty.
QString choice(const QString& chosen, const Script& script, const char* global, const char* fallback)
{
    if (!chosen.isEmpty())
        return chosen;
    // With nothing chosen and a script global of "Light" the result is "Light"; if that is empty
    // too, it is the fallback. A chosen value wins without the script being asked.
    const QString preset = script[global];
    return preset.isEmpty() ? QString::fromLatin1(fallback) : preset;
}

void resetAll(const QMap<QString, EControl*>& controls)
{
    for (EControl* control : controls)
        control->reset();
}

// A top-level menu that holds nothing but separators is emptied.
void clearSeparatorMenus(QMenuBar* bar)
{
    for (QAction* entry : bar->actions()) {
        QMenu* menu = entry->menu();
        if (!menu)
            continue;
        const QList<QAction*> actions = menu->actions();
        // Also true for a menu without entries, where clearing changes nothing. The menu itself
        // stays in the bar.
        if (std::all_of(actions.cbegin(), actions.cend(), [](QAction* action) { return action->isSeparator(); }))
            menu->clear();
    }
}

Panel* addPanel(QMap<QString, QPointer<Panel>>& panels, const QString& name, QStackedLayout* stack)
{
    // The guarded pointer is null once the panel has died with its window, so the name then gets a
    // new panel in the given stack. Without a stack this is a mere lookup.
    Panel* panel = panels.value(name);
    if (!panel && stack) {
        panel = new Panel(stack->parentWidget());
        panel->setObjectName(name);
        stack->addWidget(panel);
        panels.insert(name, panel);
    }
    return panel;
}

} // namespace

// m_iconManager is declared after m_actionManager and is constructed later, so the action
// manager's constructor can only keep the address it gets.
PresetManager::PresetManager() : m_actionManager(&m_iconManager), m_destroyer(new ScriptObjectDestroyer)
{
    for (const char* name : engineToolBars)
        addToolBar(QString::fromLatin1(name));
}

PresetManager::~PresetManager()
{
    // Comes first because it still uses the controls and m_destroyer. It leaves the toolbar lists
    // alone, so they are deleted here.
    reset();
    qDeleteAll(m_toolBars);
    delete m_destroyer;
}

ToolBarItems* PresetManager::startToolBar()
{
    // Lives as long as the program.
    static ToolBarItems* const items = new ToolBarItems(24);
    return items;
}

void PresetManager::update()
{
    const QFileInfoList files = QDir(Application::resourceFolder() + QStringLiteral("/presets/"))
                                    .entryInfoList(QDir::Files | QDir::NoSymLinks | QDir::Readable, QDir::Name);
    m_presets.clear();
    for (const QFileInfo& file : files)
        m_presets << file.baseName();
}

void PresetManager::apply(const QString& name, const QString& iconset, const QString& stylesheet,
                          const QString& colorset)
{
    startToolBar()->clear();
    resetAll(m_globalCtrls);
    Script script(Script::PresetBindings);
    // The script's function is called only if the file could be run; style sheet, colours and
    // icons are applied either way.
    if (script.fromFile(presetFile(Application::resourceFolder(), name)))
        script.call("apply");
    // The globals are read after apply(), which may set them.
    StylesheetManager::instance()->apply(choice(stylesheet, script, "stylesheet", "Dark"));
    ColorManager::instance()->load(choice(colorset, script, "colorset", "Dark"), false);
    IconManager::apply(choice(iconset, script, "iconset", "Nuvola"));
    // Comes after the icon set has been chosen, since the engine's apply() loads its own copy of
    // the set that is current by then.
    if (EEngine* current = EEngine::current())
        current->presetManager()->apply(name);
}

void PresetManager::addGlobalControl(const QString& name, EControl* control)
{
    EControl*& stored = m_globalCtrls[name];
    // Adding the stored control again must not delete it. For a new name the map supplies a null
    // pointer, and deleting that does nothing.
    if (stored != control)
        delete stored;
    stored = control;
}

void PresetManager::retranslateGlobal()
{
    for (EControl* control : qAsConst(m_globalCtrls))
        control->retranslate();
    ActionManager::retranslateGlobal();
}

void PresetManager::releaseGlobal()
{
    qDeleteAll(m_globalCtrls);
    m_globalCtrls.clear();
    ActionManager::releaseGlobal();
}

void PresetManager::apply(const QString& name)
{
    const KV::Interface* application = KV::Interface::instance();
    if (!application)
        return;
    const DeferredPolish hiddenPolished;
    for (ToolBarItems* items : qAsConst(m_toolBars))
        items->clear();
    resetAll(m_controls);
    // The controls' widgets stay behind as children of their panels.
    for (const QMap<QString, QPointer<Panel>>* panels : {&m_editorPanels, &m_extraPanels}) {
        for (Panel* panel : *panels) {
            // A widget takes no new layout while it has one, so the old one has to go before the
            // script lays the panel out again.
            if (panel)
                delete panel->layout();
        }
    }
    // Has to precede run(), which gives the new script's objects to the same destroyer; called
    // later, it would delete those as well.
    m_destroyer->destroyAll();
    // Kept for layOut(), which runs the same preset again when a held panel is ready.
    m_applied = name;
    run(name);
    m_iconManager.apply(&m_actionManager);
}

void PresetManager::run(const QString& name)
{
    Script script(Script::PresetBindings, m_destroyer);
    // The instance is not checked here; apply() and layOut() both return early without one. Unlike
    // for the global preset, no function of the script is called after it has run.
    if (KV::Engine* engine = KV::Interface::instance()->currentEngine())
        script.fromFile(presetFile(engine->resourcePath(), name));
    updateTabOrder();
}

void PresetManager::hold(Panel* panel)
{
    // The set serves for comparing addresses and its pointers are not followed, so they need no
    // guard against a deleted panel.
    m_held.insert(panel);
}

void PresetManager::layOut(Panel* panel)
{
    // The removal is tested first, so the hold ends even when no preset has been applied yet. The
    // next apply() then fills the panel along with the others.
    if (!m_held.remove(panel) || m_applied.isNull() || !KV::Interface::instance())
        return;
    const DeferredPolish hiddenPolished;
    m_alone = panel;
    // Nothing is cleared before this run: the objects of the last apply() are still in use by the
    // other panels and toolbars, and the new ones join them.
    run(m_applied);
    // Reset at once, or the next apply() would still pass over the toolbars and the other panels.
    m_alone = nullptr;
}

ToolBarItems* PresetManager::filledToolBar(const QString& name) const
{
    // The toolbars got their items in apply(), which empties them beforehand; a run for one panel
    // does not, so it must leave them out.
    return m_alone ? nullptr : toolBar(name);
}

// With panels A and B, and B held, apply() gets A and null. During layOut(B) it is the reverse:
// null for A, and B itself. A null panel gives null in both cases.
Panel* PresetManager::filled(Panel* panel) const
{
    if (m_alone)
        return panel == m_alone ? panel : nullptr;
    return m_held.contains(panel) ? nullptr : panel;
}

void PresetManager::reset()
{
    qDeleteAll(m_controls);
    m_controls.clear();
    // With the holds gone, a late layOut() for one of these panels does nothing. Panels and
    // toolbar lists themselves survive a reset.
    m_held.clear();
    resetAll(m_globalCtrls);
    m_actionManager.reset();
    m_destroyer->destroyAll();
    // The cast also gives null when there is no main window, and the menus are then left out.
    if (auto* window = qobject_cast<QMainWindow*>(Application::mainWindow()))
        clearSeparatorMenus(window->menuBar());
}

void PresetManager::retranslate()
{
    for (EControl* control : qAsConst(m_controls))
        control->retranslate();
    m_actionManager.retranslate();
}

EControl* PresetManager::control(const QString& name) const
{
    if (EControl* global = globalControl(name))
        return global;
    return m_controls.value(name);
}

void PresetManager::addControl(const QString& name, EControl* control)
{
    EControl*& stored = m_controls[name];
    if (stored != control)
        delete stored;
    stored = control;
}

ToolBarItems* PresetManager::addToolBar(const QString& name)
{
    // An existing list is returned as it is. apply() empties lists but does not replace them, so
    // the pointer holds until the manager is destroyed.
    ToolBarItems*& items = m_toolBars[name];
    if (!items)
        items = new ToolBarItems(24);
    return items;
}

Panel* PresetManager::addEditorPanel(const QString& name, QStackedLayout* stack)
{
    return addPanel(m_editorPanels, name, stack);
}

// Kept in a map of its own, so an extra panel may have the same name as an editor panel.
Panel* PresetManager::addExtraPanel(const QString& name, QStackedLayout* stack)
{
    return addPanel(m_extraPanels, name, stack);
}

} // namespace KVS
