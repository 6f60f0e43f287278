#include "managers/scripting/scriptmanager.h"

#include "kv/engineapi/debugger.h"
#include "kv/engineapi/emulator.h"
#include "kv/engineapi/variable.h"
#include "kv/models/organizableobject.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLayout>
#include <QPointer>
#include <QTimer>
#include <QWizardPage>

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace {

// A list of numbers that counts the moves it is asked for.
class Numbers : public KV::OrganizableObject
{
public:
    explicit Numbers(QList<int> values) : items(std::move(values)) {}

    // The list is flat: only the invalid parent, the root, has rows.
    int rowCount(const QModelIndex& parent = QModelIndex()) const override { return parent.isValid() ? 0 : items.size(); }
    // The role is ignored, and a row outside the list reads as 0.
    QVariant data(const QModelIndex& index, int) const override { return items.value(index.row()); }
    void move(unsigned from, unsigned to) override
    {
        ++moves;
        // The second index is the item's place after the move: 4 to 0 turns 5 4 3 2 1 into 1 5 4 3
        // 2.
        items.move(int(from), int(to));
    }
    // Counts batches, so a test can tell one batch around all moves from one batch per move.
    void beginChange() override { ++batches; }
    void endChange() override {}
    void remove(unsigned index) override { items.removeAt(int(index)); }
    // Negative when the left item is smaller. Both indexes must lie within the list, as at() does
    // not allow for others.
    int compare(unsigned left, unsigned right) const override { return items.at(int(left)) - items.at(int(right)); }

    QList<int> items;
    int moves = 0;
    int batches = 0;
};

// A watched value of a test debuggee that refuses negative numbers.
class TestVariable : public KV::Variable
{
public:
    using KV::Variable::Variable;

    QString name() const override { return QStringLiteral("life"); }
    QVariant value() const override { return current; }
    bool setValue(const QVariant& value) override
    {
        // A refused value leaves current as it was. Zero is accepted, and so is a value that is no
        // number, since toInt() makes it 0.
        if (value.toInt() < 0)
            return false;
        current = value.toInt();
        return true;
    }

    int current = 1000;
};

// Counts the calls scripts make; no debuggee behind it.
template <class Base>
class TestDebugger : public Base
{
public:
    KV::Variable* variable(const QString& name) const override
    {
        // life is tested first because the variable may have been deleted. An unknown name gives
        // null, which a script sees as nil.
        return life && name == life->name() ? life.data() : nullptr;
    }
    KV::VariablesModel* liveVariables() const override { return nullptr; }
    QList<KV::BasicDebugger::StackPointer> dumpStack() override { return {}; }
    bool addBreakpoint(KV::BasicDebugger::Breakpoint*) override { return false; }
    bool removeBreakpoint(KV::BasicDebugger::Breakpoint*) override { return true; }
    bool currentCode(QString&, unsigned&) const override { return false; }
    // Each step adds its word and a space to calls, so one string comparison checks both which
    // calls arrived and their order.
    void stepOver() override { calls += QLatin1String("over "); }
    void stepInto() override { calls += QLatin1String("into "); }
    void stepOut() override { calls += QLatin1String("out "); }
    void stepFrame() override { calls += QLatin1String("frame "); }
    void stop() override { calls += QLatin1String("stop "); }

    // The QPointer turns null when a test deletes the variable, so variable() then finds nothing
    // instead of using a dead object.
    QPointer<TestVariable> life = new TestVariable(this);
    QString calls;
};

// Logs starts and gives fixed answers to the emulator's questions, so a test knows what a script
// must read.
class TestEmulator : public TestDebugger<KV::Emulator>
{
public:
    unsigned frameRate() const override { return 60; }
    bool canRun(int projectType) override { return projectType == 2; }
    bool start(const KV::Project* project) override
    {
        // A script's nil arrives as a null project; it gets a word of its own in the log and the
        // start fails.
        calls += QLatin1String(project ? "start " : "start-none ");
        return project != nullptr;
    }
    bool frameEnded() const override { return true; }
    KV::GraphicsRendererBase* renderer() const override { return nullptr; }
};

// The same recorder on the other base, whose start() takes a program with its arguments instead of
// a project.
class TestExternalDebugger : public TestDebugger<KV::Debugger>
{
public:
    bool start(const QString& program, const QStringList& arguments) override
    {
        // Logged as a call, such as "game(a,b) ", or "game() " for an empty argument list.
        calls += program + QLatin1Char('(') + arguments.join(QLatin1Char(',')) + QLatin1String(") ");
        return true;
    }
    void interrupt() override { calls += QLatin1String("interrupt "); }
    void resume() override { calls += QLatin1String("resume "); }
};

// A state as tool scripts get it: the Qt widget API and the core's classes.
struct ToolScript : ::testing::Test
{
    // Runs a chunk that must succeed and gives its first result. A chunk that returns nothing
    // gives an invalid QVariant. A failure is reported with the code and Lua's message, but the
    // test goes on.
    QVariant value(const char* code)
    {
        const KV::LuaResult result = script.state().run(code);
        EXPECT_TRUE(result.valid) << code << ": " << qPrintable(result.error);
        return result.values.value(0);
    }
    // The counterpart for a chunk that must fail: a successful run is the test failure, and the
    // message is returned for the caller to search.
    QString error(const char* code)
    {
        const KV::LuaResult result = script.state().run(code);
        EXPECT_FALSE(result.valid) << code;
        return result.error;
    }

    KVS::Script script{KVS::Script::QtBindings | KVS::Script::CoreBindings};
};

// The tables of values and enumerations, as they hold under any locale.
void checkValuesAndTables(ToolScript& test)
{
    // Each entry is a whole chunk returning true; literals without a comma between them join into
    // one chunk. A single number is split into colour bytes, so 0x102030 gives 16, 32 and 48, and
    // the top byte of 0x80102030 is alpha 128. Parts wrap at 256: 256 becomes 0, -1 becomes 255
    // and 300 becomes 44.
    const char* const truths[] = {
        "local c = KV.RGB.new(0x102030) return c.red == 16 and c.green == 32 and c.blue == 48",
        "local c = KV.RGB.new(256, -1, 3) return c.r == 0 and c.g == 255 and c.b == 3",
        "local c = KV.RGB:new() return c.red == 0 and c.green == 0 and c.blue == 0",
        "local c = KV.RGB.new() c.red = 300 return c.red == 44",
        "return KV.RGBA.new(KV.RGB.new(1, 2, 3)) ~= KV.RGB.new(1, 2, 3)",
        "return KV.RGBA.new(KV.RGB.new(1, 2, 3)).alpha == 255 and KV.RGBA.new(0x80102030).alpha == 128",
        "return KV.RGBA.new(KV.RGB.new(1, 2, 3)):toRGB() == KV.RGB.new(1, 2, 3)",
        "return KV.MoveOperation.EndOfLine == 15 and KV.MoveOperation.StartOfLine == 3",
        "return KV.Filter.NoFilter == -1 and KV.SortFlag.NoSort == -1",
        "return KV.OpenFlags.ReadWrite == (KV.OpenFlags.ReadOnly | KV.OpenFlags.WriteOnly)",
        "return tostring((KV.Filters.new() | KV.Filter.Dirs) | KV.Filter.Files) == '3'",
        "return KV.Filters.new() | 3 == KV.Filters.new() | 3 and KV.Filters.new() ~= KV.SortFlags.new()",
        "return KV.ValueType.Bool == nil and KV.ValueType.File == 5 and KV.NodeType.Root == 1 and KV.BoxType == nil",
        "return KV.Type.Attack == 1 and KV.Type.Root == nil",
        "return KV.FileType.Scripts == 4 and KV.PaletteMode.SwapPalette == 3 and KV.Flip.Both == 3",
        "local n = 0 for _ in pairs(KV.MoveOperation) do n = n + 1 end return n == 0",
        "local list = KV.StringList.new() return #list == 0 and list[1] == nil",
        "local list = KV.Archive.instance('/x/kfm.def', true):entries('/', KV.StringList.new(), "
        "KV.Filters.new() | KV.Filter.Dirs, KV.SortFlags.new()) return #list > 0 and list[1] == nil",
        "return KV.ImageProperties.new().format == 3",
        "local a = KV.Archive.instance('/x/kfm.def', true) return a == KV.Archive.instance('/y.z/kfm') and a.name == ''",
        "return KV.AnimationFrameBlend.new().source == 1.0 and KV.AnimationFrameBlend.new(1, 1.0, 0.5).destination == 0.5",
    };
    for (const char* truth : truths)
        EXPECT_TRUE(test.value(truth).toBool()) << truth;

    // Chunks that must fail, each with a piece of the message that has to name the class or the
    // rule it broke.
    const struct
    {
        const char* code;
        const char* error;
    } failures[] = {
        {"KV.RGB.new(1.5, 2, 3)", "RGB.new: no overload"},
        {"KV.RGB.new(255.0)", "RGB.new: no overload"},
        {"KV.Archive.new()", "Archive has no constructor"},
        {"KV.ValueCode.new()", "ValueCode has no constructor"},
        {"KV.CodeCursor.new()", "CodeCursor has no constructor"},
        {"KV.ImageProperties.new(1)", "ImageProperties.new: no overload"},
        {"KV.AnimationFrameBlend.new(1, 2)", "AnimationFrameBlend.new: no overload"},
        {"KV.OpenFlags.ReadOnly = 5", "read-only"},
        {"for _ in pairs(KV.RGB.new()) do end", "RGB cannot be iterated with pairs"},
        {"KV.RGB.new().alpha = 1", "RGB has no member 'alpha'"},
    };
    for (const auto& failure : failures)
        EXPECT_TRUE(test.error(failure.code).contains(QLatin1String(failure.error))) << failure.code;
    // The refused assignment in the table above must also have left the constant unchanged.
    EXPECT_EQ(test.value("return KV.OpenFlags.ReadOnly").toInt(), 1);
}

TEST_F(ToolScript, CoreValuesAndTablesUnderTheCAndAUtf8Locale)
{
    // Copied into a string because a later setlocale() call may overwrite the text its pointer
    // refers to.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    for (const char* locale : {"C", "C.UTF-8"}) {
        SCOPED_TRACE(locale);
        // setlocale() returns null for a locale the system does not have.
        ASSERT_TRUE(std::setlocale(LC_ALL, locale)) << locale;
        checkValuesAndTables(*this);
        // Lua formats and reads numbers through the C library, whose decimal sign follows the
        // locale; both locales here use a point.
        EXPECT_TRUE(value("return tostring(1.5) == '1.5' and tonumber('2.5') == 2.5").toBool());
    }
    // The locale belongs to the whole process, so later tests would otherwise inherit the last one
    // tried.
    std::setlocale(LC_ALL, before.c_str());
}

TEST_F(ToolScript, OrganizableListsOrderAndCompareWithinTheList)
{
    Numbers numbers({5, 4, 3, 2, 1});
    // The cast hands the script the list as its base class.
    script.state().globals().set("list", static_cast<KV::OrganizableObject*>(&numbers));
    value("list:autoOrganize()");
    EXPECT_EQ(numbers.items, (QList<int>{1, 2, 3, 4, 5}));
    // Four is the least possible: no two items of the reversed list are in order, so only one of
    // the five can stay put.
    EXPECT_EQ(numbers.moves, 4);
    EXPECT_EQ(numbers.batches, 1);
    value("list:autoOrganize()");
    EXPECT_EQ(numbers.moves, 4) << "an ordered list is left as it is";
    // The list is ordered by now, so this compares 1 with 5 and gives -4.
    EXPECT_LT(value("return list:compare(0, 4)").toInt(), 0);
    // Valid indexes are 0 to 4. Either side may be the wrong one, and -1 must be refused before it
    // becomes a huge unsigned number.
    for (const char* code : {"return list:compare(0, 5)", "return list:compare(5, 0)", "return list:compare(-1, 0)"})
        EXPECT_TRUE(error(code).contains(QStringLiteral("Organizable.compare: index"))) << code;
}

TEST_F(ToolScript, DebuggersStepAndWatchThroughTheirBases)
{
    TestEmulator emulator;
    TestExternalDebugger external;
    script.state().globals().set("emu", static_cast<KV::Emulator*>(&emulator));
    script.state().globals().set("ext", static_cast<KV::Debugger*>(&external));

    // The two literals join without a space, which Lua accepts because the closing bracket ends
    // the call.
    value("emu:stepOver() emu:stepInto() emu:stepOut() emu:stepFrame() emu:start(nil) emu:stop()"
          "emu.liveUpdateRate = 3");
    EXPECT_EQ(emulator.calls, QStringLiteral("over into out frame start-none stop "));
    EXPECT_EQ(emulator.liveUpdateRate(), 3u);
    EXPECT_TRUE(value("return emu:canRun(2) and not emu:canRun(1) and emu.frameEnded").toBool());

    value("ext:start('game', KV.StringList.new()) ext:interrupt() ext:resume() ext:stepFrame()");
    // The empty string list leaves nothing between the brackets.
    EXPECT_EQ(external.calls, QStringLiteral("game() interrupt resume frame "));

    // Values cross as opaque values: a script reads one and writes it back.
    EXPECT_EQ(value("local v = emu:variable('life') return v.name").toString(), QStringLiteral("life"));
    // The script saves 40, the value is then changed to 7 from C++, and writing the saved value
    // back must bring 40 again.
    emulator.life->current = 40;
    value("kept = emu:variable('life') saved = kept.value");
    emulator.life->current = 7;
    // The assignment runs before the return, so this one chunk both writes the value and checks
    // that an unknown name is nil.
    EXPECT_TRUE(value("kept.value = saved return emu:variable('none') == nil").toBool());
    EXPECT_EQ(emulator.life->current, 40);

    // Unknown members are refused on assignment, so a misspelt name does not silently become a new
    // field.
    const struct
    {
        const char* code;
        const char* error;
    } failures[] = {
        {"emu.speed = 2", "Emulator has no member 'speed'"},
        {"ext.frameEnded = true", "Debugger has no member 'frameEnded'"},
        {"for _ in pairs(emu) do end", "Emulator cannot be iterated with pairs"},
    };
    for (const auto& failure : failures)
        EXPECT_TRUE(error(failure.code).contains(QLatin1String(failure.error))) << failure.code;

    // The debuggee's value went away while the script kept its handle.
    delete emulator.life.data();
    EXPECT_TRUE(error("return kept.value").contains(QLatin1String("Variable.value"))) << "a dead handle names its member";
}

TEST_F(ToolScript, AWizardIsAnsweredAndReadBack)
{
    value("wizard = KV.wizard() page = KV.wizardPage() check = KV.checkBox('Yes', page)"
          "grid = KV.gridLayout(page) grid:addWidget(check, 0, 0) wizard:addPage(page) wizard.windowTitle = 'T'");
    // exec() blocks until the dialog closes, so the answer is queued beforehand and runs inside
    // the dialog's own event loop.
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        // The check box is found as a descendant of the wizard, which works because its page was
        // added to it.
        dialog->findChild<QCheckBox*>()->setChecked(true);
        // Ends exec() with QDialog::Accepted, the 1 expected below.
        dialog->accept();
    });
    EXPECT_EQ(value("return wizard:exec()").toInt(), 1);
    // The closed wizard's widgets still exist, so a script can read the answers after exec().
    EXPECT_TRUE(value("return check.checked").toBool());
    EXPECT_EQ(value("return wizard.windowTitle").toString(), QStringLiteral("T"));
}

TEST_F(ToolScript, WidgetMembersCheckTheirArguments)
{
    // Indexes count from 0, so 1 selects 'Two' with its data 't'.
    value("box = KV.comboBox() box:addItem('One') box:addItem('Two', 't') box.currentIndex = 1");
    EXPECT_EQ(value("return box.currentData").toString(), QStringLiteral("t"));
    EXPECT_EQ(value("return box.currentText").toString(), QStringLiteral("Two"));
    EXPECT_TRUE(error("box.currentData = 'x'").contains(QStringLiteral("read-only")));
    EXPECT_EQ(value("return box.currentData").toString(), QStringLiteral("t"));

    value("page = KV.wizardPage() grid = KV.gridLayout(page) check = KV.checkBox('c')");
    // A row without a column, and below a row span without a column span, match no overload; the
    // spans come as a pair.
    EXPECT_TRUE(error("grid:addWidget(check, 0)").contains(QStringLiteral("GridLayout.addWidget: no overload")));
    EXPECT_TRUE(error("grid:addWidget(check, 0, 0, 1)").contains(QStringLiteral("no overload")));
    QWizardPage* page = nullptr;
    // The page was made without a parent, so it is in the destroyer's list; the loop keeps the
    // first wizard page it meets.
    for (QObject* object : qAsConst(script.destroyer()->list))
        page = page ? page : qobject_cast<QWizardPage*>(object);
    ASSERT_TRUE(page && page->layout());
    // The two refused calls must not have added the widget before they failed.
    EXPECT_EQ(page->layout()->count(), 0);
    value("grid:addWidget(check, 0, 0, 1, 2)");
    EXPECT_EQ(page->layout()->count(), 1);
}

TEST_F(ToolScript, TextCrossesAsUtf8)
{
    // The doubled backslashes pass the escapes on to Lua, which turns them into the UTF-8 bytes of
    // "café €".
    value("page = KV.wizardPage() page.windowTitle = 'caf\\xC3\\xA9 \\xE2\\x82\\xAC'");
    // Lua compares strings byte by byte, so the text must come back from Qt as exactly the same
    // UTF-8.
    EXPECT_TRUE(value("return page.windowTitle == 'caf\\xC3\\xA9 \\xE2\\x82\\xAC'").toBool());
    EXPECT_TRUE(value("return KV.translate('\\xE2\\x82\\xAC') == '\\xE2\\x82\\xAC'").toBool());
}

TEST_F(ToolScript, AWidgetItsParentDeletedIsGone)
{
    value("page = KV.wizardPage() check = KV.checkBox('c', page)");
    // The page is the first entry because it was the first widget made without a parent.
    auto* page = qobject_cast<QWizardPage*>(script.destroyer()->list.value(0));
    ASSERT_TRUE(page);
    // Qt deletes children with their parent, so the check box goes too while the script still
    // holds handles to both.
    delete page;
    EXPECT_TRUE(error("return check.checked").contains(QStringLiteral("CheckBox.checked: the CheckBox object is gone")));
    EXPECT_TRUE(error("return page.title").contains(QStringLiteral("is gone")));
}

TEST(ToolScripts, ParentlessWidgetsGoAtTheRunsEnd)
{
    // Declared outside the block so that it outlives the script and can tell whether the widget
    // did.
    QPointer<QObject> kept;
    {
        KVS::Script script{KVS::Script::QtBindings | KVS::Script::CoreBindings};
        ASSERT_TRUE(script.state().run("box = KV.comboBox()").valid);
        ASSERT_EQ(script.destroyer()->list.size(), 1);
        kept = script.destroyer()->list.first();
    }
    // No event loop runs in between, so the widget must be deleted by the time the script's
    // destructor has finished.
    EXPECT_TRUE(kept.isNull());
}

} // namespace
