// The emulator's input: key indices, the remap onto the built-in layout, the rings, the
// feeding of command buffers and the key names.
#include "engine/platform/mcommandbuffer.h"
#include "engine/platform/minputsystem.h"

#include <QKeyEvent>

#include <gtest/gtest.h>

namespace {

using Engine::MInputSystem;

// This is the value of Qt::Key_Up.
constexpr int UpArrow = 0x01000013;

class EmulatorInput : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(MInputSystem::initKeyboard());
        // Player 1 plays with the arrows for up and right and with J for a; player 2 as built in.
        Engine::MPlayerKeys keys[2] = {};
        // The first entry of each built-in row is skipped, so slot n of that table is found at
        // keys[n - 1] here.
        for (int slot = 1; slot <= 11; ++slot) {
            keys[0].keys[slot - 1] = Engine::c_playerKeys[0][slot];
            keys[1].keys[slot - 1] = Engine::c_playerKeys[1][slot];
        }
        keys[0].keys[0] = UpArrow;
        keys[0].keys[4] = 'J';
        keys[1].keys[0] = 0;
        keys[1].keys[1] = 'K';
        ASSERT_TRUE(MInputSystem::reInitInput(keys, 2));
        // The keyboard ring is emptied so that a test reads only its own events. A return of 0
        // means that nothing is left.
        while (MInputSystem::consumeKeyboardInput())
            ;
    }
    void TearDown() override
    {
        MInputSystem::release();
        MInputSystem::releaseKeyboard();
        Engine::g_paused = 0;
    }

    // Type 1 is a press and type 2 a release.
    static void press(int key, bool pressed = true) { MInputSystem::processEvent({pressed ? 1 : 2, key, 0, 0, false}); }
};

TEST(EmulatorKeys, IndexesHostKeyCodes)
{
    struct Case
    {
        int key;
        unsigned index;
    };
    // Plain codes keep their value and special ones count from 256, up to 0x60. Anything else, 0
    // included, gives 640. The top bit marks a release and adds 0x1000, but never to 640.
    const Case cases[] = {{'A', 65},          {0, 640},         {UpArrow, 256 + 0x13}, {0x01000060, 256 + 96}, {0x01000061, 640},
                          {0x20AC, 640},      {int('A' | 0x80000000u), 65 + 0x1000}, {int(0x80000000u), 640}};
    for (const Case& c : cases)
        EXPECT_EQ(MInputSystem::keyboardKeyIndex(c.key), c.index) << std::hex << c.key;
    EXPECT_EQ(Engine::keyFromSDL(273), UpArrow);
    EXPECT_EQ(Engine::keyFromSDL(97), 'A');
    EXPECT_EQ(Engine::keyFromSDL(304), 0x01000020);
    // A number without a match becomes Qt::Key_unknown.
    EXPECT_EQ(Engine::keyFromSDL(400), 0x01FFFFFF);
    EXPECT_STREQ(Engine::keyName(UpArrow), "Up");
    EXPECT_EQ(Engine::keyFromName("Up"), UpArrow);
    EXPECT_EQ(Engine::keyFromName(""), 0);
    EXPECT_STREQ(Engine::c_joyKeyNames[26], "DPadDown");
    EXPECT_EQ(Engine::c_joyKeyNames[27], nullptr);
}

TEST_F(EmulatorInput, RemapsConfiguredKeysOntoTheBuiltInLayout)
{
    press(UpArrow);
    // Key states are kept under the built-in keys. The up arrow stands in player 1's slot 1, whose
    // built-in key is W, code 87, so it is W that is down.
    EXPECT_TRUE(MInputSystem::isKeyDown('W'));
    ASSERT_TRUE(MInputSystem::hasInput());
    EXPECT_EQ(MInputSystem::consumeInput(), 87u);
    press(UpArrow, false);
    EXPECT_FALSE(MInputSystem::isKeyDown('W'));
    EXPECT_EQ(MInputSystem::consumeInput(), 87u + 0x1000);
    EXPECT_FALSE(MInputSystem::hasInput());

    // A key nobody configured reaches the menus' ring only.
    press('Q');
    // This ring keeps the host's codes as they came, without the remap, and marks a release with
    // the top bit instead of 0x1000.
    EXPECT_EQ(MInputSystem::consumeKeyboardInput(), unsigned(UpArrow));
    EXPECT_EQ(MInputSystem::consumeKeyboardInput(), unsigned(UpArrow) | 0x80000000u);
    EXPECT_EQ(MInputSystem::consumeKeyboardInput(), unsigned('Q'));
    EXPECT_FALSE(MInputSystem::isKeyDown('Q'));
    EXPECT_FALSE(MInputSystem::hasInput());
    press('Q', false);
}

// Code 0 and an unknown key both give index 640. If an empty slot were entered in the remap,
// unknown keys would press that slot's built-in key.
TEST_F(EmulatorInput, UnknownKeysDoNotActAsAKeyOfCodeZero)
{
    // Player 2's slot 1 has no key: the unknown index must stay unmapped.
    press(0x01000061);
    EXPECT_FALSE(MInputSystem::isKeyDown(UpArrow));
    EXPECT_FALSE(MInputSystem::hasInput());
    press(0x01000061, false);
}

TEST_F(EmulatorInput, DropsAutoRepeatedEvents)
{
    const QKeyEvent repeated(QEvent::KeyRelease, Qt::Key_J, Qt::NoModifier, QString(), true);
    const Engine::QtInputEvent event = MInputSystem::keyEvent(repeated);
    EXPECT_TRUE(event.autoRepeat);
    EXPECT_EQ(event.type, 2);
    press('J');
    // The repeated release is ignored and J, seen as F, stays down until the real release arrives.
    MInputSystem::processEvent(event);
    EXPECT_TRUE(MInputSystem::isKeyDown('F'));
    press('J', false);
    EXPECT_FALSE(MInputSystem::isKeyDown('F'));
}

TEST_F(EmulatorInput, PauseTogglesOnPressesOnly)
{
    // This is Qt::Key_Pause.
    press(0x01000008);
    EXPECT_EQ(Engine::g_paused, 1);
    press(0x01000008, false);
    EXPECT_EQ(Engine::g_paused, 1);
    press(0x01000008);
    EXPECT_EQ(Engine::g_paused, 0);
}

TEST_F(EmulatorInput, TheKeyboardRingDropsItsOldestEntries)
{
    for (int i = 0; i < 300; ++i)
        press('0' + i % 10, i % 2 == 0);
    unsigned count = 0;
    unsigned first = 0;
    while (const unsigned entry = MInputSystem::consumeKeyboardInput()) {
        if (count++ == 0)
            first = entry;
    }
    EXPECT_EQ(count, 255u);
    // Of 300 events the newest 255 remain, so the oldest is number 45: digit 5 and, as 45 is odd,
    // a release with the top bit set.
    EXPECT_EQ(first, unsigned('0' + 45 % 10) | 0x80000000u);
}

TEST_F(EmulatorInput, FeedsCommandBuffersFacingEitherWay)
{
    Engine::MCommandBuffer buffer;
    buffer.updateFacing(true);
    press('D');
    MInputSystem::updateCommandBuffer(buffer, Engine::c_playerKeys[0]);
    EXPECT_EQ(buffer.consumeKey(), 4u + 0x20);
    press('D', false);
    press('A');
    // Both events waited for this one call and come out in the order they happened. D is slot 4
    // and A slot 2, and a release adds 0x10 to the code: 0x34, then 0x22.
    MInputSystem::updateCommandBuffer(buffer, Engine::c_playerKeys[0]);
    EXPECT_EQ(buffer.consumeKey(), 4u + 0x30);
    EXPECT_EQ(buffer.consumeKey(), 2u + 0x20);
    EXPECT_EQ(buffer.consumeKey(), 0u);
    press('A', false);
}

TEST_F(EmulatorInput, FindsThePlayerAndSlotOfAnInputEvent)
{
    // Row 9 is outside the table, so the checks can tell that the call writes row. It does so even
    // when it returns 0, as for the release below.
    unsigned row = 9;
    EXPECT_EQ(MInputSystem::keyButtonFromInputKey(Engine::c_playerKeys, 2, MInputSystem::keyboardKeyIndex('4'), row), 16u);
    EXPECT_EQ(row, 1u);
    EXPECT_EQ(MInputSystem::keyButtonFromInputKey(Engine::c_playerKeys, 2, MInputSystem::keyboardKeyIndex('4') + 0x1000, row), 0u);
    EXPECT_EQ(row, 0u);
    EXPECT_EQ(MInputSystem::keyCodeFromInputKey(Engine::c_playerKeys[0], 'S' + 0x1000), 3u + 0x10);
    EXPECT_EQ(MInputSystem::keyCodeFromInputKey(Engine::c_playerKeys[0], 'Q'), 0u);
}

} // namespace
