// The staged program as a child process with its own settings folder: it starts, passes or
// leaves the first-run dialog, shows its main window and ends with the right exit code when
// its windows are closed.
#include "xwindows.h"

#include "kvtest.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString program = QStringLiteral(KVS_STAGE_DIR "/bin/kvstudio");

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

    void start(const QString& platform)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/config"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
        environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(program, QStringList());
        ASSERT_TRUE(child.waitForStarted(10000));
    }

    int exitCode()
    {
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
        GTEST_SKIP() << "needs an X display";
    configure("<config name=\"preset\" value=\"Neo\"/>");
    const QByteArray before = KVTest::readFile(configPath());
    start(QStringLiteral("xcb"));
    EXPECT_TRUE(KVSTest::closeWindow(QStringLiteral("Welcome to Korvane"), 30000));
    EXPECT_EQ(exitCode(), 3);
    EXPECT_EQ(KVTest::readFile(configPath()), before);
}

TEST_F(Program, ClosingTheMainWindowEndsWithZeroAndSavesTheLayout)
{
    if (!KVSTest::hasDisplay())
        GTEST_SKIP() << "needs an X display";
    configure(initialized);
    start(QStringLiteral("xcb"));
    EXPECT_TRUE(KVSTest::closeWindow(QStringLiteral("Orventa Korvane"), 30000));
    EXPECT_EQ(exitCode(), 0);
    EXPECT_TRUE(KVTest::readFile(configPath()).contains("window_width"));
}

} // namespace
