/*
 * Keeps one breakpoint's values and the views of them in step. The setters defined here go through
 * set(), which stores a changed value and reports its column and role to the manager; setState()
 * also has the document update its mark, and icon() turns the state into a picture.
 */
#include "breakpoint.h"

#include "debugger/codemarkmanager.h"

#include "kv/code/codedocument.h"
#include "kv/core/interface.h"

#include <QIcon>

namespace KVS {

Breakpoint::Breakpoint(CodeMarkManager* manager, Type type, const QString& fileName, KV::CodeDocument* document)
    : CodeMark(manager, fileName, document)
    , m_type(type)
{
}

QIcon Breakpoint::icon() const
{
    // Indexed by the State value, so the order must follow the enum: Active is 2 and picks
    // breakpoint_active.
    static const char* const names[] = {"breakpoint_disabled", "breakpoint_pending", "breakpoint_active",
                                        "breakpoint_ignored"};
    KV::Interface* application = KV::Interface::instance();
    if (!application || m_state < Disabled || m_state > Ignored)
        return QIcon();
    return application->icon(QString::fromLatin1(names[m_state]));
}

template <typename T>
void Breakpoint::set(T& field, const T& value, int column, int role)
{
    if (field == value)
        return;
    // Stored before the notice, so a read of the field during changed() gets the new value.
    field = value;
    manager()->changed(this, column, role);
}

void Breakpoint::setState(State state)
{
    set(m_state, state, CodeMarkManager::NumberColumn, Qt::DecorationRole);
    // Runs even when set() found the state unchanged.
    if (document())
        document()->updateMark(this);
}

void Breakpoint::setFunction(const QString& function)
{
    set(m_function, function, CodeMarkManager::FunctionColumn, Qt::DisplayRole);
}

void Breakpoint::setDataAddress(std::uint64_t address)
{
    set(m_dataAddress, address, CodeMarkManager::AddressColumn, Qt::DisplayRole);
}

void Breakpoint::setCondition(const QString& condition)
{
    set(m_condition, condition, CodeMarkManager::ConditionColumn, Qt::DisplayRole);
}

void Breakpoint::setIgnoreCount(unsigned count)
{
    set(m_ignoreCount, count, CodeMarkManager::IgnoreColumn, Qt::DisplayRole);
}

} // namespace KVS
