/*
 * Turns host key and joystick events into the state and queues the game reads. Raw events first
 * land in per-device down buffers and rings; the callbacks then translate them through the remap
 * table into m_keyDownBuffer and queue changes in m_inputBuffer. Command buffers are fed from that
 * remapped state, not from the queue. initKeyboard clears the keyboard callback, so it has to run
 * before initInput or reInitInput installs it.
 */
#include "minputsystem.h"

#include "engine/platform/mcommandbuffer.h"
#include "engine/support/mlogger.h"
#include "engine/support/mmemory.h"

#include <QByteArray>
#include <QEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QString>

#include <cstring>

namespace Engine {

unsigned g_keyModStates = 0;
bool g_onlyStoreKeyDown = false;
unsigned char g_paused = 0;

const int c_playerKeys[2][13] = {
    {0, 'W', 'D', 'S', 'A', 'F', 'G', 'H', 'R', 'T', 'Y', 'U', 0},
    {0, 0x01000013, 0x01000014, 0x01000015, 0x01000012, '4', '5', '6', '7', '8', '9', '0', 0},
};

const char* const c_joyKeyNames[] = {
    "Not used", "LStickLeft", "LStickRight", "LStickUp", "LStickDown", "LStick", "RStickLeft",
    "RStickRight", "RStickUp", "RStickDown", "RStick", "A", "B", "C", "X", "Y", "Z", "LB", "RB", "LT", "RT",
    "Select", "Start", "DPadLeft", "DPadRight", "DPadUp", "DPadDown", nullptr,
};

namespace {

constexpr int PauseKey = 0x01000008;
// Release marks lie above the values they are added to: bit 31 over a host key code, 0x1000 over
// an index up to 640, 0x100 over a button up to 127. A consumer can therefore mask the mark off
// and get the value back.
constexpr unsigned KeyboardRelease = 0x80000000;
constexpr unsigned InputRelease = 0x1000;
constexpr unsigned JoystickRelease = 0x100;
// Button 127 gives 639, the last index before UnknownIndex, and keyboard indices end at 352, so
// the devices do not overlap.
constexpr unsigned JoystickBase = 512;

} // namespace

unsigned char MInputSystem::m_kbdDownBuffer[IndexCount] = {};
unsigned char MInputSystem::m_joyDownBuffer[128] = {};
unsigned* MInputSystem::m_keyRemapTable = nullptr;
unsigned char MInputSystem::m_keyDownBuffer[IndexCount] = {};
MInputSystem::Ring MInputSystem::m_kbdBuffer = {};
MInputSystem::Ring MInputSystem::m_joyBuffer = {};
MInputSystem::Ring* MInputSystem::m_inputBuffer = nullptr;
bool MInputSystem::m_keybdReady = false;
bool MInputSystem::m_joyReady = false;
int MInputSystem::m_joyCount = 0;
MInputSystem::ChangeCallback MInputSystem::m_kbdCallback = nullptr;
MInputSystem::ChangeCallback MInputSystem::m_joyCallback = nullptr;
MInputSystem::CharCallback MInputSystem::m_kbdCharCallback = nullptr;

void MInputSystem::Ring::push(unsigned value)
{
    entries[write] = value;
    write = (write + 1) % RingSize;
    // An equal write and read index means empty, so a full ring gives up its oldest entry and
    // holds at most 255. With read at 0, a push into entry 255 wraps write to 0 and moves read to
    // 1.
    if (write == read)
        read = (read + 1) % RingSize;
}

unsigned MInputSystem::Ring::pop()
{
    if (isEmpty())
        return 0;
    const unsigned value = entries[read];
    read = (read + 1) % RingSize;
    return value;
}

unsigned MInputSystem::keyboardKeyIndex(int key)
{
    // The release bit is taken off for the lookup and comes back as InputRelease. 0x01000013 has
    // the low part 19 and gives 275; 0x80000041 gives 65 + 4096 = 4161; 0x01001103 has a low part
    // above 96 and gives 640.
    const unsigned code = unsigned(key) & ~KeyboardRelease;
    unsigned index = UnknownIndex;
    if (code != 0 && code < 256)
        index = code;
    else if (code >= 256 && (code & 0x0100FFFF) != 0 && (code & 0xFFFF) < 97)
        index = 256 + (code & 0xFFFF);
    // An unknown key stays 640 even when released, so callers can compare with one value.
    if ((unsigned(key) & KeyboardRelease) && index != UnknownIndex)
        index += InputRelease;
    return index;
}

bool MInputSystem::isKeyDown(int key)
{
    const unsigned index = keyboardKeyIndex(key);
    return index < IndexCount && m_keyDownBuffer[index] != 0;
}

QtInputEvent MInputSystem::keyEvent(const QKeyEvent& event)
{
    const QString text = event.text();
    // Anything but KeyPress becomes a release, and type 0 is not produced here. Only the first
    // UTF-16 unit of the text is kept.
    return {event.type() == QEvent::KeyPress ? 1 : 2, event.key(), text.isEmpty() ? ushort(0) : text.at(0).unicode(),
            unsigned(event.modifiers()), event.isAutoRepeat()};
}

void MInputSystem::processEvent(const QtInputEvent& event)
{
    if (event.autoRepeat)
        return;
    if (event.type == 0)
        keyChar(event.character, event.key);
    else
        keyPressed(event.key, event.modifiers, event.type == 1);
}

void MInputSystem::keyPressed(int key, unsigned modifiers, bool pressed)
{
    g_keyModStates = modifiers;
    // processEvent has already dropped the auto-repeats, so holding the key does not flip the flag
    // again and again.
    if (pressed && key == PauseKey)
        g_paused = !g_paused;
    const unsigned index = keyboardKeyIndex(key);
    if (index < IndexCount)
        m_kbdDownBuffer[index] = pressed ? 1 : 0;
    // The ring keeps the host key code, not the index. g_onlyStoreKeyDown holds releases back from
    // this ring alone; the down buffer and the callback still get them, or keys would stick.
    if (pressed || !g_onlyStoreKeyDown)
        m_kbdBuffer.push(unsigned(key) | (pressed ? 0 : KeyboardRelease));
    if (m_kbdCallback)
        m_kbdCallback(index, pressed);
}

void MInputSystem::keyChar(unsigned short character, int key)
{
    // The down flag comes from the raw keyboard state, before any remapping.
    const unsigned index = keyboardKeyIndex(key);
    if (m_kbdCharCallback)
        m_kbdCharCallback(character, key, index < IndexCount && m_kbdDownBuffer[index] != 0);
}

bool MInputSystem::joyPressed(unsigned button, bool pressed)
{
    // A repeated state is refused like a button out of range, so the callback and the ring see
    // only real changes.
    if (button >= 128 || (m_joyDownBuffer[button] != 0) == pressed)
        return false;
    m_joyDownBuffer[button] = pressed ? 1 : 0;
    if (m_joyCallback)
        m_joyCallback(button, pressed);
    // Button 5 is stored as 5 when pressed and as 261 when released.
    m_joyBuffer.push(button + (pressed ? 0 : JoystickRelease));
    return true;
}

void MInputSystem::pushInput(unsigned value)
{
    if (m_inputBuffer)
        m_inputBuffer->push(value);
}

void MInputSystem::kbdCallback(unsigned index, bool pressed)
{
    if (index >= IndexCount)
        return;
    // Entry 0 means that no player uses the key, and it is dropped. Without a table the raw index
    // is used unchanged.
    if (m_keyRemapTable) {
        index = m_keyRemapTable[index];
        if (index == 0)
            return;
    }
    // Bit 1 is the keyboard's and bit 2 the joystick's, and a key is down while either is set. If
    // both devices press W, the value goes 0, 1, 3 and one press is queued; letting go of the
    // keyboard leaves 2 and queues nothing, and the last release queues 87 + 4096 = 4183.
    const bool before = m_keyDownBuffer[index] != 0;
    m_keyDownBuffer[index] = pressed ? (m_keyDownBuffer[index] | 1) : (m_keyDownBuffer[index] & ~1);
    const bool after = m_keyDownBuffer[index] != 0;
    if (before != after && (m_keybdReady || m_joyReady))
        pushInput(index + (after ? 0 : InputRelease));
}

void MInputSystem::joyCallback(unsigned button, bool pressed)
{
    unsigned index = JoystickBase + button;
    if (index >= IndexCount)
        return;
    if (m_keyRemapTable)
        index = m_keyRemapTable[index];
    const bool before = m_keyDownBuffer[index] != 0;
    m_keyDownBuffer[index] = pressed ? (m_keyDownBuffer[index] | 2) : (m_keyDownBuffer[index] & ~2);
    const bool after = m_keyDownBuffer[index] != 0;
    if (before != after && (m_joyReady || (m_keybdReady && index != 0)))
        pushInput(index + (after ? 0 : InputRelease));
}

bool MInputSystem::initKeyboard()
{
    std::memset(m_kbdDownBuffer, 0, sizeof m_kbdDownBuffer);
    m_kbdBuffer.clear();
    m_kbdCallback = nullptr;
    m_keybdReady = true;
    return true;
}

bool MInputSystem::initJoystick()
{
    if (m_joyCount > 0)
        std::memset(m_joyDownBuffer, 0, sizeof m_joyDownBuffer);
    return m_joyReady;
}

bool MInputSystem::initInput()
{
    if (!m_inputBuffer) {
        m_inputBuffer = static_cast<Ring*>(MMemory::allocArray(1, sizeof(Ring)));
        if (!m_inputBuffer)
            return false;
    }
    // An installed callback means that input is already running, so a second start is refused;
    // release clears both callbacks.
    if (m_kbdCallback || m_joyCallback)
        return false;
    m_kbdCallback = kbdCallback;
    m_joyCallback = joyCallback;
    m_inputBuffer->clear();
    // Keys already held at the start count as down at once, without an event in the ring.
    updateDownState();
    return true;
}

bool MInputSystem::reInitInput(const MPlayerKeys* configured, unsigned players)
{
    MLogger::log(1, "Remapping keys...");
    if (!m_keyRemapTable) {
        m_keyRemapTable = static_cast<unsigned*>(MMemory::allocArray(IndexCount, sizeof(unsigned)));
        if (!m_keyRemapTable)
            return false;
    }
    // Every key starts out as unused, so null settings leave all of them silent. If the first
    // player sets up to 'I', entry 73 becomes 87, the index of 'W'.
    std::memset(m_keyRemapTable, 0, IndexCount * sizeof(unsigned));
    // c_playerKeys has two rows, so further players are ignored.
    const unsigned rows = players < 2 ? players : 2;
    // Keyboard keys first, then joystick buttons; later entries win. A key of code 0 is no
    // key: mapped, it would make every unknown key press that button.
    for (unsigned player = 0; configured && player < rows; ++player)
        for (unsigned slot = 1; slot <= 11; ++slot)
            if (const int key = configured[player].keys[slot - 1])
                m_keyRemapTable[keyboardKeyIndex(key & 0x7FFFFFFF)] = keyboardKeyIndex(c_playerKeys[player][slot]);
    for (unsigned player = 0; configured && player < rows; ++player) {
        for (unsigned slot = 1; slot <= 11; ++slot) {
            const unsigned button = unsigned(configured[player].joystick[slot - 1]) & ~JoystickRelease;
            if (button == 0)
                continue;
            // Buttons from 128 on have no entry of their own; button 200 would give 712, past the
            // 641 entries.
            const unsigned index = button >= 128 ? UnknownIndex : JoystickBase + button;
            m_keyRemapTable[index] = keyboardKeyIndex(c_playerKeys[player][slot]);
        }
    }
    MLogger::log(1, "OK\n");
    MLogger::log(1, "Reinitializing input engine...");
    // Unlike initInput, this may be called while input runs. If the ring cannot be allocated, both
    // callbacks stay null and events no longer reach the remapped state.
    m_kbdCallback = nullptr;
    m_joyCallback = nullptr;
    if (!m_inputBuffer) {
        m_inputBuffer = static_cast<Ring*>(MMemory::allocArray(1, sizeof(Ring)));
        if (!m_inputBuffer)
            return false;
    }
    m_kbdCallback = kbdCallback;
    m_joyCallback = joyCallback;
    // Queued indices belong to the old mapping, so they are discarded and the down state is
    // rebuilt with the new one.
    m_inputBuffer->clear();
    updateDownState();
    MLogger::log(1, "OK\n");
    return true;
}

void MInputSystem::resetInput()
{
    m_kbdBuffer.clear();
    m_joyBuffer.clear();
    if (m_inputBuffer)
        m_inputBuffer->clear();
    // The raw down buffers are kept, so a key still held is down after the reset too.
    updateDownState();
}

void MInputSystem::updateDownState()
{
    // Rebuilds the remapped state from the raw buffers without queueing events. Several raw keys
    // may share one target, hence the bits are merged with OR.
    std::memset(m_keyDownBuffer, 0, sizeof m_keyDownBuffer);
    for (unsigned i = 0; i < IndexCount; ++i)
        if (m_kbdDownBuffer[i])
            m_keyDownBuffer[m_keyRemapTable ? m_keyRemapTable[i] : i] |= 1;
    for (unsigned button = 0; button < 128 && JoystickBase + button < IndexCount; ++button)
        if (m_joyDownBuffer[button])
            m_keyDownBuffer[m_keyRemapTable ? m_keyRemapTable[JoystickBase + button] : JoystickBase + button] |= 2;
}

unsigned MInputSystem::consumeKeyboardInput()
{
    // These are host key codes with KeyboardRelease, unlike the indices with InputRelease that
    // consumeInput returns.
    return m_keybdReady ? m_kbdBuffer.pop() : 0;
}

unsigned MInputSystem::consumeJoystickInput()
{
    return m_joyReady ? m_joyBuffer.pop() : 0;
}

bool MInputSystem::hasInput()
{
    return (m_keybdReady || m_joyReady) && m_inputBuffer && !m_inputBuffer->isEmpty();
}

unsigned MInputSystem::consumeInput()
{
    return m_inputBuffer ? m_inputBuffer->pop() : 0;
}

void MInputSystem::updateCommandBuffer(MCommandBuffer& buffer, const int* keySlots)
{
    for (unsigned slot = 1; slot <= 12; ++slot) {
        if (keySlots[slot] == 0)
            continue;
        unsigned button = slot;
        // Slots 2 and 4, right and left, change places so that commands are read relative to the
        // facing. If a player turns left while holding right, slot 2 now presses button 4 and slot
        // 4 releases button 2, if the buffer still holds it.
        if (buffer.facingLeft() && (slot == 2 || slot == 4))
            button = slot == 2 ? 4 : 2;
        const unsigned index = keyboardKeyIndex(keySlots[slot]);
        const bool down = index < IndexCount && m_keyDownBuffer[index] != 0;
        // States are compared, not events, so a difference that lasts through a lock is sent on a
        // later call. Button 5 is inserted as 0x25 when pressed and 0x35 when released.
        if (down != buffer.isHeld(button) && !buffer.isLocked())
            buffer.insertKey(button + 0x20 + (down ? 0 : 0x10));
    }
}

unsigned MInputSystem::keyCodeFromInputKey(const int* keySlots, unsigned event)
{
    const unsigned index = event & ~InputRelease;
    // The first matching slot wins. With the first built-in row, a released 'F' arrives as 70 +
    // 4096, matches slot 5 and returns 5 + 16 = 21.
    for (unsigned slot = 1; slot <= 11; ++slot)
        if (keySlots[slot] != 0 && keyboardKeyIndex(keySlots[slot]) == index)
            return slot + ((event & InputRelease) ? 0x10 : 0);
    return 0;
}

unsigned MInputSystem::keyButtonFromInputKey(const int (*rows)[13], unsigned rowCount, unsigned event, unsigned& row)
{
    for (unsigned r = 0; r < rowCount; ++r) {
        for (unsigned slot = 1; slot <= 11; ++slot) {
            // The event is compared with its release mark, so only presses match. With both
            // built-in rows, '4' sets row to 1 and returns 1 << 4 = 16.
            if (rows[r][slot] != 0 && keyboardKeyIndex(rows[r][slot]) == event) {
                row = r;
                return 1u << (slot - 1);
            }
        }
    }
    // Row 0 is also a valid match, so callers have to test the returned bit.
    row = 0;
    return 0;
}

void MInputSystem::releaseKeyboard()
{
    // The remap table and the input ring stay, as the joystick may still use them; release frees
    // those.
    m_kbdCallback = nullptr;
    std::memset(m_kbdDownBuffer, 0, sizeof m_kbdDownBuffer);
    m_kbdBuffer.clear();
    m_keybdReady = false;
}

void MInputSystem::releaseJoystick()
{
    m_joyCallback = nullptr;
    std::memset(m_joyDownBuffer, 0, sizeof m_joyDownBuffer);
    m_joyBuffer.clear();
    m_joyReady = false;
}

void MInputSystem::release()
{
    // The callbacks go before the memory they use, and the null pointers let a later start
    // allocate again.
    m_kbdCallback = nullptr;
    m_joyCallback = nullptr;
    MMemory::free(m_keyRemapTable);
    m_keyRemapTable = nullptr;
    MMemory::free(m_inputBuffer);
    m_inputBuffer = nullptr;
}

const char* keyName(int key)
{
    static QByteArray name;
    name = QKeySequence(key).toString(QKeySequence::PortableText).toLocal8Bit();
    return name.constData();
}

int keyFromName(const char* name)
{
    const QKeySequence sequence = QKeySequence::fromString(QString::fromLocal8Bit(name), QKeySequence::NativeText);
    // Only the first key of a sequence counts, and an empty one has no element to read.
    return sequence.isEmpty() ? 0 : sequence[0];
}

int keyFromSDL(int number)
{
    struct Range
    {
        int first;
        int last;
        int code; // of the first; the others follow it
        bool same; // every number of the range gives code
    };
    // The ranges do not overlap, so the first hit is the only one. 99 lies in 97 to 122 and gives
    // 0x41 + 2 = 0x43, 'C'; 303 and 304 both give 0x01000020, as Qt has one code for both Shift
    // keys. The arrows need single entries because SDL and Qt order them differently.
    static const Range ranges[] = {
        {8, 8, 0x01000003, false},     {9, 9, 0x01000001, false},     {13, 13, 0x01000004, false},
        {19, 19, 0x01000008, false},   {27, 27, 0x01000000, false},   {32, 32, 0x20, false},
        {33, 33, 0x31, false},         {34, 34, 0x7E, false},         {35, 36, 0x33, false},
        {38, 38, 0x37, false},         {39, 39, 0x60, false},         {40, 40, 0x39, false},
        {41, 41, 0x30, false},         {42, 42, 0x38, false},         {43, 43, 0x3D, false},
        {44, 57, 0x2C, false},         {58, 58, 0x2F, false},         {59, 59, 0x3B, false},
        {61, 61, 0x3D, false},         {62, 63, 0x35, false},         {64, 64, 0x40, false},
        {91, 91, 0x7B, false},         {92, 92, 0x5C, false},         {93, 93, 0x7D, false},
        {94, 94, 0x60, false},         {95, 95, 0x2D, false},         {96, 96, 0x7E, false},
        {97, 122, 0x41, false},        {127, 127, 0x01000007, false}, {256, 265, 0x30, false},
        {266, 266, 0x2C, false},       {267, 267, 0x2F, false},       {268, 268, 0x2A, false},
        {269, 269, 0x2D, false},       {270, 270, 0x2B, false},       {271, 271, 0x01000005, false},
        {273, 273, 0x01000013, false}, {274, 274, 0x01000015, false}, {275, 275, 0x01000014, false},
        {276, 276, 0x01000012, false}, {277, 277, 0x01000006, false}, {278, 279, 0x01000010, false},
        {280, 281, 0x01000016, false}, {282, 293, 0x01000030, false}, {300, 300, 0x01000025, false},
        {301, 301, 0x01000024, false}, {302, 302, 0x01000026, false}, {303, 304, 0x01000020, true},
        {305, 306, 0x01000021, true},  {307, 307, 0x01001103, false}, {308, 308, 0x01000023, false},
        {311, 312, 0x01000022, true},  {316, 316, 0x01000009, false}, {319, 319, 0x01000055, false},
    };
    for (const Range& range : ranges)
        if (number >= range.first && number <= range.last)
            return range.same ? range.code : range.code + (number - range.first);
    // keyboardKeyIndex turns this code into UnknownIndex.
    return 0x01FFFFFF;
}

} // namespace Engine
