#pragma once

#include "mugenglobal.h"

#include "kv/core/jobstats.h"

#include <QFutureSynchronizer>
#include <QThread>
#include <QVector>
#include <QtConcurrent>

// Work items run on the global thread pool a batch at a time: each batch holds one item
// per thread (the last the remainder), the caller waits for each batch, and the job
// advances once per batch. Each task touches its own item only.
class SpriteBatches
{
public:
    // `threads` below 1 counts as 1.
    SpriteBatches(int items, int threads);

    int batchCount() const;
    // The size of every batch, in order.
    QVector<int> sizes() const;
    // One step per item and one per batch: the job's maximum when the items are stored
    // afterwards with one step each.
    unsigned jobMaximum() const;

    // Runs work(&item) for every item; cancelling the job does not stop the batches.
    template <typename Item, typename Work>
    void run(QVector<Item>& items, Work work, KV::JobStats* job) const
    {
        Item* data = items.data();
        const int count = items.size();
        for (int first = 0; first < count; first += m_threads) {
            const int end = qMin(count, first + m_threads);
            QFutureSynchronizer<void> batch;
            for (int i = first; i < end; ++i)
                batch.addFuture(QtConcurrent::run(work, data + i));
            batch.waitForFinished();
            if (job)
                job->incrementValue();
        }
    }

    // The number of threads the batches of a command use.
    static int idealThreads() { return qMax(1, QThread::idealThreadCount()); }

private:
    int m_items;
    int m_threads;
};
