#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// A field of /proc/self/status ("VmRSS:", "VmHWM:") in bytes; 0 when it cannot be read.
inline qint64 statusBytes(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').first().toLongLong() * 1024;
    return 0;
}

// Starts a new peak of resident memory; false when the kernel refuses.
inline bool resetResidentPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}
