#pragma once

#include <QFuture>
#include <QString>

#include <functional>

class QIODevice;
class QObject;
class QUndoStack;

namespace KV {
class Archive;
class ProjectFile;
} // namespace KV

// The save steps that the sprite and sound archives share: one save at a time, the target
// opened through the archive, the writer run as one task on the global thread pool when
// asked, and the written file then committed or dropped on the GUI thread. A commit binds
// the archive to the file (unless it saved a copy) and marks its undo stack clean only when
// nothing was edited while the save ran.
class ArchiveSave
{
public:
    // The archive and the binding fields that a commit updates.
    ArchiveSave(KV::ProjectFile& file, QString& fileName, bool& loadedAsCopy);

    bool isRunning() const { return m_running; }
    // The name of the running (or last) save.
    const QString& name() const { return m_name; }
    // Waits for the running task and delivers the completions it queued for receiver.
    void wait(QObject* receiver);
    // Opens name for writing unless a save runs, the archive refuses it or the file does not
    // open; the save runs from here until commit or discard. Remembers the undo position.
    QIODevice* begin(KV::Archive& archive, const QString& name, const QUndoStack* undo);
    // Runs task on the global thread pool once the previous task has ended.
    void runAsync(const std::function<void()>& task);
    // Ends a written save; false (the save failed) when the archive could not commit the file.
    bool commit(KV::Archive& archive, QIODevice* device, unsigned flags, QUndoStack* undo);
    // Ends a failed save: the file on disk stays as it was.
    void discard(KV::Archive& archive, QIODevice* device);

private:
    KV::ProjectFile& m_file;
    QString& m_fileName;
    bool& m_loadedAsCopy;
    bool m_running = false;
    QString m_name;
    const QUndoStack* m_undo = nullptr;
    int m_undoIndex = -1;
    QFuture<void> m_future;
};
