#pragma once

#include "kv/kvglobal.h"

class QObject;
class QOpenGLShaderProgram;

namespace KV {

// One fragment-shader family: four versions of one source (plain, grayscale, lighter,
// darker) with the locations of the plain version, which all four share.
struct KV_EXPORT Shader
{
    static constexpr int Versions = 4;

    QOpenGLShaderProgram* programs[Versions] = {};
    int matrix = -1;
    int mask = -1;
    int position = -1;
    int texCoord = -1;
    int image = -1;
    int palette = -1;
    int opacity = -1;

    // The shared vertex shader and the two built-in fragment sources.
    static const char* vertexSource();
    static const char* indexedSource();
    static const char* rgbaSource();

    // Needs a current context.
    void create();
    // Compiles and links every version from `custom`, or `builtIn` when null. Failures leave
    // the locations Qt reports (-1).
    void setup(const char* custom, const char* builtIn);
    void destroy();
};

} // namespace KV
