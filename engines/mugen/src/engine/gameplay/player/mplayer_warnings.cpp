/*
 * Builds warnings about a player and sends them to the log with the game tick, name, id and state
 * number. The formatted variants first write into a local buffer and then mostly hand over to
 * their plain counterparts. Warnings with a source line add its file and number, and redirected
 * ones also name the other player. clampZoomValue uses the line variant to report values it had to
 * limit.
 */
#include "engine/gameplay/player/mplayer.h"

#include "engine/flow/mgamesystem.h"
#include "engine/states/mlineinfo.h"
#include "engine/support/mlogger.h"

#include <cstdarg>
#include <cstdio>

namespace Engine {

namespace {

// 254 characters at most, as the game's own buffer holds.
constexpr std::size_t MessageSize = 255;

// Tick 0 stands in when there is no game system, so warnings can be logged at any time.
int gameTick()
{
    return g_system ? g_system->gameTick : 0;
}

} // namespace

void MPlayer::warning(const char* message) const
{
    MLogger::log("%-4i: Warning: Player %s (%i) in state %i: %s\n", gameTick(), name, int(id), int(stateNo), message);
}

void MPlayer::warningFmt(const char* format, ...) const
{
    char message[MessageSize];
    va_list arguments;
    va_start(arguments, format);
    // vsnprintf cuts a longer text to the buffer and still terminates it.
    std::vsnprintf(message, sizeof message, format, arguments);
    va_end(arguments);
    warning(message);
}

void MPlayer::warningFmt(const MLineInfo* line, const char* format, ...) const
{
    char message[MessageSize];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(message, sizeof message, format, arguments);
    va_end(arguments);
    // Without line information the warning is logged in its plain form.
    if (!line) {
        warning(message);
        return;
    }
    MLogger::log("%-4i: Warning: Player %s (%i) in state %i (%s: line %i): %s\n", gameTick(), name, int(id),
                 int(stateNo), line->fileName ? line->fileName : "", int(line->line), message);
}

// The other player is read without a test and must not be null.
void MPlayer::warningRedirected(const MPlayer* other, const char* message) const
{
    MLogger::log("%-4i: Warning: Player %s (%i) in state %i: in redirected trigger from player %s (%i) in state %i: %s\n",
                 gameTick(), name, int(id), int(stateNo), other->name, int(other->id), int(other->stateNo), message);
}

void MPlayer::warningRedirectedFmt(const MPlayer* other, const char* format, ...) const
{
    char message[MessageSize];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(message, sizeof message, format, arguments);
    va_end(arguments);
    warningRedirected(other, message);
}

void MPlayer::contextWarning(const MInstructionScope::ExecContext& context, const char* message)
{
    // The context's object is taken to be a player without a check of its type; a null object logs
    // nothing.
    if (const auto* player = static_cast<const MPlayer*>(context.object))
        player->warning(message);
}

// Limits the value to the range and warns only when a name is given. If the minimum exceeds the
// maximum, the maximum wins.
float MPlayer::clampZoomValue(const char* name, const MLineInfo* line, float value, float minimum,
                              float maximum) const
{
    // Kept so that both messages show the value as passed in, not one already clamped.
    const float given = value;
    if (value < minimum) {
        if (name)
            warningFmt(line, "clamping value zoom.%s %f to minimum allowed %f", name, double(given), double(minimum));
        value = minimum;
    }
    if (value > maximum) {
        if (name)
            warningFmt(line, "clamping value zoom.%s %f to maximum allowed %f", name, double(given), double(maximum));
        value = maximum;
    }
    return value;
}

} // namespace Engine
