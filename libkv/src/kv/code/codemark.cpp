/*
 * By default a mark stores its line number and ignores its block.
 */
#include "codemark.h"

#include <QTextBlock>

namespace KV {

CodeMark::~CodeMark() = default;

void CodeMark::updateLineNumber(int line)
{
    m_line = line;
}

void CodeMark::updateBlock(const QTextBlock&) {}

} // namespace KV
