#pragma once

#include <QByteArray>
#include <QString>

// Helpers for every test executable.
namespace KVTest {

// Absolute path of a file in the shared real-content fixtures.
QString fixturePath(const QString& relative);
// Absolute path of a file in the community-content corpus beside the fixtures.
QString corpusPath(const QString& relative);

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

} // namespace KVTest
