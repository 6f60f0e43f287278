#pragma once

// The sprites of the fixture stage mrhodesert, loaded once with textures on, for the
// benchmarks that draw a stage.
#include "common/benchapplication.h"
#include "media/msprites.h"

#include "kv/archive/filesystemarchive.h"
#include "kv/render/texture.h"

namespace StageSprites {

inline MSprites& sprites()
{
    static MSprites* shared = [] {
        ensureBenchApplication();
        KV::Texture::setOpenGLEnabled(true);
        auto* loaded = new MSprites(1);
        loaded->fromFile(*KV::FileSystemArchive::instance(), QStringLiteral(KV_FIXTURES_DIR "/stages/mrhodesert.sff"),
                         0, nullptr);
        return loaded;
    }();
    return *shared;
}

} // namespace StageSprites
