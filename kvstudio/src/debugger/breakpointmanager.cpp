/*
 * Keeps a parent project's breakpoints in one list and shows them as the rows of a table model.
 * fromProject makes the list once, stores it as a property of the project and connects it to the
 * project's file signals, which bind marks to documents and unbind them. The add overloads build a
 * Breakpoint through make, fill in what its type needs and hand it to CodeMarkManager::add, which
 * owns it from then on. A mark about to go is announced by the removing signal.
 */
#include "breakpointmanager.h"

#include "debugger/breakpoint.h"

#include "kv/code/codedocument.h"
#include "kv/project/parentproject.h"
#include "kv/project/project.h"

namespace KVS {

namespace {

const char* const breakpointsProperty = "Breakpoints";

} // namespace

// Returns null without a project. The list is a child of the project, so the plain pointer kept in
// the property lives as long as the project does.
BreakpointManager* BreakpointManager::fromProject(KV::ParentProject* parent)
{
    if (!parent)
        return nullptr;
    if (auto* list = qobject_cast<BreakpointManager*>(parent->property(breakpointsProperty).value<QObject*>()))
        return list;
    auto* list = new BreakpointManager(parent);
    parent->setProperty(breakpointsProperty, QVariant::fromValue<QObject*>(list));
    for (KV::Project* project : parent->openedProjects()) {
        for (KV::ProjectFile* file : project->files())
            list->fileModified(file);
    }
    // Added, opened and saved files share one slot, since each of them may give an unbound mark
    // its document or a bound one a new name.
    connect(parent, &KV::ParentProject::fileClosed, list, &CodeMarkManager::fileClosed);
    connect(parent, &KV::ParentProject::fileAdded, list, &CodeMarkManager::fileModified);
    connect(parent, &KV::ParentProject::fileOpened, list, &CodeMarkManager::fileModified);
    connect(parent, &KV::ParentProject::fileSaved, list, &CodeMarkManager::fileModified);
    return list;
}

BreakpointManager::BreakpointManager(QObject* parent)
    : CodeMarkManager(parent)
{
}

Breakpoint* BreakpointManager::make(int type, const QString& fileName, KV::CodeDocument* document)
{
    return new Breakpoint(this, KV::BasicDebugger::Breakpoint::Type(type), fileName, document);
}

CodeMark* BreakpointManager::add(KV::CodeDocument* document, int line)
{
    const QString name = document ? document->fileName() : QString();
    return add(make(KV::BasicDebugger::Breakpoint::FileLine, name, document), line);
}

CodeMark* BreakpointManager::add(const QString& fileName, int line)
{
    return add(make(KV::BasicDebugger::Breakpoint::FileLine, fileName, nullptr), line);
}

Breakpoint* BreakpointManager::add(const QString& function)
{
    Breakpoint* breakpoint = make(KV::BasicDebugger::Breakpoint::Function, QString(), nullptr);
    breakpoint->setFunction(function);
    add(breakpoint, 0);
    return breakpoint;
}

Breakpoint* BreakpointManager::add(std::uint64_t address)
{
    Breakpoint* breakpoint = make(KV::BasicDebugger::Breakpoint::MemoryAccess, QString(), nullptr);
    breakpoint->setDataAddress(address);
    add(breakpoint, 0);
    return breakpoint;
}

Breakpoint* BreakpointManager::add()
{
    Breakpoint* breakpoint = make(KV::BasicDebugger::Breakpoint::Frame, QString(), nullptr);
    add(breakpoint, 0);
    return breakpoint;
}

// The cast relies on the list holding Breakpoint objects only, as the add overloads here make
// them; a row outside the list gives null.
Breakpoint* BreakpointManager::breakpointAt(int row) const
{
    return static_cast<Breakpoint*>(markAt(row));
}

void BreakpointManager::aboutToRemove(CodeMark* mark)
{
    emit removing(static_cast<Breakpoint*>(mark));
}

int BreakpointManager::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant BreakpointManager::data(const QModelIndex& index, int role) const
{
    const Breakpoint* breakpoint = index.isValid() ? breakpointAt(index.row()) : nullptr;
    if (!breakpoint)
        return QVariant();
    if (role == Qt::DecorationRole)
        return index.column() == NumberColumn ? QVariant(breakpoint->icon()) : QVariant();
    if (role != Qt::DisplayRole)
        return QVariant();
    const auto orNone = [](const QString& text) { return text.isEmpty() ? QStringLiteral("---") : text; };
    switch (index.column()) {
    case NumberColumn: return index.row() + 1;
    case FunctionColumn: return orNone(breakpoint->function());
    case FileColumn: return orNone(breakpoint->fileName());
    case LineColumn: return breakpoint->lineNumber();
    // The address is shown in hexadecimal without a prefix: 4096 reads 1000.
    case AddressColumn: return QString::number(qulonglong(breakpoint->dataAddress()), 16);
    case ConditionColumn: return breakpoint->condition();
    case IgnoreColumn: return breakpoint->ignoreCount();
    default: return QVariant();
    }
}

QVariant BreakpointManager::headerData(int section, Qt::Orientation, int role) const
{
    // The order must follow the Column enum, because the section is used as the index. The texts
    // are only marked for translation here; tr translates them on each request.
    static const char* const headers[] = {QT_TR_NOOP("Number"), QT_TR_NOOP("Function"), QT_TR_NOOP("File"),
                                          QT_TR_NOOP("Line"),   QT_TR_NOOP("Address"),  QT_TR_NOOP("Condition"),
                                          QT_TR_NOOP("Ignore")};
    if (role != Qt::DisplayRole || section < 0 || section >= ColumnCount)
        return QVariant();
    return tr(headers[section]);
}

} // namespace KVS
