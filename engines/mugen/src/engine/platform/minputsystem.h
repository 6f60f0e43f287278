#pragma once

#include "mugenglobal.h"

class QKeyEvent;

namespace Engine {

class MCommandBuffer;

// The modifier state of the last key event.
extern unsigned g_keyModStates;
// While set, the keyboard ring keeps presses only.
extern bool g_onlyStoreKeyDown;
// The game's pause flag; a press of the Pause key toggles it.
extern unsigned char g_paused;

// One key event of the emulator's view. type: 0 a typed character, 1 a key pressed, any
// other value a key released. Auto-repeated events (X11 sends them as release and press
// pairs, which break charge commands) are dropped.
struct QtInputEvent
{
    int type;
    int key;
    unsigned short character;
    unsigned modifiers;
    bool autoRepeat;
};

// A player's configured keyboard keys and joystick buttons for the slots 1 to 11 (up,
// right, down, left, a, b, c, x, y, z, start); 0 is no key.
struct MPlayerKeys
{
    int keys[11];
    int joystick[11];
};

// The key state the game reads. Every player's configured keys are remapped onto the keys
// of one built-in layout (c_playerKeys), so the command buffers and the menus only ever see
// that layout. Key indices: a host (Qt) key code below 256 is its own index, Qt's special
// keys 0x01000000 + n (n below 97) are 256 + n, every other code 640; joystick button b is
// 512 + b. All state is static; everything runs on the GUI thread.
class MInputSystem
{
public:
    using ChangeCallback = void (*)(unsigned index, bool pressed);
    using CharCallback = void (*)(unsigned short character, int key, bool down);

    static void processEvent(const QtInputEvent& event);
    // The event of a key press or release of the view.
    static QtInputEvent keyEvent(const QKeyEvent& event);
    static void keyPressed(int key, unsigned modifiers, bool pressed);
    static void keyChar(unsigned short character, int key);
    // True when the button's state changed.
    static bool joyPressed(unsigned button, bool pressed);
    static void kbdCallback(unsigned index, bool pressed);
    static void joyCallback(unsigned button, bool pressed);
    static unsigned keyboardKeyIndex(int key);
    // Whether the built-in key with that code is down.
    static bool isKeyDown(int key);

    static bool initKeyboard();
    static bool initJoystick();
    static bool initInput();
    // Remaps the players' configured keys onto the built-in layout (keys of code 0 are no
    // keys) and restarts the input; false when memory runs out.
    static bool reInitInput(const MPlayerKeys* configured, unsigned players);
    static void resetInput();
    static void updateDownState();
    static unsigned consumeKeyboardInput();
    static unsigned consumeJoystickInput();
    static bool hasInput();
    static unsigned consumeInput();
    // Feeds a player's command buffer from the key state: keySlots is the player's key
    // table in the built-in layout, 13 entries with slot 0 empty.
    static void updateCommandBuffer(MCommandBuffer& buffer, const int* keySlots);
    static unsigned keyCodeFromInputKey(const int* keySlots, unsigned event);
    static unsigned keyButtonFromInputKey(const int (*rows)[13], unsigned rowCount, unsigned event, unsigned& row);
    static void releaseKeyboard();
    static void releaseJoystick();
    static void release();
    static void setCharCallback(CharCallback callback) { m_kbdCharCallback = callback; }

private:
    static constexpr unsigned IndexCount = 641;
    static constexpr unsigned UnknownIndex = 640;
    static constexpr unsigned RingSize = 256;

    // Drops the oldest entry when the write index catches up with the read index.
    struct Ring
    {
        unsigned entries[RingSize];
        unsigned write;
        unsigned read;

        void push(unsigned value);
        unsigned pop();
        bool isEmpty() const { return write == read; }
        void clear() { write = read = 0; }
    };

    static void pushInput(unsigned value);

    static unsigned char m_kbdDownBuffer[IndexCount];
    static unsigned char m_joyDownBuffer[128];
    static unsigned* m_keyRemapTable;
    static unsigned char m_keyDownBuffer[IndexCount];
    static Ring m_kbdBuffer;
    static Ring m_joyBuffer;
    static Ring* m_inputBuffer;
    static bool m_keybdReady;
    static bool m_joyReady;
    static int m_joyCount;
    static ChangeCallback m_kbdCallback;
    static ChangeCallback m_joyCallback;
    static CharCallback m_kbdCharCallback;
};

// The built-in layout: two players' host key codes for the slots 1 to 11, slots 0 and 12
// unused, in the form of the players' key tables.
extern const int c_playerKeys[2][13];
// The joystick key names of the options screen, ended by null.
extern const char* const c_joyKeyNames[];

// The key code as a portable key sequence text; the buffer is the next call's.
const char* keyName(int key);
// The first key of the key sequence the name reads as; 0 when it is none.
int keyFromName(const char* name);
// The Qt key code of an SDL 1.2 key symbol; Qt's unknown key for numbers it does not know.
int keyFromSDL(int number);

} // namespace Engine
