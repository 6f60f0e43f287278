#pragma once

#include "support/nullinterface.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace SnippetTest {

// The two error texts the snippet classes show.
class ErrorTexts : public KVTest::NullInterface
{
public:
    QString trText(unsigned id) const override
    {
        return id == 0 ? QStringLiteral("Error!") : QStringLiteral("XML error '%1' at line, %2, column %3");
    }
};

// Writes `bytes` to `path`, making its folders; returns the path.
inline QString writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    return path;
}

} // namespace SnippetTest
