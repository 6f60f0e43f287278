/*
 * Runs Lua snippets against a small animation document and checks that scripts read and edit the
 * same nodes as C++ code does. The fixture parses the text, hands its file to Lua as the global
 * `file` and keeps one Lua state for the whole test, so globals such as `list` or `frame` set by
 * one snippet are there for the next. Snippets expected to run go through value(), those expected
 * to fail through error(). Edits are checked in the document's lines and undone there. Handles
 * that Lua keeps across a re-parse must raise an error.
 */
#include "animation/airdocument.h"

#include "kv/script/luastate.h"
#include "kv/script/scriptclasses.h"

#include <gtest/gtest.h>

namespace {

// A Lua state with the core's classes and `air` as the global `air`.
struct AnimationScript : ::testing::Test
{
    explicit AnimationScript(const char* text = "[Begin Action 0]\n0,0, 0,0, 4, H, A\n"
                                                "Clsn1: 1\n  Clsn1[0] = 1, 2, 3, 4\n1,0, 0,0, 6\n")
        : air(QString::fromUtf8(text))
    {
        lua.openLibraries();
        KV::LuaTable kv = lua.globals().table("KV");
        KV::registerScriptClasses(kv);
        // Passed as the base class, so a snippet has to call asAnimations() before it can reach
        // the animations.
        lua.globals().set("file", static_cast<KV::ProjectFile*>(&air.animations()));
    }

    // Returns the first value of the snippet, or an invalid QVariant if it returns none. A failing
    // snippet is reported with its code and the Lua error, and the test goes on.
    QVariant value(const char* code)
    {
        const KV::LuaResult result = lua.run(code);
        EXPECT_TRUE(result.valid) << code << ": " << qPrintable(result.error);
        return result.values.value(0);
    }
    QString error(const char* code)
    {
        const KV::LuaResult result = lua.run(code);
        EXPECT_FALSE(result.valid) << code;
        return result.error;
    }
    QString line(int number) const { return air.document().findBlockByNumber(number).text(); }

    // Declared before the Lua state, so it is destroyed after it: the state never outlives the
    // document its handles point into.
    AirTest::AirDocument air;
    KV::LuaState lua;
};

TEST_F(AnimationScript, FramesShowTheirFieldsFlipsBlendAndBoxes)
{
    // No `local` here, so both names stay for the later snippets. at() and frameAt() count from 0,
    // while the `items` table below counts from 1 as Lua does.
    value("list = file:asAnimations() frame = list:at(0):frameAt(1)");
    EXPECT_TRUE(value("return file:asSprites() == nil and file:asSourceCode() == nil").toBool());
    EXPECT_EQ(value("return list.count").toInt(), 1);
    EXPECT_EQ(value("return #list.items[1].frames").toInt(), 2);
    EXPECT_EQ(value("return frame.delay").toInt(), 6);
    EXPECT_EQ(value("local first = list:at(0):frameAt(0) return first.flipFlags").toInt(), 1);
    EXPECT_EQ(value("local first = list:at(0):frameAt(0) return first.blendMode").toInt(), 1);
    EXPECT_EQ(value("local first = list:at(0):frameAt(0) return first.blend.mode").toInt(), 1);
    // The boxes stand below the first frame's line and belong to the second frame; a frame without
    // boxes gives nil, not an empty list.
    EXPECT_TRUE(value("return list:at(0):frameAt(0):attackBoxes() == nil").toBool());
    EXPECT_EQ(value("return frame:attackBoxes().count").toInt(), 1);
    EXPECT_EQ(value("return frame:attackBoxes().boxType").toInt(), 1);
    EXPECT_EQ(value("return frame:attackBoxes():at(0).lineNo").toInt(), 3);
    // A name the class doesn't offer to scripts reads as nil and raises no error.
    EXPECT_TRUE(value("return frame:attackBoxes().childCount == nil").toBool());
    EXPECT_EQ(value("return list:at(0):frameIndex(frame)").toInt(), 1);
    EXPECT_EQ(value("return list:at(0):frameIndex(nil)").toInt(), -1);
    EXPECT_EQ(value("return list.fileName").toString(), air.animations().fileName());
    EXPECT_TRUE(error("list.count = 3").contains(QStringLiteral("read-only")));
}

TEST_F(AnimationScript, EditsAreTheNodesOwnEachOneUndoStep)
{
    value("list = file:asAnimations()");
    const QString original = air.text();
    const struct
    {
        const char* code;
        int line;
        const char* text;
    } edits[] = {
        {"list:add(200)", 5, "[Begin Action 200]"},
        {"list:at(0):addFrame(5)", 5, "-1,0, 0,0, 5"},
        {"list:at(0):frameAt(0).flipFlags = KV.Flip.Both", 1, "0,0, 0,0, 4, HV, A"},
        {"list:at(0):frameAt(1).blend = KV.AnimationFrameBlend.new(KV.Mode.Addition, 1.0, 0.5)", 4,
         "1,0, 0,0, 6, , A1"},
    };
    for (const auto& edit : edits) {
        value(edit.code);
        EXPECT_EQ(line(edit.line), QString::fromUtf8(edit.text)) << edit.code << "\n" << qPrintable(air.text());
        air.document().undo();
        EXPECT_EQ(air.text(), original) << edit.code;
    }
}

TEST_F(AnimationScript, ABoxRectMovesTheBox)
{
    value("box = file:asAnimations():at(0):frameAt(1):attackBoxes():at(0)");
    // Writing the rect back must give the same four numbers, so reading and writing have to agree
    // on how the corners map to a rect.
    value("box.rect = box.rect");
    EXPECT_EQ(line(3), QStringLiteral("  Clsn1[0] = 1, 2, 3, 4"));
    EXPECT_TRUE(error("box.rect = 5").contains(QStringLiteral("HitBoxCode.rect")));
}

TEST_F(AnimationScript, AFrameHandleOutlivesItsReparsedLine)
{
    value("frame = file:asAnimations():at(0):frameAt(1)");
    EXPECT_EQ(value("return frame.delay").toInt(), 6);
    // The re-parse releases the frame; the next node takes its pool block.
    air.setText(QStringLiteral("[Begin Action 0]\n0,0, 0,0, 4\n2,0, 0,0, 9\n3,0, 0,0, 9\n"));
    EXPECT_TRUE(error("return frame.delay").contains(QStringLiteral("AnimationFrameCode.delay: the AnimationFrameCode object is gone")));
    EXPECT_TRUE(error("return frame.lineNo").contains(QStringLiteral("is gone")));
    // The write must fail like the reads do. The text check after it proves that the delay didn't
    // land in a line of the new text.
    EXPECT_TRUE(error("frame.delay = 1").contains(QStringLiteral("is gone")));
    EXPECT_EQ(air.text(), QStringLiteral("[Begin Action 0]\n0,0, 0,0, 4\n2,0, 0,0, 9\n3,0, 0,0, 9\n"));
}

TEST_F(AnimationScript, AnAnimationsCodeRoundTripsLineBreaksAndText)
{
    value("anim = file:asAnimations():at(0)");
    value("anim.code = '[Begin Action 0] ; caf\\xC3\\xA9 \\xE2\\x82\\xAC\\n0,0, 0,0, 3\\n1,0, 0,0, 3'");
    EXPECT_EQ(line(0), QStringLiteral("[Begin Action 0] ; caf") + QChar(0xE9) + QStringLiteral(" ") + QChar(0x20AC));
    // Fetched through `file` again, because writing the code has replaced the animation that
    // `anim` stood for.
    EXPECT_EQ(value("return file:asAnimations():at(0).frameCount").toInt(), 2);
    EXPECT_TRUE(value("return file:asAnimations():at(0).code:find('; caf\\xC3\\xA9 \\xE2\\x82\\xAC\\n0,0', 1, true) ~= nil")
                    .toBool());
    // Writing the code re-parses the animation: the old handle is gone, the new one reads the same.
    EXPECT_TRUE(value("local a = file:asAnimations():at(0) local code = a.code a.code = code "
                      "return not pcall(function() return a.code end) and file:asAnimations():at(0).code == code")
                    .toBool());
    EXPECT_EQ(line(2), QStringLiteral("1,0, 0,0, 3"));
}

} // namespace
