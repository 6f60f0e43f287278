#pragma once

#include <QString>

// Where the benchmarks find their files, whatever folder they run in. The shared fixtures
// are found as the tests find them: the folder that the environment variable
// KV_FIXTURES_DIR names (it holds content/ and corpus/), else the one beside the source tree.
namespace BenchPaths {

// A file of the real content; the folder itself for an empty path.
QString contentPath(const QString& relative = {});
// A file of the community corpus; the folder itself for an empty path.
QString corpusPath(const QString& relative = {});
// A file of the source tree; the tree itself for an empty path.
QString sourcePath(const QString& relative = {});

} // namespace BenchPaths
