/*
 * Routes the engine's global state bindings into storage that a test can read, and compiles and
 * runs single expressions against it. The hooks share one file-level log and one pointer, so only
 * the newest Capture receives warnings and assignments. Its end resets the bindings and clears the
 * pointer, while the log stays until the next Capture empties it.
 */
#include "states/statetestsupport.h"

#include "engine/states/expressioncompiler.h"
#include "engine/states/mstatebindings.h"

#include <gtest/gtest.h>

#include <cstring>

namespace StateTest {

namespace {

Capture* s_capture = nullptr;
std::string s_errors;

void captureError(const char* text) { s_errors += text; }

void captureWarning(const Engine::MInstructionScope::ExecContext&, const char* message)
{
    if (s_capture)
        s_capture->warnings.emplace_back(message);
}

void captureAssignment(const Engine::MInstructionScope::ExecContext&, int op, int index, Engine::MInstructionValue value)
{
    if (s_capture)
        s_capture->assigned[{op, index}] = value.i;
}

int gameVariables(bool floats) { return floats ? 10 : 20; }

} // namespace

int Context::commandNumber(const char* label) const
{
    for (std::size_t i = 0; i < commands.size(); ++i) {
        // Labels match by exact case, and the first of two equal ones wins.
        if (commands[i] == label)
            return int(i);
    }
    return -1;
}

Capture::Capture()
{
    s_capture = this;
    s_errors.clear();
    Engine::g_stateBindings.error = captureError;
    Engine::g_stateBindings.assignVariable = captureAssignment;
    Engine::g_stateBindings.gameVariableCount = gameVariables;
}

Capture::~Capture()
{
    // This also undoes hooks that a test set itself, such as gameType.
    Engine::g_stateBindings = Engine::MStateBindings();
    s_capture = nullptr;
}

std::string Capture::errors() const { return s_errors; }

Engine::MInstructionScope::ExecContext Capture::context(bool player)
{
    return {this, static_cast<unsigned char>(player ? 1 : 0), captureWarning};
}

Value evaluate(const char* text, Capture& capture, unsigned version, bool player)
{
    Context info(version);
    Engine::MInstructionScope scope = Engine::MInstructionScope::ofInt(-1);
    Value value{Engine::MInstructionScope::None, 0, 0.0f};
    if (!Engine::parseExpressionScope(&info, text, scope, nullptr, Engine::ExpressionAny)) {
        // Marks the test as failed without stopping it; the caller gets None.
        ADD_FAILURE() << "does not compile: " << text;
        return value;
    }
    value.result = scope.execute(capture.context(player), value.i, value.f, nullptr);
    scope.destroy();
    return value;
}

} // namespace StateTest
