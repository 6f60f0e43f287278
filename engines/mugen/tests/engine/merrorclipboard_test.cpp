// The emulator's message rings, its log and the critical-error report.
#include "engine/flow/mgamesystem.h"
#include "engine/platform/mfile.h"
#include "engine/platform/msounds.h"
#include "engine/platform/msprites.h"
#include "engine/platform/mtextfile.h"
#include "engine/support/criticalerror.h"
#include "engine/support/merrorclipboard.h"
#include "engine/support/mlogger.h"
#include "engine/support/mmemory.h"
#include "support/gamefolder.h"
#include "support/nullemulator.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace {

// A ring is given back through its own release() and not with delete. unique_ptr skips the deleter
// when it holds null, so release() runs only on a ring that was made.
struct RingDeleter
{
    void operator()(Engine::MErrorClipboard* ring) const { ring->release(); }
};
using Ring = std::unique_ptr<Engine::MErrorClipboard, RingDeleter>;

// ADD_FAILURE marks the test as failed without leaving it, so a null ring still reaches the
// caller. That is why the tests follow this call with ASSERT_TRUE before they use the ring.
Ring makeRing(unsigned lines, unsigned width)
{
    Ring ring(Engine::MErrorClipboard::create(lines, width, true));
    if (!ring)
        ADD_FAILURE() << "the ring was not made";
    return ring;
}

// The string is one zero byte longer than the room told to dump(), so a text that fills the room
// still ends. Returning through c_str() cuts the result at the first zero byte. The tests pass -1
// as last when they expect everything the ring holds.
std::string dumped(const Engine::MErrorClipboard& ring, int last, unsigned room = 4096)
{
    std::string buffer(room + 1, '\0');
    ring.dump(last, &buffer[0], room);
    return buffer.c_str();
}

TEST(ErrorClipboard, WrapsLongLinesAndDropsTheOldest)
{
    Ring ring = makeRing(3, 5);
    ASSERT_TRUE(ring);
    // A width of 5 leaves four characters to a line, so eight characters become "abcd" and "efgh".
    // The dump shows the wrap as a newline that was never appended.
    ring->append("abcdefgh");
    EXPECT_EQ(dumped(*ring, -1), "abcd\nefgh");
    ring->append("\n");
    EXPECT_EQ(dumped(*ring, -1), "abcd\nefgh\n");
    // The first newline ended "efgh" and opened an empty third line. This one needs a fourth,
    // which a ring of three can hold only by dropping "abcd".
    ring->append("\n");
    EXPECT_EQ(dumped(*ring, -1), "efgh\n\n");
}

TEST(ErrorClipboard, KeepsEmptyLinesBetweenMessages)
{
    Ring ring = makeRing(4, 16);
    ASSERT_TRUE(ring);
    ring->append("a\n\nb");
    EXPECT_EQ(dumped(*ring, -1), "a\n\nb");
}

TEST(ErrorClipboard, DumpsTheLastLinesAcrossTheRingsEndWithinTheRoom)
{
    Ring ring = makeRing(25, 16);
    ASSERT_TRUE(ring);
    // Thirty messages make 31 lines, counting the empty one after the last newline. The ring keeps
    // 25 of them: the numbers 6 to 29 and the empty line.
    for (int i = 0; i < 30; ++i)
        ring->append((std::to_string(i) + "\n").c_str());
    // The current (empty) line and the 20 before it.
    std::string expected;
    for (int i = 10; i < 30; ++i)
        expected += std::to_string(i) + "\n";
    EXPECT_EQ(dumped(*ring, 20), expected);
    // The current line comes on top of the count asked for: three numbers and then the empty line,
    // which shows only as the closing newline.
    EXPECT_EQ(dumped(*ring, 3), "27\n28\n29\n");
    // The room counts the terminator: "10\n11\n" has six characters, so only the first five fit.
    // The cut is made at the oldest end's text onward, and the later lines are lost.
    EXPECT_EQ(dumped(*ring, 20, 6), "10\n11");

    Ring small = makeRing(25, 16);
    ASSERT_TRUE(small);
    small->append("1\n2\n3\n4\n5");
    // Asking for 20 lines of a ring that has five gives the five, with no empty lines put before
    // them.
    EXPECT_EQ(dumped(*small, 20), "1\n2\n3\n4\n5");

    // The dump starts on the terminator of "kept" with room for one byte. Anything but a zero
    // written there would lengthen the string and fail the comparison.
    char buffer[8] = "kept";
    ring->dump(-1, buffer + 4, 1);
    EXPECT_STREQ(buffer, "kept");
}

TEST(ErrorClipboard, ClearEmptiesTheRing)
{
    Ring ring = makeRing(3, 8);
    ASSERT_TRUE(ring);
    ring->append("one\ntwo");
    ring->clear();
    EXPECT_EQ(dumped(*ring, -1), "");
}

// The emulator object's side of a step: a thrown critical error becomes its exception.
class SteppingEmulator : public KVTest::NullEmulator
{
public:
    std::function<void()> step;

    // Only a const char* is turned into the exception signal; other thrown types pass through.
    // step must be set first, since calling an empty std::function throws std::bad_function_call,
    // which this handler does not catch.
    void stepFrame() override
    {
        try {
            step();
        } catch (const char* text) {
            emit exception(QString::fromLatin1(text));
        }
    }
};

// The engine reaches its emulator through a global pointer. It is aimed at the fixture's member
// for one test and cleared in TearDown, before that member is destroyed.
class EmulatorLog : public testing::Test
{
protected:
    void SetUp() override { Engine::g_emulator = &emulator; }
    void TearDown() override
    {
        Engine::g_emulator = nullptr;
        // The code and the text are globals that outlast a test. Left set, they would add their
        // lines to the report that the next critical error builds.
        Engine::g_errorCode = 0;
        Engine::g_lastError[0] = 0;
    }

    SteppingEmulator emulator;
};

TEST_F(EmulatorLog, SendsLeveledMessagesToTheRingAndTheEmulator)
{
    // A spy records only what is emitted after it is made, so it has to come before the call under
    // test.
    QSignalSpy output(&emulator, &KV::BasicDebugger::outputString);
    Engine::MLogger::log(3, "missing sprite %d,%d\n", 5, 1);
    ASSERT_EQ(output.count(), 1);
    EXPECT_EQ(output.at(0).at(0).toString(), QStringLiteral("missing sprite 5,1\n"));
    ASSERT_NE(Engine::MLogger::clipboard(), nullptr);
    EXPECT_NE(dumped(*Engine::MLogger::clipboard(), 1).find("missing sprite 5,1\n"), std::string::npos);

    Ring ring = makeRing(4, 64);
    ASSERT_TRUE(ring);
    Engine::MLogger::log(ring.get(), "%-4i: Warning\n", 7);
    // The typed null picks the overload that takes a ring. The count below stays at 1, so neither
    // a message to a given ring nor one to a null ring is sent to the emulator.
    Engine::MLogger::log(static_cast<Engine::MErrorClipboard*>(nullptr), "%s", "nowhere");
    EXPECT_EQ(output.count(), 1);
    EXPECT_EQ(dumped(*ring, -1), "7   : Warning\n");
}

TEST_F(EmulatorLog, ACriticalErrorReachesTheEmulatorsExceptionWithItsReport)
{
    QSignalSpy output(&emulator, &KV::BasicDebugger::outputString);
    QSignalSpy exceptions(&emulator, &KV::BasicDebugger::exception);
    emulator.step = [] { Engine::criticalError(); };
    emulator.stepFrame();
    ASSERT_EQ(exceptions.count(), 1);
    EXPECT_EQ(exceptions.at(0).at(0).toString(), QStringLiteral("Exit with an error.\n"));
    // A critical error sends two texts: the report, then the closing line. The same closing line
    // is what is thrown, and so what the exception signal carries.
    ASSERT_EQ(output.count(), 2);
    EXPECT_EQ(output.at(0).at(0).toString(), QStringLiteral("\nError detected.\n\n"));
    EXPECT_EQ(output.at(1).at(0).toString(), QStringLiteral("Exit with an error.\n"));

    // The next run is clean.
    emulator.step = [] {};
    emulator.stepFrame();
    EXPECT_EQ(exceptions.count(), 1);
}

TEST_F(EmulatorLog, TheReportNamesTheErrorCodeAndTheLastError)
{
    QSignalSpy output(&emulator, &KV::BasicDebugger::outputString);
    // Code 2 selects the "Can't init sound." sentence and the last error adds a line of its own.
    // Both stand before "Error detected." in the report.
    Engine::g_errorCode = 2;
    std::strcpy(Engine::g_lastError, "bad trigger");
    EXPECT_THROW(Engine::criticalError(), const char*);
    ASSERT_EQ(output.count(), 2);
    EXPECT_EQ(output.at(0).at(0).toString(),
              QStringLiteral("\nLibrary (built in) message: Can't init sound.\n\n"
                             "Library error message: bad trigger\n\nError detected.\n\n"));
}

TEST_F(EmulatorLog, TheReportOfARunningGameAddsItsErrorsAndTheLogsTail)
{
    QSignalSpy output(&emulator, &KV::BasicDebugger::outputString);
    FlowTest::BlockScope scope(QStringLiteral("/nowhere/"));
    Engine::MGameSystem::error("Can't find file %s\n", "kfm.def");
    Engine::MLogger::log(2, "%s", "last log line\n");
    const std::string head = "\nError detected.\n\nCan't find file kfm.def\n\nClipboard tail:\n";

    EXPECT_THROW(Engine::criticalError(), const char*);
    // The three outputs are the log line, the report and the closing line, so the report is at
    // index 1. The game's own error was not sent to the emulator when it was raised.
    ASSERT_EQ(output.count(), 3);
    const std::string report = output.at(1).at(0).toString().toStdString();
    EXPECT_EQ(report.substr(0, head.size()), head);
    // The log's clipboard is shared and can hold lines from before this test, so the tail is
    // searched and not compared whole.
    EXPECT_NE(report.find("last log line", head.size()), std::string::npos);

    // A game that keeps the log itself leaves it out.
    Ring log = makeRing(4, 64);
    scope.block().logRing = log.get();
    EXPECT_THROW(Engine::criticalError(), const char*);
    ASSERT_EQ(output.count(), 5);
    // The second report is at index 3. It still names the missing file, so reporting does not use
    // up the game's errors.
    EXPECT_EQ(output.at(3).at(0).toString().toStdString(), head);
    // The ring is declared after the scope and is therefore released first. Without this line the
    // block would be left pointing to a released ring.
    scope.block().logRing = nullptr;
}

TEST_F(EmulatorLog, TheOutOfMemoryCheckReportsIntoARunningGame)
{
    EXPECT_FALSE(Engine::MMemory::checkOutOfMemory());
    // The check reads the flag without clearing it: it answers true here and again inside the
    // scope, where there is also a game to take the message.
    Engine::g_outOfMemoryFlag = 1;
    EXPECT_TRUE(Engine::MMemory::checkOutOfMemory());
    {
        FlowTest::BlockScope scope(QStringLiteral("/nowhere/"));
        EXPECT_TRUE(Engine::MMemory::checkOutOfMemory());
        EXPECT_EQ(scope.errors(), "Out of memory!\n");
    }
    // This flag is not among those TearDown resets, so the test puts it back itself.
    Engine::g_outOfMemoryFlag = 0;
}

// The definition texts', the sound lists' and the sprite lists' messages reach a running
// game's error ring.
TEST(GameErrors, TheLoadersReportIntoTheErrorRing)
{
    FlowTest::BlockScope scope(QStringLiteral("/nowhere/"));
    // One text serves all three loaders. It has a [Files] section without a sprite parameter, and
    // neither list finds an entry in it, so each loader leaves one message.
    QByteArray bytes("[Files]\nsnd = x.snd\n");
    // The files are opened on the array's own data, so bytes is declared before them and outlives
    // them.
    const auto memory = [&bytes](Engine::MFile& file) { file.open(bytes.data(), std::size_t(bytes.size()), false); };

    Engine::MFile textFile;
    memory(textFile);
    std::unique_ptr<Engine::MTextFile, void (*)(Engine::MTextFile*)> text(Engine::MTextFile::create(),
                                                                           [](Engine::MTextFile* t) { t->release(); });
    ASSERT_TRUE(text->load(textFile, 0));
    ASSERT_TRUE(text->selectSection("files"));
    char value[16];
    EXPECT_FALSE(text->parameterValueAsQuotedString("sprite", value, sizeof value, true));

    Engine::MFile soundList;
    memory(soundList);
    unsigned status = 0;
    EXPECT_EQ(Engine::MSounds::fromFile(soundList, "", status), nullptr);

    Engine::MFile spriteList;
    memory(spriteList);
    EXPECT_EQ(Engine::MSprites::fromFile(&spriteList, "", nullptr, nullptr), nullptr);

    // The messages gather in the order of the calls, one to a line, which makes this a check of
    // order as well as of wording.
    EXPECT_EQ(scope.errors(), "Cannot find parameter: sprite\nNeed at least 1 sound\nNeed at least 1 sprite\n");
}

} // namespace
