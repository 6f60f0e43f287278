// A keystroke in the middle of a 50,000-line AIR file and of a 50,000-line state file, as the
// program's documents highlight and parse them, and opening either file; the anchor beside
// each is a QTextDocument highlighted by KSyntaxHighlighting's INI grammar, with the same
// text and the same edit. The EditorKeystroke ones type into the document shown in an
// editor (ours, and a QPlainTextEdit for the anchor) until it is laid out and painted again.
#include "common/benchpaths.h"
#include "content/keystroke.h"
#include "content/statefile.h"

#include "animation/manimations.h"
#include "document/mcodedocument.h"
#include "document/mvarcodedocument.h"
#include "parser/mcodefile.h"

#include "kv/codeeditor/codeeditor.h"

#include <QFile>
#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <KSyntaxHighlighting/Definition>
#include <KSyntaxHighlighting/Repository>
#include <KSyntaxHighlighting/SyntaxHighlighter>
#include <KSyntaxHighlighting/Theme>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

const int Lines = 50000;

// The fixtures' largest AIR file repeated up to `lines` lines, each copy's actions numbered
// after the last copy's, so that no action number repeats.
QString airText(int lines)
{
    QFile file(BenchPaths::contentPath(QStringLiteral("chars/raptor/raptor.air")));
    file.open(QIODevice::ReadOnly);
    const QStringList source = QString::fromLatin1(file.readAll()).split(QLatin1Char('\n'));
    static const QRegularExpression header(QStringLiteral("^\\s*\\[\\s*Begin\\s+Action\\s+(\\d+)"),
                                           QRegularExpression::CaseInsensitiveOption);
    QStringList out;
    for (int copy = 0; out.size() < lines; ++copy) {
        for (const QString& line : source) {
            if (out.size() == lines)
                break;
            const QRegularExpressionMatch match = header.match(line);
            out += match.hasMatch() ? QStringLiteral("[Begin Action %1]")
                                          .arg(match.captured(1).toInt() + copy * 100000)
                                    : line;
        }
    }
    return out.join(QLatin1Char('\n'));
}

// The engine documents' parser with the source tree's descriptor.
void readDescriptor()
{
    static const bool read = [] {
        MCodeFile::instance()->readDescriptor(BenchPaths::sourcePath(QStringLiteral("engines/mugen/syntax.xml")));
        return true;
    }();
    (void)read;
}

// The options a project gives an engine document: highlighted and parsed, with or without
// its outline.
void setProjectOptions(MCodeDocument* document, bool outline)
{
    readDescriptor();
    document->setOption(QStringLiteral("highlightCode"), true);
    document->setOption(QStringLiteral("parseCode"), true);
    document->setOption(QStringLiteral("modelCode"), outline);
    document->setVersion(0x02000000);
}

// An AIR file as a project opens it: highlighted and parsed into its animation list.
struct AirFile
{
    AirFile()
    {
        setProjectOptions(document, false);
        document->registerNodeFile(animations, KV::CodeNode::Animation, 0);
    }
    ~AirFile()
    {
        animations->release();
        document->release();
    }
    void open(const QString& text) { document->fromString(text); }
    unsigned count() const { return animations->count(); }
    MCodeDocument* document = new MCodeDocument(MCodeFile::AnimationFile);
    MAnimations* animations = new MAnimations(document);
};

// A state file as a project opens it: highlighted and parsed into its block tree.
struct CnsFile
{
    CnsFile() { setProjectOptions(document, true); }
    ~CnsFile() { document->release(); }
    void open(const QString& text) { document->fromString(text); }
    unsigned count() const { return document->root().childCount(); }
    MVarCodeDocument* document = new MVarCodeDocument(MCodeFile::StateFile);
};

// A layout that lays nothing out. A document announces its changes only while it has a
// layout, and a highlighter highlights only what is announced: without one the anchor would
// highlight nothing at all, with a real one it would also lay every line out.
class UnlaidLayout : public QAbstractTextDocumentLayout
{
public:
    using QAbstractTextDocumentLayout::QAbstractTextDocumentLayout;
    void draw(QPainter*, const PaintContext&) override {}
    int hitTest(const QPointF&, Qt::HitTestAccuracy) const override { return -1; }
    int pageCount() const override { return 1; }
    QSizeF documentSize() const override { return {}; }
    QRectF frameBoundingRect(QTextFrame*) const override { return {}; }
    QRectF blockBoundingRect(const QTextBlock&) const override { return {}; }

protected:
    void documentChanged(int, int, int) override {}
};

struct IniDocument
{
    IniDocument()
    {
        document.setDocumentLayout(new UnlaidLayout(&document));
        highlighter.setDefinition(repository.definitionForName(QStringLiteral("INI Files")));
        highlighter.setTheme(repository.defaultTheme());
    }
    void open(const QString& text) { document.setPlainText(text); }
    int count() const { return document.blockCount(); }
    KSyntaxHighlighting::Repository repository;
    QTextDocument document;
    KSyntaxHighlighting::SyntaxHighlighter highlighter{&document};
};

// The end of the middle line gets one character, which is then deleted again.
void typeInTheMiddle(benchmark::State& state, QTextDocument& document)
{
    Keystroke::typeAtLineEnd(state, document, document.blockCount() / 2);
    state.counters["lines"] = document.blockCount();
}

void BM_KeystrokeAir(benchmark::State& state)
{
    AirFile air;
    air.document->fromString(airText(Lines));
    typeInTheMiddle(state, *air.document);
}
BENCHMARK(BM_KeystrokeAir)->Unit(benchmark::kMicrosecond);

void BM_KeystrokeAirAnchorIni(benchmark::State& state)
{
    IniDocument ini;
    ini.document.setPlainText(airText(Lines));
    typeInTheMiddle(state, ini.document);
}
BENCHMARK(BM_KeystrokeAirAnchorIni)->Unit(benchmark::kMicrosecond);

void BM_KeystrokeCns(benchmark::State& state)
{
    auto* document = new StateFile::Document;
    document->fromString(StateFile::longText(Lines));
    typeInTheMiddle(state, *document);
    document->release();
}
BENCHMARK(BM_KeystrokeCns)->Unit(benchmark::kMicrosecond);

void BM_KeystrokeCnsAnchorIni(benchmark::State& state)
{
    IniDocument ini;
    ini.document.setPlainText(StateFile::longText(Lines));
    typeInTheMiddle(state, ini.document);
}
BENCHMARK(BM_KeystrokeCnsAnchorIni)->Unit(benchmark::kMicrosecond);

// The size and font of an editor as the program shows it.
const QSize s_viewSize(900, 700);

// The editor shown with its cursor at the end of the middle line, centred on screen.
void showAtMiddleLine(QPlainTextEdit& editor)
{
    editor.setFont(QFont(QStringLiteral("Courier"), 10));
    editor.resize(s_viewSize);
    editor.show();
    QTextCursor cursor(editor.document()->findBlockByNumber(editor.document()->blockCount() / 2));
    cursor.movePosition(QTextCursor::EndOfBlock);
    editor.setTextCursor(cursor);
    editor.centerCursor();
    QCoreApplication::processEvents();
}

void sendKey(QWidget* widget, int key, const QString& text)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(widget, &press);
}

// A character typed and deleted again, each followed by the events that lay it out and
// paint it.
void typeInEditor(benchmark::State& state, QPlainTextEdit& editor)
{
    editor.document()->setUndoRedoEnabled(false);
    for (auto _ : state) {
        sendKey(&editor, Qt::Key_X, QStringLiteral("x"));
        QCoreApplication::processEvents();
        sendKey(&editor, Qt::Key_Backspace, QString());
        QCoreApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations() * 2);
    state.counters["lines"] = editor.document()->blockCount();
}

void typeInCodeEditor(benchmark::State& state, KV::CodeDocument* document, const QString& text)
{
    document->fromString(text);
    KV::CodeEditor editor;
    editor.setDocument(document);
    showAtMiddleLine(editor);
    typeInEditor(state, editor);
    editor.setDocument(nullptr);
}

void typeInPlainTextEdit(benchmark::State& state, const QString& text)
{
    KSyntaxHighlighting::Repository repository;
    QPlainTextEdit editor;
    KSyntaxHighlighting::SyntaxHighlighter highlighter(editor.document());
    highlighter.setDefinition(repository.definitionForName(QStringLiteral("INI Files")));
    highlighter.setTheme(repository.defaultTheme());
    editor.setPlainText(text);
    showAtMiddleLine(editor);
    typeInEditor(state, editor);
}

void BM_EditorKeystrokeAir(benchmark::State& state)
{
    AirFile air;
    typeInCodeEditor(state, air.document, airText(Lines));
}
BENCHMARK(BM_EditorKeystrokeAir)->Unit(benchmark::kMicrosecond);

void BM_EditorKeystrokeAirAnchorPlainTextEdit(benchmark::State& state)
{
    typeInPlainTextEdit(state, airText(Lines));
}
BENCHMARK(BM_EditorKeystrokeAirAnchorPlainTextEdit)->Unit(benchmark::kMicrosecond);

void BM_EditorKeystrokeCns(benchmark::State& state)
{
    auto* document = new StateFile::Document;
    typeInCodeEditor(state, document, StateFile::longText(Lines));
    document->release();
}
BENCHMARK(BM_EditorKeystrokeCns)->Unit(benchmark::kMicrosecond);

void BM_EditorKeystrokeCnsAnchorPlainTextEdit(benchmark::State& state)
{
    typeInPlainTextEdit(state, StateFile::longText(Lines));
}
BENCHMARK(BM_EditorKeystrokeCnsAnchorPlainTextEdit)->Unit(benchmark::kMicrosecond);

// Opening: the whole text highlighted and parsed, into a document made for each opening.
template <class File>
void openEach(benchmark::State& state, const QString& text)
{
    for (auto _ : state) {
        File file;
        file.open(text);
        benchmark::DoNotOptimize(file.count());
    }
}

void BM_OpenAir(benchmark::State& state)
{
    openEach<AirFile>(state, airText(Lines));
}
BENCHMARK(BM_OpenAir)->Unit(benchmark::kMillisecond);

void BM_OpenAirAnchorIni(benchmark::State& state)
{
    openEach<IniDocument>(state, airText(Lines));
}
BENCHMARK(BM_OpenAirAnchorIni)->Unit(benchmark::kMillisecond);

void BM_OpenCns(benchmark::State& state)
{
    openEach<CnsFile>(state, StateFile::longText(Lines));
}
BENCHMARK(BM_OpenCns)->Unit(benchmark::kMillisecond);

void BM_OpenCnsAnchorIni(benchmark::State& state)
{
    openEach<IniDocument>(state, StateFile::longText(Lines));
}
BENCHMARK(BM_OpenCnsAnchorIni)->Unit(benchmark::kMillisecond);

} // namespace
