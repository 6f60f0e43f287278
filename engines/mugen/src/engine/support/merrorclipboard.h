#pragma once

#include "mugenglobal.h"

class QMutex;

namespace Engine {

class MFont;

// A ring of the most recent text lines of a fixed width. The last line is the one being
// written; it may be partial, and the next append continues it. With a mutex every
// operation on the lines holds it.
class MErrorClipboard
{
public:
    // A new ring of lineCount lines of lineWidth bytes (terminator included); null when an
    // allocation fails. release() destroys it.
    static MErrorClipboard* create(unsigned lineCount, unsigned lineWidth, bool withMutex);
    void release();

    // Adds text to the current line; a newline or a full line starts the next one,
    // dropping the oldest when the ring is full.
    void append(const char* text);
    // Appends the kept lines (the last + 1 of them, or all for -1), separated by "\n", to
    // the text already in buffer, using at most size bytes behind it; always terminated.
    void dump(int last, char* buffer, unsigned size) const;
    void clear();
    // Draws the kept lines (chosen as dump's) down the screen from y at x 10, white,
    // wrapped at words; each line moves y on by the lines its drawing took.
    void draw(int y, int last, const MFont* font) const;

    unsigned lineCount() const { return m_lineCount; }
    unsigned lineWidth() const { return m_lineWidth; }

private:
    MErrorClipboard(unsigned lineCount, unsigned lineWidth, bool withMutex);
    ~MErrorClipboard();
    MErrorClipboard(const MErrorClipboard&) = delete;
    MErrorClipboard& operator=(const MErrorClipboard&) = delete;

    unsigned firstLine(int last) const;
    void nextLine();

    QMutex* m_mutex = nullptr;
    char** m_lines = nullptr;
    char* m_text = nullptr;
    unsigned m_lineWidth;
    unsigned m_lineCount;
    unsigned m_oldest = 0;
    unsigned m_current = 0;
};

} // namespace Engine
