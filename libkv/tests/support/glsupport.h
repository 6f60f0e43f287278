#pragma once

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
            GTEST_SKIP() << "no OpenGL here (run under xvfb-run)";                                         \
    } while (false)
