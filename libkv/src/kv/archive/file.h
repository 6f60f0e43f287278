#pragma once

#include "kv/archive/checkedfile.h"

namespace KV {

// The device of the file-system archive. Opened for writing it is a safe save: the new
// content goes to a temporary file beside the target until commit() renames it over the
// target (where the file system allows, the content has no name at all until commit() gives
// it the temporary one, so a save cut short leaves nothing beside the target); the held
// target keeps the real name. A file that does not exist yet appears only at commit().
class KV_EXPORT File : public CheckedFile
{
    Q_OBJECT

public:
    explicit File(const QString& path);
    // Commits a safe save still in progress.
    ~File() override;

    bool open(OpenMode mode) override;

    // Closes the device and puts what was written in place. False when writing failed or the
    // new content could not take the target's place; the target then keeps its old content
    // (or stays missing).
    bool commit();
    // Closes the device and drops what was written. The target is never touched.
    void discard();
    // The name the new content of a safe save has beside the target, or takes at commit()
    // just before it replaces the target; empty unless a safe save runs.
    QString pendingName() const { return m_temporary; }

private:
    bool isSafeSave() const;
    // `replacing`: the target exists, and the new content takes its permissions.
    bool openSafeSave(OpenMode mode, bool replacing);
    // The old content into the unnamed file, positioned as `mode` reads it.
    bool copyTarget(OpenMode mode);
    // The target's permissions for the unnamed file.
    bool takePermissions();
    void abandonSafeSave();
    // Back to the target's own name, no safe save running.
    void endSafeSave();
    bool wroteWithoutError();
    bool removeWritten();

    QFile m_target;
    // The name the new content takes on commit; empty unless a safe save runs.
    QString m_temporary;
    // The new content has no name yet (see openSafeSave).
    bool m_unnamed = false;
};

} // namespace KV
