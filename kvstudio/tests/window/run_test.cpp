#include "window/modalanswers.h"
#include "window/windowtest.h"

#include "shell/eengine.h"

#include "kv/engineapi/engine.h"
#include "kv/project/project.h"
#include "support/kvtest.h"

#include <QAbstractItemView>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QListView>
#include <QTest>
#include <QTextEdit>

namespace {

// Records its working folder and arguments beside itself, then runs them.
const char wineScript[] = "#!/bin/sh\n"
                          "{ pwd; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > \"$(dirname \"$0\")/wine.record\"\n"
                          "exec \"$@\"\n";

// Writes its log beside itself: its arguments, the files of the run, what `extra` prints,
// a Latin-1 letter and what follows the first zero byte.
QByteArray engineScript(const QByteArray& extra = QByteArray())
{
    return "#!/bin/sh\n"
           "cd \"$(dirname \"$0\")\" || exit 1\n"
           "{ printf 'run:'; for a in \"$@\"; do printf ' [%s]' \"$a\"; done; printf '\\n'\n"
           "  find chars stages data -type f 2>/dev/null | LC_ALL=C sort\n" +
        extra +
        "\n  printf 'caf\\351\\n\\000after the end'\n"
        "} > mugen.log\n";
}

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
    file.setPermissions(permissions);
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class RunTest : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        m_path = qgetenv("PATH");
        writeFile(bin("wine"), wineScript, true);
        useWine(true);
        programs()->clear();
    }

    void TearDown() override
    {
        // The window's set-up ends before the window without the shared fixtures, and this
        // set-up with it.
        if (window) {
            qputenv("PATH", m_path);
            programs()->clear();
        }
        WindowTest::TearDown();
    }

    KV::Engine* programs() const { return mugen()->engine(); }
    QString bin(const QString& name) const { return content(QStringLiteral("bin/") + name); }
    QString engine(const QString& name) const { return content(QStringLiteral("engine/") + name); }

    void useWine(bool on) { qputenv("PATH", (on ? bin(QString()).toUtf8() + ':' : QByteArray()) + m_path); }

    void addProgram(const QString& file, const QString& parameters)
    {
        programs()->add(QStringLiteral("Test engine"), engine(file), parameters, QString());
    }

    // Every file and folder of the engine's folder but what the engine itself writes.
    QStringList engineFolder() const
    {
        QStringList paths;
        QDirIterator it(engine(QString()), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (!path.endsWith(QLatin1String("mugen.log")) && !path.endsWith(QLatin1String("wine.record")))
                paths << path;
        }
        paths.sort();
        return paths;
    }

    // Runs File > Run to the end of the engine program.
    void run()
    {
        window->fileRun();
        QElapsedTimer timer;
        timer.start();
        while (window->engineProcess()->state() != QProcess::NotRunning && timer.elapsed() < 20000)
            QTest::qWait(10);
        ASSERT_EQ(window->engineProcess()->state(), QProcess::NotRunning);
        QTest::qWait(20);
    }

    QString output() const { return window->findChild<QTextEdit*>(QStringLiteral("engine_output"))->toPlainText(); }

    QStringList wineRecord() const
    {
        return QString::fromUtf8(readFile(bin("wine.record"))).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    QByteArray m_path;
};

TEST_F(RunTest, WindowsProgramsRunThroughWineAndTheirLogComesBack)
{
    ASSERT_TRUE(openRyuu());
    for (const char* name : {"mugen.exe", "MUGEN.EXE"}) {
        QFile::remove(bin("wine.record"));
        programs()->clear();
        writeFile(engine(QLatin1String(name)), engineScript(), true);
        addProgram(QLatin1String(name), QStringLiteral("%0 %0"));
        const QStringList before = engineFolder();
        ModalAnswers answers;
        run();
        EXPECT_TRUE(answers.titles.isEmpty()) << answers.titles.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(wineRecord(), QStringList({QDir(engine(QString())).absolutePath(), engine(QLatin1String(name)),
                                             QStringLiteral("kvs_0"), QStringLiteral("kvs_0")}))
            << name;
        const QString log = output();
        EXPECT_TRUE(log.startsWith(QStringLiteral("run: [kvs_0] [kvs_0]\n"))) << log.toStdString();
        EXPECT_TRUE(log.contains(QStringLiteral("chars/kvs_0/kvs_0.def\n"))) << log.toStdString();
        EXPECT_TRUE(log.contains(QStringLiteral("chars/kvs_0/ryuu.sff\n"))) << log.toStdString();
        EXPECT_TRUE(log.endsWith(QStringLiteral("caf\u00e9\n"))) << "read as Latin-1, up to the zero byte";
        EXPECT_EQ(engineFolder(), before) << "the run leaves nothing behind";
    }
    // Without the run dialog the options stay as they are.
    EXPECT_FALSE(window->option(QStringLiteral("project_run_geometry"), QVariant()).isValid());
}

TEST_F(RunTest, LinuxProgramsRunDirectly)
{
    ASSERT_TRUE(openRyuu());
    writeFile(engine(QStringLiteral("mugen")), engineScript(), true);
    addProgram(QStringLiteral("mugen"), QStringLiteral("\"%0\" -p2.ai 1"));
    ModalAnswers answers;
    run();
    EXPECT_FALSE(QFile::exists(bin("wine.record")));
    EXPECT_TRUE(output().startsWith(QStringLiteral("run: [kvs_0] [-p2.ai] [1]\n"))) << output().toStdString();
}

TEST_F(RunTest, WhatIsThereAlreadySurvives)
{
    window->openProject(content(QStringLiteral("stages/pacman.def")));
    ASSERT_TRUE(openRyuu());
    writeFile(engine(QStringLiteral("chars/kvs_0/kept.txt")), "kept");
    writeFile(engine(QStringLiteral("stages/pacman.sff")), "not a sprite archive");
    writeFile(engine(QStringLiteral("mugen")), engineScript("cat stages/kvs_2.def"), true);
    addProgram(QStringLiteral("mugen"), QStringLiteral("%0 kfm -s %1 %3"));
    const QStringList before = engineFolder();
    ModalAnswers answers;
    run();
    const QString log = output();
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
    const struct
    {
        const char* program;
        QByteArray script;
        bool executable;
        bool wine;
        const char* setUp;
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
        QDir(engine(QString())).removeRecursively();
        if (!row.script.isEmpty())
            writeFile(engine(QLatin1String(row.program)), row.script, row.executable);
        // A file where the copy's folder would go makes the copy fail.
        if (row.setUp)
            writeFile(engine(QLatin1String(row.setUp)), "in the way");
        useWine(row.wine);
        programs()->clear();
        addProgram(QLatin1String(row.program), QStringLiteral("%0 %0"));
        QDir().mkpath(engine(QString()));
        const QStringList before = engineFolder();
        ModalAnswers answers;
        answers.button(0x00000400);
        run();
        ASSERT_EQ(answers.titles.size(), 1);
        EXPECT_EQ(answers.titles.first(), row.title);
        EXPECT_TRUE(answers.texts.first().contains(row.text)) << answers.texts.first().toStdString();
        EXPECT_EQ(engineFolder(), before);
    }
}

TEST_F(RunTest, TheRunDialogPicksTheProgramAndRemembersIt)
{
    ASSERT_TRUE(openRyuu());
    writeFile(engine(QStringLiteral("mugen")), engineScript(), true);
    for (const char* parameters : {"first %0", "second %0", "third %0"})
        addProgram(QStringLiteral("mugen"), QLatin1String(parameters));
    const QString last = QStringLiteral("last_") + programs()->queryString(KV::Engine::EngineName, 0);
    window->setOption(last, 2u);
    int shownRow = -1;
    {
        ModalAnswers answers;
        answers.then([&shownRow](QWidget* dialog) {
            const QModelIndexList rows = dialog->findChild<QListView*>(QStringLiteral("list"))->selectionModel()->selectedIndexes();
            shownRow = rows.isEmpty() ? -1 : rows.first().row();
            static_cast<QDialog*>(dialog)->reject();
            return true;
        });
        run();
        EXPECT_EQ(answers.titles, QStringList{QStringLiteral("Run in Engine")});
    }
    EXPECT_EQ(shownRow, 2) << "the program chosen last is selected";
    EXPECT_EQ(window->option(last, QVariant()).toUInt(), 2u) << "a cancelled choice changes nothing";
    EXPECT_TRUE(output().isEmpty()) << "and runs nothing";

    ModalAnswers answers;
    answers.then([](QWidget* dialog) {
        auto* list = dialog->findChild<QListView*>(QStringLiteral("list"));
        list->selectionModel()->select(list->model()->index(0, 0), QItemSelectionModel::ClearAndSelect);
        static_cast<QDialog*>(dialog)->accept();
        return true;
    });
    run();
    EXPECT_TRUE(output().startsWith(QStringLiteral("run: [first] [kvs_0]\n"))) << output().toStdString();
    EXPECT_EQ(window->option(last, QVariant()).toUInt(), 0u);
    EXPECT_TRUE(window->option(QStringLiteral("project_run_geometry"), QVariant()).toRect().isValid());
}

TEST_F(RunTest, ARunOutlivesTheProjectThatStartedIt)
{
    KV::Project* project = openRyuu();
    ASSERT_TRUE(project);
    writeFile(engine(QStringLiteral("mugen")), engineScript("sleep 1"), true);
    addProgram(QStringLiteral("mugen"), QStringLiteral("%0"));
    const QStringList before = engineFolder();
    ModalAnswers answers;
    window->fileRun();
    ASSERT_TRUE(window->engineProcess()->waitForStarted(5000));
    window->fileRun();
    EXPECT_EQ(answers.texts, QStringList{QStringLiteral("Oops, you can run only one instance of the engine at the same time.")});
    window->closeProject(project, false);
    run();
    EXPECT_EQ(engineFolder(), before);
}

} // namespace
