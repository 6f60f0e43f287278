// The staged program run as a child process: exit codes and the hand-over of a file to
// the running instance.
#include "shell/openedfiles.h"
#include "shell/runguard.h"
#include "support/kvtest.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// Folder of the staged program; its bin, lib and Resources folders are used below.
const QString stage = KVTest::stagePath();

// Gives each test a temporary folder of its own as home, settings and working folder, so the
// user's settings and a running copy of the program stay out of the test. The programs started
// here and guardKey() both depend on that folder.
class Program : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        QDir(folder.path()).mkpath(QStringLiteral("config"));
        QDir(folder.path()).mkpath(QStringLiteral("work"));
    }

    // The guard key of the programs started here.
    QString guardKey() const
    {
        // Must equal the key the program builds from the settings folder that start() gives it;
        // with another key the test's guard and the child would not meet.
        return RunGuard::instanceKey(QStringLiteral("orn_korvane"), folder.path() + QStringLiteral("/config/Korvane"));
    }

    // Starts `program` with its own settings folder.
    void start(const QString& program, const QStringList& arguments, const QString& platform)
    {
        start(child, program, arguments, platform);
    }

    // Takes the process as a parameter, so that a test can keep a second program running beside
    // the fixture's own child.
    void start(QProcess& child, const QString& program, const QStringList& arguments, const QString& platform)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), folder.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), folder.path() + QStringLiteral("/config"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
        // In an AddressSanitizer build a leak report at exit would change the exit code the tests
        // compare.
        environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
        child.setProcessEnvironment(environment);
        // Relative file arguments are resolved from here: "kfm.def" means work/kfm.def in the
        // temporary folder.
        child.setWorkingDirectory(folder.path() + QStringLiteral("/work"));
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(program, arguments);
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_TRUE(child.waitForStarted(10000));
    }

    int exitCode(int timeoutMs = 60000)
    {
        // waitForFinished() returns false for a process that has already ended, so it is called
        // only while the child still runs.
        if (child.state() != QProcess::NotRunning) {
            EXPECT_TRUE(child.waitForFinished(timeoutMs));
        }
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
        return child.exitCode();
    }

    // Declared before the child, so destroyed after it: QProcess ends a running program in its
    // destructor, and only then is the folder removed.
    QTemporaryDir folder;
    QProcess child;
};

TEST_F(Program, SecondInstanceHandsItsFileOverAbsoluteAndEndsWithOne)
{
    // The test itself plays the first instance. The receiver is connected before the guard's
    // thread starts, so no path can be emitted unheard.
    RunGuard owner(guardKey());
    ASSERT_TRUE(owner.tryToRun());
    OpenedFiles opened(owner);
    owner.start();

    // No such file exists in the working folder: the program still ends with 1, but hands nothing
    // over.
    start(stage + QStringLiteral("/bin/kvstudio"), {QStringLiteral("absent.def")}, QStringLiteral("offscreen"));
    EXPECT_EQ(exitCode(), 1);
    // Longer than the owner's one-second poll, so a path handed over by mistake would have
    // arrived.
    QTest::qWait(1500);
    EXPECT_TRUE(opened.paths().isEmpty());

    const QString file = folder.path() + QStringLiteral("/work/kfm.def");
    // Creates an empty file; the temporary QFile closes it at the end of the statement.
    QFile(file).open(QIODevice::WriteOnly);
    start(stage + QStringLiteral("/bin/kvstudio"), {QStringLiteral("kfm.def"), QStringLiteral("other.def")},
          QStringLiteral("offscreen"));
    EXPECT_EQ(exitCode(), 1);
    // The owner polls once a second; a loaded machine can take several.
    ASSERT_TRUE(opened.waitForCount(1, 75));
    ASSERT_EQ(opened.paths().size(), 1);
    EXPECT_EQ(opened.paths().first(), QDir::cleanPath(file));
}

// The first instance, started without a file, owns the guard, so that later starts with
// or without a file end and hand their file over.
TEST_F(Program, FirstInstanceWithoutAFileStaysTheOnlyOne)
{
    QProcess first;
    start(first, stage + QStringLiteral("/bin/kvstudio"), {}, QStringLiteral("offscreen"));
    bool owned = false;
    // Asks up to 120 times, 250 ms apart, which is 30 seconds, and gives up early if the program
    // has ended.
    for (int i = 0; i < 120 && !owned && first.state() == QProcess::Running; ++i) {
        // A new guard for each question, gone again at once; it only asks and does not try to
        // become the owner.
        owned = RunGuard(guardKey()).isAnotherRunning();
        if (!owned)
            QTest::qWait(250);
    }
    ASSERT_TRUE(owned) << "the first instance took no guard";

    const QString file = folder.path() + QStringLiteral("/work/kfm.def");
    QFile(file).open(QIODevice::WriteOnly);
    start(stage + QStringLiteral("/bin/kvstudio"), {QStringLiteral("kfm.def")}, QStringLiteral("offscreen"));
    EXPECT_EQ(exitCode(), 1);
    // The same QProcess can be started again because exitCode() has waited for the end of the run
    // before.
    start(stage + QStringLiteral("/bin/kvstudio"), {}, QStringLiteral("offscreen"));
    EXPECT_EQ(exitCode(), 1);
    EXPECT_EQ(first.state(), QProcess::Running);
    first.terminate();
    if (!first.waitForFinished(20000))
        first.kill();
    first.waitForFinished(5000);
}

TEST(RunGuardKey, IsTheUsersOwnAndTheSettingsFolders)
{
    const QString key = RunGuard::instanceKey(QStringLiteral("orn_korvane"), QStringLiteral("/home/a/.config/Korvane"));
    EXPECT_TRUE(key.contains(QString::number(getuid())));
    EXPECT_NE(key, RunGuard::instanceKey(QStringLiteral("orn_korvane"), QStringLiteral("/home/b/.config/Korvane")));
}

TEST_F(Program, StartsAndShowsItsWindow)
{
    start(stage + QStringLiteral("/bin/kvstudio"), {}, QStringLiteral("offscreen"));
    // The time-out is the wanted result: the program is still running after five seconds.
    EXPECT_FALSE(child.waitForFinished(5000)) << "ended with " << child.exitCode();
    child.terminate();
    child.waitForFinished(10000);
    // The per-user files were made from the shipped ones.
    EXPECT_TRUE(QFile::exists(folder.path() + QStringLiteral("/config/Korvane/shortcuts.xml")));
}

// A copy of the staged program whose shipped configuration is broken, so that no
// configuration can be read; its message boxes are answered through the X display.
TEST_F(Program, UnreadableConfigurationEndsWithTwo)
{
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        KVTest::machineLacks("an X display (DISPLAY is not set)");
    if (xdotool.isEmpty())
        KVTest::machineLacks("xdotool (Debian package xdotool)");
    const QString tree = folder.path() + QStringLiteral("/tree");
    QDir(tree).mkpath(QStringLiteral("bin"));
    QDir(tree).mkpath(QStringLiteral("Resources"));
    // QFile::copy() keeps the permissions, so the copy can be executed. The libraries are only
    // linked.
    ASSERT_TRUE(QFile::copy(stage + QStringLiteral("/bin/kvstudio"), tree + QStringLiteral("/bin/kvstudio")));
    ASSERT_TRUE(QFile::link(stage + QStringLiteral("/lib"), tree + QStringLiteral("/lib")));
    QFile broken(tree + QStringLiteral("/Resources/config.xml"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    // The text breaks off inside a start tag, so no XML parser can accept it.
    broken.write("<configuration><config name=\"preset\"");
    broken.close();

    // xdotool finds X windows only, so this test cannot use the offscreen platform.
    start(tree + QStringLiteral("/bin/kvstudio"), {}, QStringLiteral("xcb"));
    // Each round gives the program 500 ms to end, then presses Return in the first visible window
    // titled exactly "Error!". Several boxes in a row are answered one per round.
    for (int i = 0; i < 60 && !child.waitForFinished(500); ++i) {
        QProcess search;
        search.start(xdotool, {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                               QStringLiteral("^Error!$")});
        search.waitForFinished(5000);
        // split() returns at least one element even for empty output, so first() is valid when no
        // window was found.
        const QList<QByteArray> windows = search.readAllStandardOutput().split('\n');
        if (!windows.first().isEmpty())
            QProcess::execute(xdotool, {QStringLiteral("windowfocus"), QStringLiteral("--sync"),
                                        QString::fromLatin1(windows.first()), QStringLiteral("key"),
                                        QStringLiteral("Return")});
    }
    EXPECT_EQ(exitCode(1000), 2);
}

} // namespace
