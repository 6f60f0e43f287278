/*
 * Ties the animation reader to files and holds the finished set. The path version of parse() loads
 * the text and passes it to the other, which runs a reader that lives for that one call.
 */
#include "manimations.h"

#include "engine/gameplay/animation/manimationreader.h"
#include "engine/platform/mfile.h"
#include "engine/platform/mtextfile.h"
#include "engine/support/criticalerror.h"

#include <cstdio>
#include <cstring>

namespace Engine {

MPointF g_clsnScale{1, 1};

namespace {

void appendLastError(const char* text, const char* path)
{
    // Keeps the reason already written and adds the path after it; a full buffer cuts the text
    // short.
    const std::size_t used = std::strlen(g_lastError);
    std::snprintf(g_lastError + used, sizeof(g_lastError) - used, "%s%s", text, path);
}

} // namespace

MAnimations::MAnimations(unsigned capacity) : MGroupedMap<MAnimation>(capacity, 0) {}

MAnimations::~MAnimations()
{
    // The map stores actions as plain data, so their elements must be destroyed here, before the
    // base class goes.
    for (MAnimation* a = getFirst(); a; a = getNext())
        a->destroy();
}

std::unique_ptr<MAnimations> MAnimations::parse(MTextFile* text, bool depth, const int* wanted)
{
    return MAnimationReader(*text, depth, wanted).read();
}

std::unique_ptr<MAnimations> MAnimations::parse(const char* path, bool depth, const int* wanted)
{
    MFile file;
    MTextFile text;
    if (!file.open(path, "r") || !text.load(file, MTextFile::KeepNothing)) {
        appendLastError("\nTXTPARSE error opening ", path);
        return nullptr;
    }
    std::unique_ptr<MAnimations> set = parse(&text, depth, wanted);
    if (!set)
        appendLastError("\nAnim error reading ", path);
    return set;
}

MAnimation* MAnimations::action(int number)
{
    // find() gives a negative slot for an unknown number.
    const int slot = find(0, number);
    return slot < 0 ? nullptr : itemAt(slot);
}

} // namespace Engine
