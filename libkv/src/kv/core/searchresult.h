#pragma once

#include <QString>
#include <QStringList>

namespace KV {

// One search hit in a project file, of the core's searches and of an engine's own.
struct SearchResult
{
    void* data = nullptr;   // not used by the core's searches
    quint32 line = 0;       // item index (list files) or text line (code documents)
    qint32 start = 0;       // offset of the whole match in text
    qint32 length = 0;      // length of the whole match
    QString text;           // the text that was searched
    QStringList captures;   // captured groups 1..n
};

} // namespace KV
