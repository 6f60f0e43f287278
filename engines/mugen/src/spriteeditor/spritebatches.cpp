/*
 * Does the arithmetic for splitting items into batches.
 */
#include "spritebatches.h"

SpriteBatches::SpriteBatches(int items, int threads) : m_items(qMax(0, items)), m_threads(qMax(1, threads))
{
}

int SpriteBatches::batchCount() const
{
    return m_items / m_threads + (m_items % m_threads ? 1 : 0);
}

QVector<int> SpriteBatches::sizes() const
{
    QVector<int> out;
    for (int first = 0; first < m_items; first += m_threads)
        out << qMin(m_threads, m_items - first);
    return out;
}

unsigned SpriteBatches::jobMaximum() const
{
    // Ten items on four threads run as 4, 4 and 2, so the maximum is 10 + 3 = 13.
    return unsigned(m_items + batchCount());
}
