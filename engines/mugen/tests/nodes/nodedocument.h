#pragma once

// A small line parser that builds the engine's value and block nodes, a document that
// records what its single-instance blocks report, and the resource folder of the plug-in
// (the descriptor and the controller templates of the source tree).

#include "document/mcodedocument.h"
#include "parser/mcodefile.h"

#include "kv/code/codeparser.h"

#include <QString>
#include <QVector>

#include <string>

class MGroup;
class MValue;

namespace NodeTest {

// A test-case name made of a case label: letters, digits and underscores.
std::string caseName(const char* label);

// Publishes an application interface whose resource folder holds engines/mugen of the
// source tree; call before the parser is first used.
void useResources();
QString resourcePath();

// Headers: [Statedef n], [State n, name], [SceneDef], [Scene name], [BG name], [BGDef],
// [BGCtrlDef name], [BGCtrl name], [xx.Word] for the registry's other words, anything
// else an unknown block. Lines: key = value inside a block (";key = value" inside a
// single-instance block is a disabled value), "type = Word" types its block.
class Parser : public KV::CodeParser
{
public:
    KV::CodeNode* parseLine(const QString& text, const QTextBlock& block, KV::CodeNode* oldNode,
                            KV::CodeNode* preceding, KV::RootCode& root,
                            KV::CodeParserSyntax* syntax) override;

private:
    KV::CodeNode* header(const QString& text, const QTextBlock& block, KV::CodeNode* oldNode,
                         KV::CodeNode* preceding, KV::RootCode& root);
    KV::CodeNode* value(const QString& text, const QTextBlock& block, KV::CodeNode* oldNode,
                        KV::CodeNode* preceding, KV::RootCode& root, bool enabled);
};

struct Report
{
    MCodeDocument::ChangeReason reason;
    quint32 group;
    quint32 key;
    QString value;
};

class Document : public MCodeDocument
{
public:
    // With the small parser above, or with `parser` when given.
    explicit Document(MCodeFile::FileType kind = MCodeFile::StateFile, KV::CodeParser* parser = nullptr);

    // Keeps what the listeners of the items hear in `reports`.
    void record(const QVector<ChangeItem>& items);

    // The whole text, lines joined by '\n'.
    QString text() const;
    KV::CodeNode* node(int line) const;
    MGroup* group(int line) const;
    MValue* value(int line) const;

    QVector<Report> reports;

private:
    Parser m_parser;
};

} // namespace NodeTest
