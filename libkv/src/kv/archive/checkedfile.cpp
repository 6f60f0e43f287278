#include "checkedfile.h"

namespace KV {

qint64 CheckedFile::writeData(const char* data, qint64 length)
{
    qint64 written = QFile::writeData(data, length);
    if (written >= 0 && written < length) {
        const qint64 more = QFile::writeData(data + written, length - written);
        if (more > 0)
            written += more;
    } else if (written < 0) {
        // The buffered bytes this write made room for were cut short: their rest, tried once
        // more, says why.
        flush();
    }
    if (written != length && m_writeFailure.isEmpty())
        m_writeFailure = errorString();
    return written;
}

} // namespace KV
