/*
 * Puts one set of breakpoint values into fields and hands them back only on acceptance. Both add()
 * and edit() end in run(), which fills the fields, runs the dialog modally and reads them back.
 * The chosen kind decides which of the location fields can be used, and an optional checker can
 * keep the dialog open over a condition it refuses.
 */
#include "breakpointdlg.h"
#include "ui_breakpointdlg.h"

#include "debugger/breakpoint.h"

#include "kv/core/interface.h"
#include "kv/project/project.h"
#include "kv/widgets/filedialogs.h"

#include <QCompleter>
#include <QLayout>

using Kind = KV::BasicDebugger::Breakpoint;

BreakpointDlg::BreakpointDlg(QWidget* parent)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui_BreakpointDlg>())
{
    m_ui->setupUi(this);
    if (KV::Interface* application = KV::Interface::instance())
        setWindowIcon(application->icon(QStringLiteral("debug_breakpoint_add")));
    // Called directly so that the fields fit the initial kind before the user changes it.
    on_brkType_currentIndexChanged(m_ui->brkType->currentIndex());
    m_ui->brkProblem->hide();
    // An edit makes the shown reason stale; setText() does not emit textEdited.
    connect(m_ui->brkCondition, &QLineEdit::textEdited, m_ui->brkProblem, &QWidget::hide);
    setConditionChecker(nullptr);
}

void BreakpointDlg::setConditionChecker(const KV::BasicDebugger* debugger)
{
    m_checker = debugger;
    const QStringList names = debugger ? debugger->conditionNames() : QStringList();
    m_ui->brkNames->clear();
    m_ui->brkNames->addItems(names);
    // Typing part of a name lists the names holding it.
    if (QCompleter* completer = m_ui->brkNames->completer()) {
        completer->setFilterMode(Qt::MatchContains);
        completer->setCompletionMode(QCompleter::PopupCompletion);
    }
    m_ui->brkNames->setEnabled(!names.isEmpty());
    m_ui->brkInsert->setEnabled(!names.isEmpty());
}

QString BreakpointDlg::conditionProblem() const
{
    // isHidden() tells whether the label itself was hidden, so the reason can be read even while
    // the dialog is not on screen.
    return m_ui->brkProblem->isHidden() ? QString() : m_ui->brkProblem->text();
}

void BreakpointDlg::accept()
{
    const QString problem = m_checker ? m_checker->conditionProblem(m_ui->brkCondition->text()) : QString();
    if (problem.isEmpty()) {
        m_ui->brkProblem->hide();
        QDialog::accept();
        return;
    }
    m_ui->brkProblem->setText(problem);
    // A wrapped label gets no height of its own in the dialog's grid.
    m_ui->brkProblem->setMinimumHeight(m_ui->brkProblem->heightForWidth(m_ui->brkCondition->width()));
    m_ui->brkProblem->show();
    // Lays the dialog out at once with the label's new height instead of waiting for the next
    // layout event.
    layout()->activate();
    m_ui->brkCondition->setFocus();
}

void BreakpointDlg::on_brkInsert_clicked()
{
    const QString name = m_ui->brkNames->currentText().trimmed();
    if (name.isEmpty())
        return;
    // Replaces the selected text, if there is a selection.
    m_ui->brkCondition->insert(name);
    m_ui->brkCondition->setFocus();
}

BreakpointDlg::~BreakpointDlg() = default;

// Emptying the fields of other kinds lets values() read them all without asking for the kind:
// after a switch to Function, the file is empty and the address reads 0.
void BreakpointDlg::on_brkType_currentIndexChanged(int type)
{
    const bool address = type == Kind::MemoryAccess;
    const bool fileLine = type == Kind::FileLine;
    const bool function = type == Kind::Function;
    m_ui->brkAddress->setEnabled(address);
    if (!address)
        m_ui->brkAddress->clear();
    m_ui->brkFile->setEnabled(fileLine);
    m_ui->brkBrowse->setEnabled(fileLine);
    m_ui->brkLine->setEnabled(fileLine);
    if (!fileLine) {
        m_ui->brkFile->clear();
        m_ui->brkLine->setValue(0);
    }
    m_ui->brkFunction->setEnabled(function);
    if (!function)
        m_ui->brkFunction->clear();
}

void BreakpointDlg::on_brkBrowse_clicked()
{
    KV::Interface* application = KV::Interface::instance();
    const KV::Project* project = application ? application->currentProject() : nullptr;
    const QString folder = project ? project->option(QStringLiteral("project_path")).toString() : QString();
    const QString chosen =
        KV::getOpenFileName(this, tr("Choose file..."), folder, tr("All files") + QStringLiteral(";*.*"));
    // A cancelled choice gives an empty name and leaves the field as it was.
    if (!chosen.isEmpty())
        m_ui->brkFile->setText(chosen);
}

void BreakpointDlg::fill(const Info& info)
{
    m_ui->brkType->setCurrentIndex(info.type);
    // setCurrentIndex() signals only a real change, so the rule is applied here for an unchanged
    // kind too. It must come before the texts below are set, because it clears fields.
    on_brkType_currentIndexChanged(info.type);
    // Written in hexadecimal without a prefix, as values() reads it back: 4096 becomes 1000.
    if (info.type == Kind::MemoryAccess)
        m_ui->brkAddress->setText(QString::number(qulonglong(info.address), 16));
    m_ui->brkCondition->setText(info.condition);
    if (info.type == Kind::FileLine) {
        m_ui->brkFile->setText(info.fileName);
        m_ui->brkLine->setValue(info.line);
    }
    if (info.type == Kind::Function)
        m_ui->brkFunction->setText(info.function);
    m_ui->brkIgnore->setValue(info.ignoreCount);
    m_ui->brkOneShot->setChecked(info.oneShot);
    m_ui->brkEnabled->setChecked(info.enabled);
}

BreakpointDlg::Info BreakpointDlg::values() const
{
    Info info;
    bool hexadecimal = false;
    // Base 16 also takes a 0x prefix, so 1F and 0x1F both give 31; empty text fails to convert and
    // gives 0.
    const qulonglong address = m_ui->brkAddress->text().toULongLong(&hexadecimal, 16);
    info.address = hexadecimal ? address : 0;
    info.condition = m_ui->brkCondition->text();
    info.fileName = m_ui->brkFile->text();
    info.function = m_ui->brkFunction->text();
    info.ignoreCount = m_ui->brkIgnore->value();
    info.line = m_ui->brkLine->value();
    info.oneShot = m_ui->brkOneShot->isChecked();
    info.enabled = m_ui->brkEnabled->isChecked();
    info.type = m_ui->brkType->currentIndex();
    return info;
}

bool BreakpointDlg::run(Info& info)
{
    fill(info);
    // A cancelled dialog returns before info is written.
    if (exec() != QDialog::Accepted)
        return false;
    info = values();
    return true;
}

bool BreakpointDlg::add(Info& info)
{
    return run(info);
}

// Overwrites every field of info from the breakpoint, so after a cancel info holds the
// breakpoint's values, not the caller's. The breakpoint itself is not changed here; the caller
// gets the edited values through info.
bool BreakpointDlg::edit(const KVS::Breakpoint* breakpoint, Info& info)
{
    m_ui->brkType->setEnabled(false);
    info.type = breakpoint->type();
    info.address = breakpoint->dataAddress();
    info.condition = breakpoint->condition();
    info.fileName = breakpoint->fileName();
    info.function = breakpoint->function();
    info.line = breakpoint->lineNumber();
    info.ignoreCount = int(breakpoint->ignoreCount());
    info.oneShot = breakpoint->oneShot();
    // Pending, Active and Ignored all show as enabled, since the check box knows only two states.
    info.enabled = breakpoint->state() != KVS::Breakpoint::Disabled;
    return run(info);
}
