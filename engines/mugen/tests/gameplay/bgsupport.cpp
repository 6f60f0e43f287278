/*
 * Builds the input and collects the output for tests that parse backgrounds: a small sprite set,
 * and a parse that empties the log ring before it starts and copies the ring once it ends. The
 * ring is shared by the whole process, so that order keeps lines of earlier parses out of the
 * returned text.
 */
#include "gameplay/bgsupport.h"

#include "engine/support/merrorclipboard.h"
#include "engine/support/mlogger.h"
#include "gameplay/bgtext.h"

#include <vector>

namespace BGTest {

SpriteSet testSprites()
{
    SpriteSet set(Engine::MSprites::create(4, 1, 0));
    const struct
    {
        int group;
        int width;
        int height;
    } made[] = {{0, 100, 50}, {1, 40, 0}, {2, 0, 30}};
    for (const auto& m : made) {
        Engine::MSprite sprite;
        sprite.m_width = m.width;
        sprite.m_height = m.height;
        sprite.m_axis = {10, 5};
        set->m_sprites->add(m.group, 0, sprite);
    }
    return set;
}

void clearLog()
{
    Engine::MLogger::clipboard()->clear();
}

std::string loggedText()
{
    // The buffer's size is passed along as the limit of the dump.
    std::vector<char> buffer(64 * 8192, 0);
    Engine::MLogger::clipboard()->dump(-1, buffer.data(), unsigned(buffer.size()));
    return buffer.data();
}

Parsed parseBackground(const QByteArray& text, Engine::MSprites* sprites, const char* prefix)
{
    Text source(text);
    clearLog();
    Parsed parsed;
    parsed.definition = Engine::MBGDef::parse(nullptr, &source.reader, prefix, "", false, sprites, nullptr, nullptr);
    parsed.log = loggedText();
    return parsed;
}

} // namespace BGTest
