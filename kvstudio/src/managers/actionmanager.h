#pragma once

#include <QAbstractTableModel>
#include <QKeySequence>
#include <QMap>
#include <QObject>
#include <QString>
#include <QVector>

#include <array>

class QAction;
class QXmlStreamReader;
class QXmlStreamWriter;

namespace KV {
class Translator;
}

namespace KVS {

class ActionList;
class IconManager;

// The registration record of one action, its user data number 0: where its texts come
// from, the editors it serves (bit i: editor name i of the process-wide list) and its
// name, which is also its icon's name and its key in the shortcut table.
class ActionInfo : public QObjectUserData
{
public:
    const KV::Translator* translator = nullptr;
    unsigned id = 0;
    quint64 editors = 0;
    QString name;
};

class ActionManager;

// Runs the action bound to a pressed key sequence.
class ActionTriggerHelper : public QObject
{
    Q_OBJECT

public:
    // The current engine's manager; null while no engine is current.
    ActionManager* m_current = nullptr;

public slots:
    void shortcutTriggered(bool checked);
};

// Named actions of one scope (an engine, the script editor, the palette editor) and the
// process-wide global actions. Keys are never set on the actions: one hidden dispatch
// action per key sequence on the main window runs the first fitting action, global
// ones first. The manager is also the table model ("Function", "Keys") in which the
// keys are edited.
class ActionManager : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit ActionManager(IconManager* iconManager = nullptr, QObject* parent = nullptr);
    ~ActionManager() override;

    // `editors` is null-terminated; an empty list serves no editor in particular (mask 0).
    QAction* add(const char* const* editors, const QString& name, const KV::Translator* translator, unsigned id,
                 bool checkable, QObject* receiver, const char* slot, const char* enableSignal);
    static QAction* addGlobal(const char* const* editors, const QString& name, const KV::Translator* translator,
                              unsigned id, bool checkable, QObject* receiver, const char* slot,
                              const char* enableSignal);

    // The record of an action, or null.
    static ActionInfo* info(const QAction* action);

    // Text, tool tip, status tip and what's-this from the record; the keys follow the
    // text after a tab.
    static void trAction(QAction* action);
    void retranslate();
    static void retranslateGlobal();

    QAction* findByIcon(const QString& name) const;
    static QAction* findGlobalByIcon(const QString& name);
    QString iconFromAction(QAction* action) const;
    static QString iconFromGlobalAction(QAction* action);

    void setVisibility(const char* editor, bool visible);
    bool isEditorVisible(unsigned bit) const { return m_visible[bit % 64]; }
    // Points the key dispatch at the main window's current engine's manager, or at none.
    void engineChanged(bool active);

    // Empty keys clear the binding. Refused with the "Conflict!" warning when an action of
    // an overlapping scope holds the keys.
    void setShortcut(QAction* action, const QKeySequence& keys);
    static bool conflicts(const QMap<QString, QAction*>& names, const QVector<QAction*>& actions,
                          const QAction* dispatch, const ActionInfo* bound);
    // The keys bound to an action name; empty when none.
    static QKeySequence shortcut(const QString& name);

    // Deletes this manager's actions, the last first.
    void reset();
    static void releaseGlobal();

    // The settings folder's "shortcuts.xml", else the shipped one.
    static bool load();
    static bool save();
    static bool load(QXmlStreamReader* reader);
    static bool save(QXmlStreamWriter* writer);

    const QVector<QAction*>& actions() const { return m_actions; }
    static const QVector<QAction*>& globalActions() { return m_globalActions; }
    // The bit of an editor name, registered when new.
    static unsigned editorBit(const QString& editor);
    ActionList* list() const { return m_list; }
    IconManager* iconManager() const { return m_iconManager; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    static QVector<QString> m_editors;
    static QVector<QAction*> m_globalActions;
    static QMap<QString, QAction*> m_shortcuts;
    static QMap<QKeySequence, QAction*> m_shortcutKeys;
    static ActionTriggerHelper m_helper;

private:
    static QAction* make(const char* const* editors, const QString& name, const KV::Translator* translator,
                         unsigned id, bool checkable, QObject* receiver, const char* slot,
                         const char* enableSignal);
    static QAction* dispatchAction(const QKeySequence& keys);
    static void unbind(const QString& name);
    QAction* rowAction(int row) const;
    void forget(QAction* action);

    IconManager* m_iconManager;
    QVector<QAction*> m_actions;
    ActionList* m_list;
    std::array<bool, 64> m_visible;
};

} // namespace KVS
