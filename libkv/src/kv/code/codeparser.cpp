#include "codeparser.h"

namespace KV {

CodeParserSyntax::~CodeParserSyntax() = default;
CodeParser::~CodeParser() = default;

} // namespace KV
