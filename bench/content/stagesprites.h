#pragma once

// The sprites of the fixture stage mrhodesert, loaded once with textures on, for the
// benchmarks that draw a stage.
#include "common/benchpaths.h"
#include "common/runshared.h"
#include "media/msprites.h"

#include "kv/archive/filesystemarchive.h"
#include "kv/render/texture.h"

namespace StageSprites {

struct Loaded
{
    Loaded()
    {
        KV::Texture::setOpenGLEnabled(true);
        sprites.fromFile(*KV::FileSystemArchive::instance(), BenchPaths::contentPath(QStringLiteral("stages/mrhodesert.sff")),
                         0, nullptr);
    }
    MSprites sprites{1};
};

inline MSprites& sprites()
{
    return runShared<Loaded>().sprites;
}

} // namespace StageSprites
