#include "codeeditor/editortestdocument.h"

KV::CodeNode* EditorTestParser::parseLine(const QString& text, const QTextBlock& block, KV::CodeNode* oldNode,
                                          KV::CodeNode* preceding, KV::RootCode& root,
                                          KV::CodeParserSyntax* syntax)
{
    KV::CodeNode* node = TestParser::parseLine(text, block, oldNode, preceding, root, syntax);
    if (syntax) {
        for (int i = 0; i < text.size(); ++i) {
            const QChar c = text.at(i);
            if (QStringLiteral("([{").contains(c))
                syntax->parenthesis(true, c, unsigned(i));
            else if (QStringLiteral(")]}").contains(c))
                syntax->parenthesis(false, c, unsigned(i));
        }
    }
    return node;
}

EditorTestDocument::EditorTestDocument()
{
    setParser(&parenParser);
}
