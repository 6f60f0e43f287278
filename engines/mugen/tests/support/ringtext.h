#pragma once

#include <string>

namespace Engine {
class MErrorClipboard;
}

namespace EngineTest {

// Every line a message ring keeps, oldest first, separated by newlines; empty for no ring.
std::string ringText(const Engine::MErrorClipboard* ring);

} // namespace EngineTest
