/*
 * Helpers the tests share: they locate fixtures, sources and output, read files, end a test early
 * and run the test program again as a child without audio. Missing fixtures or machine features
 * skip a test, or fail it where an environment variable demands them; both ways lead through
 * endTest, which throws, so nothing after the call runs.
 */
#include "kvtest.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <string>

namespace KVTest {

namespace {

// Records the result as GTEST_SKIP or FAIL would, then throws: Google Test takes an
// AssertionException for a result already reported, so the test ends here.
[[noreturn]] void endTest(bool failed, const std::string& message)
{
    // Both macros contain a return. The lambda confines it, so that control goes on to the throw.
    [&] {
        if (failed)
            GTEST_FAIL() << message;
        else
            GTEST_SKIP() << message;
    }();
    throw ::testing::AssertionException(::testing::TestPartResult(
        failed ? ::testing::TestPartResult::kFatalFailure : ::testing::TestPartResult::kSkip, __FILE__, __LINE__,
        message.c_str()));
}

// Whether the environment variable is set to anything but 0.
bool demanded(const char* variable)
{
    // Only the exact text 0 switches it off; "false" or "00" still count as set.
    const QString value = qEnvironmentVariable(variable);
    return !value.isEmpty() && value != QLatin1String("0");
}

[[noreturn]] void fixturesMissing(const QString& folder)
{
    const bool required = demanded("KV_REQUIRE_FIXTURES");
    endTest(required,
            QStringLiteral("no shared fixtures in %1 (KV_FIXTURES_DIR names the folder that holds content/ and corpus/)%2")
                .arg(folder, required ? QStringLiteral(", and KV_REQUIRE_FIXTURES fails the test") : QString())
                .toStdString());
}

// The folder `name` of the shared fixtures; a running test ends when it is absent.
QString fixtureFolder(const QString& name)
{
    const QString named = qEnvironmentVariable("KV_FIXTURES_DIR");
    // An empty variable falls back on KV_FIXTURES_ROOT. A relative folder is taken from the
    // current directory.
    const QString folder =
        QDir::cleanPath(QDir(named.isEmpty() ? QStringLiteral(KV_FIXTURES_ROOT) : named).absoluteFilePath(name));
    // Outside a running test, as while static data is built, there is nothing to skip or fail, so
    // the path is returned although the folder is absent.
    if (!QFileInfo(folder).isDir() && ::testing::UnitTest::GetInstance()->current_test_info())
        fixturesMissing(folder);
    return folder;
}

QString under(const QString& folder, const QString& relative)
{
    // An empty relative path gives the folder itself, without a slash at the end.
    return relative.isEmpty() ? folder : folder + QLatin1Char('/') + relative;
}

} // namespace

void failTest(const std::string& message)
{
    endTest(true, message);
}

void machineLacks(const std::string& what)
{
    const bool required = demanded("KV_REQUIRE_MACHINE");
    const char* const promised = "; the test command's set-up provides it, so KV_REQUIRE_MACHINE fails the test";
    endTest(required, "this machine lacks " + what + (required ? promised : ""));
}

QString fixturePath(const QString& relative)
{
    return fixtureFolder(QStringLiteral("content")) + QLatin1Char('/') + relative;
}

QString corpusPath(const QString& relative)
{
    return fixtureFolder(QStringLiteral("corpus")) + QLatin1Char('/') + relative;
}

QString sourcePath(const QString& relative)
{
    return under(QStringLiteral(KV_SOURCE_DIR), relative);
}

QString stagePath(const QString& relative)
{
    return under(QStringLiteral(KV_STAGE_DIR), relative);
}

QString outputPath(const QString& relative)
{
    // applicationDirPath needs the QCoreApplication to exist already.
    return under(QCoreApplication::applicationDirPath(), relative);
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened and an empty one look the same to the caller.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QString homePath()
{
    return qEnvironmentVariable("HOME");
}

ChildRun runWithoutAudioOutput(const QString& filter)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // A back-end list that names none OpenAL knows leaves it without any.
    environment.insert(QStringLiteral("ALSOFT_DRIVERS"), QStringLiteral("no-such-backend"));
    // Read by withoutAudioOutput in the child, so a test there can tell which run it is in.
    environment.insert(QStringLiteral("KV_TEST_WITHOUT_AUDIO"), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + filter});
    ChildRun run;
    // Waits up to two minutes. A child that never started also ends up here and gets the same
    // message.
    if (!child.waitForFinished(120000)) {
        child.kill();
        // Waits again after the kill, so that the QProcess is not destroyed while its child still
        // runs.
        child.waitForFinished();
        run.errors = QStringLiteral("the child did not end");
        return run;
    }
    // The exit code means nothing after a crash, hence the status comes first. Google Test also
    // ends with 0 when a test was skipped, so passed does not prove that it ran through.
    run.passed = child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
    run.errors = QString::fromLocal8Bit(child.readAllStandardError());
    // Google Test reports failed checks on standard output, which is worth adding only then.
    if (!run.passed)
        run.errors += QString::fromLocal8Bit(child.readAllStandardOutput());
    return run;
}

bool withoutAudioOutput()
{
    // Being set is enough here, whatever the value, unlike in demanded.
    return qEnvironmentVariableIsSet("KV_TEST_WITHOUT_AUDIO");
}

} // namespace KVTest
