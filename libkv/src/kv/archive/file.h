#pragma once

#include <QFile>

namespace KV {

// The device of the file-system archive. Opened for writing on an existing file it is a safe
// save: this file carries the temporary name and the held target the real one until commit()
// renames the temporary file over the target. Otherwise both names are equal and commit()
// only closes.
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
    void abandonSafeSave();
    bool wroteWithoutError();
    bool removeWritten();

    QFile m_target;
    bool m_created = false;
    bool m_writeFailed = false;
};

} // namespace KV
