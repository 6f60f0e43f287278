#pragma once

#include "kv/kvglobal.h"

class QString;
class QTextBlock;

namespace KV {

class CodeDocument;

// Replaces the text of `line` by `text` (one line), keeping the line's comment and, with the
// option "preserve_code_formatting", its spacing; only the characters that differ are
// written, as one undoable code change. For lines with or without a node alike.
KV_EXPORT void rewriteLine(CodeDocument& document, const QTextBlock& line, const QString& text);

} // namespace KV
