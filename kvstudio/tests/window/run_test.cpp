/*
 * Runs projects in an external engine program, with small shell scripts playing the part of both
 * the engine and wine. The fixture puts a folder holding the wine script at the front of PATH,
 * empties the engine list and builds an ExternalRun whose callbacks record what they are handed. A
 * test opens a project, writes an engine script, registers it with addProgram and starts the run;
 * the script leaves mugen.log beside itself, and the finished signal brings the text back into
 * `output`. Listings of the engine folder taken before and after a run show whether the copied
 * project was removed. The File / Run tests go through the window's own ExternalRun instead, and
 * read the text from the output view.
 */
#include "window/fixturegame.h"
#include "window/modalanswers.h"
#include "window/windowtest.h"

#include "debugger/debugsession.h"
#include "shell/eengine.h"
#include "shell/externalrun.h"

#include "kv/engineapi/engine.h"
#include "kv/project/project.h"
#include "support/kvtest.h"

#include <QAbstractItemView>
#include <QAction>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QListView>
#include <QTest>
#include <QPlainTextEdit>

namespace {

// Records its working folder and arguments beside itself, then runs them.
const char wineScript[] = "#!/bin/sh\n"
                          "{ pwd; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > \"$(dirname \"$0\")/wine.record\"\n"
                          "exec \"$@\"\n";

// Writes its log beside itself: its arguments, the files of the run, what `extra` prints,
// a Latin-1 letter and what follows the first zero byte.
QByteArray engineScript(const QByteArray& extra = QByteArray())
{
    // The script changes to its own folder first, so chars and stages are found whatever folder it
    // is started in. `extra` stands inside the braces: its standard output goes into mugen.log,
    // its standard error does not. Text appended to the returned script runs after the log is
    // complete.
    return "#!/bin/sh\n"
           "cd \"$(dirname \"$0\")\" || exit 1\n"
           "{ printf 'run:'; for a in \"$@\"; do printf ' [%s]' \"$a\"; done; printf '\\n'\n"
           "  find chars stages data -type f 2>/dev/null | LC_ALL=C sort\n" +
        extra +
        "\n  printf 'caf\\351\\n\\000after the end'\n"
        "} > mugen.log\n";
}

// A failed ASSERT leaves only this helper; the calling test goes on.
void writeFile(const QString& path, const QByteArray& bytes, bool executable = false)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    file.close();
    QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner;
    if (executable)
        permissions |= QFile::ExeOwner;
    // The permissions are replaced as a whole, so a file written without `executable` cannot be
    // started even if an earlier one at that path could.
    file.setPermissions(permissions);
}

// A missing file and an empty one both give an empty array; tests that must tell them apart use
// QFile::exists.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Waits up to 20 s for the run's program to end.
void waitForEnd(const ExternalRun& run)
{
    QElapsedTimer timer;
    timer.start();
    // qWait keeps the event loop turning, which QProcess needs to notice the end of its program. A
    // run that never started is NotRunning already and passes straight through.
    while (run.process().state() != QProcess::NotRunning && timer.elapsed() < 20000)
        QTest::qWait(10);
    ASSERT_EQ(run.process().state(), QProcess::NotRunning);
    // Work queued behind the end of the process gets a little more event loop time before the
    // caller looks at the results.
    QTest::qWait(20);
}

// A run of the current project that picks the program `chosen` of several and keeps the
// rows it was told were chosen last, and the output of the last run.
class RunTest : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // The environment belongs to the whole test process, so the old PATH is kept here before
        // useWine changes it and is put back in TearDown.
        m_path = qgetenv("PATH");
        writeFile(bin("wine"), wineScript, true);
        useWine(true);
        programs()->clear();
        m_run = std::make_unique<ExternalRun>(
            *window,
            [this](KV::Engine&, unsigned last) {
                lastRows << last;
                return chosen;
            },
            [] { return false; }, nullptr);
        // The connection has no context object and the lambda holds `this`, so it lasts until
        // m_run is destroyed, which TearDown does while the fixture is still whole.
        QObject::connect(m_run.get(), &ExternalRun::finished, [this](const QString& text) { output = text; });
    }

    void TearDown() override
    {
        // The run was given a reference to the window, so it has to go before the base class tears
        // down.
        m_run.reset();
        qputenv("PATH", m_path);
        programs()->clear();
        WindowTest::TearDown();
    }

    KV::Engine* programs() const { return mugen()->engine(); }
    QString bin(const QString& name) const { return m_folder.filePath(QStringLiteral("bin/") + name); }
    QString engine(const QString& name) const { return m_folder.filePath(QStringLiteral("engine/") + name); }

    // PATH is built from the saved value each time, so repeated calls do not pile up entries. When
    // on, the test's folder is searched first and its wine script is found ahead of an installed
    // wine.
    void useWine(bool on) { qputenv("PATH", (on ? bin(QString()).toUtf8() + ':' : QByteArray()) + m_path); }

    void addProgram(const QString& file, const QString& parameters)
    {
        // All programs share one name and differ in file and parameters, so the option "last_"
        // plus that name is the same key whichever of them is listed first.
        programs()->add(QStringLiteral("Test engine"), engine(file), parameters, QString());
    }

    // Every file and folder of the engine's folder but what the engine itself writes.
    QStringList engineFolder() const
    {
        QStringList paths;
        // Hidden entries are listed too, so a leftover dot file would show up in the comparison.
        QDirIterator it(engine(QString()), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (!path.endsWith(QLatin1String("mugen.log")) && !path.endsWith(QLatin1String("wine.record")))
                paths << path;
        }
        // QDirIterator promises no order; without sorting, two listings of the same folder could
        // differ.
        paths.sort();
        return paths;
    }

    // Runs the current project to the end of the engine program.
    void run()
    {
        m_run->start(window->currentProject()->parent());
        waitForEnd(*m_run);
    }

    // The first entry is the working folder, then come the program and its arguments, one a line.
    // Empty arguments would be dropped along with the empty part after the last newline.
    QStringList wineRecord() const
    {
        return QString::fromUtf8(readFile(bin("wine.record"))).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    QByteArray m_path;
    std::unique_ptr<ExternalRun> m_run;
    // The row handed back to the run; -1 stands for a cancelled choice.
    int chosen = -1;
    QList<unsigned> lastRows;
    // Keeps its old text until the run reports again, so a test that starts several runs clears it
    // when it must not see an earlier result.
    QString output;
};

TEST_F(RunTest, WindowsProgramsRunThroughWineAndTheirLogComesBack)
{
    ASSERT_TRUE(openRyuu());
    // Both spellings must go through wine: the extension is recognised whatever its case.
    for (const char* name : {"mugen.exe", "MUGEN.EXE"}) {
        // Without this the second pass could read the record left by the first.
        QFile::remove(bin("wine.record"));
        programs()->clear();
        writeFile(engine(QLatin1String(name)), engineScript(), true);
        addProgram(QLatin1String(name), QStringLiteral("%0 %0"));
        // Taken once the script is in place, so the only differences a run can cause are its own
        // leftovers.
        const QStringList before = engineFolder();
        ModalAnswers answers;
        run();
        EXPECT_TRUE(answers.titles.isEmpty()) << answers.titles.join(QLatin1Char('|')).toStdString();
        // Both %0 become the name of the copy, so "%0 %0" reaches the program as two arguments
        // kvs_0, after the working folder and the program's path.
        EXPECT_EQ(wineRecord(), QStringList({QDir(engine(QString())).absolutePath(), engine(QLatin1String(name)),
                                             QStringLiteral("kvs_0"), QStringLiteral("kvs_0")}))
            << name;
        const QString log = output;
        EXPECT_TRUE(log.startsWith(QStringLiteral("run: [kvs_0] [kvs_0]\n"))) << log.toStdString();
        EXPECT_TRUE(log.contains(QStringLiteral("chars/kvs_0/kvs_0.def\n"))) << log.toStdString();
        EXPECT_TRUE(log.contains(QStringLiteral("chars/kvs_0/ryuu.sff\n"))) << log.toStdString();
        EXPECT_TRUE(log.contains(QStringLiteral("chars/kvs_0/ryuu.act\n"))) << "the palettes the definition names";
        EXPECT_TRUE(log.endsWith(QStringLiteral("caf\u00e9\n"))) << "read as Latin-1, up to the zero byte";
        EXPECT_EQ(engineFolder(), before) << "the run leaves nothing behind";
    }
    // With one program there is nothing to choose and nothing to remember.
    EXPECT_TRUE(lastRows.isEmpty());
    // An invalid QVariant comes back only if the option was not stored, since that is the default
    // passed in.
    EXPECT_FALSE(window->option(QStringLiteral("last_") + programs()->queryString(KV::Engine::EngineName, 0),
                                QVariant())
                     .isValid());
}

TEST_F(RunTest, LinuxProgramsRunDirectly)
{
    ASSERT_TRUE(openRyuu());
    writeFile(engine(QStringLiteral("mugen")), engineScript(), true);
    // The quotes group an argument and are not passed on: `"%0" -p2.ai 1` arrives as kvs_0, -p2.ai
    // and 1.
    addProgram(QStringLiteral("mugen"), QStringLiteral("\"%0\" -p2.ai 1"));
    ModalAnswers answers;
    run();
    // The wine script is on PATH here as well, so a missing record shows that it was not used.
    EXPECT_FALSE(QFile::exists(bin("wine.record")));
    EXPECT_TRUE(output.startsWith(QStringLiteral("run: [kvs_0] [-p2.ai] [1]\n"))) << output.toStdString();
}

TEST_F(RunTest, WhatIsThereAlreadySurvives)
{
    // The stage is opened first, yet %0 below stands for the character, the project being run, and
    // %1 for the stage.
    window->openProject(content(QStringLiteral("stages/pacman.def")));
    ASSERT_TRUE(openRyuu());
    // This occupies the name kvs_0, so the character's copy has to become kvs_1 and the stage's
    // kvs_2.
    writeFile(engine(QStringLiteral("chars/kvs_0/kept.txt")), "kept");
    // A foreign file under the name of the stage's sprite archive forces the copied archive to be
    // renamed to _pacman.sff.
    writeFile(engine(QStringLiteral("stages/pacman.sff")), "not a sprite archive");
    // The copies are gone once the run ends, so the script prints the copied definition into the
    // log, where its changed sprite path can be checked.
    writeFile(engine(QStringLiteral("mugen")), engineScript("cat stages/kvs_2.def"), true);
    addProgram(QStringLiteral("mugen"), QStringLiteral("%0 kfm -s %1 %3"));
    const QStringList before = engineFolder();
    ModalAnswers answers;
    run();
    const QString log = output;
    // The character takes the first free name, the stage the next; %3 names no project.
    EXPECT_TRUE(log.startsWith(QStringLiteral("run: [kvs_1] [kfm] [-s] [kvs_2] [%3]\n"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("chars/kvs_1/kvs_1.def\n")));
    EXPECT_TRUE(log.contains(QStringLiteral("stages/_pacman.sff\n")));
    EXPECT_TRUE(log.contains(QStringLiteral("stages/kvs_2.def\n")));
    EXPECT_TRUE(log.contains(QStringLiteral("spr = stages/_pacman.sff"))) << "the copy names the renamed archive";
    EXPECT_EQ(engineFolder(), before);
    EXPECT_EQ(readFile(engine(QStringLiteral("stages/pacman.sff"))), QByteArray("not a sprite archive"));
    EXPECT_EQ(readFile(engine(QStringLiteral("chars/kvs_0/kept.txt"))), QByteArray("kept"));
    EXPECT_EQ(readFile(content(QStringLiteral("stages/pacman.def"))),
              readFile(KVTest::fixturePath(QStringLiteral("stages/pacman.def"))))
        << "the source is untouched";
}

TEST_F(RunTest, NothingIsLeftAfterAFailure)
{
    ASSERT_TRUE(openRyuu());
    // One failing run: the program to register, how its file is made, whether the wine script is
    // on PATH, and the one message box expected.
    const struct
    {
        const char* program;
        // Empty means that no file is written, which gives the case of the missing program.
        QByteArray script;
        bool executable;
        bool wine;
        // Path inside the engine folder at which a blocking file is written, or null for none.
        const char* setUp;
        // "Error 0!" and "Error 1!" carry the values of QProcess::FailedToStart and
        // QProcess::Crashed: a file without execute permission cannot start, and a script that
        // kills itself counts as crashed.
        QString title;
        QString text;
    } cases[] = {
        {"missing.exe", QByteArray(), false, true, nullptr, "Error!", "Executable not found!"},
        {"mugen.exe", engineScript(), true, false, nullptr, "Error!", "Wine"},
        {"not-executable", engineScript(), false, true, nullptr, "Error 0!", "Can't start the process"},
        {"mugen", engineScript(), true, true, "chars", "Error!", "copied"},
        {"crashing", engineScript("kill -KILL $$"), true, true, nullptr, "Error 1!", "Can't start the process"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.program);
        // Clears the scripts, logs and blocking file of the case before; a leftover file named
        // chars would make the later copy fail too.
        QDir(engine(QString())).removeRecursively();
        if (!row.script.isEmpty())
            writeFile(engine(QLatin1String(row.program)), row.script, row.executable);
        // A file where the copy's folder would go makes the copy fail.
        if (row.setUp)
            writeFile(engine(QLatin1String(row.setUp)), "in the way");
        useWine(row.wine);
        programs()->clear();
        addProgram(QLatin1String(row.program), QStringLiteral("%0 %0"));
        // The case without a script writes nothing, so the folder must be made here for the
        // failure to come from the program alone.
        QDir().mkpath(engine(QString()));
        const QStringList before = engineFolder();
        ModalAnswers answers;
        answers.button(0x00000400);
        run();
        // Exactly one box, and an ASSERT because first() below needs an entry.
        ASSERT_EQ(answers.titles.size(), 1);
        EXPECT_EQ(answers.titles.first(), row.title);
        EXPECT_TRUE(answers.texts.first().contains(row.text)) << answers.texts.first().toStdString();
        EXPECT_EQ(engineFolder(), before);
    }
}

// A program that fails or writes no log is told of in the output view, with what it wrote.
TEST_F(RunTest, AFailedRunSaysSoWithItsExitCodeAndOutput)
{
    ASSERT_TRUE(openRyuu());
    const struct
    {
        const char* name;
        QByteArray script;
        // Strings with newlines in them also fix the order of the parts: the log, the exit code,
        // the note of a missing log, then what the program wrote.
        QStringList shown;
        // A good run must not show its chatter on standard error, and the heading "It wrote" must
        // not appear when there was nothing to show.
        QStringList notShown;
    } cases[] = {
        {"fine", engineScript("echo chatter >&2"), {"run: [kvs_0]"}, {"exit code", "no log", "chatter"}},
        {"failing", engineScript() + "echo told; exit 3\n", {"run: [kvs_0]", "caf\u00e9\nThe engine program ended with exit code 3.\nIt wrote:\ntold"}, {"no log"}},
        {"silent", "#!/bin/sh\necho to out; echo to err >&2\n", {"The engine program wrote no log.\nIt wrote:\nto out\nto err"}, {"exit code"}},
        {"mute", "#!/bin/sh\nexit 1\n", {"The engine program ended with exit code 1.\nThe engine program wrote no log."}, {"It wrote"}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // The old mugen.log goes as well; otherwise the "silent" case could be given the log of
        // "failing" before it.
        QDir(engine(QString())).removeRecursively();
        writeFile(engine(QLatin1String(row.name)), row.script, true);
        programs()->clear();
        addProgram(QLatin1String(row.name), QStringLiteral("%0"));
        output.clear();
        ModalAnswers answers;
        run();
        // An exit code or a missing log is told in the output text, not in a message box.
        EXPECT_TRUE(answers.titles.isEmpty());
        for (const QString& text : row.shown)
            EXPECT_TRUE(output.contains(text)) << output.toStdString();
        for (const QString& text : row.notShown)
            EXPECT_FALSE(output.contains(text)) << output.toStdString();
    }
}

TEST_F(RunTest, TheChosenProgramIsRemembered)
{
    ASSERT_TRUE(openRyuu());
    {
        // With the engine list still empty, starting only brings up the hint, and waitForEnd
        // returns since no process was started.
        ModalAnswers answers;
        run();
        EXPECT_EQ(answers.texts, QStringList{QStringLiteral("Oops, you need to add an engine first. Do it in Tools / Options.")});
    }
    writeFile(engine(QStringLiteral("mugen")), engineScript(), true);
    for (const char* parameters : {"first %0", "second %0", "third %0"})
        addProgram(QStringLiteral("mugen"), QLatin1String(parameters));
    const QString last = QStringLiteral("last_") + programs()->queryString(KV::Engine::EngineName, 0);
    // Row 2 is the last of the three programs, so it cannot be mistaken for a default of 0.
    window->setOption(last, 2u);
    // `chosen` is still -1, so the callback is offered row 2 and cancels.
    run();
    EXPECT_EQ(lastRows, QList<unsigned>{2u}) << "the program chosen last is offered";
    EXPECT_EQ(window->option(last, QVariant()).toUInt(), 2u) << "a cancelled choice changes nothing";
    EXPECT_TRUE(output.isEmpty()) << "and runs nothing";

    // Row 0 has the parameters "first %0", which gives the arguments first and kvs_0, and row 0
    // replaces the stored 2.
    chosen = 0;
    run();
    EXPECT_TRUE(output.startsWith(QStringLiteral("run: [first] [kvs_0]\n"))) << output.toStdString();
    EXPECT_EQ(window->option(last, QVariant()).toUInt(), 0u);
}

TEST_F(RunTest, FileRunPicksTheProgramInTheRunDialog)
{
    ASSERT_TRUE(openRyuu());
    writeFile(engine(QStringLiteral("mugen")), engineScript(), true);
    for (const char* parameters : {"first %0", "second %0", "third %0"})
        addProgram(QStringLiteral("mugen"), QLatin1String(parameters));
    window->setOption(QStringLiteral("last_") + programs()->queryString(KV::Engine::EngineName, 0), 2u);
    // This is the run owned by the window; the fixture's m_run takes no part in this test.
    const ExternalRun* windowRun = window->findChild<ExternalRun*>();
    ASSERT_TRUE(windowRun);
    int shownRow = -1;
    {
        ModalAnswers answers;
        // The handler works while fileRun() is still inside the modal dialog, so shownRow is set
        // by the time fileRun() returns.
        answers.then([&shownRow](QWidget* dialog) {
            const QModelIndexList rows = dialog->findChild<QListView*>(QStringLiteral("list"))->selectionModel()->selectedIndexes();
            shownRow = rows.isEmpty() ? -1 : rows.first().row();
            static_cast<QDialog*>(dialog)->reject();
            return true;
        });
        window->fileRun();
        EXPECT_EQ(answers.titles, QStringList{QStringLiteral("Run in Engine")});
    }
    EXPECT_EQ(shownRow, 2) << "the program chosen last is selected";
    // Rejecting the dialog does not store its geometry; accepting it below does.
    EXPECT_FALSE(window->option(QStringLiteral("project_run_geometry"), QVariant()).isValid());

    ModalAnswers answers;
    answers.then([](QWidget* dialog) {
        auto* list = dialog->findChild<QListView*>(QStringLiteral("list"));
        // ClearAndSelect drops the offered row 2, leaving row 0 as the only one selected.
        list->selectionModel()->select(list->model()->index(0, 0), QItemSelectionModel::ClearAndSelect);
        static_cast<QDialog*>(dialog)->accept();
        return true;
    });
    window->fileRun();
    waitForEnd(*windowRun);
    const QString shown = window->findChild<QPlainTextEdit*>(QStringLiteral("engine_output"))->toPlainText();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("run: [first] [kvs_0]\n"))) << shown.toStdString();
    EXPECT_TRUE(window->option(QStringLiteral("project_run_geometry"), QVariant()).toRect().isValid());
}

TEST_F(RunTest, FileRunWaitsForTheDebugRunToEnd)
{
    ASSERT_TRUE(openRyuu());
    writeFile(engine(QStringLiteral("mugen")), engineScript(), true);
    addProgram(QStringLiteral("mugen"), QStringLiteral("%0"));
    const ExternalRun* windowRun = window->findChild<ExternalRun*>();
    KVS::DebugSession* debug = window->debugSession();
    QAction* fileRun = window->action("file_run");
    QAction* startEmulator = window->action("debug_start_emul");
    ASSERT_TRUE(windowRun && debug && fileRun && startEmulator);
    // Taken before the debug run starts, so a copy made by a refused File / Run would show as a
    // difference.
    const QStringList before = engineFolder();
    ModalAnswers answers;
    startEmulator->trigger();
    WindowGame::processEventsFor(300);
    ASSERT_EQ(debug->state(), KVS::DebugSession::Running) << qPrintable(answers.texts.join(QLatin1Char('|')));
    // Both passes use the same session: the second pauses the one already running instead of
    // starting another.
    for (const KVS::DebugSession::State state : {KVS::DebugSession::Running, KVS::DebugSession::Paused}) {
        SCOPED_TRACE(int(state));
        if (state == KVS::DebugSession::Paused)
            debug->debugInterrupt();
        ASSERT_EQ(debug->state(), state);
        // The messages of the pass before, or of the start, would otherwise be counted with this
        // one's.
        answers.titles.clear();
        answers.texts.clear();
        // The command stays enabled during a debug run; the refusal comes as a message after it is
        // triggered.
        ASSERT_TRUE(fileRun->isEnabled());
        fileRun->trigger();
        EXPECT_EQ(answers.titles, QStringList{QStringLiteral("Warning!")});
        EXPECT_EQ(answers.texts, QStringList{QStringLiteral("Oops, you can run only one instance of the engine at the same time.")});
        EXPECT_EQ(windowRun->process().state(), QProcess::NotRunning);
        EXPECT_EQ(engineFolder(), before) << "nothing is copied";
    }
    // The session must be idle at once, since the same command is now expected to go through.
    debug->debugStop();
    ASSERT_EQ(debug->state(), KVS::DebugSession::Idle);
    fileRun->trigger();
    waitForEnd(*windowRun);
    const QString shown = window->findChild<QPlainTextEdit*>(QStringLiteral("engine_output"))->toPlainText();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("run: [kvs_0]\n"))) << shown.toStdString();
}

TEST_F(RunTest, ARunOutlivesTheProjectThatStartedIt)
{
    KV::Project* project = openRyuu();
    ASSERT_TRUE(project);
    // The engine runs until the test lets it end, after the project is closed, however slow
    // the machine (at most 30 s).
    writeFile(engine(QStringLiteral("mugen")),
              engineScript("  i=0; while [ ! -e release ] && [ $i -lt 3000 ]; do sleep 0.01; i=$((i + 1)); done\n"
                           "  rm -f release"),
              true);
    addProgram(QStringLiteral("mugen"), QStringLiteral("%0"));
    const QStringList before = engineFolder();
    ModalAnswers answers;
    // Started directly, because run() would wait for an end that comes only after the release file
    // is written.
    m_run->start(project->parent());
    QElapsedTimer timer;
    timer.start();
    while (m_run->process().state() != QProcess::Running && timer.elapsed() < 5000)
        QTest::qWait(10);
    ASSERT_EQ(m_run->process().state(), QProcess::Running);
    // A second start while the first is running is refused with a message and leaves the first
    // alone.
    m_run->start(project->parent());
    EXPECT_EQ(answers.texts, QStringList{QStringLiteral("Oops, you can run only one instance of the engine at the same time.")});
    window->closeProject(project, false);
    EXPECT_EQ(m_run->process().state(), QProcess::Running);
    // The script polls its own folder for this file and deletes it when done, so the final listing
    // still matches `before`.
    writeFile(engine(QStringLiteral("release")), QByteArray());
    waitForEnd(*m_run);
    EXPECT_EQ(engineFolder(), before);
    EXPECT_TRUE(output.isEmpty()) << "a closed project reads nothing back";
}

} // namespace
