/*
 * Keeps the actions of one manager next to a program-wide set of global ones and binds key
 * sequences to them by action name. The keys sit on separate dispatch actions of the main window,
 * one per key sequence; when one fires, ActionTriggerHelper picks the real action to run. Editor
 * names, bindings and global actions are static and shared by all managers, while own actions,
 * visibility flags and the filtered list belong to the instance. As a table model it lists globals
 * first, then own actions, with editable keys in the second column.
 */
#include "actionmanager.h"

#include "managers/actionlist.h"
#include "managers/iconmanager.h"
#include "managers/settingsxml.h"
#include "shell/application.h"
#include "shell/eengine.h"

#include "kv/core/translator.h"

#include <QAction>
#include <QFile>
#include <QMessageBox>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace KVS {

// A name's position gives its bit in the editor masks, so entries have to keep their place.
QVector<QString> ActionManager::m_editors;
QVector<QAction*> ActionManager::m_globalActions;
// Maps an action name to its dispatch action. A null value means the binding was cleared.
QMap<QString, QAction*> ActionManager::m_shortcuts;
// Holds one dispatch action per key sequence, since Qt triggers neither of two actions whose
// shortcuts are ambiguous.
QMap<QKeySequence, QAction*> ActionManager::m_shortcutKeys;
ActionTriggerHelper ActionManager::m_helper;

namespace {

const QString shortcutsFile = QStringLiteral("/shortcuts.xml");

// How many action names point at a dispatch action.
int useCount(const QAction* dispatch)
{
    return dispatch->data().toInt();
}

void setUseCount(QAction* dispatch, int count)
{
    // The count lives in the action's data(), so a dispatch action cannot carry anything else
    // there.
    dispatch->setData(count);
}

bool runnable(const QAction* action)
{
    return action->isEnabled() && action->isVisible();
}

} // namespace

// Runs at most one action for the dispatch action that fired. Several names may share the keys
// when their scopes differ, so candidates are matched by name, globals first. An action of the
// current manager must also be in its filtered list, which keeps the actions of other editors
// silent.
void ActionTriggerHelper::shortcutTriggered(bool checked)
{
    Q_UNUSED(checked)
    const QAction* dispatch = qobject_cast<QAction*>(sender());
    if (!dispatch)
        return;
    auto boundHere = [dispatch](const QAction* action) {
        const ActionInfo* record = ActionManager::info(action);
        return record && ActionManager::m_shortcuts.value(record->name) == dispatch;
    };
    for (QAction* action : qAsConst(ActionManager::m_globalActions)) {
        if (boundHere(action) && runnable(action)) {
            action->activate(QAction::Trigger);
            return;
        }
    }
    if (!m_current)
        return;
    for (QAction* action : m_current->actions()) {
        if (boundHere(action) && m_current->list()->contains(action) && runnable(action)) {
            action->activate(QAction::Trigger);
            return;
        }
    }
}

ActionManager::ActionManager(IconManager* iconManager, QObject* parent)
    : QAbstractTableModel(parent), m_iconManager(iconManager), m_list(new ActionList(this))
{
    // Each editor counts as visible until setVisibility() says otherwise, so hiding one leaves the
    // actions it shares with others on screen.
    m_visible.fill(true);
}

ActionManager::~ActionManager()
{
    // The helper is static and can outlive this manager, so its pointer must not be left dangling.
    if (m_helper.m_current == this)
        m_helper.m_current = nullptr;
    // The actions belong to the main window; reset() deletes them.
    delete m_list;
}

// Registers an unknown name and returns its bit. The modulo keeps later shifts below 64, the width
// of the mask: index 64 gets bit 0 again and shares it with the first editor.
unsigned ActionManager::editorBit(const QString& editor)
{
    int index = m_editors.indexOf(editor);
    if (index < 0) {
        index = m_editors.size();
        m_editors << editor;
    }
    return unsigned(index) % 64;
}

// Builds an action together with its record. The texts are not set here but by trAction(). A null
// or empty editor list leaves the mask at 0, which conflicts() treats as belonging to every scope.
QAction* ActionManager::make(const char* const* editors, const QString& name, const KV::Translator* translator,
                             unsigned id, bool checkable, QObject* receiver, const char* slot,
                             const char* enableSignal)
{
    auto* record = new ActionInfo;
    record->translator = translator;
    record->id = id;
    record->name = name;
    for (const char* const* editor = editors; editor && *editor; ++editor)
        record->editors |= quint64(1) << editorBit(QString::fromLatin1(*editor));
    auto* action = new QAction(Application::mainWindow());
    // A QObject owns its user data, so the record is deleted together with the action.
    action->setUserData(0, record);
    action->setCheckable(checkable);
    // The slot of a checkable action can take the new state as a bool; that of a plain one gets no
    // argument, so its signature has to fit.
    if (receiver && slot)
        QObject::connect(action, checkable ? SIGNAL(toggled(bool)) : SIGNAL(triggered()), receiver, slot);
    if (receiver && enableSignal)
        QObject::connect(receiver, enableSignal, action, SLOT(setEnabled(bool)));
    return action;
}

QAction* ActionManager::add(const char* const* editors, const QString& name, const KV::Translator* translator,
                            unsigned id, bool checkable, QObject* receiver, const char* slot,
                            const char* enableSignal)
{
    QAction* action = make(editors, name, translator, id, checkable, receiver, slot, enableSignal);
    // Own actions follow the globals in the table: with 3 globals and 2 own actions the new row is
    // 5.
    const int row = m_globalActions.size() + m_actions.size();
    beginInsertRows(QModelIndex(), row, row);
    m_actions << action;
    endInsertRows();
    // An action the main window takes with it must not stay listed.
    connect(action, &QObject::destroyed, this, [this, action] { forget(action); });
    return action;
}

QAction* ActionManager::addGlobal(const char* const* editors, const QString& name,
                                  const KV::Translator* translator, unsigned id, bool checkable, QObject* receiver,
                                  const char* slot, const char* enableSignal)
{
    QAction* action = make(editors, name, translator, id, checkable, receiver, slot, enableSignal);
    m_globalActions << action;
    // The static helper serves as context because a global action is tied to no manager.
    connect(action, &QObject::destroyed, &m_helper, [action] { m_globalActions.removeAll(action); });
    return action;
}

// Runs from destroyed(), when the QAction part is already gone, so the pointer may be compared but
// not used. After reset() has emptied the vector the action is not found and no row signals are
// sent.
void ActionManager::forget(QAction* action)
{
    const int index = m_actions.indexOf(action);
    if (index < 0)
        return;
    m_list->remove(action);
    const int row = m_globalActions.size() + index;
    beginRemoveRows(QModelIndex(), row, row);
    m_actions.remove(index);
    endRemoveRows();
}

ActionInfo* ActionManager::info(const QAction* action)
{
    return action ? static_cast<ActionInfo*>(action->userData(0)) : nullptr;
}

void ActionManager::trAction(QAction* action)
{
    const ActionInfo* record = info(action);
    if (!record || !record->translator)
        return;
    QString text = record->translator->trText(record->id);
    // Bound keys become part of the text, as in "Open\t (Ctrl+O)", so the text has to be built
    // again when a binding changes; setShortcut() does that for the action it is given.
    if (const QAction* dispatch = m_shortcuts.value(record->name))
        text += QStringLiteral("\t (") + dispatch->shortcut().toString(QKeySequence::PortableText)
                + QLatin1Char(')');
    action->setText(text);
    const QString toolTip = record->translator->trToolTip(record->id);
    action->setToolTip(toolTip);
    action->setStatusTip(toolTip);
    action->setWhatsThis(record->translator->trWhatIsThis(record->id));
}

void ActionManager::retranslate()
{
    for (QAction* action : qAsConst(m_actions))
        trAction(action);
}

void ActionManager::retranslateGlobal()
{
    for (QAction* action : qAsConst(m_globalActions))
        trAction(action);
}

namespace {

QAction* firstNamed(const QVector<QAction*>& actions, const QString& name)
{
    for (QAction* action : actions) {
        const ActionInfo* record = ActionManager::info(action);
        if (record && record->name == name)
            return action;
    }
    return nullptr;
}

} // namespace

QAction* ActionManager::findByIcon(const QString& name) const
{
    // An own action takes precedence over a global one of the same name.
    QAction* own = firstNamed(m_actions, name);
    return own ? own : findGlobalByIcon(name);
}

QAction* ActionManager::findGlobalByIcon(const QString& name)
{
    return firstNamed(m_globalActions, name);
}

QString ActionManager::iconFromAction(QAction* action) const
{
    return m_actions.contains(action) ? iconFromGlobalAction(action) : QString();
}

QString ActionManager::iconFromGlobalAction(QAction* action)
{
    const ActionInfo* record = info(action);
    return record ? record->name : QString();
}

void ActionManager::setVisibility(const char* editor, bool visible)
{
    const unsigned bit = editorBit(QString::fromLatin1(editor));
    m_visible[bit] = visible;
    const quint64 mask = quint64(1) << bit;
    for (QAction* action : qAsConst(m_actions)) {
        const quint64 editors = info(action)->editors;
        if (!(editors & mask))
            continue;
        if (editors != mask) {
            // Shared with other editors: it follows only once all of them agree.
            bool others = false;
            // When hiding, one other editor that is still visible keeps the action on screen: with
            // bits 0 and 1 in its mask, hiding bit 0 changes nothing while m_visible[1] is true.
            for (unsigned other = 0; other < 64; ++other) {
                if (other != bit && (editors & (quint64(1) << other)))
                    others = others || m_visible[other];
            }
            if (others != visible)
                continue;
        }
        if (action->isVisible() != visible)
            action->setVisible(visible);
    }
}

void ActionManager::engineChanged(bool active)
{
    EEngine* current = EEngine::current();
    // Without an active engine, shortcuts reach only the global actions.
    m_helper.m_current = active && current ? current->actionManager() : nullptr;
}

QKeySequence ActionManager::shortcut(const QString& name)
{
    const QAction* dispatch = m_shortcuts.value(name);
    return dispatch ? dispatch->shortcut() : QKeySequence();
}

// Returns the dispatch action for the keys, creating it with a use count of 0 if needed. The
// caller has to raise the count when it binds a name, since unbind() deletes the action once the
// count is used up.
QAction* ActionManager::dispatchAction(const QKeySequence& keys)
{
    if (QAction* existing = m_shortcutKeys.value(keys))
        return existing;
    QWidget* window = Application::mainWindow();
    auto* dispatch = new QAction(window);
    dispatch->setShortcut(keys);
    setUseCount(dispatch, 0);
    if (window)
        window->addAction(dispatch);
    m_shortcutKeys.insert(keys, dispatch);
    connect(dispatch, &QAction::triggered, &m_helper, &ActionTriggerHelper::shortcutTriggered);
    // The main window takes its dispatch actions with it.
    connect(dispatch, &QObject::destroyed, &m_helper, [dispatch, keys] {
        // The keys are a captured copy because the dying action can no longer be asked for them.
        // unbind() has already dropped the entry when it does the deleting, hence the check that
        // it still points here.
        if (m_shortcutKeys.value(keys) == dispatch)
            m_shortcutKeys.remove(keys);
        for (auto it = m_shortcuts.begin(); it != m_shortcuts.end();)
            it = it.value() == dispatch ? m_shortcuts.erase(it) : it + 1;
    });
    return dispatch;
}

// Takes one use off the name's dispatch action and deletes that action with its last use. With two
// names on the same keys the count goes from 2 to 1 and the name's entry stays in the map, so the
// caller has to insert a new value for it right after.
void ActionManager::unbind(const QString& name)
{
    QAction* old = m_shortcuts.value(name);
    if (!old)
        return;
    setUseCount(old, useCount(old) - 1);
    if (useCount(old) > 0)
        return;
    m_shortcuts.remove(name);
    // The key entry has to go before the delete, while the action can still tell its shortcut.
    m_shortcutKeys.remove(old->shortcut());
    if (QWidget* window = Application::mainWindow())
        window->removeAction(old);
    delete old;
}

// Warns and returns true when another action already answers to `dispatch` in an overlapping
// scope. Actions with the same name share one binding and do not clash. A mask of 0 in a listed
// action overlaps with everything; otherwise the masks need a common bit, so 0b01 and 0b10 may use
// the same keys.
bool ActionManager::conflicts(const QMap<QString, QAction*>& names, const QVector<QAction*>& actions,
                              const QAction* dispatch, const ActionInfo* bound)
{
    for (const QAction* action : actions) {
        const ActionInfo* record = info(action);
        if (!record || names.value(record->name) != dispatch || record->name == bound->name)
            continue;
        if (record->editors != 0 && !(record->editors & bound->editors))
            continue;
        QMessageBox::warning(Application::mainWindow(), tr("Conflict!", "ActionManager"),
                             tr("This shortcut conflict with another that resides in the same scope.",
                                "ActionManager"),
                             QMessageBox::Ok);
        return true;
    }
    return false;
}

// Binds the action's name to `keys`, or clears the binding when they are empty. A conflict leaves
// the old binding as it was. Only this manager's actions and the globals are checked, so another
// manager's actions may use the same keys.
void ActionManager::setShortcut(QAction* action, const QKeySequence& keys)
{
    const ActionInfo* record = info(action);
    if (!record)
        return;
    QAction* dispatch = nullptr;
    if (!keys.isEmpty()) {
        dispatch = m_shortcutKeys.value(keys);
        if (dispatch) {
            if (conflicts(m_shortcuts, m_actions, dispatch, record)
                || conflicts(m_shortcuts, m_globalActions, dispatch, record))
                return;
        } else {
            dispatch = dispatchAction(keys);
        }
    }
    // Setting the same keys again must not count twice. For a cleared binding the name stays in
    // the map with a null value.
    if (m_shortcuts.value(record->name) != dispatch) {
        unbind(record->name);
        if (dispatch)
            setUseCount(dispatch, useCount(dispatch) + 1);
        m_shortcuts.insert(record->name, dispatch);
    }
    trAction(action);
}

void ActionManager::reset()
{
    // The list goes first because it points at the same actions. The vector is emptied before the
    // deletes, so forget() finds nothing and sends no row signals in the middle of the model
    // reset.
    m_list->clear();
    beginResetModel();
    const QVector<QAction*> owned = m_actions;
    m_actions.clear();
    for (auto it = owned.rbegin(); it != owned.rend(); ++it)
        delete *it;
    endResetModel();
}

void ActionManager::releaseGlobal()
{
    // takeLast() removes the pointer before the delete, so the destroyed() handler has nothing
    // left to take out.
    while (!m_globalActions.isEmpty())
        delete m_globalActions.takeLast();
}

bool ActionManager::load()
{
    QFile file;
    if (!SettingsXml::open(file, shortcutsFile))
        return false;
    QXmlStreamReader reader(&file);
    reader.setNamespaceProcessing(false);
    // A parse error is reported but still returns true, and the bindings read before it stay in
    // place.
    if (!load(&reader))
        SettingsXml::showError(reader, Application::mainWindow());
    return true;
}

// Adds bindings by name, without a conflict check and whether or not such an action exists yet.
// Action texts are not refreshed here; the keys appear in them after the next trAction(). A
// repeated element with the same name and keys leaves the use count alone.
bool ActionManager::load(QXmlStreamReader* reader)
{
    while (!reader->atEnd() && !reader->hasError()) {
        reader->readNext();
        if (reader->isEndElement() && reader->name() == QLatin1String("shortcuts"))
            break;
        if (!reader->isStartElement() || reader->name() != QLatin1String("shortcut"))
            continue;
        const QXmlStreamAttributes attributes = reader->attributes();
        const QKeySequence keys =
            QKeySequence::fromString(attributes.value(QLatin1String("keys")).toString(), QKeySequence::NativeText);
        if (keys.isEmpty())
            continue;
        const QString name = attributes.value(QLatin1String("action")).toString();
        QAction* dispatch = dispatchAction(keys);
        // A name bound before is re-pointed, as a binding would do.
        if (m_shortcuts.value(name) == dispatch)
            continue;
        unbind(name);
        setUseCount(dispatch, useCount(dispatch) + 1);
        m_shortcuts.insert(name, dispatch);
    }
    return !reader->hasError();
}

bool ActionManager::save()
{
    return SettingsXml::write(shortcutsFile, [](QXmlStreamWriter* writer) { save(writer); });
}

bool ActionManager::save(QXmlStreamWriter* writer)
{
    writer->writeStartElement(QStringLiteral("shortcuts"));
    for (auto it = m_shortcuts.cbegin(); it != m_shortcuts.cend(); ++it) {
        // A cleared binding is left out of the file. Names without a live action are written too,
        // so their keys survive a save.
        if (!it.value())
            continue;
        writer->writeEmptyElement(QStringLiteral("shortcut"));
        writer->writeAttribute(QStringLiteral("action"), it.key());
        writer->writeAttribute(QStringLiteral("keys"), it.value()->shortcut().toString(QKeySequence::PortableText));
    }
    writer->writeEndElement();
    return true;
}

QAction* ActionManager::rowAction(int row) const
{
    if (row < 0)
        return nullptr;
    if (row < m_globalActions.size())
        return m_globalActions.at(row);
    // With 3 globals, row 4 becomes index 1 of the own actions.
    row -= m_globalActions.size();
    return row < m_actions.size() ? m_actions.at(row) : nullptr;
}

int ActionManager::rowCount(const QModelIndex& parent) const
{
    Q_UNUSED(parent)
    return m_globalActions.size() + m_actions.size();
}

int ActionManager::columnCount(const QModelIndex& parent) const
{
    Q_UNUSED(parent)
    return 2;
}

QVariant ActionManager::data(const QModelIndex& index, int role) const
{
    QAction* action = index.isValid() ? rowAction(index.row()) : nullptr;
    if (!action)
        return QVariant();
    const ActionInfo* record = info(action);
    switch (role) {
    case Qt::DecorationRole:
        if (m_iconManager && index.column() == 0 && record)
            return m_iconManager->icon(record->name);
        return QVariant();
    case Qt::DisplayRole:
    case Qt::EditRole:
        // Editing gets the same text as display, so a cell editor opens with the current keys.
        if (index.column() == 0)
            return action->toolTip();
        if (index.column() == 1 && record) {
            const QAction* dispatch = m_shortcuts.value(record->name);
            if (dispatch)
                return dispatch->shortcut().toString(QKeySequence::PortableText);
        }
        return QVariant();
    default:
        return QVariant();
    }
}

bool ActionManager::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid())
        return false;
    QAction* action = rowAction(index.row());
    // Empty text gives an empty sequence, which clears the binding. If a conflict refuses the
    // keys, the signal below still makes views read the old ones again.
    setShortcut(action, QKeySequence::fromString(value.toString(), QKeySequence::NativeText));
    emit dataChanged(index.siblingAtColumn(0), index.siblingAtColumn(1));
    return true;
}

QVariant ActionManager::headerData(int section, Qt::Orientation orientation, int role) const
{
    Q_UNUSED(orientation)
    if (role != Qt::DisplayRole)
        return QVariant();
    if (section == 0)
        return tr("Function");
    if (section == 1)
        return tr("Keys");
    return QVariant();
}

Qt::ItemFlags ActionManager::flags(const QModelIndex& index) const
{
    // Only the keys can be edited; cells of the first column are enabled but not selectable.
    if (index.isValid() && index.column() == 1)
        return QAbstractTableModel::flags(index) | Qt::ItemIsEditable;
    return Qt::ItemIsEnabled;
}

} // namespace KVS
