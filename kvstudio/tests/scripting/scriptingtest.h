#pragma once

#include <QByteArray>
#include <QString>

namespace ScriptingTest {

// The resource folder of the test program, "../Resources" beside it.
QString resources();

// Writes `content` to `path`, making the folders on the way.
void writeFile(const QString& path, const QByteArray& content = QByteArray());

} // namespace ScriptingTest
