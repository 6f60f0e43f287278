#include "actionmanager.h"

#include "translator.h"

#include <QAction>
#include <QWidget>

namespace KVS {

namespace {

struct Registration
{
    QString name;
    const KV::Translator* translator = nullptr;
    unsigned id = 0;
};

} // namespace

} // namespace KVS

Q_DECLARE_METATYPE(KVS::Registration)

namespace KVS {

QList<QAction*> ActionManager::m_globalActions;

QAction* ActionManager::make(QWidget* window, const QString& name, const KV::Translator* translator, unsigned id,
                             bool checkable, QObject* receiver, const char* slot, const char* enableSignal)
{
    auto* action = new QAction(window);
    action->setCheckable(checkable);
    action->setData(QVariant::fromValue(Registration{name, translator, id}));
    if (receiver && slot)
        QObject::connect(action, checkable ? SIGNAL(toggled(bool)) : SIGNAL(triggered()), receiver, slot);
    if (receiver && enableSignal)
        QObject::connect(receiver, enableSignal, action, SLOT(setEnabled(bool)));
    retranslate(action);
    return action;
}

QAction* ActionManager::add(QWidget* window, const QString& name, const KV::Translator* translator, unsigned id,
                            bool checkable, QObject* receiver, const char* slot, const char* enableSignal)
{
    QAction* action = make(window, name, translator, id, checkable, receiver, slot, enableSignal);
    m_actions << action;
    return action;
}

QAction* ActionManager::addGlobal(QWidget* window, const QString& name, const KV::Translator* translator,
                                  unsigned id, bool checkable, QObject* receiver, const char* slot,
                                  const char* enableSignal)
{
    QAction* action = make(window, name, translator, id, checkable, receiver, slot, enableSignal);
    m_globalActions << action;
    return action;
}

QAction* ActionManager::findByIcon(const QString& name) const
{
    for (QAction* action : m_actions) {
        if (iconFromGlobalAction(action) == name)
            return action;
    }
    for (QAction* action : qAsConst(m_globalActions)) {
        if (iconFromGlobalAction(action) == name)
            return action;
    }
    return nullptr;
}

QString ActionManager::iconFromAction(QAction* action) const
{
    return m_actions.contains(action) ? iconFromGlobalAction(action) : QString();
}

QString ActionManager::iconFromGlobalAction(QAction* action)
{
    return action ? action->data().value<Registration>().name : QString();
}

void ActionManager::retranslate(QAction* action)
{
    const Registration registration = action->data().value<Registration>();
    if (!registration.translator)
        return;
    action->setText(registration.translator->trText(registration.id));
    action->setToolTip(registration.translator->trToolTip(registration.id));
    action->setStatusTip(action->toolTip());
    action->setWhatsThis(registration.translator->trWhatIsThis(registration.id));
}

void ActionManager::retranslateGlobal()
{
    for (QAction* action : qAsConst(m_globalActions))
        retranslate(action);
}

} // namespace KVS
