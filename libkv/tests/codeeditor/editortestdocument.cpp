/*
 * Adds syntax reports on top of the base test parser, whose node is returned unchanged. The
 * document hands its own parser member to setParser when it is constructed, so parsing goes
 * through these reports.
 */
#include "codeeditor/editortestdocument.h"

KV::CodeNode* EditorTestParser::parseLine(const QString& text, const QTextBlock& block, KV::CodeNode* oldNode,
                                          KV::CodeNode* preceding, KV::RootCode& root,
                                          KV::CodeParserSyntax* syntax)
{
    KV::CodeNode* node = TestParser::parseLine(text, block, oldNode, preceding, root, syntax);
    // A caller may pass no syntax sink; then just the base parse happens.
    if (syntax) {
        // "old" and "warn" keys carry a deprecation and a warning.
        if (text.startsWith(QLatin1String("old")))
            syntax->deprecated(KV::CodeParserSyntax::Keyword, QStringLiteral("Deprecated"), 0, 3);
        if (text.startsWith(QLatin1String("warn")))
            syntax->warning(KV::CodeParserSyntax::Keyword, QStringLiteral("Warning"), 0, 4);
        // Positions are offsets into the line: "a(b)" reports an opening at 1 and a closing at 3.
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
