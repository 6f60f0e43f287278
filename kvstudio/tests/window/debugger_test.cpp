// Debugging in the window with the real engine plug-in: a breakpoint clicked in the code
// editor's mark area, the emulator started from the Debug menu on a game folder made from the
// content fixtures, the call stack, the debug panel and stopping; conditions judged in the
// breakpoint dialog, and every stop marking its line and saying where the run stands.
#include "window/fixturegame.h"
#include "window/modalanswers.h"
#include "window/windowtest.h"

#include "debugger/breakpoint.h"
#include "debugger/breakpointdlg.h"
#include "debugger/breakpointmanager.h"
#include "debugger/debugeditor.h"
#include "debugger/debugsession.h"
#include "debugger/varwatchmanager.h"

#include "support/kvtest.h"
#include "support/modelrows.h"

#include "kv/code/codedocument.h"
#include "kv/codeeditor/codeeditor.h"
#include "kv/editor/codeworkspace.h"
#include "kv/engineapi/variablesmodel.h"
#include "kv/project/project.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTextCursor>
#include <QPlainTextEdit>
#include <QTreeView>

namespace {

using KVTest::rowNamed;
using WindowGame::makeGameFolder;
using WindowGame::processEventsFor;

// The line of the first trigger under [Statedef -1] of the command file, from 1.
int firstTriggerOfStatedefMinus1(const KV::CodeDocument& document)
{
    bool inside = false;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QString text = block.text().trimmed();
        if (text.startsWith(QLatin1String("[Statedef"), Qt::CaseInsensitive))
            inside = text.startsWith(QLatin1String("[Statedef -1]"), Qt::CaseInsensitive);
        else if (inside && text.startsWith(QLatin1String("trigger1"), Qt::CaseInsensitive))
            return block.blockNumber() + 1;
    }
    return 0;
}

// The middle of the mark area's square beside a line (from 0), where the current-line mark is
// drawn, clear of the line number after it.
QImage markSquare(KV::CodeEditor& editor, int line)
{
    const QRect text = editor.cursorRect(QTextCursor(editor.document()->findBlockByNumber(line)));
    const int side = text.height();
    return editor.grab().toImage().copy(editor.contentsRect().left() + side / 4,
                                        editor.viewport()->y() + text.top() + side / 4, side / 2, side / 2);
}

TEST_F(WindowTest, DebuggingACharacterInTheEmulator)
{
    KV::Project* project = openRyuu();
    ASSERT_TRUE(project);
    makeGameFolder(content(QString()));
    window->resize(1400, 900);
    KVS::DebugSession* debug = window->debugSession();
    ASSERT_TRUE(debug);

    const QString commands = content(QStringLiteral("chars/ryuu/ryuu.cmd"));
    ASSERT_TRUE(window->navigateTo(commands, 0u, 0u, false));
    auto* code = qobject_cast<KV::CodeWorkspace*>(window->defaultWorkspace(KV::Interface::WorkspaceCode));
    ASSERT_TRUE(code);
    auto* document = dynamic_cast<KV::CodeDocument*>(code->editor()->document());
    ASSERT_TRUE(document);
    const int line = firstTriggerOfStatedefMinus1(*document);
    ASSERT_GT(line, 0);
    emit code->editor()->markRequested(line);
    KVS::BreakpointManager* breakpoints = debug->breakpoints();
    ASSERT_EQ(breakpoints->rowCount(), 1);
    KVS::Breakpoint* breakpoint = breakpoints->breakpointAt(0);
    EXPECT_EQ(breakpoint->lineNumber(), line);
    EXPECT_EQ(document->marksAt(line).size(), 1);
    EXPECT_EQ(breakpoint->state(), KVS::Breakpoint::Pending);

    // The debugger's window: the breakpoint's line in the editor, the breakpoint listed.
    ASSERT_TRUE(window->navigateTo(commands, unsigned(line - 1), 0u, false));
    window->showDebugger();
    processEventsFor(200);
    QDir().mkpath(KVTest::outputPath());
    EXPECT_TRUE(window->grab().toImage().save(KVTest::outputPath(QStringLiteral("main_window_debugger.png"))));

    QAction* start = window->action("debug_start_emul");
    ASSERT_TRUE(start);
    EXPECT_TRUE(start->isEnabled());
    ModalAnswers answers;
    start->trigger();
    // The emulator runs on frame timers: the stop comes from one of them.
    QElapsedTimer clock;
    clock.start();
    while (debug->state() == KVS::DebugSession::Running && clock.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    const QString output = window->engineOutput()->toPlainText();
    // A run the engine ended before the match reached the breakpoint says why in its message
    // boxes and its output.
    ASSERT_NE(debug->state(), KVS::DebugSession::Idle)
        << "the engine ended the run: " << qPrintable(answers.texts.join(QLatin1Char(' '))) << "\n"
        << qPrintable(output.right(400));

    // Stopped at the breakpoint, its line marked: the call stack's one frame says where the
    // run stands and the panel shows its players.
    ASSERT_EQ(debug->state(), KVS::DebugSession::Paused) << qPrintable(output.right(400));
    EXPECT_EQ(breakpoint->state(), KVS::Breakpoint::Active);
    EXPECT_EQ(code->editor()->currentLine().line, line - 1);
    ASSERT_EQ(debug->callStack().rowCount(), 1);
    EXPECT_TRUE(debug->callStack().data(debug->callStack().index(0, 1)).toString().startsWith(QLatin1String("Ryuu: state -1, ")))
        << qPrintable(debug->callStack().data(debug->callStack().index(0, 1)).toString());
    EXPECT_EQ(debug->callStack().data(debug->callStack().index(0, 3)).toInt(), line);
    QTreeView* panel = debug->panel()->view();
    ASSERT_TRUE(panel && panel->model());
    QAbstractItemModel* tree = panel->model();
    const QModelIndex players = tree->index(0, 0);
    ASSERT_GT(tree->rowCount(players), 0);
    const QModelIndex first = tree->index(0, 0, players);
    EXPECT_EQ(first.data().toString(), QLatin1String("P1: Ryuu"));
    // The state machine lists the controller's trigger lines by the file's own lines.
    const QModelIndex machine = rowNamed(*tree, QModelIndex(), QStringLiteral("State Machine"));
    ASSERT_TRUE(machine.isValid());
    EXPECT_TRUE(rowNamed(*tree, machine, QStringLiteral("trigger1: %1").arg(line)).isValid());

    // Step over: the mark moves on to the next controller's first trigger line.
    debug->debugStepOver();
    EXPECT_EQ(debug->state(), KVS::DebugSession::Paused);
    const int over = code->editor()->currentLine().line;
    EXPECT_GT(over, line - 1);
    EXPECT_TRUE(document->findBlockByNumber(over).text().trimmed().startsWith(QLatin1String("trigger1")))
        << qPrintable(document->findBlockByNumber(over).text());

    // "life" edited in the panel reaches the game: the next step shows the game's value.
    const QModelIndex life = rowNamed(*tree, first, QStringLiteral("life"));
    ASSERT_TRUE(life.isValid());
    const QModelIndex lifeValue = life.siblingAtColumn(KV::VariablesModel::ValueColumn);
    EXPECT_TRUE(tree->setData(lifeValue, 321, Qt::EditRole));
    debug->debugStepInto();
    EXPECT_EQ(lifeValue.data().toInt(), 321);
    panel->expand(players);
    panel->expand(first);
    panel->scrollTo(life);
    processEventsFor(200);
    EXPECT_TRUE(window->grab().toImage().save(KVTest::outputPath(QStringLiteral("main_window_debugging.png"))));

    // The current-line mark beside the line the run stands at, none beside a line without a
    // breakpoint next to it; Stop takes the mark away.
    const int last = code->editor()->currentLine().line;
    const int beside = last - 1 == line - 1 ? last + 1 : last - 1;
    EXPECT_FALSE(markSquare(*code->editor(), last) == markSquare(*code->editor(), beside));

    // From the panel's menu: "life" watched, then a data breakpoint on it. With the line
    // breakpoint gone only the data breakpoint can stop the run once the game takes a new life.
    const auto panelCommand = [&](const char* name) {
        panel->scrollTo(life);
        emit panel->customContextMenuRequested(panel->visualRect(life).center());
        QAction* command = window->action(name);
        if (command)
            command->trigger();
        if (QWidget* menu = QApplication::activePopupWidget())
            menu->close();
        return command != nullptr;
    };
    ASSERT_TRUE(panelCommand("debug_data_watch1"));
    KVS::VarWatchManager& watches = debug->watches(0);
    ASSERT_EQ(watches.rowCount(), 1);
    EXPECT_EQ(watches.data(watches.index(0, 1)).toInt(), 321);
    answers.accept();
    ASSERT_TRUE(panelCommand("debug_data_breakpoint"));
    ASSERT_EQ(breakpoints->rowCount(), 2);
    KVS::Breakpoint* onLife = breakpoints->breakpointAt(1);
    EXPECT_EQ(onLife->type(), KV::BasicDebugger::Breakpoint::MemoryAccess);
    EXPECT_EQ(onLife->state(), KVS::Breakpoint::Active);
    emit code->editor()->markRequested(line);
    ASSERT_EQ(breakpoints->rowCount(), 1);
    EXPECT_TRUE(tree->setData(lifeValue, 250, Qt::EditRole));
    debug->debugContinue();
    clock.restart();
    while (debug->state() == KVS::DebugSession::Running && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_EQ(debug->state(), KVS::DebugSession::Paused) << qPrintable(window->engineOutput()->toPlainText().right(400));
    EXPECT_EQ(lifeValue.data().toInt(), 250);
    debug->debugWatchUpdate();
    EXPECT_EQ(watches.data(watches.index(0, 1)).toInt(), 250);

    debug->debugStop();
    EXPECT_EQ(debug->state(), KVS::DebugSession::Idle);
    EXPECT_EQ(onLife->state(), KVS::Breakpoint::Pending);
    processEventsFor(50);
    EXPECT_TRUE(markSquare(*code->editor(), last) == markSquare(*code->editor(), beside));
}

// The run's one call-stack frame: its function, file and line texts.
QStringList stackFrame(KVS::CallStackManager& stack)
{
    QStringList texts;
    for (int column = 1; column < 4; ++column)
        texts << stack.data(stack.index(0, column)).toString();
    return texts;
}

bool waitWhileRunning(KVS::DebugSession& debug, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (debug.state() == KVS::DebugSession::Running && clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return debug.state() == KVS::DebugSession::Paused;
}

TEST_F(WindowTest, ConditionsAreJudgedInTheDialogAndEveryStopMarksItsLine)
{
    KV::Project* project = openRyuu();
    ASSERT_TRUE(project);
    makeGameFolder(content(QString()));
    window->resize(1400, 900);
    KVS::DebugSession* debug = window->debugSession();
    ASSERT_TRUE(debug);
    const QString commands = content(QStringLiteral("chars/ryuu/ryuu.cmd"));
    ASSERT_TRUE(window->navigateTo(commands, 0u, 0u, false));
    auto* code = qobject_cast<KV::CodeWorkspace*>(window->defaultWorkspace(KV::Interface::WorkspaceCode));
    ASSERT_TRUE(code);
    auto* document = dynamic_cast<KV::CodeDocument*>(code->editor()->document());
    ASSERT_TRUE(document);
    const int line = firstTriggerOfStatedefMinus1(*document);
    ASSERT_GT(line, 0);

    // Debug > Add breakpoint: conditions that could never stop are refused in the dialog
    // with the reason; a name taken from the offered ones makes one that can.
    QStringList problems;
    QStringList offered;
    QString help;
    ModalAnswers answers;
    answers.then([&](QWidget* modal) {
        auto* dialog = qobject_cast<BreakpointDlg*>(modal);
        if (!dialog)
            return false;
        auto* condition = dialog->findChild<QLineEdit*>(QStringLiteral("brkCondition"));
        auto* names = dialog->findChild<QComboBox*>(QStringLiteral("brkNames"));
        auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        auto* insert = dialog->findChild<QPushButton*>(QStringLiteral("brkInsert"));
        auto* helpLabel = dialog->findChild<QLabel*>(QStringLiteral("conditionHelp"));
        if (!condition || !names || !buttons || !insert || !helpLabel)
            return false;
        help = helpLabel->text();
        dialog->findChild<QLineEdit*>(QStringLiteral("brkFile"))->setText(commands);
        dialog->findChild<QSpinBox*>(QStringLiteral("brkLine"))->setValue(line);
        for (int row = 0; row < names->count(); ++row)
            offered << names->itemText(row);
        for (const char* refused : {"Life > 0", "players[0].life = 777", "players[0].life <"}) {
            condition->setText(QString::fromLatin1(refused));
            buttons->button(QDialogButtonBox::Ok)->click();
            if (dialog->result() == QDialog::Accepted)
                return true;
            problems << dialog->conditionProblem();
        }
        dialog->grab().save(KVTest::outputPath(QStringLiteral("breakpoint_dialog_refused.png")));
        condition->clear();
        names->setCurrentIndex(names->findText(QStringLiteral("players[0].life")));
        insert->click();
        condition->insert(QStringLiteral(" == 777"));
        buttons->button(QDialogButtonBox::Ok)->click();
        return true;
    });
    QDir().mkpath(KVTest::outputPath());
    QAction* add = window->action("debug_breakpoint_add");
    ASSERT_TRUE(add);
    add->trigger();
    ASSERT_EQ(problems.size(), 3) << qPrintable(answers.titles.join(QLatin1Char(' ')));
    EXPECT_TRUE(problems[0].contains(QLatin1String("players[0].life"))) << qPrintable(problems[0]);
    EXPECT_TRUE(problems[1].contains(QLatin1String("=="))) << qPrintable(problems[1]);
    EXPECT_TRUE(problems[2].contains(QLatin1String("does not parse"))) << qPrintable(problems[2]);
    EXPECT_TRUE(help.contains(QLatin1String("players[0].life")));
    for (const char* name : {"players[0].life", "players[0].var[59]", "players[0].fvar[0]", "players[0].sys.var[0]",
                             "players[0].sys.fvar[4]", "state.machine[3]"})
        EXPECT_TRUE(offered.contains(QString::fromLatin1(name))) << name;
    KVS::BreakpointManager* breakpoints = debug->breakpoints();
    ASSERT_EQ(breakpoints->rowCount(), 1);
    KVS::Breakpoint* conditional = breakpoints->breakpointAt(0);
    EXPECT_EQ(conditional->condition(), QStringLiteral("players[0].life == 777"));
    EXPECT_EQ(conditional->lineNumber(), line);

    // The run does not stop while the condition does not hold; once the game's first player
    // has that life, its next pass of the line stops there.
    QAction* start = window->action("debug_start_emul");
    ASSERT_TRUE(start);
    start->trigger();
    processEventsFor(1500);
    ASSERT_EQ(debug->state(), KVS::DebugSession::Running)
        << qPrintable(window->engineOutput()->toPlainText().right(400));
    EXPECT_EQ(conditional->state(), KVS::Breakpoint::Active);
    QAbstractItemModel* tree = debug->currentDebugger()->liveVariables();
    ASSERT_TRUE(tree);
    const QModelIndex players = tree->index(0, 0);
    const QModelIndex first = tree->index(0, 0, players);
    ASSERT_TRUE(first.isValid());
    const QModelIndex life = rowNamed(*tree, first, QStringLiteral("life"));
    ASSERT_TRUE(life.isValid());
    const QModelIndex lifeValue = life.siblingAtColumn(KV::VariablesModel::ValueColumn);
    EXPECT_TRUE(tree->setData(lifeValue, 777, Qt::EditRole));
    ASSERT_TRUE(waitWhileRunning(*debug, 5000)) << qPrintable(window->engineOutput()->toPlainText().right(400));
    EXPECT_EQ(debug->currentDebugger()->variable(QStringLiteral("players[0].life"))->value().toInt(), 777);
    EXPECT_EQ(code->editor()->currentLine().line, line - 1);
    QStringList frame = stackFrame(debug->callStack());
    EXPECT_TRUE(frame[0].startsWith(QLatin1String("Ryuu: state "))) << qPrintable(frame.join(QLatin1Char('|')));
    EXPECT_TRUE(frame[1].endsWith(QLatin1String("ryuu.cmd"), Qt::CaseInsensitive)) << qPrintable(frame[1]);
    EXPECT_EQ(frame[2], QString::number(line));
    // The state machine view: the player, its statedef, the controller and the trigger line.
    const QModelIndex machine = rowNamed(*tree, QModelIndex(), QStringLiteral("State Machine"));
    ASSERT_TRUE(machine.isValid());
    const auto machineValue = [&](const char* row) {
        return rowNamed(*tree, machine, QString::fromLatin1(row)).siblingAtColumn(1).data().toString();
    };
    EXPECT_EQ(machineValue("player"), QLatin1String("Ryuu"));
    EXPECT_EQ(machineValue("statedef.no"), QLatin1String("-1"));
    EXPECT_EQ(machineValue("current.trigger"), QLatin1String("trigger1"));
    EXPECT_EQ(machineValue("current.trigger.line"), QString::number(line));
    EXPECT_TRUE(frame[0].contains(machineValue("state.controller"))) << qPrintable(frame[0]);

    // The player's variables sit under the player, element by element.
    const struct
    {
        const char* name;
        int count;
        const char* type;
    } variables[] = {{"var", 60, "Integer"}, {"fvar", 40, "Float"}, {"sys.var", 5, "Integer"}, {"sys.fvar", 5, "Float"}};
    for (const auto& array : variables) {
        const QModelIndex row = rowNamed(*tree, first, QString::fromLatin1(array.name));
        ASSERT_TRUE(row.isValid()) << array.name;
        ASSERT_EQ(tree->rowCount(row), array.count) << array.name;
        const QModelIndex last = tree->index(array.count - 1, 0, row);
        EXPECT_EQ(last.siblingAtColumn(2).data().toString(), QLatin1String(array.type)) << array.name;
        const QString name = QStringLiteral("players[0].%1[%2]").arg(QLatin1String(array.name)).arg(array.count - 1);
        KV::Variable* variable = debug->currentDebugger()->variable(name);
        ASSERT_TRUE(variable) << qPrintable(name);
        EXPECT_EQ(variable->value(), last.siblingAtColumn(1).data()) << qPrintable(name);
    }

    // Step out: the run stands where the state machine went on, its line marked.
    const auto marked = [&] {
        const int at = code->editor()->currentLine().line;
        return at >= 0 && !(markSquare(*code->editor(), at) == markSquare(*code->editor(), at == 0 ? 1 : at - 1));
    };
    debug->debugStepOut();
    ASSERT_EQ(debug->state(), KVS::DebugSession::Paused);
    processEventsFor(50);
    EXPECT_TRUE(marked());
    frame = stackFrame(debug->callStack());
    EXPECT_NE(frame[0], QLatin1String("main"));
    EXPECT_FALSE(frame[1].isEmpty());
    EXPECT_EQ(frame[2], QString::number(code->editor()->currentLine().line + 1));

    // A data breakpoint on the life, the line breakpoint gone: an edit stops the run, which
    // says what changed from what to what, and the line the run stands at is marked.
    BreakpointDlg::Info onLife;
    onLife.type = KV::BasicDebugger::Breakpoint::MemoryAccess;
    onLife.address = life.internalId();
    debug->addBreakpoint(onLife);
    ASSERT_EQ(breakpoints->rowCount(), 2);
    EXPECT_EQ(breakpoints->breakpointAt(1)->state(), KVS::Breakpoint::Active);
    breakpoints->remove(0u);
    ASSERT_EQ(breakpoints->rowCount(), 1);
    EXPECT_TRUE(tree->setData(lifeValue, 700, Qt::EditRole));
    debug->debugContinue();
    ASSERT_TRUE(waitWhileRunning(*debug, 5000)) << qPrintable(window->engineOutput()->toPlainText().right(400));
    processEventsFor(50);
    EXPECT_TRUE(marked());
    frame = stackFrame(debug->callStack());
    const QString change = QStringLiteral("players[0].life changed from 777 to 700");
    EXPECT_TRUE(frame[0].startsWith(change)) << qPrintable(frame[0]);
    const QString output = window->engineOutput()->toPlainText();
    EXPECT_TRUE(output.contains(QStringLiteral("Data breakpoint: ") + change)) << qPrintable(output.right(400));
    window->showDebugger();
    processEventsFor(200);
    EXPECT_TRUE(window->grab().toImage().save(KVTest::outputPath(QStringLiteral("main_window_data_stop.png"))));

    debug->debugStop();
    EXPECT_EQ(debug->state(), KVS::DebugSession::Idle);
}

// The 3S screenpack's title screen in the emulator: the debug panel's backgrounds list the
// title background's elements, its [TitleBG ...] sections, by their names.
TEST_F(WindowTest, TheTitleScreensBackgroundIsInTheDebugPanel)
{
    const QString root = content(QString());
    makeGameFolder(root);
    window->resize(1400, 900);
    window->openProject(root + QStringLiteral("/data/system.def"));
    ASSERT_TRUE(window->currentProject());
    KVS::DebugSession* debug = window->debugSession();
    QAction* start = window->action("debug_start_emul");
    ASSERT_TRUE(start && start->isEnabled());
    ModalAnswers answers;
    start->trigger();
    processEventsFor(1000);
    ASSERT_EQ(debug->state(), KVS::DebugSession::Running)
        << qPrintable(window->engineOutput()->toPlainText().right(400));
    EXPECT_TRUE(window->engineOutput()->toPlainText().contains(QLatin1String("Entering mode select.")));
    window->showDebugger();
    processEventsFor(300);
    QAbstractItemModel* tree = debug->currentDebugger()->liveVariables();
    ASSERT_TRUE(tree);
    const QModelIndex backgrounds = rowNamed(*tree, QModelIndex(), QStringLiteral("Backgrounds"));
    ASSERT_TRUE(backgrounds.isValid());
    const QModelIndex items = rowNamed(*tree, backgrounds, QStringLiteral("items"));
    ASSERT_TRUE(items.isValid());
    QStringList names;
    for (int row = 0; row < tree->rowCount(items); ++row)
        names << tree->index(row, 0, items).data().toString();
    EXPECT_EQ(names, (QStringList{QStringLiteral("0.selec_bg"), QStringLiteral("logo_sub"), QStringLiteral("logo"),
                                  QStringLiteral("1.b1"), QStringLiteral("1.b1")}));
    // The rows as the panel shows them, opened.
    QTreeView* panel = debug->panel()->view();
    ASSERT_TRUE(panel && panel->model());
    const QModelIndex shown = rowNamed(*panel->model(), QModelIndex(), QStringLiteral("Backgrounds"));
    panel->expand(shown);
    panel->expand(rowNamed(*panel->model(), shown, QStringLiteral("items")));
    processEventsFor(300);
    QDir().mkpath(KVTest::outputPath());
    EXPECT_TRUE(window->grab().toImage().save(KVTest::outputPath(QStringLiteral("title_background_rows.png"))));
    debug->debugStop();
}

} // namespace
