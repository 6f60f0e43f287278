/*
 * Locates the resource folder used by the scripting tests and writes files for them.
 */
#include "scriptingtest.h"

#include "support/kvtest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace ScriptingTest {

QString resources()
{
    return QDir::cleanPath(KVTest::outputPath(QStringLiteral("../Resources")));
}

void writeFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A failed ASSERT leaves this function but not the calling test, which goes on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << qPrintable(path);
    file.write(content);
}

} // namespace ScriptingTest
