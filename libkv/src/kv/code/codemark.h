#pragma once

#include "kv/kvglobal.h"

class QIcon;
class QTextBlock;

namespace KV {

// A mark on a line of a code document (breakpoint, bookmark); the application implements
// it. Documents keep the marks of each line but do not own them.
class KV_EXPORT CodeMark
{
public:
    virtual ~CodeMark();
    virtual QIcon icon() const = 0;
    // Line number from 1.
    virtual void updateLineNumber(int line);
    virtual void updateBlock(const QTextBlock& block);
    // The mark's line was deleted.
    virtual void removedFromEditor() = 0;

    int lineNumber() const { return m_line; }

private:
    int m_line = 0;
};

} // namespace KV
