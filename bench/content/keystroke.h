#pragma once

// One keystroke, the way the editor benchmarks type it: a character at the end of a line,
// deleted again, without undo history.
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <benchmark/benchmark.h>

namespace Keystroke {

inline void typeAtLineEnd(benchmark::State& state, QTextDocument& document, int lineNumber)
{
    document.setUndoRedoEnabled(false);
    const QTextBlock line = document.findBlockByNumber(lineNumber);
    for (auto _ : state) {
        QTextCursor cursor(line);
        cursor.movePosition(QTextCursor::EndOfBlock);
        cursor.insertText(QStringLiteral("1"));
        cursor.deletePreviousChar();
    }
    state.SetItemsProcessed(state.iterations() * 2);
}

} // namespace Keystroke
