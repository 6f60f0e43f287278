/*
 * Carries a save from opening the target to binding the written file. The save counts as running
 * from begin() until commit() or discard(), not just while the task runs, so a second begin() is
 * refused in between.
 */
#include "archivesave.h"

#include "kv/archive/archive.h"
#include "kv/project/projectfile.h"

#include <QCoreApplication>
#include <QThreadPool>
#include <QUndoStack>
#include <QtConcurrent>

ArchiveSave::ArchiveSave(KV::ProjectFile& file, QString& fileName, bool& loadedAsCopy)
    : m_file(file), m_fileName(fileName), m_loadedAsCopy(loadedAsCopy)
{
}

void ArchiveSave::wait(QObject* receiver)
{
    m_future.waitForFinished();
    // Completions posted to the receiver need an event loop to arrive, and this thread was blocked
    // until now.
    QCoreApplication::sendPostedEvents(receiver);
}

QIODevice* ArchiveSave::begin(KV::Archive& archive, const QString& name, const QUndoStack* undo)
{
    if (m_running || !archive.isWritable(name))
        return nullptr;
    QIODevice* device = archive.openFile(name, QIODevice::WriteOnly);
    if (!device)
        return nullptr;
    m_running = true;
    m_name = name;
    m_undo = undo;
    m_undoIndex = undo->index();
    return device;
}

void ArchiveSave::runAsync(const std::function<void()>& task)
{
    m_future.waitForFinished();
    m_future = QtConcurrent::run(QThreadPool::globalInstance(), task);
}

bool ArchiveSave::commit(KV::Archive& archive, QIODevice* device, unsigned flags, QUndoStack* undo)
{
    m_running = false;
    if (!archive.closeFile(device))
        return false;
    if (!(flags & KV::ProjectFile::CopyFlag)) {
        m_loadedAsCopy = false;
        m_fileName = m_name;
        // An edit made during the save has moved the index, so the stack stays modified.
        if (undo == m_undo && undo->index() == m_undoIndex)
            undo->setClean();
    }
    // The qualified name selects the base implementation even where the archive's class overrides
    // it.
    m_file.KV::ProjectFile::toFile(archive, m_name, flags, nullptr);
    return true;
}

void ArchiveSave::discard(KV::Archive& archive, QIODevice* device)
{
    m_running = false;
    archive.discardFile(device);
}
