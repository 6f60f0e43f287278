/*
 * Runs the throw script on a small Throw record and checks both the state code it returns and how
 * script results and failures are reported. The shipped script's output is passed to the engine's
 * state parser, which must have no complaints. The remaining tests replace the script with
 * one-line programs, or name a file that does not exist, to pin down the conversion of return
 * values and the error texts.
 */
#include "twoplayer/throw.h"
#include "twoplayer/throwscript.h"

#include "support/enginedocument.h"
#include "support/kvtest.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

void writeScript(const QString& path, const char* code)
{
    QFile file(path);
    // The cases reuse one path, so each must replace the previous script completely.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(code);
}

QString shippedScript()
{
    return KVTest::sourcePath(QStringLiteral("engines/mugen/scripts/common/Throw.lua"));
}

Throw smallThrow(int binds)
{
    Throw t;
    t.stateDef = 800;
    t.startAnimation = 800;
    t.throwingAnimation = 810;
    t.thrownAnimation = 820;
    t.xVelocity = -4;
    t.yVelocity = -6;
    // Every bind differs in all its fields: three of them give (75, 0, -1), (64.5, -2, 0) and (54,
    // -4, 1).
    for (int i = 0; i < binds; ++i)
        t.binds << Bind{75.0 - 10.5 * i, -2.0 * i, i - 1};
    return t;
}

TEST(ThrowScript, WritesStatesTheParserTakes)
{
    // With no binds the script must still write four valid states, only without a TargetBind.
    for (int binds : {3, 0}) {
        SCOPED_TRACE(binds);
        const KV::LuaResult result = ThrowScript::run(shippedScript(), smallThrow(binds));
        ASSERT_TRUE(result.valid) << qPrintable(result.error);
        const QString text = result.values.value(0).toString();
        EngineDocument document(MCodeFile::StateFile);
        document.fromString(text);
        EXPECT_EQ(document.messages(), QStringList()) << qPrintable(text);
        for (const char* state : {"[Statedef 800]", "[Statedef 801]", "[Statedef 802]", "[Statedef 803]",
                                  "velset = -4, -6", "value = 820"})
            EXPECT_TRUE(text.contains(QLatin1String(state))) << state;
        EXPECT_EQ(text.count(QStringLiteral("type = TargetBind")), binds);
    }
    const QString text = ThrowScript::run(shippedScript(), smallThrow(3)).values.value(0).toString();
    // Elements are numbered from 1 in the output, so the third bind belongs to element 3, and the
    // first bind's priority of -1 to element 1.
    EXPECT_TRUE(text.contains(QStringLiteral("trigger1 = AnimElemNo(0) = 3\npos = 54, -4\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("pos = 64.5, -2\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("trigger1 = EnemyNear, AnimElemNo(0) = 1\nvalue = -1\n")));
}

struct ScriptCase
{
    const char* name;
    const char* code;
    bool valid;
    const char* text;
};

// Success always yields exactly one string, even when the script returns a table or nothing. Lua
// counts from 1, so binds[2] is the second bind with x 64.5. For failures the text is only a part
// that the error must contain.
const ScriptCase scriptCases[] = {
    {"a number is its text", "return 3", true, "3"},
    {"a table is empty text", "return {}", true, ""},
    {"nothing is empty text", "", true, ""},
    {"globals reach the script", "return info.BindCount .. ':' .. binds[2].X", true, "3:64.5"},
    {"no io library", "return io.open('x')", false, "attempt to index a nil value"},
    {"a runtime error has its traceback", "error('no')", false, "stack traceback:"},
    {"a syntax error", "return (", false, "Throw.lua:1:"},
};

TEST(ThrowScript, ResultsAndErrors)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Throw.lua"));
    for (const ScriptCase& c : scriptCases) {
        SCOPED_TRACE(c.name);
        writeScript(path, c.code);
        const KV::LuaResult result = ThrowScript::run(path, smallThrow(3));
        EXPECT_EQ(result.valid, c.valid);
        if (c.valid)
            EXPECT_EQ(result.values, QVariantList{QString::fromLatin1(c.text)});
        else
            EXPECT_TRUE(result.error.contains(QLatin1String(c.text))) << qPrintable(result.error);
    }
}

TEST(ThrowScript, AMissingScriptIsAnErrorNamingIt)
{
    const KV::LuaResult result = ThrowScript::run(QStringLiteral("/nonexistent/Throw.lua"), smallThrow(1));
    EXPECT_FALSE(result.valid);
    EXPECT_TRUE(result.error.contains(QStringLiteral("/nonexistent/Throw.lua")));
}

} // namespace
