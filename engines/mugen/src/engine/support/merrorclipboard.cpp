/*
 * Keeps recent text in a circle of rows that runs from m_oldest to m_current, all cut from the
 * single block m_text. append writes into the current row and moves on through nextLine, while
 * dump asks firstLine where to start and walks the circle up to the current row.
 */
#include "merrorclipboard.h"

#include "engine/support/mmemory.h"
#include "engine/support/threading.h"

#include <QMutexLocker>

#include <cstring>
#include <new>

namespace Engine {

MErrorClipboard::MErrorClipboard(unsigned lineCount, unsigned lineWidth, bool withMutex)
    : m_mutex(withMutex ? createMutex() : nullptr), m_lineWidth(lineWidth), m_lineCount(lineCount)
{
}

MErrorClipboard::~MErrorClipboard()
{
    releaseMutex(m_mutex);
    MMemory::free(m_lines);
    MMemory::free(m_text);
}

MErrorClipboard* MErrorClipboard::create(unsigned lineCount, unsigned lineWidth, bool withMutex)
{
    if (lineCount == 0 || lineWidth < 2)
        return nullptr;
    void* memory = MMemory::alloc(sizeof(MErrorClipboard));
    if (!memory)
        return nullptr;
    auto* ring = new (memory) MErrorClipboard(lineCount, lineWidth, withMutex);
    ring->m_lines = static_cast<char**>(MMemory::allocArray(lineCount, sizeof(char*)));
    ring->m_text = static_cast<char*>(MMemory::allocArray(lineCount, lineWidth));
    if (!ring->m_lines || !ring->m_text) {
        ring->release();
        return nullptr;
    }
    for (unsigned i = 0; i < lineCount; ++i)
        ring->m_lines[i] = ring->m_text + std::size_t(i) * lineWidth;
    return ring;
}

// The object lives in MMemory memory built with placement new, so it is destroyed by hand and its
// memory given back there; delete would not match.
void MErrorClipboard::release()
{
    this->~MErrorClipboard();
    MMemory::free(this);
}

// On a full ring the new current row is the oldest one, which is given up. With 3 rows, oldest 0
// and current 2, current becomes 0 and oldest 1.
void MErrorClipboard::nextLine()
{
    m_current = (m_current + 1) % m_lineCount;
    if (m_current == m_oldest)
        m_oldest = (m_oldest + 1) % m_lineCount;
}

void MErrorClipboard::append(const char* text)
{
    // Without a mutex the pointer is null and the locker does nothing.
    const QMutexLocker locker(m_mutex);
    char* line = m_lines[m_current];
    std::size_t length = std::strlen(line);
    for (const char* c = text; *c; ++c) {
        // The last byte of a row is kept for the terminator. A character that no longer fits is
        // not lost but opens the next row below.
        if (length < m_lineWidth - 1 && *c != '\n') {
            line[length++] = *c;
            continue;
        }
        line[length] = 0;
        nextLine();
        line = m_lines[m_current];
        // Starting at length 0 discards what a reused row held before.
        length = 0;
        if (*c != '\n')
            line[length++] = *c;
    }
    line[length] = 0;
}

// Takes no lock itself, since dump already holds it. With 4 rows, oldest 1 and current 0, all 4
// are kept; last 1 gives row 3, so rows 3 and 0 are shown.
unsigned MErrorClipboard::firstLine(int last) const
{
    const unsigned kept = (m_current + m_lineCount - m_oldest) % m_lineCount + 1;
    if (last < 0 || kept <= unsigned(last))
        return m_oldest;
    return (m_current + m_lineCount - unsigned(last) % m_lineCount) % m_lineCount;
}

void MErrorClipboard::dump(int last, char* buffer, unsigned size) const
{
    if (size < 2)
        return;
    const QMutexLocker locker(m_mutex);
    char* out = buffer + std::strlen(buffer);
    char* const end = out + size - 1;
    for (unsigned i = firstLine(last);; i = (i + 1) % m_lineCount) {
        const std::size_t length = std::strlen(m_lines[i]);
        const std::size_t copied = length < std::size_t(end - out) ? length : std::size_t(end - out);
        std::memcpy(out, m_lines[i], copied);
        out += copied;
        if (i == m_current || out == end)
            break;
        *out++ = '\n';
        if (out == end)
            break;
    }
    *out = 0;
}

// Emptying row 0 is enough: append restarts each further row at length 0 when it gets there.
void MErrorClipboard::clear()
{
    const QMutexLocker locker(m_mutex);
    m_lines[0][0] = 0;
    m_oldest = 0;
    m_current = 0;
}

} // namespace Engine
