#pragma once

// What the kill tests' child does to its zip, and what the zip holds before and after.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>

namespace KillPlan {

// The changed entry's new content, of `size` bytes: large when a rebuild must last long
// enough to be killed at random moments.
inline QByteArray changedContent(int size)
{
    QByteArray bytes;
    bytes.reserve(size + 32);
    for (quint32 i = 0, x = 1; bytes.size() < size; ++i) {
        x = x * 1103515245u + 12345u;
        bytes += "state " + QByteArray::number(i) + " = " + QByteArray::number(x >> 16) + '\n';
    }
    bytes.truncate(size);
    return bytes;
}

inline QList<QPair<QByteArray, QByteArray>> oldEntries()
{
    QList<QPair<QByteArray, QByteArray>> entries = {
        {"chars/a.def", "old a"}, {"chars/b.cns", "old b"}, {"chars/c.air", "old c"}};
    for (int i = 0; i < 2; ++i)
        entries.append({"stages/s" + QByteArray::number(i) + ".def", QByteArray(2000 + i, char('k' + i))});
    return entries;
}

inline QMap<QString, QByteArray> oldContents()
{
    QMap<QString, QByteArray> contents;
    for (const auto& entry : oldEntries())
        contents.insert(QString::fromLatin1(entry.first), entry.second);
    return contents;
}

// After the child's changes: a changed, one added, b removed, c renamed to c2.
inline QMap<QString, QByteArray> newContents(int size)
{
    QMap<QString, QByteArray> contents = oldContents();
    contents[QStringLiteral("chars/a.def")] = changedContent(size);
    contents[QStringLiteral("chars/new.def")] = "new entry";
    contents.remove(QStringLiteral("chars/b.cns"));
    contents[QStringLiteral("chars/c2.air")] = contents.take(QStringLiteral("chars/c.air"));
    return contents;
}

} // namespace KillPlan
