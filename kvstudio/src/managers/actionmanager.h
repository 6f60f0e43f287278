#pragma once

#include <QList>
#include <QString>

class QAction;
class QObject;
class QWidget;

namespace KV {
class Translator;
}

namespace KVS {

// Registered actions: each carries its name (also its icon's name), its translator and
// text id. One list per engine and one process-wide list of global actions.
class ActionManager
{
public:
    // Makes an action parented to `window` and appends it to this manager's list.
    QAction* add(QWidget* window, const QString& name, const KV::Translator* translator, unsigned id,
                 bool checkable, QObject* receiver, const char* slot, const char* enableSignal);
    // The same into the global list.
    static QAction* addGlobal(QWidget* window, const QString& name, const KV::Translator* translator,
                              unsigned id, bool checkable, QObject* receiver, const char* slot,
                              const char* enableSignal);

    // This manager's action of that name, else the global one, else null.
    QAction* findByIcon(const QString& name) const;
    // The registered name of an action of this manager, else empty.
    QString iconFromAction(QAction* action) const;
    // The registered name of any registered action, else empty.
    static QString iconFromGlobalAction(QAction* action);
    const QList<QAction*>& actions() const { return m_actions; }

    // Sets the texts of every global action again from its translator.
    static void retranslateGlobal();
    static void retranslate(QAction* action);

    static QList<QAction*> m_globalActions;

private:
    static QAction* make(QWidget* window, const QString& name, const KV::Translator* translator, unsigned id,
                         bool checkable, QObject* receiver, const char* slot, const char* enableSignal);

    QList<QAction*> m_actions;
};

} // namespace KVS
