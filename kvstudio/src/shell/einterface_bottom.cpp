// The bottom panel: its pages, the issues of the current project and their summary.
#include "einterface.h"

#include "debugger/debugsession.h"
#include "managers/iconmanager.h"
#include "managers/presetmanager.h"
#include "shell/eengine.h"
#include "widgets/eissuesview.h"

#include "kv/project/messagelist.h"
#include "kv/project/messages.h"
#include "kv/project/project.h"
#include "kv/project/projectfile.h"

#include <QBoxLayout>
#include <QPlainTextEdit>
#include <QStackedLayout>
#include <QTabBar>
#include <QToolButton>
#include <QTreeView>

namespace {

// The values index both the tab bar and the stacked pages, since botTabChanged passes one index to
// both, so pages must enter the stack in this order.
enum BottomTab { IssuesTab = 0, AdvancedSearchTab = 1, EngineOutputTab = 2, DebuggerTab = 3, WatchTab = 4 };

} // namespace

QPlainTextEdit* EInterface::engineOutput()
{
    // The output pointer also marks whether the debugger and watch pages exist, because
    // makeRunPages creates all three together; fillBottomPanel tests the same pointer.
    if (!m_engineOutput)
        makeRunPages();
    return m_engineOutput;
}

void EInterface::makeRunPages()
{
    // Plain text: a log the engine writes by the thousand lines stays cheap to show.
    m_engineOutput = new QPlainTextEdit(m_bottomPanel);
    m_engineOutput->setObjectName(QStringLiteral("engine_output"));
    m_engineOutput->setReadOnly(true);
    // Puts two trees side by side on one page. Adding them to the layout makes the page their
    // parent, so the trees created without one are owned from here on.
    auto pairPage = [this](QTreeView* first, QTreeView* second) {
        auto* page = new QWidget(m_bottomPanel);
        auto* layout = new QHBoxLayout(page);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(first);
        layout->addWidget(second);
        return page;
    };
    auto undecorated = [] {
        auto* view = new QTreeView;
        view->setRootIsDecorated(false);
        return view;
    };
    QTreeView* callStack = undecorated();
    auto* breakpoints = new QTreeView;
    QTreeView* watches[2] = {undecorated(), undecorated()};
    // Pages are queued as output, debugger, watch to match tabs 2, 3 and 4. Each is hidden
    // explicitly because it is already a child of the bottom panel and would otherwise appear with
    // it before the stack manages it.
    for (QWidget* page : {static_cast<QWidget*>(m_engineOutput), pairPage(callStack, breakpoints),
                          pairPage(watches[0], watches[1])}) {
        page->hide();
        m_bottomPages << page;
    }
    m_debug->setViews(callStack, breakpoints, watches[0], watches[1]);
}

void EInterface::fillBottomPanel()
{
    if (!m_engineOutput)
        makeRunPages();
    // The queue is emptied by the first fill, so later calls end here and leave the selected page
    // alone.
    if (m_bottomPages.isEmpty())
        return;
    for (QWidget* page : qAsConst(m_bottomPages))
        m_bottomStack->addWidget(page);
    m_bottomPages.clear();
    // A stacked layout makes the first page added current, so the tab bar's choice is applied
    // again: with tab 2 selected, page 2 shows instead of page 0.
    m_bottomStack->setCurrentIndex(m_bottomTabs->currentIndex());
}

void EInterface::botTabChanged(int index)
{
    // The pages must be in the stack first, as selecting an index it does not hold has no effect.
    fillBottomPanel();
    m_bottomStack->setCurrentIndex(index);
    m_bottomPanel->show();
    updateBottomIcon();
}

void EInterface::botTabClicked(int index)
{
    // A click on the current tab or beside the tabs (-1) works as the toggle button; a click on
    // another tab does nothing here.
    if (index < 0 || index == m_bottomTabs->currentIndex())
        m_bottomToggle->click();
}

void EInterface::botToggleClicked()
{
    fillBottomPanel();
    // isHidden() reflects the panel's own state, whereas isVisible() would also be false while a
    // parent is hidden.
    m_bottomPanel->setVisible(m_bottomPanel->isHidden());
    updateBottomIcon();
}

void EInterface::updateBottomIcon()
{
    m_bottomToggle->setIcon(icon(m_bottomPanel->isHidden() ? QStringLiteral("bottom_up")
                                                           : QStringLiteral("bottom_down")));
}

void EInterface::showBottomTab(int index)
{
    if (m_bottomTabs->isHidden())
        return;
    // The tab bar signals a change only when the index differs, so an already selected tab goes
    // through the toggle instead, and only while the panel is hidden, since the click would close
    // an open one.
    if (m_bottomTabs->currentIndex() != index)
        m_bottomTabs->setCurrentIndex(index);
    else if (m_bottomPanel->isHidden())
        m_bottomToggle->click();
}

void EInterface::showIssues()
{
    showBottomTab(IssuesTab);
}

void EInterface::showAdvSearch()
{
    showBottomTab(AdvancedSearchTab);
}

void EInterface::showEngOutput()
{
    showBottomTab(EngineOutputTab);
}

void EInterface::showDebugger()
{
    showBottomTab(DebuggerTab);
}

void EInterface::showWatch()
{
    showBottomTab(WatchTab);
}

void EInterface::issueDblClicked(const QModelIndex& index)
{
    if (!m_currentProject || !index.isValid())
        return;
    // Filled in by messageAt; it stays null when no source is found, and the double click is then
    // ignored.
    const KV::Messages* source = nullptr;
    const KV::Message message = m_currentProject->messages()->messageAt(index.row(), source);
    KV::ProjectFile* file = source ? source->file() : nullptr;
    if (!file)
        return;
    // A file without a name cannot be reached by path, so it is opened through its object.
    const QString name = file->fileName();
    if (!name.isEmpty())
        navigateTo(name, message.line, message.column, false);
    else
        navigateTo(file, message.line, message.column);
}

void EInterface::updateErrorStatus()
{
    if (!m_currentProject)
        return;
    const KV::MessageList* messages = m_currentProject->messages();
    const int errors = messages->count(KV::Message::Error);
    const int warnings = messages->count(KV::Message::Warning);
    // Errors outrank warnings: 2 errors and 5 warnings give "error", 0 and 5 give "warning", 0 and
    // 0 give "ok".
    const QString name = errors > 0 ? QStringLiteral("error") : warnings == 0 ? QStringLiteral("ok")
                                                                              : QStringLiteral("warning");
    // The current engine's preset icons take precedence; without an engine the window's own icon()
    // is used.
    KVS::IconManager* icons = m_currentEngine ? m_currentEngine->presetManager()->iconManager() : nullptr;
    m_bottomTabs->setTabIcon(IssuesTab, icons ? icons->icon(name) : icon(name));
    QString summary;
    // Follows the icon's precedence, so warnings go unmentioned while there are errors; the count
    // replaces %n.
    if (errors > 0)
        summary = tr("%n error(s) found!", "", errors);
    else if (warnings > 0)
        summary = tr("%n warnings found!", "", warnings);
    else
        summary = tr("No issues found!");
    m_bottomTabs->setTabToolTip(IssuesTab, summary);
}
