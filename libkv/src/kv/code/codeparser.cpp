/*
 * By default, no nodes are named for another reading after a pass.
 */
#include "codeparser.h"

namespace KV {

CodeParserSyntax::~CodeParserSyntax() = default;
CodeParser::~CodeParser() = default;

QVector<CodeNode*> CodeParser::outdatedNodes(RootCode&)
{
    return {};
}

} // namespace KV
