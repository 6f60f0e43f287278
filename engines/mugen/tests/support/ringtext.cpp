/*
 * Dumps a message ring into a zero-filled buffer and returns it as a string.
 */
#include "support/ringtext.h"

#include "engine/support/merrorclipboard.h"

#include <vector>

namespace EngineTest {

std::string ringText(const Engine::MErrorClipboard* ring)
{
    if (!ring)
        return {};
    // Leaves room for a newline per line and a final zero: 3 lines of width 10 need 3 * 11 + 1 =
    // 34 bytes.
    std::vector<char> text(std::size_t(ring->lineCount()) * (ring->lineWidth() + 1) + 1, 0);
    ring->dump(-1, text.data(), unsigned(text.size()));
    return text.data();
}

} // namespace EngineTest
