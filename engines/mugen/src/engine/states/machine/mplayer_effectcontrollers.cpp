// The controllers of screen effects, palettes, the clipboard, the parent's variables, helpers,
// team play and the stage's background.
#include "engine/gameplay/player/mplayer.h"

#include "engine/flow/mgamesystem.h"
#include "engine/gameplay/background/mbg.h"
#include "engine/gameplay/background/mbgdef.h"
#include "engine/platform/msprites.h"
#include "engine/states/controllerrecords.h"
#include "engine/states/machine/controllerrun.h"
#include "engine/states/mhelpercontroller.h"
#include "engine/states/mmodifybgcontroller.h"
#include "engine/states/statecontroller.h"
#include "engine/support/mlogger.h"

#include <cstdio>
#include <cstring>

namespace Engine {

namespace {

// Limits the assembled text, each converted value, and the width and precision of a conversion.
// 4096 bytes hold at most 4095 characters and the terminating zero.
constexpr int ClipboardSize = 4096;
// The longest rebuilt conversion is a percent sign, 7 flags, 4 width digits, a dot with 4
// precision digits and a letter: 18 characters and the zero, well inside 64.
constexpr int ConversionSize = 64;

// Without a running game there is nothing to colour, and no parameter is evaluated. The three
// colour components are narrowed to a byte, so 256 becomes 0 and -1 becomes 255.
void envColor(ControllerRun& run)
{
    if (!g_system)
        return;
    MEnvColor& color = g_system->envColor;
    color.under = run.i(2) != 0;
    for (int c = 0; c < 3; ++c)
        color.color[c] = static_cast<unsigned char>(run.i(3 + c));
    // -1 is stored unchanged as a special value. Other times are stored one higher, so 10 becomes
    // 11 and 0 becomes 1.
    const int time = run.i(1);
    color.time = time == -1 ? -1 : time + 1;
}

// Writes the zoom straight into the shared game state, so a later zoom in the same frame replaces
// this one. The position is converted from the player's units to screen units first.
void zoom(ControllerRun& run)
{
    MPlayer& p = run.player;
    if (!g_system)
        return;
    g_system->zoomActive = true;
    g_system->zoomPos[0] = p.localToScreen(run.f(0));
    g_system->zoomPos[1] = p.localToScreen(run.f(1));
    // The limits differ: 1 to 1000 for the scale, 0 to 1 for the lag. The parameter's name and
    // line go along with the value.
    g_system->zoomScale = p.clampZoomValue("scale", run.line(), run.f(3), 1.0f, 1000.0f);
    g_system->zoomLag = p.clampZoomValue("lag", run.line(), run.f(4), 0.0f, 1.0f);
}

// A player without sprites counts as having no palette at all, so callers need no null test of
// their own.
bool hasPalette(const MPlayer& p, int group, int number)
{
    return p.sprites && p.sprites->hasPalette(group, number);
}

// Builds one source-to-destination request and hands it to the player's current remap table. That
// table may be the creator's when the player is a helper, so the change then shows on both. A
// missing palette only warns; the request is still made.
void remapPalette(ControllerRun& run)
{
    MPlayer& p = run.player;
    MPaletteRemapInfo remap;
    remap.sourceGroup = run.i(0);
    remap.sourceNumber = run.i(1);
    remap.destinationGroup = run.i(3);
    remap.destinationNumber = run.i(4);
    MPaletteRemapTable& table = *p.remapTable;
    // Source group -1 addresses the whole table: the count goes to zero and the stored entries are
    // blanked too. The request then continues to remap() below as source -1,0, whatever source
    // number was given.
    if (remap.sourceGroup == -1) {
        table.m_entryCount = 0;
        for (MDebugPaletteRemapInfo& entry : table.m_entries)
            entry = MPaletteRemapInfo{};
        remap.sourceNumber = 0;
    } else if (remap.destinationGroup != -1 && !hasPalette(p, remap.sourceGroup, remap.sourceNumber)) {
        p.warningFmt(run.line(), "RemapPal player does not have a source palette %i,%i", remap.sourceGroup,
                     remap.sourceNumber);
    }
    // Destination group -1 names no real palette, so it is exempt from this check and from the
    // source check above.
    if (remap.destinationGroup != -1 && !hasPalette(p, remap.destinationGroup, remap.destinationNumber))
        p.warningFmt(run.line(), "RemapPal player does not have a dest palette %i,%i", remap.destinationGroup,
                     remap.destinationNumber);
    if (!table.remap(remap))
        p.warningFmt(run.line(), "RemapPal player exceeded max remaps on %i,%i -> %i,%i", remap.sourceGroup,
                     remap.sourceNumber, remap.destinationGroup, remap.destinationNumber);
}

// Appends to the buffer what fits of the piece (the buffer keeps its terminating zero).
void appendPiece(char* buffer, int& length, const char* piece, int size)
{
    // One byte is held back for the terminating zero. At length 4090 the room is 5, so a piece of
    // 10 characters loses its last 5.
    const int room = ClipboardSize - 1 - length;
    const int taken = size < room ? size : room;
    // This covers an empty piece and a full buffer. A negative count must not reach memcpy, where
    // the cast would make it enormous.
    if (taken <= 0)
        return;
    std::memcpy(buffer + length, piece, std::size_t(taken));
    length += taken;
    buffer[length] = 0;
}

// Reads the digits at p into a number no larger than the clipboard.
const char* boundedNumber(const char* p, const char* end, int& value)
{
    value = 0;
    // Digits stop being added once the value reaches 4096, so it can't exceed 4095 * 10 + 9 =
    // 40959 and can't overflow. The remaining digits are still stepped over, which leaves p just
    // past the number.
    for (; p < end && *p >= '0' && *p <= '9'; ++p)
        value = value < ClipboardSize ? value * 10 + (*p - '0') : value;
    // For 99999 the loop stops adding at 9999, and this brings it down to 4096.
    if (value > ClipboardSize)
        value = ClipboardSize;
    return p;
}

// The conversion as written (checked when the file loaded: flags, width, precision and one
// letter), with its width and precision no larger than the clipboard.
void boundedConversion(const char* spec, int length, char* out, std::size_t size)
{
    // Takes the conversion apart and rebuilds it from its parts: "%+.9999f" comes out as
    // "%+.4096f". The text in the record is left untouched.
    const char* end = spec + length;
    const char* p = spec + 1;
    int flags = 0;
    char flagText[8] = {};
    while (p < end && (*p == '#' || *p == '+' || *p == '-')) {
        // Surplus flags are skipped rather than copied, so flagText keeps its last byte as the
        // terminating zero.
        if (flags < int(sizeof flagText) - 1)
            flagText[flags++] = *p;
        ++p;
    }
    int width = 0;
    const bool hasWidth = p < end && *p >= '0' && *p <= '9';
    p = boundedNumber(p, end, width);
    int precision = 0;
    // Presence is remembered apart from the value, because a dot with no digits means precision 0,
    // which is not the same as no precision. "%.f" is rebuilt as "%.0f".
    const bool hasPrecision = p < end && *p == '.';
    if (hasPrecision)
        p = boundedNumber(p + 1, end, precision);
    // A lone percent sign has no letter to take, so it is treated as an integer conversion.
    const char letter = length > 1 ? spec[length - 1] : 'd';
    char widthText[8] = {};
    char precisionText[9] = {};
    if (hasWidth)
        std::snprintf(widthText, sizeof widthText, "%d", width);
    if (hasPrecision)
        std::snprintf(precisionText, sizeof precisionText, ".%d", precision);
    std::snprintf(out, size, "%%%s%s%s%c", flagText, widthText, precisionText, letter);
}

// One conversion of the text with the value of its parameter slot.
int formatConversion(ControllerRun& run, const MClipboardText& text, int k, char* out, int size)
{
    char conversion[ConversionSize];
    // printf arguments must match their conversion, or the behaviour is undefined. The recorded
    // kind is therefore compared below with the type the expression really yields.
    const bool integer = text.kinds[k] == MClipboardText::ConversionInt;
    boundedConversion(text.text + text.positions[k], text.lengths[k], conversion, sizeof conversion);
    int i = 0;
    float f = 0.0f;
    // execute() returns the kind of result, which tells whether i or f holds it.
    switch (run.state.p[k].execute(run.context, i, f, run.line())) {
    case MInstructionScope::Int:
        // An integer under a float conversion passes through float first, so it keeps float
        // precision: 16777217 prints as 16777216.
        return integer ? std::snprintf(out, std::size_t(size), conversion, i)
                       : std::snprintf(out, std::size_t(size), conversion, double(float(i)));
    case MInstructionScope::Float:
        // A float under an integer conversion drops the written format and uses %g, so 2.5 under
        // "%d" shows as 2.5 and not as 2.
        return integer ? std::snprintf(out, std::size_t(size), "%g", double(f))
                       : std::snprintf(out, std::size_t(size), conversion, double(f));
    case MInstructionScope::Bottom:
        return std::snprintf(out, std::size_t(size), "%s", "(bottom)");
    default:
        execCtxMalformedExp(run.context, run.line());
    }
}

// Alternates literal text and converted values. In "Life %d!" the conversion is at position 5 with
// length 2: "Life " is copied, then the value, then from becomes 7 and the "!" is added after the
// loop.
void appendToClipboard(ControllerRun& run)
{
    MPlayer& p = run.player;
    const auto& text = run.record<MClipboardText>();
    char buffer[ClipboardSize] = {};
    int length = 0;
    int from = 0;
    for (int k = 0; k < text.count; ++k) {
        appendPiece(buffer, length, text.text + from, text.positions[k] - from);
        char value[ClipboardSize];
        // snprintf returns the length it wanted, not what it stored. A result of 5000 is therefore
        // cut to the 4095 characters present, and zero or an error adds nothing.
        const int written = formatConversion(run, text, k, value, sizeof value);
        if (written > 0)
            appendPiece(buffer, length, value, written < int(sizeof value) ? written : int(sizeof value) - 1);
        from = text.positions[k] + text.lengths[k];
    }
    appendPiece(buffer, length, text.text + from, int(std::strlen(text.text + from)));
    // The text is the character's: it is never a format.
    MLogger::log(p.clipboard.get(), "%s", buffer);
}

// A player who is not a helper is ignored silently, while a helper whose parent is missing gets a
// warning. The variable itself is written by setParentVariable.
void parentVariable(ControllerRun& run, bool add)
{
    MPlayer& p = run.player;
    if (!p.isHelper)
        return;
    if (!run.hierarchy.parent) {
        p.warningFmt(run.line(), add ? "no parent for parentvaradd" : "no parent for parentvarset");
        return;
    }
    setParentVariable(run, *run.hierarchy.parent, add);
}

// Without a partner nothing is evaluated or changed. Both state numbers are read before either
// player changes state, so the second expression still sees the player's old state.
int tagIn(ControllerRun& run)
{
    MPlayer& p = run.player;
    MPlayer* partner = run.hierarchy.partner;
    if (!partner)
        return 5;
    const int state = run.i(0);
    const int partnerState = run.i(1);
    if (state >= 0)
        p.changeState(state);
    if (partnerState < 0) {
        p.warningFmt(run.line(), "attempted change to negative stateno");
        return 0;
    }
    partner->changeState(partnerState);
    partner->taggedOut = false;
    // The partner must end up facing as the player does. Its turn lock is released first so that
    // it can't hold the turn back.
    if (partner->facing != p.facing) {
        partner->turnLock = false;
        partner->turn();
    }
    return 5;
}

// One cloud near the player's screen point; the two random steps come first, made or not.
void dustAt(MPlayer& p, int x, int y)
{
    const int first = int(g_system->rng.next());
    const int second = int(g_system->rng.next());
    // Each remainder 0, 1 or 2 becomes a shift of -1, 0 or 1 pixel. The x offset follows the
    // player's facing; the y offset does not.
    const MPointF at{p.screenPacket.posX + p.facing * p.localToScreen(float(x)) + float(first % 3 - 1),
                     p.screenPacket.posY + p.localToScreen(float(y)) + float(second % 3 - 1)};
    if (MExplod* dust = g_system->createDust(10))
        g_system->placeDust(*dust, at);
}

void makeDust(ControllerRun& run)
{
    MPlayer& p = run.player;
    int spacing = run.i(2);
    // Spacing is the divisor of the modulo below, so zero has to be replaced before it gets there.
    if (spacing <= 0) {
        p.warningFmt(run.line(), "makedust spacing <= 0");
        spacing = 1;
    }
    // Dust appears only when the round time is a multiple of the spacing: with 3, at times 0, 3, 6
    // and so on.
    if (!g_system || g_system->roundStateTime % spacing != 0)
        return;
    // dustAt reads the screen position from this packet, so it has to be refreshed first.
    p.updateScreenSpacePacket(false);
    dustAt(p, run.i(0), run.i(1));
    // The second cloud's offset is read as floats and truncated toward zero, so 2.9 becomes 2.
    if (run.i(5) != 0)
        dustAt(p, int(run.f(3)), int(run.f(4)));
}

// An animation of the common effects by the player, spread at random over `random` pixels
// (half of them across) around the point.
void gameMakeAnim(ControllerRun& run)
{
    MPlayer& p = run.player;
    if (!g_system)
        return;
    p.updateScreenSpacePacket(false);
    int action = run.i(0);
    if (action < 0) {
        p.warningFmt(run.line(), "made negative gameanim");
        action = 0;
    }
    MPointF at{p.screenPacket.posX + p.facing * p.localToScreen(run.f(3)),
               p.screenPacket.posY + p.localToScreen(run.f(4))};
    // A negative value is only reported; it then falls below 2 and gives no spread.
    const int random = run.i(2);
    if (random < 0)
        p.warningFmt(run.line(), "negative random param for GameMakeAnim");
    // Below 2 the spread across is empty: nothing is added and nothing drawn.
    if (random >= 2) {
        const int first = g_system->rng.next();
        const int second = g_system->rng.next();
        // With random 20, x shifts by first % 10 - 5, from -5 to 4, and y by second % 20 - 10,
        // from -10 to 9. At 2 or more the divisor random / 2 is at least 1, so the modulo can't
        // divide by zero.
        at.x += float(p.facing * (first % (random / 2) - random / 4));
        at.y += float(second % random - random / 2);
    }
    g_system->makePersistAnim(action, at, p.facing != 1, run.i(1) != 0);
}

// The player's ModifyBG acts on every element of the stage's background with its id.
void modifyStageBackground(ControllerRun& run)
{
    MModifyBGController::Info info;
    // The parameters are evaluated before the background is looked up, so their expressions run
    // even when there is no stage.
    run.record<MModifyBGController>().execute(run.context, run.line(), info);
    MBGDef* background = g_system ? g_system->stageBG : nullptr;
    if (!background)
        return;
    const auto& elements = *background->elements;
    // The loop goes over the capacity, not a count of used items, so empty slots come back as null
    // and are skipped.
    for (int i = 0; i < int(elements.capacity()); ++i) {
        MBG* element = elements.itemAt(i);
        if (element && element->id == info.id)
            MModifyBGController::applyInfo(background, element, info);
    }
}

// The team keeps one quote per member, which the match's end reads.
void victoryQuote(ControllerRun& run)
{
    // Helpers are excluded so that they can't overwrite a member's quote. The two persistSlot
    // numbers select whose entry is written.
    MPlayer& p = run.player;
    if (!p.isHelper && g_system)
        g_system->setMemberQuote(p.persistSlot[0], p.persistSlot[1], run.i(0));
}

} // namespace

// Runs the controller if its type is handled here. The result steers the caller: -1 means that no
// case matched, and the other codes come from the single cases, so keep them distinct when adding
// one.
int executeEffectController(ControllerRun& run)
{
    MPlayer& p = run.player;
    switch (run.state.type) {
    case CtrlEnvColor:
        envColor(run);
        return 0;
    case CtrlZoom:
        zoom(run);
        return 0;
    case CtrlRemapPal:
        remapPalette(run);
        return 0;
    case CtrlDisplayToClipboard:
        // Display is an append to an emptied clipboard, so both controllers share the same
        // formatting.
        p.clipboard->clear();
        appendToClipboard(run);
        return 0;
    case CtrlAppendToClipboard:
        appendToClipboard(run);
        return 0;
    case CtrlClearClipboard:
        p.clipboard->clear();
        return 0;
    case CtrlParentVarSet:
    case CtrlParentVarAdd:
        parentVariable(run, run.state.type == CtrlParentVarAdd);
        return 0;
    case CtrlDestroySelf:
        if (!p.isHelper) {
            p.warningFmt(run.line(), "destroyself called for non-helper");
            return 0;
        }
        // This may end the helper's life, so nothing here touches the player afterwards, and a
        // code of its own is returned.
        p.destroySelf(run.i(0) != 0, run.i(1) != 0);
        return 2;
    case CtrlTagIn:
        return tagIn(run);
    case CtrlTagOut:
        p.taggedOut = true;
        return 5;
    case CtrlHelper:
        p.executeHelper(run.hierarchy.enemy, &run.record<MHelperController>(), run.line());
        return 0;
    case CtrlVictoryQuote:
        victoryQuote(run);
        return 0;
    case CtrlMakeDust:
        makeDust(run);
        return 0;
    case CtrlGameMakeAnim:
        gameMakeAnim(run);
        return 0;
    case CtrlModifyBG:
        modifyStageBackground(run);
        return 0;
    default:
        return -1;
    }
}

} // namespace Engine
