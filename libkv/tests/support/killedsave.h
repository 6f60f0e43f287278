#pragma once

#include <QString>

#include <sys/resource.h>

#include <functional>

namespace KVTest {

// While alive, no file of this process may grow beyond `bytes`: writes past it fail
// (EFBIG) as on a full disk, for root as well. The signal that would end the process is
// ignored.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes);
    ~FileSizeLimit();

    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_previous{};
    void (*m_previousHandler)(int);
};

// One kind of save under test: the file it replaces and the save itself, of content changed
// in memory (true when it succeeded). Every run happens in a child forked from the caller, so
// each starts from the caller's state and none changes it; the children are killed by the
// size their files may reach (RLIMIT_FSIZE, which binds root too).
struct KilledSave
{
    const char* what;
    QString target;
    std::function<bool()> save;
};

// Runs the save once to its end for the new bytes, then `points` times, each child killed when
// its writes reach one point spread over the new file's size: after each kill the target holds
// its old bytes or the new ones and its folder the names it held. The old file is put back
// after each run.
void expectKillsLeaveOldOrNew(const KilledSave& save, int points);

// The save on a disk that fills up at half the old file's size: it fails, the target keeps its
// old bytes and its folder the names it held.
void expectFullDiskKeepsOld(const KilledSave& save);

} // namespace KVTest
