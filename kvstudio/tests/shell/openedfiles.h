#pragma once

#include "shell/runguard.h"

#include <QObject>
#include <QStringList>
#include <QTest>

// The paths a run guard hands over, taken on the main thread. The guard emits from its own
// thread; a QSignalSpy would end its wait from there, which touches the main thread's
// timers and can corrupt them.
class OpenedFiles
{
public:
    explicit OpenedFiles(RunGuard& guard)
    {
        QObject::connect(&guard, &RunGuard::openFile, &m_receiver,
                         [this](const QString& path) { m_paths << path; }, Qt::QueuedConnection);
    }

    // Waits up to `tries` times 200 ms for at least `count` paths.
    bool waitForCount(int count, int tries = 30)
    {
        for (int i = 0; i < tries && m_paths.size() < count; ++i)
            QTest::qWait(200);
        return m_paths.size() >= count;
    }

    const QStringList& paths() const { return m_paths; }

private:
    QObject m_receiver;
    QStringList m_paths;
};
