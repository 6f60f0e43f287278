#pragma once

#include <QFile>

namespace KV {

// The device of the file-system archive. Opened for writing on an existing file it is a safe
// save: the new content goes to a temporary file beside the target until commit() renames it
// over the target (where the file system allows, the content has no name at all until
// commit() gives it the temporary one); the held target keeps the real name. Otherwise
// commit() only closes.
class File : public QFile
{
    Q_OBJECT

public:
    explicit File(const QString& path);
    // Commits a safe save still in progress.
    ~File() override;

    bool open(OpenMode mode) override;

    // Closes the device and puts what was written in place. False when writing failed or the
    // new content could not take the target's place; the target then keeps its old content
    // (a file this device created is removed).
    bool commit();
    // Closes the device and drops what was written: the temporary file of a safe save, or the
    // file this device created. A file that existed before is never removed.
    void discard();

protected:
    // Notes short writes, which the file device passes on as a smaller count without an error.
    qint64 writeData(const char* data, qint64 length) override;

private:
    bool isSafeSave() const;
    bool openSafeSave(OpenMode mode);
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
    bool m_created = false;
    bool m_writeFailed = false;
    // The name the new content takes on commit; empty unless a safe save runs.
    QString m_temporary;
    // The new content has no name yet (see openSafeSave).
    bool m_unnamed = false;
};

} // namespace KV
