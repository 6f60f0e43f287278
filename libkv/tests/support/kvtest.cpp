#include "kvtest.h"

#include <QCoreApplication>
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

namespace {

QString under(const QString& folder, const QString& relative)
{
    return relative.isEmpty() ? folder : folder + QLatin1Char('/') + relative;
}

} // namespace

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
    return under(QCoreApplication::applicationDirPath(), relative);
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
