#pragma once

#include "support/kvtest.h"

#include "kv/render/texture.h"

#include <QOpenGLContext>

namespace KVTest {

// Whether this process can make an OpenGL context (the offscreen platform without a display
// cannot).
inline bool openGLAvailable()
{
    static const bool available = [] {
        QOpenGLContext context;
        return context.create();
    }();
    return available;
}

// Texture uploads on for one test.
struct TexturesOn
{
    TexturesOn() { KV::Texture::setOpenGLEnabled(true); }
    ~TexturesOn() { KV::Texture::setOpenGLEnabled(false); }
    TexturesOn(const TexturesOn&) = delete;
    TexturesOn& operator=(const TexturesOn&) = delete;
};

} // namespace KVTest

#define KV_REQUIRE_OPENGL()                                                                                \
    do {                                                                                                   \
        if (!KVTest::openGLAvailable())                                                                    \
            KVTest::machineLacks("OpenGL (an X display with Mesa: run under xvfb-run)");                   \
    } while (false)
