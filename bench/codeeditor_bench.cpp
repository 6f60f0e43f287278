// The code editor widget over a long state file: a keystroke with its repaint, one screen
// painted at the end of a short and of a long file, and folding every block and back; the
// anchor is Qt's own plain-text editor painting the same screen.
#include "content/statefile.h"

#include "kv/codeeditor/codeeditor.h"
#include "kv/code/codeblockdata.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Shared by the code editor and its anchor, so that both paint an area of the same size.
const QSize s_viewSize(900, 700);

// The last 500 lines are the same whatever the length, so the screen at the end is too.
QString textEndingAlike(int lines)
{
    // For 50000 lines the text is 49500 lines, a line break and then the first 500 lines of the
    // source again; for 500 lines it is that tail alone. The break is added by hand because
    // longText ends without one.
    const int tail = 500;
    if (lines <= tail)
        return StateFile::longText(lines);
    return StateFile::longText(lines - tail) + QLatin1Char('\n') + StateFile::longText(tail);
}

// An editor already on screen with its document loaded, so that a benchmark's loop times neither
// the load nor the first show.
struct ShownEditor
{
    explicit ShownEditor(int lines)
    {
        document->fromString(textEndingAlike(lines));
        editor.setFont(QFont(QStringLiteral("Courier"), 10));
        editor.setDocument(document);
        editor.resize(s_viewSize);
        editor.show();
        // Handles the events that showing and resizing have queued, which would otherwise be left
        // for the timed part.
        QCoreApplication::processEvents();
    }
    ~ShownEditor()
    {
        // The editor member is destroyed only after this body has run, so it must let go of the
        // document before the document is released.
        editor.setDocument(nullptr);
        document->release();
    }
    StateFile::Document* document = new StateFile::Document;
    KV::CodeEditor editor;
};

// sendEvent delivers the key at once and returns when the widget has handled it, so the whole
// reaction falls within the timing. The event can live on the stack because sendEvent does not
// take ownership.
void sendKey(QWidget* widget, int key, const QString& text)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(widget, &press);
}

// The anchor: Qt's own plain-text editor painting the same screen.
void BM_CodeEditorAnchorPlainTextEdit(benchmark::State& state)
{
    QPlainTextEdit edit;
    edit.setFont(QFont(QStringLiteral("Courier"), 10));
    edit.setPlainText(textEndingAlike(int(state.range(0))));
    edit.resize(s_viewSize);
    edit.show();
    QCoreApplication::processEvents();
    edit.verticalScrollBar()->setValue(edit.verticalScrollBar()->maximum());
    // repaint() paints immediately, whereas update() would only queue a paint for an event loop
    // that does not run here.
    for (auto _ : state)
        edit.viewport()->repaint();
}
BENCHMARK(BM_CodeEditorAnchorPlainTextEdit)->Arg(50000)->Unit(benchmark::kMicrosecond);

void BM_CodeEditorKeystroke(benchmark::State& state)
{
    ShownEditor shown(int(state.range(0)));
    QTextCursor cursor(shown.document->findBlockByNumber(shown.document->blockCount() / 2));
    cursor.movePosition(QTextCursor::EndOfBlock);
    shown.editor.setTextCursor(cursor);
    // Centres the edited line in the view, so that the repaint after each key includes the line
    // that changed.
    shown.editor.setCurrentLine(unsigned(cursor.blockNumber()), KV::CodeEditor::LineCenter);
    bool typed = false;
    for (auto _ : state) {
        // Typing and deleting alternate, so the text is never more than one character longer than
        // at the start. An iteration is one key with its repaint, and the result averages the two
        // kinds.
        if (typed)
            sendKey(&shown.editor, Qt::Key_Backspace, QString());
        else
            sendKey(&shown.editor, Qt::Key_X, QStringLiteral("x"));
        typed = !typed;
        shown.editor.viewport()->repaint();
    }
}
BENCHMARK(BM_CodeEditorKeystroke)->Arg(50000)->Unit(benchmark::kMicrosecond);

void BM_CodeEditorPaintAtEnd(benchmark::State& state)
{
    ShownEditor shown(int(state.range(0)));
    // With 500 and with 50000 lines the same final lines are in view, so a difference between the
    // two times comes from the length of the file.
    shown.editor.verticalScrollBar()->setValue(shown.editor.verticalScrollBar()->maximum());
    for (auto _ : state)
        shown.editor.viewport()->repaint();
}
BENCHMARK(BM_CodeEditorPaintAtEnd)->Arg(500)->Arg(50000)->Unit(benchmark::kMicrosecond);

void BM_CodeEditorFoldAllUnfoldAll(benchmark::State& state)
{
    ShownEditor shown(int(state.range(0)));
    QList<QTextBlock> headers;
    for (QTextBlock b = shown.document->begin(); b.isValid(); b = b.next()) {
        const QTextBlock next = b.next();
        const auto* data = KV::CodeBlockData::testBlockData(b);
        const auto* nextData = KV::CodeBlockData::testBlockData(next);
        // A block counts as a header when the next one is indented deeper: indents 0, 1, 1, 0, 1
        // give the first and the fourth. Blocks without data are passed over.
        if (data && nextData && nextData->foldingIndent() > data->foldingIndent())
            headers.append(b);
    }
    // One iteration toggles every header twice, so it ends with the visibility it began with and
    // the next one repeats the same work.
    for (auto _ : state) {
        for (const QTextBlock& header : headers)
            shown.editor.toggleBlockVisible(header);
        for (const QTextBlock& header : headers)
            shown.editor.toggleBlockVisible(header);
    }
    state.counters["blocks"] = double(headers.size());
}
BENCHMARK(BM_CodeEditorFoldAllUnfoldAll)->Arg(50000)->Unit(benchmark::kMillisecond);

} // namespace
