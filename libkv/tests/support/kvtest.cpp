#include "kvtest.h"

#include <QFile>

namespace KVTest {

QString fixturePath(const QString& relative)
{
    return QStringLiteral(KV_FIXTURES_DIR "/") + relative;
}

QString corpusPath(const QString& relative)
{
    return QStringLiteral(KV_CORPUS_DIR "/") + relative;
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QString homePath()
{
    return qEnvironmentVariable("HOME");
}

} // namespace KVTest
