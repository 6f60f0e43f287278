// The staged program as a child process with its own settings folder: it starts, passes or
// leaves the first-run dialog, shows its main window and ends with the right exit code when
// its windows are closed.
#include "dialogs/xwindows.h"
#include "shell/names.h"

#include "support/kvtest.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString program = KVTest::stagePath(QStringLiteral("bin/kvstudio"));

class Program : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        QDir(home.path()).mkpath(QStringLiteral("config/Korvane"));
    }

    // Writes the per-user configuration the program starts with.
    void configure(const QByteArray& options)
    {
        QFile file(configPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<configuration>" + options + "</configuration>");
    }

    QString configPath() const { return home.path() + QStringLiteral("/config/Korvane/config.xml"); }

    void start(const QString& platform, const QString& temporaryFolder = QString())
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (!temporaryFolder.isEmpty())
            environment.insert(QStringLiteral("TMPDIR"), temporaryFolder);
        environment.insert(QStringLiteral("HOME"), home.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/config"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
        environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(program, QStringList());
        ASSERT_TRUE(child.waitForStarted(10000));
    }

    // Asks the window to close until the program ends: a request that arrives before the
    // window runs its event loop is lost.
    bool closeUntilFinished(const QString& titlePrefix)
    {
        bool found = false;
        for (int i = 0; i < 60 && child.state() != QProcess::NotRunning; ++i) {
            found = KVSTest::closeWindow(child.processId(), titlePrefix, 500) || found;
            child.waitForFinished(500);
        }
        return found;
    }

    int exitCode()
    {
        if (child.state() != QProcess::NotRunning)
            EXPECT_TRUE(child.waitForFinished(60000));
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
        return child.exitCode();
    }

    QTemporaryDir home;
    QProcess child;
};

const QByteArray initialized = "<config name=\"initialized\" value=\"true\"/>"
                               "<config name=\"confirm_close\" value=\"false\"/>";

TEST_F(Program, ClosingTheFirstRunDialogEndsWithThreeAndSavesNothing)
{
    if (!KVSTest::hasDisplay())
        KVTest::machineLacks("an X display");
    configure("<config name=\"preset\" value=\"Neo\"/>");
    const QByteArray before = KVTest::readFile(configPath());
    start(QStringLiteral("xcb"));
    EXPECT_TRUE(closeUntilFinished(QStringLiteral("Welcome to Korvane")));
    EXPECT_EQ(exitCode(), 3);
    EXPECT_EQ(KVTest::readFile(configPath()), before);
}

TEST_F(Program, ClosingTheMainWindowEndsWithZeroAndSavesTheLayout)
{
    if (!KVSTest::hasDisplay())
        KVTest::machineLacks("an X display");
    configure(initialized);
    start(QStringLiteral("xcb"));
    EXPECT_TRUE(closeUntilFinished(QStringLiteral("Orventa Korvane")));
    EXPECT_EQ(exitCode(), 0);
    EXPECT_TRUE(KVTest::readFile(configPath()).contains(KVS::Names::windowWidth));
}

TEST_F(Program, TheExitShortcutEndsWithZero)
{
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    if (!KVSTest::hasDisplay())
        KVTest::machineLacks("an X display");
    if (xdotool.isEmpty())
        KVTest::machineLacks("xdotool (Debian package xdotool)");
    configure(initialized);
    start(QStringLiteral("xcb"));
    const unsigned long window = KVSTest::findWindow(child.processId(), QStringLiteral("Orventa Korvane"), 30000);
    ASSERT_NE(window, 0ul);
    // Until the window's event loop runs, a key may be lost: press until the program ends.
    for (int i = 0; i < 30 && child.state() != QProcess::NotRunning; ++i) {
        QProcess::execute(xdotool, {QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(window),
                                    QStringLiteral("key"), QStringLiteral("ctrl+q")});
        child.waitForFinished(1000);
    }
    EXPECT_EQ(exitCode(), 0);
}

// Without a display nothing outside can click: a termination request closes the windows.
TEST_F(Program, OffscreenMainWindowClosesOnATerminationRequestAndEndsWithZero)
{
    configure(initialized);
    start(QStringLiteral("offscreen"));
    ASSERT_FALSE(child.waitForFinished(5000)) << "ended with " << child.exitCode();
    child.terminate();
    EXPECT_EQ(exitCode(), 0);
    EXPECT_TRUE(KVTest::readFile(configPath()).contains(KVS::Names::windowWidth));
}

// The process ends without freeing its window, but what freeing it did still happens: the
// sound pane's disk cache and the instance guard's semaphores and shared segment leave
// nothing in the temporary folder, and the engine writes its configuration.
TEST_F(Program, EndingLeavesNoTemporaryFileAndWritesTheEngineConfiguration)
{
    configure(initialized + "<config name=\"cache_type\" value=\"2\"/>");
    const QString engineConfig = home.path() + QStringLiteral("/config/Korvane/mugen_config.xml");
    QTemporaryDir temporary;
    ASSERT_TRUE(temporary.isValid());
    // Qt's stand-in for a missing runtime folder stays by design.
    const auto leftovers = [&temporary] {
        const QStringList names = QDir(temporary.path())
                                      .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
                                      .filter(QRegularExpression(QStringLiteral("^(?!runtime-)")));
        return names.join(QLatin1Char(' ')).toStdString();
    };
    start(QStringLiteral("offscreen"), temporary.path());
    ASSERT_FALSE(child.waitForFinished(5000)) << "ended with " << child.exitCode();
    EXPECT_NE(leftovers(), "") << "the running program keeps its files elsewhere";
    ASSERT_FALSE(QFile::exists(engineConfig));
    child.terminate();
    EXPECT_EQ(exitCode(), 0);
    EXPECT_EQ(leftovers(), "");
    EXPECT_TRUE(QFile::exists(engineConfig));
}

} // namespace
