#pragma once

#include "support/testparser.h"

// A test document whose parser also reports "([{" and ")]}" as parentheses, a deprecation on
// lines starting "old" and a warning on lines starting "warn", and counts the completion calls
// the editor makes.
class EditorTestParser : public TestParser
{
public:
    KV::CodeNode* parseLine(const QString& text, const QTextBlock& block, KV::CodeNode* oldNode,
                            KV::CodeNode* preceding, KV::RootCode& root, KV::CodeParserSyntax* syntax) override;
};

class EditorTestDocument : public TestDocument
{
public:
    EditorTestDocument();
    void autoCompleteDone() override { ++completionsDone; }

    EditorTestParser parenParser;
    int completionsDone = 0;
};
