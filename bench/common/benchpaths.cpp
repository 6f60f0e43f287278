// The one source of the benchmarks with the checkout's absolute paths, so that the others
// compile alike in every checkout and share the compiler cache.
#include "benchpaths.h"

#include <QDir>

namespace BenchPaths {

namespace {

QString under(const QString& folder, const QString& relative)
{
    return relative.isEmpty() ? folder : folder + QLatin1Char('/') + relative;
}

QString fixturesRoot()
{
    const QString named = qEnvironmentVariable("KV_FIXTURES_DIR");
    return QDir::cleanPath(named.isEmpty() ? QStringLiteral(KV_FIXTURES_ROOT) : QDir(named).absolutePath());
}

} // namespace

QString contentPath(const QString& relative)
{
    return under(fixturesRoot() + QStringLiteral("/content"), relative);
}

QString corpusPath(const QString& relative)
{
    return under(fixturesRoot() + QStringLiteral("/corpus"), relative);
}

QString sourcePath(const QString& relative)
{
    return under(QStringLiteral(KV_SOURCE_DIR), relative);
}

} // namespace BenchPaths
