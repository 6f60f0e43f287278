/*
 * Holds the GLSL text for textured drawing and builds a family of four programs from it. create
 * makes the empty program objects, setup compiles and links each one from the shared vertex shader
 * and a fragment source headed by that version's define, and destroy deletes them. setup skips
 * null programs, so it has an effect only after create, and it may be run again with another
 * source.
 */
#include "shader.h"

#include <QByteArray>
#include <QOpenGLContext>
#include <QOpenGLShaderProgram>

namespace {

// Indexed by version number. The define must stand before the fragment source, whose #if branches
// it selects.
const char* const s_versionDefines[KV::Shader::Versions] = {
    "", "#define GRAYSCALE\n", "#define LIGHTER\n", "#define DARKER\n"};

const char s_vertex[] = R"(attribute highp vec2 position;
attribute highp vec4 texCoord;
uniform highp mat4 matrix;
varying mediump vec4 uv;
void main()
{
    uv = texCoord;
    gl_Position = matrix * vec4(position, 0.0, 1.0);
}
)";

// The image's red channel is a palette index scaled to 0..1. Index 128 reads as 128/255, which
// times 256 texels is 128.5 and so hits texel 128. A mask below 1 makes each pixel opaque, so none
// is discarded.
const char s_indexed[] = R"(uniform sampler2D image;
uniform sampler2D palette;
uniform highp float opacity;
uniform lowp float mask;
varying mediump vec4 uv;
void main()
{
    float index = texture2D(image, vec2(uv.s / uv.q, uv.t)).r;
    vec4 color = texture2D(palette, vec2(index, 0.5));
    if (mask < 1.0)
        color.a = 1.0;
    if (color.a == 0.0)
        discard;
#if defined(GRAYSCALE)
    gl_FragColor = vec4(color.rrr, color.a * opacity);
#elif defined(LIGHTER)
    gl_FragColor = vec4(color.rgb + vec3(0.5, 0.5, 0.5), color.a * opacity);
#elif defined(DARKER)
    gl_FragColor = vec4(color.rgb - vec3(0.5, 0.5, 0.5), color.a * opacity);
#else
    gl_FragColor = vec4(color.rgb, color.a * opacity);
#endif
}
)";

// Opacity scales all four channels, as premultiplied pixels need: (0.4, 0.2, 0, 0.8) at 0.5 gives
// (0.2, 0.1, 0, 0.4). s_indexed scales alpha alone.
const char s_rgba[] = R"(uniform sampler2D image;
uniform highp float opacity;
uniform lowp float mask;
varying mediump vec4 uv;
void main()
{
    vec4 color = texture2D(image, vec2(uv.s / uv.q, uv.t));
    if (mask < 1.0)
        color.a = 1.0;
    if (color.a == 0.0)
        discard;
#if defined(GRAYSCALE)
    color = vec4(color.rrr, color.a);
#elif defined(LIGHTER)
    color = vec4(color.rgb + vec3(0.5, 0.5, 0.5), color.a);
#elif defined(DARKER)
    color = vec4(color.rgb - vec3(0.5, 0.5, 0.5), color.a);
#endif
    gl_FragColor = color * opacity;
}
)";

} // namespace

namespace KV {

const char* Shader::vertexSource()
{
    return s_vertex;
}

const char* Shader::indexedSource()
{
    return s_indexed;
}

const char* Shader::rgbaSource()
{
    return s_rgba;
}

void Shader::create()
{
    for (QOpenGLShaderProgram*& program : programs)
        program = new QOpenGLShaderProgram;
}

void Shader::setup(const char* custom, const char* builtIn)
{
    const bool es = QOpenGLContext::openGLModuleType() == QOpenGLContext::LibGLES;
    for (int version = 0; version < Versions; ++version) {
        QOpenGLShaderProgram* program = programs[version];
        if (!program)
            continue;
        // OpenGL ES has no default float precision in fragment shaders, so the sources' plain
        // float and vec4 would not compile there without this line.
        QByteArray fragment = es ? QByteArrayLiteral("precision mediump float;\n") : QByteArray();
        fragment += s_versionDefines[version];
        fragment += custom ? custom : builtIn;
        // On a second setup the earlier shaders would otherwise still be attached and be linked
        // together with the new ones.
        program->removeAllShaders();
        program->addShaderFromSourceCode(QOpenGLShader::Vertex, s_vertex);
        program->addShaderFromSourceCode(QOpenGLShader::Fragment, fragment);
        program->link();
    }
    QOpenGLShaderProgram* plain = programs[0];
    if (!plain)
        return;
    matrix = plain->uniformLocation("matrix");
    mask = plain->uniformLocation("mask");
    image = plain->uniformLocation("image");
    // A name the source does not use gives -1, as palette does with s_rgba; OpenGL ignores values
    // set at -1.
    palette = plain->uniformLocation("palette");
    opacity = plain->uniformLocation("opacity");
    position = plain->attributeLocation("position");
    texCoord = plain->attributeLocation("texCoord");
}

void Shader::destroy()
{
    for (QOpenGLShaderProgram*& program : programs) {
        delete program;
        program = nullptr;
    }
}

} // namespace KV
