#include "parametervalues.h"

#include "engine/states/expressioncompiler.h"

#include <cctype>
#include <cstring>

namespace Engine {

namespace {

void skipSpace(const char*& p)
{
    while (*p && std::isspace(static_cast<unsigned char>(*p)))
        ++p;
}

ExpressionType typeOf(char letter)
{
    return letter == 'i' ? ExpressionInt : letter == 'f' ? ExpressionFloat : ExpressionAny;
}

} // namespace

bool readParameterValues(MExecContextInfo* info, const char* text, const char* types, MInstructionScope* const* scopes,
                int& read, bool allowTrailing)
{
    const int wanted = int(std::strlen(types));
    read = 0;
    const char* p = text;
    for (int k = 0; k < wanted; ++k) {
        MInstructionScope scope = MInstructionScope::ofInt(-1);
        const char* stop = p;
        if (!parseExpressionScope(info, p, scope, &stop, typeOf(types[k])))
            return false;
        scopes[k]->destroy();
        *scopes[k] = scope;
        ++read;
        skipSpace(stop);
        p = stop;
        if (*p != ',' || k == wanted - 1)
            break;
        ++p;
    }
    skipSpace(p);
    return allowTrailing || *p == 0;
}

} // namespace Engine
