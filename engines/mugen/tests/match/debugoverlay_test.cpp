// The debug overlay over a fight on the painter: what hides it, and the lines of player 1 in
// its own and another player's states, with an unknown action and a state without statedef.
// The pictures go to the test output folder.
#include "engine/flow/mgamesystem.h"
#include "engine/gameplay/animation/manimation.h"
#include "engine/gameplay/animation/manimationstate.h"
#include "engine/gameplay/animation/manimelement.h"
#include "engine/gameplay/match/mroundinfo.h"
#include "engine/gameplay/player/mplayer.h"
#include "engine/gameplay/player/mplayerstatedata.h"
#include "engine/platform/mfont.h"
#include "engine/platform/mgraphicssystem.h"
#include "engine/screens/mmotif.h"
#include "match/matchrig.h"
#include "support/gametarget.h"
#include "support/screencapture.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using Engine::g_system;
using Engine::MColor;
using Engine::mColor;
using Engine::MGraphicsSystem;
using Engine::MPlayer;

// One text line expected on the overlay, drawn by drawExpected() at x 10.
struct Line
{
    // Distance in pixels from the lower screen edge, so the lines keep their place at another
    // screen height.
    int fromBottom;
    MColor color;
    std::string text;
};

// What the overlay is expected to hold beside the game's log lines.
std::vector<Line> s_lines;
// Player whose clipboard is expected, or null for none. The drawing functions take no arguments,
// so this and s_lines must be set before the expected frame is drawn.
const MPlayer* s_clipboardOf = nullptr;

float bottom(int offset)
{
    return float(MGraphicsSystem::m_screenSize.height - offset);
}

// Clearing first leaves nothing but the overlay in the frame, so counting drawn pixels tells
// whether it shows.
void drawOverlay()
{
    MGraphicsSystem::clearScreen(0);
    MGraphicsSystem::drawHUDText();
}

// Rebuilds the overlay from the log, the expected lines and the clipboard with the engine's own
// font. A pixel comparison with drawOverlay() then tests text, place and colour rather than the
// shape of the glyphs.
void drawExpected()
{
    MGraphicsSystem::clearScreen(0);
    const Engine::MFont* font = g_system->font4x6;
    g_system->logRing->draw(40, 16, font);
    for (const Line& line : s_lines)
        MGraphicsSystem::drawText(Engine::MPointF{10, bottom(line.fromBottom)}, font, 0, 1, line.color,
                                  line.text.c_str(), Engine::MPointF{1, 1});
    if (s_clipboardOf)
        s_clipboardOf->clipboard->draw(int(bottom(10)), -1, font);
}

// Used for the saved pictures only; the overlay must come after render() to lie on top of the
// fight.
void drawFightAndOverlay()
{
    g_system->render();
    MGraphicsSystem::drawHUDText();
}

// The attribute lets the compiler check the arguments against the pattern, which is parameter 1,
// with the values starting at parameter 2.
std::string format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));

std::string format(const char* pattern, ...)
{
    // Longer text is cut to 255 characters and the terminator; the returned string is a copy, so
    // the local buffer may go.
    char text[256];
    va_list arguments;
    va_start(arguments, pattern);
    std::vsnprintf(text, sizeof text, pattern, arguments);
    va_end(arguments);
    return text;
}

// One frame's expectation: which lines show, and the suffixes and colours the case gives.
struct OverlayCase
{
    // Also steers the test: the loop compares this name to set the debug, demo and match switches,
    // so renaming a case changes what it does.
    const char* name;
    bool shown;
    bool matchLines;
    bool disabled;
    // Null while the player runs its own states. Only null or not matters here, as the text takes
    // the name from the owner itself.
    const char* ownerName;
    bool borrowedAnimation;
    bool invalidAction;
    bool invalidState;
};

const MColor Name = mColor(200, 200, 220);
const MColor White = mColor(255, 255, 255);
const MColor Borrowed = mColor(255, 255, 128);

// Player 1's three lines from its values, with the case's suffixes and colours.
std::vector<Line> playerLines(const MPlayer& p, const MPlayer* owner, const OverlayCase& c)
{
    // A disabled player gets this single line, without name, action or state.
    if (c.disabled)
        return {{31, Name, "Player 0 Disabled"}};
    // An id of 0 is left out: the line reads "name 0", whereas id 56 gives "name 56 (0)".
    std::string name = p.id == 0 ? format("%s 0", p.name) : format("%s %i (0)", p.name, int(p.id));
    if (owner)
        name += format(" (in %s %i's state rc)", owner->name, int(owner->id));
    const Engine::MAnimationState& anim = *p.animState;
    const Engine::MAnimation* action = anim.currentAction();
    const Engine::MAnimElement* element = anim.element;
    // elementIndex counts from 0 but the overlay from 1, so index 0 of 5 elements reads "1/5".
    std::string animation = format("ActionID: %i; Spr: %i,%i; Elemno: %i/%i; Time: %i/%i", int(anim.actionNo),
                                   element->group, element->image, anim.elementIndex + 1, action->elementCount,
                                   int(anim.time), action->duration);
    // The overlay shows one less than the stored state time: a stored 8 reads "Time: 7".
    std::string state = format("State no: %i; Ctrl: %i; Type: %i; Movetype %i; Time: %i", int(p.stateNo),
                               p.ctrl ? 1 : 0, int(p.stateType), int(p.moveType), p.stateTime - 1);
    if (c.invalidAction)
        animation += " (invalid)";
    if (c.invalidState)
        state += " (invalid)";
    return {{31, Name, name},
            {24, c.borrowedAnimation ? Borrowed : White, animation},
            {17, c.ownerName ? Borrowed : White, state}};
}

TEST(DebugOverlay, ShowsTheLogAndPlayerOnesLinesWhileTheSwitchIsOn)
{
    EngineTest::GameTarget target(false, Engine::MSize{320, 240});
    MatchRig rig;
    ASSERT_TRUE(rig.started()) << rig.failure();
    ASSERT_TRUE(rig.startMatch("ryuu", "sonic", "stages/pacman.def")) << rig.failure();
    ASSERT_TRUE(rig.runFrames(200)) << rig.failure();
    MPlayer& one = *rig.player(1);
    const MPlayer& two = *rig.player(2);
    one.clipboard->append("Clipboard of player 1");
    Engine::MMotif& motif = *g_system->motif;

    // "no-match" is shown without match lines, so only the log is expected there. "no-statedef"
    // stands last because the player is not put back into a valid state after it.
    const OverlayCase cases[] = {
        {"off", false, false, false, nullptr, false, false, false},
        {"demo", false, false, false, nullptr, false, false, false},
        {"demo-debuginfo", true, true, false, nullptr, false, false, false},
        {"no-match", true, false, false, nullptr, false, false, false},
        {"disabled", true, true, true, nullptr, false, false, false},
        {"own", true, true, false, nullptr, false, false, false},
        {"others-states", true, true, false, two.name, true, false, false},
        {"unknown-action", true, true, false, nullptr, false, true, false},
        {"no-statedef", true, true, false, nullptr, false, false, true},
    };
    for (const OverlayCase& c : cases) {
        const std::string name = c.name;
        g_system->debugDisplay = name != "off";
        // The prefix matches both "demo" and "demo-debuginfo"; the demo hides the overlay unless
        // debugInfo is on as well.
        motif.demoActive = name.compare(0, 4, "demo") == 0;
        motif.demoMode.debugInfo = name == "demo-debuginfo";
        g_system->roundInfo->assetsCreated = name != "no-match";
        one.active = !c.disabled;
        if (c.ownerName) {
            Engine::MPlayerStateData states;
            states.set(&two);
            // Redirecting comes before changeAnim(0, true), which plays the action as a borrowed
            // one and so calls for the borrowed colour.
            one.redirectStates(states);
            one.changeAnim(0, true);
        } else if (c.invalidAction) {
            one.changeAnim(987654, false);
        } else if (c.invalidState) {
            one.changeState(8765);
            ASSERT_TRUE(rig.runFrames(1)) << rig.failure();
        }

        // Read after the case's changes, with no frame run until the captures are done; otherwise
        // the times in the text would no longer match the overlay.
        s_lines = c.matchLines ? playerLines(one, c.ownerName ? &two : nullptr, c) : std::vector<Line>();
        s_clipboardOf = c.matchLines && !c.disabled ? &one : nullptr;
        const QImage overlay = target.frame(drawOverlay);
        if (c.shown) {
            const QImage expected = target.frame(drawExpected);
            EXPECT_EQ(EngineTest::differingPixels(overlay, expected, 0), 0) << c.name;
        }
        // Something is drawn exactly when the overlay shows: the log's lines at least.
        EXPECT_EQ(EngineTest::drawnPixels(overlay) > 0, c.shown) << c.name;
        EngineTest::saveCapture(target.frame(drawFightAndOverlay), QStringLiteral("debugoverlay-") + c.name);

        // The redirection is undone first, so that action 0 below is the player's own again for
        // the next case.
        if (c.ownerName)
            one.resetRedirection();
        if (c.ownerName || c.invalidAction)
            one.changeAnim(0, false);
    }
    // Puts back switches the cases changed, before the rig is torn down.
    one.active = true;
    g_system->roundInfo->assetsCreated = true;
    motif.demoActive = false;
}

} // namespace
