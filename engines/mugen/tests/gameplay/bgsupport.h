#pragma once

#include "engine/gameplay/background/mbgdef.h"
#include "engine/platform/msprites.h"

#include <QByteArray>

#include <memory>
#include <string>

namespace BGTest {

struct SpritesRelease
{
    void operator()(Engine::MSprites* set) const { set->release(); }
};
using SpriteSet = std::unique_ptr<Engine::MSprites, SpritesRelease>;

// Sprites without pixels: (0, 0) 100 x 50 with axis (10, 5), (1, 0) 40 x 0 and (2, 0) 0 x 30.
SpriteSet testSprites();

// The log lines written while a background is read from the text with the prefix "BG", the
// test sprites and no context.
struct Parsed
{
    std::unique_ptr<Engine::MBGDef> definition;
    std::string log;
};
Parsed parseBackground(const QByteArray& text, Engine::MSprites* sprites, const char* prefix = "BG");

// The log ring emptied, and later what was logged since.
void clearLog();
std::string loggedText();

} // namespace BGTest
