// Loading and parsing a large code document, reading one from a file, the re-parse of one
// keystroke in it, and a typed setter of the engine document.
#include "common/benchpaths.h"
#include "content/keystroke.h"
#include "document/mcodedocument.h"
#include "parser/mcodefile.h"

#include "kv/archive/filesystemarchive.h"
#include "kv/code/codedocument.h"
#include "kv/code/codeparser.h"
#include "kv/code/groupcode.h"
#include "kv/code/textcodecs.h"
#include "kv/code/valuecode.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QTextBlock>

#include <benchmark/benchmark.h>

namespace {

// A group that only stores its name. The two methods that would add values return null, because
// BenchParser builds entries from text lines and never asks a group to create one.
class BenchGroup : public KV::GroupCode
{
public:
    BenchGroup(const QTextBlock& block, KV::CodeNode* preceding, const QString& name)
        : KV::GroupCode(block, preceding, 1), m_name(name) {}
    QString name() const override { return m_name; }
    void setName(const QString& name) override { m_name = name; }
    KV::ValueCode* insertValue(unsigned, const QString&, const QString&, bool) override { return nullptr; }
    KV::ValueCode* addValue(const QString&, const QString&, bool) override { return nullptr; }

private:
    QString m_name;
};

// An entry of string type: the key is kept here, while the value is handed to the base class and
// read back through value().
class BenchValue : public KV::ValueCode
{
public:
    BenchValue(const QTextBlock& block, KV::CodeNode* preceding, const QString& key, const QString& value)
        : KV::ValueCode(String, block, preceding, value), m_key(key) {}
    QString name() const override { return m_key; }
    void setName(const QString& name) override { m_key = name; }
    QString asString() const override { return value().toString(); }
    QString keywordToString(unsigned int) const override { return QString(); }

private:
    QString m_key;
};

// "[Name]" headers and "key = value" entries, with highlighting reports.
class BenchParser : public KV::CodeParser
{
public:
    // A header gives a new group hung under the root, a line with '=' gives a value node, and any
    // other line gives null. The syntax pointer may be null, so each report is guarded, while the
    // nodes are made either way.
    KV::CodeNode* parseLine(const QString& text, const QTextBlock& block, KV::CodeNode* oldNode,
                            KV::CodeNode* preceding, KV::RootCode& root, KV::CodeParserSyntax* syntax) override
    {
        if (text.startsWith(QLatin1Char('['))) {
            if (syntax)
                syntax->ok(KV::CodeParserSyntax::Block, 0, unsigned(text.size()));
            // Drops the first and the last character without looking at the last one: "[Block 3]"
            // has 9 characters, so mid(1, 7) gives "Block 3".
            auto* group = allocateNode<BenchGroup>(block, preceding, text.mid(1, text.size() - 2));
            root.insertRootChild(group);
            return group;
        }
        const int eq = text.indexOf(QLatin1Char('='));
        if (eq < 0)
            return nullptr;
        if (syntax) {
            // The '=' itself belongs to neither range. In "key1 = 1, 7" it is at 5, so the keyword
            // runs from 0 to 5 and the number from 6 to 11.
            syntax->ok(KV::CodeParserSyntax::Keyword, 0, unsigned(eq));
            syntax->ok(KV::CodeParserSyntax::Number, unsigned(eq + 1), unsigned(text.size()));
        }
        const QString key = text.left(eq).trimmed();
        // When the key is unchanged the old node is kept and only told its new value, which is the
        // path of a keystroke at the end of an entry. A changed key falls through to a new node.
        // The cast relies on this parser making its value nodes as BenchValue only.
        if (oldNode && oldNode->type() == KV::CodeNode::Value && static_cast<BenchValue*>(oldNode)->name() == key) {
            oldNode->valueChanged(text.mid(eq + 1).trimmed());
            return oldNode;
        }
        return allocateNode<BenchValue>(block, preceding, key, text.mid(eq + 1).trimmed());
    }
};

class BenchDocument : public KV::CodeDocument
{
public:
    BenchDocument() : KV::CodeDocument(0)
    {
        setOption(QStringLiteral("highlightCode"), true);
        setOption(QStringLiteral("parseCode"), true);
        setOption(QStringLiteral("modelCode"), true);
        setParser(&parser);
    }
    void reformatCode(uint, uint, bool) override {}
    // The document deletes itself, so it must be created with new and given up through release(),
    // never placed on the stack.
    void deleteThis() override { delete this; }
    BenchParser parser;
};


QString documentText(int lines)
{
    QString text;
    for (int i = 0; i < lines; ++i) {
        if (i % 20 == 0)
            text += QStringLiteral("[Block %1]\n").arg(i / 20);
        else
            text += QStringLiteral("key%1 = %2, %3\n").arg(i % 20).arg(i).arg(i * 7);
    }
    return text;
}

void BM_LoadAndParseDocument(benchmark::State& state)
{
    const QString text = documentText(int(state.range(0)));
    for (auto _ : state) {
        // A fresh document in each iteration, so that every load starts from an empty one; its
        // construction is timed along with the load.
        auto* document = new BenchDocument;
        document->fromString(text);
        benchmark::DoNotOptimize(document->root().childCount());
        // Giving up the document is kept out of the measured time.
        state.PauseTiming();
        document->release();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LoadAndParseDocument)->Arg(50000)->Unit(benchmark::kMillisecond);

// A Shift-JIS file read and decoded; with argument 1 every 50th line ends in a byte that forms
// no character, so those lines take the character by character walk.
void BM_LoadFile(benchmark::State& state)
{
    QString text;
    // Every tenth line is a comment with Japanese characters, so the decoder meets multi-byte text
    // as well as plain ASCII.
    for (int i = 0; i < 50000; ++i)
        text += (i % 10 == 0 ? QStringLiteral("; \u97f3\u3092\u9cf4\u3089\u3059 %1\n") : QStringLiteral("key = %1\n")).arg(i);
    QByteArray bytes = QTextCodec::codecForName("Shift_JIS")->fromUnicode(text);
    if (state.range(0) == 1) {
        for (int at = bytes.indexOf('\n'), line = 0; at >= 0; at = bytes.indexOf('\n', at + 1), ++line) {
            if (line % 50 == 0)
                bytes[at - 1] = '\xff';
        }
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.cns"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        state.SkipWithError("cannot write the file");
        return;
    }
    // Closing flushes the buffered bytes to disk before the loop opens the same path for reading.
    file.close();
    KV::Archive& fs = *KV::FileSystemArchive::instance();
    const int codec = KV::TextCodecs::index("Shift_JIS");
    auto* document = new BenchDocument;
    // All three options are switched off again after the constructor set them, to leave reading
    // and decoding as the work being measured.
    document->setOption(QStringLiteral("highlightCode"), false);
    document->setOption(QStringLiteral("parseCode"), false);
    document->setOption(QStringLiteral("modelCode"), false);
    // The same document is loaded over and over, so from the second iteration on the time includes
    // replacing the previous text.
    for (auto _ : state)
        benchmark::DoNotOptimize(document->fromFile(fs, path, codec, 0, nullptr));
    state.SetBytesProcessed(state.iterations() * bytes.size());
    document->release();
}
BENCHMARK(BM_LoadFile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// One character typed into an entry in the middle of the document, then deleted again.
void BM_KeystrokeInTheMiddle(benchmark::State& state)
{
    auto* document = new BenchDocument;
    document->fromString(documentText(int(state.range(0))));
    // The added 1 steps past a header. For 1000 lines the middle, 500, is a multiple of 20 and so
    // a header, while 501 is "key1 = 501, 3507"; for 50000 lines, 25001 is a "key1" entry in the
    // same way.
    Keystroke::typeAtLineEnd(state, *document, int(state.range(0)) / 2 + 1);
    document->release();
}
BENCHMARK(BM_KeystrokeInTheMiddle)->Arg(1000)->Arg(50000)->Unit(benchmark::kMicrosecond);

// A state file of about `lines` lines: a [Data] block, then definitions of ten lines each.
QString stateFileText(int lines)
{
    QString text = QStringLiteral("[Data]\nlife = 1000\nattack = 100\n");
    for (int i = 0; i < lines / 10; ++i) {
        text += QStringLiteral("\n[Statedef %1]\ntype = S\nphysics = S\nanim = %1\n\n"
                               "[State %1, a]\ntype = ChangeState\ntrigger1 = time > 10\nvalue = 0\n")
                    .arg(i);
    }
    return text;
}

// The engine parser with the source tree's descriptor.
MCodeFile* engineParser()
{
    // The descriptor is read into the shared parser instance, and this has to happen before
    // keywords are looked up in it.
    MCodeFile* parser = MCodeFile::instance();
    parser->readDescriptor(BenchPaths::sourcePath(QStringLiteral("engines/mugen/syntax.xml")));
    return parser;
}

// changeIntValue rewriting [Data] life, alternating between two values.
void BM_TypedSetter(benchmark::State& state)
{
    MCodeFile* parser = engineParser();
    auto* document = new MCodeDocument(MCodeFile::StateFile);
    document->setOption(QStringLiteral("highlightCode"), true);
    document->setOption(QStringLiteral("parseCode"), true);
    document->setOption(QStringLiteral("modelCode"), true);
    document->reparse();
    document->fromString(stateFileText(int(state.range(0))));
    // Without this the undo history would grow with every iteration and add to the cost.
    document->setUndoRedoEnabled(false);
    // The keys are looked up once before the loop, so that the timing covers the setter and not
    // the keyword search.
    const quint32 data = parser->keyIntFromKeyword(QStringLiteral("Data"));
    const quint32 life = parser->keyIntFromKeyword(QStringLiteral("life"));
    int i = 0;
    // The first call writes 900, the second 950, and so on, so each call has a different value to
    // write from the one before.
    for (auto _ : state)
        document->changeIntValue(data, life, ++i % 2 ? 900 : 950, 1000);
    // Reports the real number of blocks, since the generated text only approximates the argument.
    state.counters["lines"] = double(document->blockCount());
    document->release();
}
BENCHMARK(BM_TypedSetter)->Arg(20)->Arg(20000)->Unit(benchmark::kMicrosecond);

// The anchor: the same line replaced in a plain text document.
void BM_TextDocumentLineReplace(benchmark::State& state)
{
    QTextDocument document;
    document.setPlainText(stateFileText(int(state.range(0))));
    document.setUndoRedoEnabled(false);
    // The block handle stays usable through the loop, because only the text within the line is
    // replaced and the block itself is never removed.
    const QTextBlock line = document.findBlockByNumber(1);
    int i = 0;
    for (auto _ : state) {
        QTextCursor cursor(line);
        // The selection ends before the line break, so insertText replaces the content of the line
        // and leaves the number of lines as it was.
        cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        cursor.insertText(++i % 2 ? QStringLiteral("life = 900") : QStringLiteral("life = 950"));
    }
}
BENCHMARK(BM_TextDocumentLineReplace)->Arg(20)->Arg(20000)->Unit(benchmark::kMicrosecond);

} // namespace
