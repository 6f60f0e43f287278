#pragma once

#include <QByteArray>
#include <QString>

#include <sys/resource.h>

namespace KV {
class Archive;
}

namespace ArchiveTest {

// Writes `content` to `path` directly, creating the file.
void writeFile(const QString& path, const QByteArray& content);

// While alive, no file of this process may grow beyond `bytes`: writes past it fail
// (EFBIG), for root as well. The signal that would end the process is ignored.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes);
    ~FileSizeLimit();

private:
    rlimit m_previous;
    void (*m_previousHandler)(int);
};

// The names in `dir` other than . and ..
QStringList namesIn(const QString& dir);

} // namespace ArchiveTest
