#pragma once

#include "debugger/codemarkmanager.h"

#include <cstdint>

namespace KV {
class ParentProject;
}

namespace KVS {

class Breakpoint;

// A parent project's breakpoints, the model of the breakpoints view: one row per breakpoint
// in order of creation, seven columns.
class BreakpointManager : public CodeMarkManager
{
    Q_OBJECT
public:
    // The parent project's list, made on first use and destroyed with the project.
    static BreakpointManager* fromProject(KV::ParentProject* parent);

    explicit BreakpointManager(QObject* parent = nullptr);

    // File-and-line breakpoints, bound to the document or by file name only.
    CodeMark* add(KV::CodeDocument* document, int line) override;
    CodeMark* add(const QString& fileName, int line) override;
    using CodeMarkManager::add;
    Breakpoint* add(const QString& function);
    Breakpoint* add(std::uint64_t address);
    // A frame breakpoint.
    Breakpoint* add();

    Breakpoint* breakpointAt(int row) const;

    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    // A breakpoint is about to be deleted (with its line, or removed from the list): a
    // debugger that holds it armed must let it go now.
    void removing(KVS::Breakpoint* breakpoint);

protected:
    void aboutToRemove(CodeMark* mark) override;

private:
    Breakpoint* make(int type, const QString& fileName, KV::CodeDocument* document);
};

} // namespace KVS
