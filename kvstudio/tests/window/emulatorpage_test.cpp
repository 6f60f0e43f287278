// The emulator page in the window with the real engine plug-in: the run settings that every
// shipped preset places beside the picture, the settings reaching the next run, the Debug
// menu following the run, the debug commands' keys, a click in the mark area, and the engine
// output of a run.
#include "window/fixturegame.h"
#include "window/modalanswers.h"
#include "window/windowtest.h"

#include "debugger/breakpoint.h"
#include "debugger/breakpointmanager.h"
#include "debugger/debugsession.h"
#include "managers/actionmanager.h"
#include "managers/configmanager.h"
#include "managers/presetmanager.h"
#include "shell/eengine.h"
#include "shell/names.h"
#include "widgets/panel.h"

#include "support/kvtest.h"
#include "support/messageboxcloser.h"

#include "kv/code/codedocument.h"
#include "kv/codeeditor/codeeditor.h"
#include "kv/editor/codeworkspace.h"
#include "kv/editor/editor.h"
#include "kv/editor/workspace.h"
#include "kv/engineapi/emulator.h"
#include "kv/engineapi/engine.h"
#include "kv/engineapi/variable.h"
#include "kv/render/graphicsrendererbase.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSpinBox>
#include <QStackedLayout>
#include <QTest>
#include <QTextCursor>
#include <QPlainTextEdit>

#include <cmath>
#include <string>

namespace {

using WindowGame::makeGameFolder;
using WindowGame::processEventsFor;

// Every control the emulator page declares for the next run and the training dummy.
const char* const s_settings[] = {
    "emul_start",      "emul_engine",     "emul_match_mode", "emul_enemy",          "emul_rounds",
    "emul_time",       "emul_debug_info", "emul_explod_mode", "emul_dummy_ctrl",    "emul_guard_mode",
    "emul_dummy_mode", "emul_distance",   "emul_button_jam", "emul_ai_level",       "emul_screen",
};

// The Debug menu's commands, each with the keys of the shipped shortcut set.
const char* const s_debugCommands[] = {
    KVS::Names::debugStartEmul, KVS::Names::debugInterrupt, KVS::Names::debugContinue, KVS::Names::debugStop,
    KVS::Names::debugRestart,   KVS::Names::debugStepOver,  KVS::Names::debugStepInto, KVS::Names::debugStepOut,
    KVS::Names::debugStepFrame, KVS::Names::debugBreakpoint, KVS::Names::debugBreakpointAdd,
};

class EmulatorPage : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        window->resize(1400, 900);
        window->show();
    }
    void TearDown() override
    {
        // The picture keeps the focus of an active window after a run; the window goes
        // inactive first, so the next test's window does not deactivate a destroyed one.
        QApplication::setActiveWindow(nullptr);
        WindowTest::TearDown();
    }

    void applyPreset(const char* preset)
    {
        KVS::ConfigManager::instance()->values[QLatin1String(KVS::Names::preset)] = QString::fromLatin1(preset);
        MessageBoxCloser closer;
        window->applyConfig();
        EXPECT_TRUE(closer.texts.isEmpty()) << preset << ": " << qPrintable(closer.texts.join(QLatin1Char('\n')));
    }

    KV::Editor* page() const { return mugen()->editor(QStringLiteral("emulator")); }
    KV::Emulator* emulator() const { return window->currentEngine() ? window->currentEngine()->emulator() : nullptr; }
    KVS::DebugSession& debug() const { return *window->debugSession(); }

    template <class Widget>
    Widget* setting(const char* name) const
    {
        return qobject_cast<Widget*>(window->control(QLatin1String(name)));
    }

    // Starts the run from the Debug menu and lets it play for `ms`; false when it ended.
    bool run(int ms)
    {
        QAction* start = window->action(KVS::Names::debugStartEmul);
        if (!start || !start->isEnabled())
            return false;
        start->trigger();
        processEventsFor(ms);
        return debug().state() == KVS::DebugSession::Running;
    }

    int value(const char* name) const
    {
        KV::Variable* variable = emulator() ? emulator()->variable(QLatin1String(name)) : nullptr;
        return variable ? variable->value().toInt() : -1000;
    }

    QString output() const { return window->engineOutput()->toPlainText(); }
};

TEST_F(EmulatorPage, EveryPresetPlacesTheRunSettingsBesideThePicture)
{
    ASSERT_TRUE(openRyuu());
    QDir().mkpath(KVTest::outputPath());
    for (const char* preset : s_presets) {
        applyPreset(preset);
        window->switchEditor(page());
        QApplication::processEvents();
        ASSERT_TRUE(page() && page()->isActive()) << preset;
        KVS::Panel* panel = mugen()->presetManager()->editorPanel(QStringLiteral("emulator"));
        ASSERT_TRUE(panel) << preset;
        EXPECT_EQ(window->editorPanelStack()->currentWidget(), panel) << preset;
        EXPECT_TRUE(panel->isVisible()) << preset;
        for (const char* name : s_settings) {
            QWidget* control = window->control(QLatin1String(name));
            ASSERT_TRUE(control) << preset << ": " << name;
            EXPECT_TRUE(panel->isAncestorOf(control)) << preset << ": " << name;
            EXPECT_TRUE(control->isVisible()) << preset << ": " << name;
        }
        const QString file = KVTest::outputPath(QStringLiteral("emulator_page_%1.png").arg(QLatin1String(preset)));
        EXPECT_TRUE(window->grab().toImage().save(file)) << qPrintable(file);
    }
}

TEST_F(EmulatorPage, TheSettingsChosenOnThePageReachTheNextRun)
{
    ASSERT_TRUE(openRyuu());
    makeGameFolder(content(QString()));
    window->switchEditor(page());
    auto* time = setting<QSpinBox>("emul_time");
    auto* match = setting<QComboBox>("emul_match_mode");
    ASSERT_TRUE(time && match);
    ModalAnswers answers;

    // Versus with a round time of its own: the round starts from it, not the game's 99.
    time->setValue(777);
    match->setCurrentIndex(0);
    ASSERT_TRUE(run(800)) << qPrintable(answers.texts.join(QLatin1Char(' '))) << qPrintable(output().right(400));
    const int versusTime = value("match.round.time");
    EXPECT_LE(versusTime, 777);
    EXPECT_GT(versusTime, 600);
    // The game's 640 x 480 fill the page one way, kept in proportion.
    KV::GraphicsRendererBase* picture = emulator()->renderer();
    ASSERT_TRUE(picture && picture->widget());
    const QSize view = picture->widget()->size();
    const float zoom = picture->zoomFactor();
    EXPECT_LE(640 * zoom, view.width() + 1.0f);
    EXPECT_LE(480 * zoom, view.height() + 1.0f);
    EXPECT_TRUE(std::abs(640 * zoom - view.width()) < 2 || std::abs(480 * zoom - view.height()) < 2)
        << zoom << " in " << view.width() << " x " << view.height();
    debug().debugStop();

    // Training: the round has no time limit.
    match->setCurrentIndex(1);
    EXPECT_TRUE(setting<QSpinBox>("emul_ai_level")->isEnabled());
    ASSERT_TRUE(run(800)) << qPrintable(output().right(400));
    EXPECT_EQ(value("match.round.time"), -1);
    debug().debugStop();
    match->setCurrentIndex(0);
}

// A run in a 1280 x 720 window leaves the window as it was under every preset: the bottom
// panel asks only for the room of its shown page.
TEST_F(EmulatorPage, ARunKeepsASmallWindowAtItsSize)
{
    window->resize(1280, 720);
    ASSERT_TRUE(openRyuu());
    makeGameFolder(content(QString()));
    ModalAnswers answers;
    for (const char* preset : s_presets) {
        SCOPED_TRACE(preset);
        applyPreset(preset);
        window->switchEditor(page());
        ASSERT_TRUE(run(800)) << qPrintable(answers.texts.join(QLatin1Char(' '))) << qPrintable(output().right(400));
        window->grab().save(KVTest::outputPath(QStringLiteral("emulator_small_%1.png").arg(QLatin1String(preset))));
        EXPECT_EQ(window->size(), QSize(1280, 720)) << "the run widened the window";
        debug().debugStop();
    }
}

// The run's screen as the page shows it.
void savePicture(EInterface& window, const QString& name)
{
    KV::Workspace* screen = window.defaultWorkspace(KV::Interface::WorkspaceGraphics);
    ASSERT_TRUE(screen && screen->widget());
    EXPECT_TRUE(screen->widget()->grab().toImage().save(KVTest::outputPath(name))) << qPrintable(name);
}

// A screenpack run with each run type of the screens after a match, on the 3S screenpack of a
// game folder with a character to fight and on the corpus' NevilleFighters beside it: the
// match is settled at once, the screen after it shows and ends on a button, without a dialog.
TEST_F(EmulatorPage, ScreenpackRunTypesShowTheScreensAfterAMatch)
{
    const QString root = content(QString());
    makeGameFolder(root);
    QFile select(root + QStringLiteral("/data/select.def"));
    ASSERT_TRUE(select.open(QIODevice::WriteOnly | QIODevice::Truncate));
    select.write("[Characters]\nryuu\n[ExtraStages]\n[Options]\narcade.maxmatches = 6\nteam.maxmatches = 4\n");
    select.close();
    const QString nf = KVTest::corpusPath(QStringLiteral("data/nf"));
    QDir().mkpath(root + QStringLiteral("/data/nf"));
    for (const QString& name : QDir(nf).entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(nf + QLatin1Char('/') + name, root + QStringLiteral("/data/nf/") + name));
    // Its fight screen's sprites are the game's.
    ASSERT_TRUE(QFile::copy(KVTest::corpusPath(QStringLiteral("data/fight.sff")), root + QStringLiteral("/data/fight.sff")));
    QDir().mkpath(KVTest::outputPath());
    const struct
    {
        int runType;
        const char* screen;
    } types[] = {{2, "continue"}, {3, "victory"}, {4, "win"}, {5, "result"}};
    for (const char* pack : {"data/system.def", "data/nf/system.def"}) {
        window->openProject(root + QLatin1Char('/') + QLatin1String(pack));
        ASSERT_TRUE(window->currentProject()) << pack;
        window->switchEditor(page());
        auto* screen = setting<QComboBox>("emul_screen");
        ASSERT_TRUE(screen && screen->isEnabled()) << pack;
        for (const auto& type : types) {
            SCOPED_TRACE(testing::Message() << pack << ", " << type.screen);
            screen->setCurrentIndex(type.runType);
            ModalAnswers answers;
            const bool running = run(800);
            savePicture(*window, QStringLiteral("preview_%1_%2.png")
                                        .arg(QLatin1String(pack).contains(QLatin1String("nf")) ? "nf" : "3S")
                                        .arg(QLatin1String(type.screen)));
            if (running) {
                // The human side's button ends every one of them.
                QWidget* picture = emulator()->renderer()->widget();
                QTest::keyPress(picture, Qt::Key_F);
                processEventsFor(100);
                QTest::keyRelease(picture, Qt::Key_F);
            }
            QElapsedTimer clock;
            clock.start();
            while (debug().state() != KVS::DebugSession::Idle && clock.elapsed() < 6000)
                processEventsFor(50);
            EXPECT_EQ(debug().state(), KVS::DebugSession::Idle) << "the screen never ends";
            EXPECT_TRUE(answers.titles.isEmpty()) << qPrintable(answers.texts.join(QLatin1Char('\n')));
            const QString text = output();
            const QString name = QLatin1String(type.screen);
            const QString title = name.left(1).toUpper() + name.mid(1);
            EXPECT_TRUE(text.contains(title + QStringLiteral(" screen init"))) << qPrintable(text.right(1500));
            EXPECT_TRUE(text.contains(QStringLiteral("End of %1 screen loop").arg(name))) << qPrintable(text.right(800));
            if (debug().state() != KVS::DebugSession::Idle)
                debug().debugStop();
        }
        window->closeProject(window->currentProject(), false);
        processEventsFor(50);
    }
}

TEST_F(EmulatorPage, TheDebugMenuFollowsTheRun)
{
    // Which commands are enabled: start, interrupt, continue, the steps, stop and restart.
    const auto enabled = [&] {
        std::string text;
        for (const char* name : {KVS::Names::debugStartEmul, KVS::Names::debugInterrupt, KVS::Names::debugContinue,
                                 KVS::Names::debugStepOver, KVS::Names::debugStepInto, KVS::Names::debugStepOut,
                                 KVS::Names::debugStepFrame, KVS::Names::debugStop, KVS::Names::debugRestart}) {
            QAction* command = window->action(name);
            text += command && command->isEnabled() ? '1' : '0';
        }
        return text;
    };
    EXPECT_EQ(enabled(), "000000000") << "nothing to run";
    ASSERT_TRUE(openRyuu());
    makeGameFolder(content(QString()));
    ModalAnswers answers;
    EXPECT_EQ(enabled(), "100000000") << "stopped";
    ASSERT_TRUE(run(300)) << qPrintable(output().right(400));
    EXPECT_EQ(enabled(), "010000011") << "running";
    // Paused at a frame breakpoint, as a stop in a frame pauses the run.
    BreakpointDlg::Info frame;
    frame.type = KV::BasicDebugger::Breakpoint::Frame;
    debug().addBreakpoint(frame);
    processEventsFor(200);
    ASSERT_EQ(debug().state(), KVS::DebugSession::Paused);
    EXPECT_EQ(enabled(), "011111111") << "paused";
    debug().removeAllBreakpoints();
    debug().debugContinue();
    EXPECT_EQ(enabled(), "010000011") << "running again";
    debug().debugStop();
    EXPECT_EQ(enabled(), "100000000") << "stopped again";
}

TEST_F(EmulatorPage, TheDebugCommandsHaveTheShippedKeys)
{
    ASSERT_TRUE(openRyuu());
    makeGameFolder(content(QString()));
    // The shipped set, as a first start reads it: not what an earlier window left the user.
    // Copied from the staged resources beside the test: the working folder differs under ctest.
    const QString settings = KVS::ConfigManager::path() + QStringLiteral("/shortcuts.xml");
    QFile::remove(settings);
    QDir().mkpath(KVS::ConfigManager::path());
    ASSERT_TRUE(QFile::copy(QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../Resources/shortcuts.xml")), settings));
    ASSERT_TRUE(KVS::ActionManager::load());
    QList<QKeySequence> keys;
    for (const char* name : s_debugCommands) {
        const QKeySequence shortcut = KVS::ActionManager::shortcut(QLatin1String(name));
        EXPECT_FALSE(shortcut.isEmpty()) << name;
        EXPECT_FALSE(keys.contains(shortcut)) << name << ": " << qPrintable(shortcut.toString());
        keys << shortcut;
    }

    // The keys work: the start key runs the character, the interrupt key pauses it, the stop
    // key ends it.
    ModalAnswers answers;
    const auto press = [&](const char* name) {
        const QKeySequence shortcut = KVS::ActionManager::shortcut(QLatin1String(name));
        ASSERT_FALSE(shortcut.isEmpty()) << name;
        // Where the user types: the game's picture once it runs.
        QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : window.get();
        QTest::keyClick(focus, Qt::Key(shortcut[0] & ~Qt::KeyboardModifierMask),
                        Qt::KeyboardModifiers(shortcut[0] & Qt::KeyboardModifierMask));
        processEventsFor(200);
    };
    QApplication::setActiveWindow(window.get());
    press(KVS::Names::debugStartEmul);
    EXPECT_EQ(debug().state(), KVS::DebugSession::Running) << qPrintable(output().right(400));
    press(KVS::Names::debugInterrupt);
    EXPECT_EQ(debug().state(), KVS::DebugSession::Paused);
    press(KVS::Names::debugStop);
    EXPECT_EQ(debug().state(), KVS::DebugSession::Idle);
}

TEST_F(EmulatorPage, AClickInTheMarkAreaTogglesABreakpoint)
{
    ASSERT_TRUE(openRyuu());
    const QString commands = content(QStringLiteral("chars/ryuu/ryuu.cmd"));
    ASSERT_TRUE(window->navigateTo(commands, 0u, 0u, false));
    auto* code = qobject_cast<KV::CodeWorkspace*>(window->defaultWorkspace(KV::Interface::WorkspaceCode));
    ASSERT_TRUE(code);
    KV::CodeEditor* editor = code->editor();
    QApplication::processEvents();
    const int line = 3;
    const QRect text = editor->cursorRect(QTextCursor(editor->document()->findBlockByNumber(line - 1)));
    // The mark area is the side area's first square, left of the line numbers.
    const QPoint inEditor(editor->contentsRect().left() + text.height() / 2, editor->viewport()->y() + text.center().y());
    QWidget* area = editor->childAt(inEditor);
    ASSERT_TRUE(area && area != editor->viewport());
    const QPoint at = area->mapFrom(editor, inEditor);
    KVS::BreakpointManager* breakpoints = debug().breakpoints();
    ASSERT_TRUE(breakpoints);
    QTest::mouseClick(area, Qt::LeftButton, Qt::NoModifier, at);
    ASSERT_EQ(breakpoints->rowCount(), 1);
    EXPECT_EQ(breakpoints->breakpointAt(0)->lineNumber(), line);
    QTest::mouseClick(area, Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_EQ(breakpoints->rowCount(), 0);
}

TEST_F(EmulatorPage, EngineOutputCopiesAndANewRunReplacesIt)
{
    ASSERT_TRUE(openRyuu());
    makeGameFolder(content(QString()));
    ModalAnswers answers;
    ASSERT_TRUE(run(300)) << qPrintable(output().right(400));
    debug().debugStop();
    QPlainTextEdit* view = window->engineOutput();
    ASSERT_FALSE(view->toPlainText().isEmpty());
    view->appendPlainText(QStringLiteral("left from the last run"));

    // Ctrl+C in the view copies its selection.
    view->setFocus();
    view->selectAll();
    QApplication::clipboard()->clear();
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), view->textCursor().selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n')));
    EXPECT_TRUE(QApplication::clipboard()->text().contains(QLatin1String("left from the last run")));

    ASSERT_TRUE(run(300)) << qPrintable(output().right(400));
    debug().debugStop();
    EXPECT_FALSE(output().contains(QLatin1String("left from the last run")));
    EXPECT_FALSE(output().isEmpty());
}

} // namespace
