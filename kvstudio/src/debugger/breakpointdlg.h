#pragma once

#include "kv/engineapi/basicdebugger.h"

#include <QDialog>

#include <cstdint>
#include <memory>

class Ui_BreakpointDlg;

namespace KV {
class BasicDebugger;
}

namespace KVS {
class Breakpoint;
}

// Adds or edits a breakpoint: its kind, file and line, function, address, condition, ignore
// count, one-shot flag and whether it is enabled.
class BreakpointDlg : public QDialog
{
    Q_OBJECT
public:
    struct Info
    {
        int type = KV::BasicDebugger::Breakpoint::FileLine;
        QString fileName;
        int line = 0;
        QString function;
        std::uint64_t address = 0;
        QString condition;
        int ignoreCount = 0;
        bool oneShot = false;
        bool enabled = true;
    };

    explicit BreakpointDlg(QWidget* parent = nullptr);
    ~BreakpointDlg() override;

    // Runs modally over the info's values; true when accepted, the info then holds the
    // dialog's values.
    bool add(Info& info);
    // The same over the breakpoint's values; its kind cannot change.
    bool edit(const KVS::Breakpoint* breakpoint, Info& info);

    // The debugger that judges conditions and offers the names they may use; none accepts
    // every condition.
    void setConditionChecker(const KV::BasicDebugger* debugger);
    // The reason the last accept was refused; empty when none was.
    QString conditionProblem() const;

    // The fields from info, the kind's rule applied first.
    void fill(const Info& info);
    // The fields' values; an address that is not hexadecimal reads 0.
    Info values() const;

public slots:
    // Closes only over a condition the checker accepts; otherwise says why and stays open.
    void accept() override;

private slots:
    // Enables the kind's fields and empties the others.
    void on_brkType_currentIndexChanged(int type);
    void on_brkBrowse_clicked();
    // The chosen value's name into the condition, at its cursor.
    void on_brkInsert_clicked();

private:
    bool run(Info& info);

    std::unique_ptr<Ui_BreakpointDlg> m_ui;
    const KV::BasicDebugger* m_checker = nullptr;
};
