#pragma once

#include <QByteArray>
#include <QRandomGenerator>

#include <vector>

namespace GameplayTest {

// Truncated copies of a file's bytes, each with random bytes overwritten; the same copies
// on every run for the same bytes.
inline std::vector<QByteArray> damagedCopies(const QByteArray& bytes, int rounds = 16)
{
    std::vector<QByteArray> copies;
    QRandomGenerator random(uint(bytes.size()));
    for (int round = 0; round < rounds; ++round) {
        QByteArray damaged = bytes.left(int(random.bounded(uint(bytes.size()) + 1)));
        for (int i = 0; i < 64 && !damaged.isEmpty(); ++i)
            damaged[int(random.bounded(uint(damaged.size())))] = char(random.bounded(256));
        copies.push_back(damaged);
    }
    return copies;
}

// A line of about a megabyte: the key, then the filler.
inline QByteArray megabyteLine(const QByteArray& key, char filler = 'a')
{
    return key + QByteArray(1 << 20, filler) + "\n";
}

} // namespace GameplayTest
