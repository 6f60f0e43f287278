#pragma once

// A small line parser for the tests: "[Name]" starts a block, "key = value" is an entry,
// ";" starts a comment, "@Name" starts an animation ("@Name loop N" loops from frame row N)
// and "frame N" is a frame of it with the delay N; anything else is a syntax error.

#include "kv/code/animationcode.h"
#include "kv/code/codedocument.h"
#include "kv/code/codeparser.h"
#include "kv/code/groupcode.h"
#include "kv/code/valuecode.h"

#include <QString>

class TestGroup : public KV::GroupCode
{
public:
    TestGroup(const QTextBlock& block, KV::CodeNode* preceding, const QString& name);
    QString name() const override { return m_name; }
    void setName(const QString& name) override { m_name = name; }
    KV::ValueCode* insertValue(unsigned, const QString&, const QString&, bool) override { return nullptr; }
    KV::ValueCode* addValue(const QString&, const QString&, bool) override { return nullptr; }
    // Re-keys the block in place, as an engine's parser does when a type line changes.
    void retype(unsigned subType) { setSubTypeValue(subType); }

private:
    QString m_name;
};

class TestValue : public KV::ValueCode
{
public:
    TestValue(const QTextBlock& block, KV::CodeNode* preceding, const QString& key, const QString& value);
    QString name() const override { return m_key; }
    void setName(const QString& name) override { m_key = name; }
    QString asString() const override { return asString(this, valueType(), storedValue(), QChar(',')); }
    QString keywordToString(unsigned int keyword) const override { return QString::number(keyword); }
    using KV::ValueCode::asString;

private:
    QString m_key;
};

class TestAnimation : public KV::AnimationCode
{
public:
    TestAnimation(const QTextBlock& block, KV::CodeNode* preceding, const QString& name, unsigned loopStart);
    QString name() const override { return m_name; }
    void setName(const QString& name) override { m_name = name; }
    QVariant property(const QString& name) const override;
    unsigned loopStartFrame() const override { return m_loopStart; }
    KV::FrameCode* insertFrame(unsigned, int) override { return nullptr; }
    KV::FrameCode* addFrame(int) override { return nullptr; }

private:
    QString m_name;
    unsigned m_loopStart;
};

class TestParser : public KV::CodeParser
{
public:
    KV::CodeNode* parseLine(const QString& text, const QTextBlock& block, KV::CodeNode* oldNode,
                            KV::CodeNode* preceding, KV::RootCode& root, KV::CodeParserSyntax* syntax) override;
    // Lines parsed so far, to see what a change costs.
    int parsedLines = 0;
};

// A document parsed by TestParser, with highlighting, parsing and the outline on.
class TestDocument : public KV::CodeDocument
{
public:
    TestDocument();
    void reformatCode(uint, uint, bool) override {}
    void deleteThis() override { delete this; }
    TestParser parser;
};

// Every node of the chain in line order with its parent and row, one line each, for
// comparing a document with a fresh parse of its text; link faults go to `problems`.
QString describeNodes(KV::CodeDocument& document, QString* problems);
