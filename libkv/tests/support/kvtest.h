#pragma once

#include <QByteArray>
#include <QString>

#include <string>

// Helpers for every test executable.
namespace KVTest {

// The shared fixtures are the folder that the environment variable KV_FIXTURES_DIR names,
// else ../shared/fixtures beside the source tree: content/ holds the real content, corpus/
// the community corpus. A running test that asks for a path in a folder of them that is
// absent ends there, skipped with the folder's name (failed when KV_REQUIRE_FIXTURES is
// set to anything but 0); outside a test the path is only named.

// Absolute path of a file in the shared real-content fixtures.
QString fixturePath(const QString& relative);
// Absolute path of a file in the community-content corpus beside the fixtures.
QString corpusPath(const QString& relative);

// Ends the running test here with a fatal failure, however deep in helpers the call is: for
// a helper that returns what the test goes on with, where ASSERT_* would end only the helper.
[[noreturn]] void failTest(const std::string& message);

// Ends the running test, however deep in helpers the call is, because this machine lacks
// `what` (a program, a locale, an X display, OpenGL): skipped, or failed when
// KV_REQUIRE_MACHINE is set to anything but 0, as the test command sets it, whose set-up
// installs and starts all of them.
[[noreturn]] void machineLacks(const std::string& what);

// Absolute path of a file in the source tree; the tree itself for an empty path.
QString sourcePath(const QString& relative = {});
// Absolute path of a file in the staged program; the stage itself for an empty path.
QString stagePath(const QString& relative = {});

// Where a test leaves files for people to look at (screenshots): beside its executable.
QString outputPath(const QString& relative = {});

// The whole content of a file, or an empty array when it cannot be read.
QByteArray readFile(const QString& path);

// The temporary folder that stands in for the user's home during this run
// (HOME and XDG_CONFIG_HOME point into it).
QString homePath();

// Runs the tests `filter` of this executable again in a child process that has no audio
// output (OpenAL finds no back-end to play into): whether they passed, and what the
// child wrote on its standard error.
struct ChildRun
{
    bool passed = false;
    QString errors;
};
ChildRun runWithoutAudioOutput(const QString& filter);
// True inside such a child.
bool withoutAudioOutput();

} // namespace KVTest
