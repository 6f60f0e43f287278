/*
 * Draws rectangles, lines, points and sprites with OpenGL inside a QPainter's frame. beginFrame
 * enters native painting and endFrame leaves it; a draw that comes after switchToPainter enters it
 * again through switchToOpenGL. The programs are linked by initialize in the current context and
 * dropped by finalize or when that context goes. Primitives set their blend and end in drawFlat,
 * while drawSprite builds its own matrix, blend and texture coordinates and picks a program by
 * kind. The blend state and the bound program are cached in statics, read afresh at each entry to
 * native painting.
 */
#include "glrenderer.h"

#include "engine/platform/mpalette.h"
#include "engine/platform/msprite.h"
#include "engine/support/mlogger.h"
#include "kv/render/texture.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLShaderProgram>
#include <QPainter>
#include <QWidget>

#include <cstring>
#include <memory>

namespace Engine {

// No limit until initialize has asked the context for its own.
int g_maxTextureSize = 0x7FFFFFFF;

namespace {

const char* const s_colorVertex = "attribute highp vec4 position;\nvarying mediump vec4 cl;\nuniform mediump vec4 color;\n"
                                  "uniform highp mat4 matrix;\nvoid main() {\n    gl_Position = matrix * position;\n"
                                  "    cl = color;\n}";
const char* const s_colorFragment = "varying mediump vec4 cl;\nvoid main() {\n    gl_FragColor = cl;\n}";
const char* const s_spriteVertex = "attribute highp vec4 position;\nattribute mediump vec4 texCoord;\n"
                                   "varying mediump vec4 uv;\nuniform highp mat4 matrix;\nvoid main() {\n"
                                   "    gl_Position = matrix * position;\n    uv = texCoord;\n}";

// Replaced by the program kind's defines; only its length matters to the loader.
const char s_definesMarker[] = "////*KV_DEFINES*////";
static_assert(sizeof(s_definesMarker) - 1 == 20, "the defines marker is 20 characters");

// Works on premultiplied colour, which is why the inversion subtracts from c.a and the addition is
// weighted by c.a: a half transparent pixel gets half the addition. The grey weights sum to 1, so
// greys keep their brightness at any colorbal.
const char* const s_paletteEffect = "#ifndef PALFX_DISABLE\n"
                                    "#ifndef PALFX_DISABLE_COLORBAL\n"
                                    "    if (colorbal != 1.0) {\n"
                                    "        float grey = c.r * 0.3125 + c.g * 0.4375 + c.b * 0.25;\n"
                                    "        c.rgb = mix(vec3(grey), c.rgb, colorbal);\n"
                                    "    }\n"
                                    "#endif\n"
                                    "#ifndef PALFX_DISABLE_INVERTALL\n"
                                    "    if (invertall > 0.0)\n"
                                    "        c.rgb = vec3(c.a) - c.rgb;\n"
                                    "#endif\n"
                                    "    c.rgb = (c.rgb + c.a * add) * mul;\n"
                                    "#endif\n";

// PERSPECTIVE_EVEN divides only s by q, because drawSprite multiplies only s by it. An index i is
// read as i / 255, and the last CORRECT moves it just inside its texel: on a palette 256 wide,
// index 1 lands at 1.0004 texels and 255 at 255.1. Without it, rounding at a texel's edge could
// pick the neighbouring colour.
const char* const s_sampling = "#if defined(PERSPECTIVE_NONE)\n"
                               "#define SAMPLE_AT uv.st\n"
                               "#elif defined(PERSPECTIVE_STANDARD)\n"
                               "#define SAMPLE_AT (uv.st / uv.q)\n"
                               "#else\n"
                               "#define SAMPLE_AT vec2(uv.s / uv.q, uv.t)\n"
                               "#endif\n"
                               "#if defined(INDEX_STANDARD)\n"
                               "#define CORRECT(i) (i)\n"
                               "#elif defined(INDEX_GEFORCE7)\n"
                               "#define CORRECT(i) ((i) * 255.99 / 256.0)\n"
                               "#else\n"
                               "#define CORRECT(i) ((i) * 255.1 / 256.0)\n"
                               "#endif\n";

const char* const s_uniforms = "uniform lowp float mask;\nuniform mediump vec3 add;\nuniform mediump vec3 mul;\n"
                               "uniform lowp float invertall;\nuniform lowp float colorbal;\n"
                               "uniform lowp float src_alphamul;\nvarying mediump vec4 uv;\n";

// Fragment source for sprites of up to 8 bits: the first texture gives an index, the second its
// colour. With the mask on, colour is multiplied by alpha and fully transparent entries are
// dropped; with it off, each entry counts as opaque.
QByteArray indexedSource()
{
    return QByteArray(s_definesMarker) + "\n#pragma optimize(on)\n" + s_sampling + s_uniforms
           + "uniform sampler2D texunit0;\nuniform sampler2D texunit1;\nvoid main() {\n"
             "    float index = CORRECT(texture2D(texunit0, SAMPLE_AT).r);\n"
             "    vec4 c = texture2D(texunit1, vec2(index, 0.5));\n"
             "    if (mask != 0.0) c.rgb *= c.a; else c.a = 1.0;\n"
             "    if (c.a == 0.0) discard;\n"
             "    c *= src_alphamul;\n"
           + s_paletteEffect + "    gl_FragColor = c;\n}\n";
}

// Unlike the indexed source, this does not multiply colour by alpha, so the texture must already
// hold premultiplied colour to suit the GL_ONE source factor that drawSprite blends with.
QByteArray rgbaSource()
{
    return QByteArray(s_definesMarker) + "\n#pragma optimize(on)\n" + s_sampling + s_uniforms
           + "uniform sampler2D texunit0;\nvoid main() {\n"
             "    vec4 c = texture2D(texunit0, SAMPLE_AT);\n"
             "    if (mask == 0.0) c.a = 1.0;\n"
             "    if (c.a == 0.0) discard;\n"
             "    c *= src_alphamul;\n"
           + s_paletteEffect + "    gl_FragColor = c;\n}\n";
}

// A linked sprite program with its uniform locations. A location stays -1 where the program has no
// such uniform, as with texunit1 in the RGBA programs, and setting a uniform at -1 does nothing.
struct SpriteProgram
{
    std::unique_ptr<QOpenGLShaderProgram> program;
    int texunit0 = -1;
    int texunit1 = -1;
    int matrix = -1;
    int mask = -1;
    int add = -1;
    int mul = -1;
    int invertall = -1;
    int colorbal = -1;
    int srcAlphamul = -1;
};

struct ColorProgram
{
    std::unique_ptr<QOpenGLShaderProgram> program;
    int matrix = -1;
    int color = -1;
};

// The programs of the context they were linked in, released when it goes: deleted after
// their context, at exit, they crash.
struct GLPrograms
{
    // Not owned; releasePrograms makes it current to delete the programs, and contextGone drops
    // them before it dies.
    QOpenGLContext* context = nullptr;
    QMetaObject::Connection contextGone;
    ColorProgram color;
    // Indexed by programKind, in the order of s_kindDefines.
    SpriteProgram indexed[9];
    SpriteProgram rgba[9];
};

// Program kind i: perspective i / 3, palette-effect mode i % 3.
const char* const s_kindDefines[9][3] = {
    {"PERSPECTIVE_NONE", "PALFX_DISABLE", nullptr},
    {"PERSPECTIVE_NONE", "PALFX_DISABLE_COLORBAL", "PALFX_DISABLE_INVERTALL"},
    {"PERSPECTIVE_NONE", nullptr, nullptr},
    {"PERSPECTIVE_STANDARD", "PALFX_DISABLE", nullptr},
    {"PERSPECTIVE_STANDARD", "PALFX_DISABLE_COLORBAL", "PALFX_DISABLE_INVERTALL"},
    {"PERSPECTIVE_STANDARD", nullptr, nullptr},
    {"PERSPECTIVE_EVEN", "PALFX_DISABLE", nullptr},
    {"PERSPECTIVE_EVEN", "PALFX_DISABLE_COLORBAL", "PALFX_DISABLE_INVERTALL"},
    {"PERSPECTIVE_EVEN", nullptr, nullptr},
};

bool s_initied = false;
// True between beginNativePainting and endNativePainting; it also decides whether setClipRect uses
// the scissor box or the painter's clip.
bool s_inOpenGL = false;
// From here to s_currentShader: a copy of the GL state that lets setBlending, setBlend and bind
// skip calls that change nothing. It holds only while nobody else touches that state, hence
// refreshCache after the painter has drawn.
bool s_blend = false;
GLenum s_blendFunc = 0;
GLenum s_blendFactorSrc = 0;
GLenum s_blendFactorDst = 0;
QOpenGLShaderProgram* s_currentShader = nullptr;
std::unique_ptr<GLPrograms> s_programs;
MPointF s_primitiveOffset;
MPointF s_rgbaSpriteOffset;

MGraphicsSystem& gl()
{
    return g_sys;
}

// Empties the error queue as it checks, so the next check sees only newer errors. The cap of 255
// ends the loop should glGetError go on reporting, as it can without a usable context.
bool errorPending()
{
    bool pending = false;
    for (int i = 0; i < 255 && gl().glGetError() != GL_NO_ERROR; ++i)
        pending = true;
    return pending;
}

bool hasContext()
{
    return QOpenGLContext::currentContext() != nullptr;
}

// Links one program variant by putting its defines where the marker stands in the source. On
// failure the record may still hold a program, which the caller has to reset.
bool loadSprite(SpriteProgram& record, const char* const* defines, const QByteArray& source)
{
    QByteArray text;
    // Stops at the first null or after four entries; a full list has no null at its end.
    for (int i = 0; i < 4 && defines[i]; ++i)
        text += QByteArray("#define ") + defines[i] + '\n';
    const int at = source.indexOf(s_definesMarker);
    if (at < 0 || text.size() > 8096)
        return false;
    const QByteArray final = source.left(at) + text + source.mid(at + int(sizeof(s_definesMarker)) - 1);
    // An error left by earlier GL work makes this load fail too, but the check has then cleared it
    // for the next one.
    if (!hasContext() || errorPending())
        return false;
    record.program = std::make_unique<QOpenGLShaderProgram>();
    QOpenGLShaderProgram& p = *record.program;
    p.addShaderFromSourceCode(QOpenGLShader::Vertex, s_spriteVertex);
    p.addShaderFromSourceCode(QOpenGLShader::Fragment, final);
    // Locations take effect only at link time, so they are bound before it. They must match the 0
    // and 1 that drawSprite gives to glVertexAttribPointer.
    p.bindAttributeLocation("position", 0);
    p.bindAttributeLocation("texCoord", 1);
    const bool linked = p.link();
    record.texunit0 = p.uniformLocation("texunit0");
    record.texunit1 = p.uniformLocation("texunit1");
    record.matrix = p.uniformLocation("matrix");
    record.mask = p.uniformLocation("mask");
    record.add = p.uniformLocation("add");
    record.mul = p.uniformLocation("mul");
    record.invertall = p.uniformLocation("invertall");
    record.colorbal = p.uniformLocation("colorbal");
    record.srcAlphamul = p.uniformLocation("src_alphamul");
    return linked && hasContext() && !errorPending();
}

// Takes over the state the painter left. Forgetting the current shader makes the next bind really
// bind, since the painter may have put its own program in use.
void refreshCache()
{
    GLint value = 0;
    s_blend = gl().glIsEnabled(GL_BLEND);
    gl().glGetIntegerv(GL_BLEND_EQUATION_RGB, &value);
    s_blendFunc = GLenum(value);
    gl().glGetIntegerv(GL_BLEND_SRC_ALPHA, &value);
    s_blendFactorSrc = GLenum(value);
    gl().glGetIntegerv(GL_BLEND_DST_ALPHA, &value);
    s_blendFactorDst = GLenum(value);
    s_currentShader = nullptr;
}

void setBlending(bool on)
{
    if (on == s_blend)
        return;
    if (on)
        gl().glEnable(GL_BLEND);
    else
        gl().glDisable(GL_BLEND);
    s_blend = on;
}

// Turns blending on with this equation and these factors. The constant colour is not cached and is
// set each time, because it carries the alphas, which can change between draws while the factors
// stay the same.
void setBlend(GLenum equation, GLenum src, GLenum dst, float r, float g, float b, float a)
{
    setBlending(true);
    if (equation != s_blendFunc) {
        gl().glBlendEquation(equation);
        s_blendFunc = equation;
    }
    if (src != s_blendFactorSrc || dst != s_blendFactorDst) {
        gl().glBlendFunc(src, dst);
        s_blendFactorSrc = src;
        s_blendFactorDst = dst;
    }
    gl().glBlendColor(r, g, b, a);
}

// The program must not be null; callers check their record first. Deleting a program means
// clearing s_currentShader as well, or a new one at the same address would be taken as bound.
void bind(QOpenGLShaderProgram* program)
{
    if (program == s_currentShader)
        return;
    program->bind();
    s_currentShader = program;
}

// Enters native painting unless already there. Needs a painter in m_painter, which is used without
// a check.
void switchToOpenGL()
{
    if (s_inOpenGL)
        return;
    QPainter* painter = MGraphicsSystem::m_painter;
    painter->setClipping(false);
    painter->beginNativePainting();
    // Set before the clip is applied, since setClipRect chooses its branch by this flag.
    s_inOpenGL = true;
    refreshCache();
    // The draws pass pointers to arrays in memory; with a buffer still bound, GL would read those
    // pointers as offsets into it.
    gl().glBindBuffer(GL_ARRAY_BUFFER, 0);
    MGraphicsSystem::applyClipRect();
}

// QMatrix4x4 multiplies on the right, so a vertex is first moved by the offset, then scaled, then
// projected. With a view scale of 1.5, a zoom of 2 and no offset, x = 10 goes to 30 before
// projection.
QMatrix4x4 primitiveMatrix()
{
    QMatrix4x4 m = GLRenderer::viewProjectionMatrix();
    const float zoom = MGraphicsSystem::m_zoomLvl;
    m.scale(MGraphicsSystem::m_viewScale.x * zoom, MGraphicsSystem::m_viewScale.y * zoom);
    m.translate(s_primitiveOffset.x, s_primitiveOffset.y);
    return m;
}

// Draws count vertices of two floats each in one colour. Blending is left as the caller set it,
// and without a linked program nothing is drawn.
void drawFlat(GLenum mode, const float* vertices, int count, MColor c)
{
    if (!s_programs || !s_programs->color.program)
        return;
    const ColorProgram& record = s_programs->color;
    bind(record.program.get());
    QOpenGLShaderProgram& p = *record.program;
    p.setUniformValue(record.matrix, primitiveMatrix());
    p.setUniformValue(record.color, float(mRed(c)) / 255.0f, float(mGreen(c)) / 255.0f,
                      float(mBlue(c)) / 255.0f, 1.0f);
    gl().glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, vertices);
    gl().glEnableVertexAttribArray(0);
    gl().glDrawArrays(mode, 0, count);
    gl().glDisableVertexAttribArray(0);
}

// Both corners belong to the rectangle and may come in either order. From x 3 to 5, the fill spans
// 3 to 5.9999 and so covers the centres of pixels 3, 4 and 5, while the outline runs from 3.5 to
// 5.5.
void rectangle(MRect r, MColor c, bool filled)
{
    const float left = float(std::min(r.x1, r.x2));
    const float top = float(std::min(r.y1, r.y2));
    const float right = float(std::max(r.x1, r.x2)) + 0.9999f;
    const float bottom = float(std::max(r.y1, r.y2)) + 0.9999f;
    if (filled) {
        const float v[8] = {left, top, right, top, left, bottom, right, bottom};
        drawFlat(GL_TRIANGLE_STRIP, v, 4, c);
    } else {
        // Through the border pixels' centres: a loop on their edges would leave rasterising
        // a whole side to the implementation.
        const float l = left + 0.5f;
        const float t = top + 0.5f;
        const float r2 = right - 0.4999f;
        const float b = bottom - 0.4999f;
        const float v[8] = {l, t, r2, t, r2, b, l, b};
        drawFlat(GL_LINE_LOOP, v, 4, c);
    }
}

void subtractive(MRect r, MColor c, bool filled)
{
    switchToOpenGL();
    setBlend(GL_FUNC_REVERSE_SUBTRACT, GL_CONSTANT_COLOR, GL_CONSTANT_ALPHA, 1, 1, 1, 1);
    rectangle(r, c, filled);
}

// The alphas are in 256ths: 128 and 256 add half of the colour to the whole of the destination.
// The source weight travels in the constant colour and the destination weight in the constant
// alpha, so one glBlendColor call carries both.
void additive(MRect r, MColor c, int srcAlpha, int dstAlpha, bool filled)
{
    switchToOpenGL();
    const float s = float(srcAlpha) / 256.0f;
    setBlend(GL_FUNC_ADD, GL_CONSTANT_COLOR, GL_CONSTANT_ALPHA, s, s, s, float(dstAlpha) / 256.0f);
    rectangle(r, c, filled);
}

// Deletes the programs with their context current where it can be made so, so that they
// free their objects at once; the context that was current stays so.
void releasePrograms()
{
    if (!s_programs)
        return;
    s_currentShader = nullptr;
    // Cut first, so that the old context's end cannot later call contextGone and drop programs
    // linked since in another context.
    QObject::disconnect(s_programs->contextGone);
    QOpenGLContext* owner = s_programs->context;
    QOpenGLContext* previous = QOpenGLContext::currentContext();
    QSurface* previousSurface = previous ? previous->surface() : nullptr;
    // A context can be made current only on a surface; without one, or if makeCurrent fails, the
    // programs are deleted with whatever context is current.
    const bool switched = owner && previous != owner && owner->surface() && owner->makeCurrent(owner->surface());
    // GL keeps a deleted program alive while it is in use, so it is taken out of use before the
    // reset.
    if (owner && QOpenGLContext::currentContext() == owner)
        owner->functions()->glUseProgram(0);
    s_programs.reset();
    if (!switched)
        return;
    if (previous)
        previous->makeCurrent(previousSurface);
    else
        owner->doneCurrent();
}

// The context of the programs goes: the renderer is no longer initialised, and the next
// frame's renderer selection starts it afresh in the context it then draws in. The render
// mode stays, since the bitmaps made in it are destroyed by it.
void contextGone()
{
    releasePrograms();
    s_initied = false;
    s_inOpenGL = false;
    if (MGraphicsSystem::m_renderMode == MGraphicsSystem::OpenGLMode)
        MGraphicsSystem::m_rendererInitied = false;
}

} // namespace

// Needs a current context. Returns true at once when already initialised; after a failure
// s_initied is still false, so a later call tries again.
bool GLRenderer::initialize()
{
    if (s_initied)
        return true;
    releasePrograms();
    s_programs = std::make_unique<GLPrograms>();
    GLPrograms& programs = *s_programs;
    programs.context = QOpenGLContext::currentContext();
    // The connection is direct so that contextGone runs inside the signal, while the context still
    // exists; a queued call would come after its end.
    if (programs.context)
        programs.contextGone = QObject::connect(programs.context, &QOpenGLContext::aboutToBeDestroyed,
                                                programs.context, contextGone, Qt::DirectConnection);
    programs.color.program = std::make_unique<QOpenGLShaderProgram>();
    QOpenGLShaderProgram& color = *programs.color.program;
    color.addShaderFromSourceCode(QOpenGLShader::Vertex, s_colorVertex);
    color.addShaderFromSourceCode(QOpenGLShader::Fragment, s_colorFragment);
    color.bindAttributeLocation("position", 0);
    color.link();
    programs.color.matrix = color.uniformLocation("matrix");
    programs.color.color = color.uniformLocation("color");
    {
        // Links the colour shaders once more in a throwaway program, whose result decides whether
        // the renderer can be used at all. The error check also catches errors raised while the
        // real colour program was set up above.
        QOpenGLShaderProgram probe;
        probe.addShaderFromSourceCode(QOpenGLShader::Vertex, s_colorVertex);
        probe.addShaderFromSourceCode(QOpenGLShader::Fragment, s_colorFragment);
        probe.bindAttributeLocation("position", 0);
        const bool linked = probe.link();
        if (!hasContext() || !linked || errorPending()) {
            MLogger::log(3, "GL: Could not load shaders.\n");
            releasePrograms();
            return false;
        }
    }
    const QByteArray indexed = indexedSource();
    const QByteArray rgba = rgbaSource();
    // Eighteen programs, nine kinds for each of the two sources. One that fails is logged and
    // reset, and the others stay usable.
    for (int kind = 0; kind < 9; ++kind) {
        const char* defines[4] = {"INDEX_SAFE", s_kindDefines[kind][0], s_kindDefines[kind][1],
                                  s_kindDefines[kind][2]};
        // A program that fails draws nothing.
        if (!loadSprite(programs.indexed[kind], defines, indexed)) {
            MLogger::log(3, "Unabled to load Indexed shader\n");
            programs.indexed[kind].program.reset();
        }
        if (!loadSprite(programs.rgba[kind], defines, rgba)) {
            MLogger::log(3, "Unabled to load RGBA shader\n");
            programs.rgba[kind].program.reset();
        }
    }
    // Stays 0 if the query writes nothing, which then counts as no limit.
    GLint size = 0;
    g_sys.glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
    g_maxTextureSize = size > 0 ? size : 0x7FFFFFFF;
    s_initied = true;
    s_inOpenGL = false;
    return true;
}

// Does nothing unless initialised; afterwards initialize links everything anew.
void GLRenderer::finalize()
{
    if (!s_initied)
        return;
    releasePrograms();
    s_initied = false;
    s_inOpenGL = false;
}

void GLRenderer::beginFrame()
{
    // A flag left over from an earlier frame would make switchToOpenGL return at once, without
    // beginNativePainting on this frame's painter.
    s_inOpenGL = false;
    switchToOpenGL();
}

void GLRenderer::endFrame()
{
    // Released through Qt and forgotten here, so that the painter does not start with a sprite
    // program in use.
    if (s_currentShader) {
        s_currentShader->release();
        s_currentShader = nullptr;
    }
    // The painter's own drawing expects its usual blend back.
    setBlending(false);
    if (s_inOpenGL) {
        // Source-over for premultiplied colour. These calls bypass the cached values, which are
        // read again on the next entry to OpenGL.
        gl().glBlendEquation(GL_FUNC_ADD);
        gl().glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        gl().glDisable(GL_SCISSOR_TEST);
    }
    switchToPainter();
}

// Both corners are inside the clip. In OpenGL it becomes a scissor box; otherwise the painter's
// clip is replaced, with the transform reset so that the rectangle is not scaled or moved.
void GLRenderer::setClipRect(MRect r)
{
    if (!s_inOpenGL) {
        QPainter* painter = MGraphicsSystem::m_painter;
        if (!painter)
            return;
        painter->resetTransform();
        painter->setClipping(true);
        painter->setClipRect(QRect(QPoint(r.x1, r.y1), QPoint(r.x2, r.y2)), Qt::ReplaceClip);
        return;
    }
    // The widget's own ratio and device height: the scissor box is in device pixels.
    const QWidget* widget = g_sys.widget();
    const double d = widget ? widget->devicePixelRatioF() : 1.0;
    // The scissor box counts from the bottom, so y is turned over. With a ratio of 1.5 and a
    // height of 100, the device height is 150; rows 10 to 19 become device rows 15 to 29, and the
    // box starts at 150 - 29 - 1 = 120 with height 15.
    const int deviceHeight = int(MGraphicsSystem::m_size.height * d);
    const int x1 = int(r.x1 * d);
    const int y1 = int(r.y1 * d);
    const int x2 = int((r.x2 + 1) * d) - 1;
    const int y2 = int((r.y2 + 1) * d) - 1;
    gl().glEnable(GL_SCISSOR_TEST);
    // An inverted rectangle gives a box of size 0 that lets nothing through; a negative size would
    // be a GL error and leave the old box in force.
    gl().glScissor(x1, deviceHeight - y2 - 1, std::max(x2 - x1 + 1, 0), std::max(y2 - y1 + 1, 0));
}

void GLRenderer::clearScreen(MColor c)
{
    switchToOpenGL();
    // glClear obeys the scissor box, so it is turned off to reach the whole surface, and the clip
    // is applied again afterwards.
    gl().glDisable(GL_SCISSOR_TEST);
    gl().glClearColor(float(mRed(c)) / 255.0f, float(mGreen(c)) / 255.0f, float(mBlue(c)) / 255.0f, 0);
    gl().glClear(GL_COLOR_BUFFER_BIT);
    MGraphicsSystem::applyClipRect();
}

void GLRenderer::fillRectSub(MRect r, MColor c)
{
    subtractive(r, c, true);
}

void GLRenderer::fillRectAdd(MRect r, MColor c, int srcAlpha, int dstAlpha)
{
    additive(r, c, srcAlpha, dstAlpha, true);
}

void GLRenderer::strokedRectSub(MRect r, MColor c)
{
    subtractive(r, c, false);
}

void GLRenderer::strokedRectAdd(MRect r, MColor c, int srcAlpha, int dstAlpha)
{
    additive(r, c, srcAlpha, dstAlpha, false);
}

// Replaces what lies beneath: blending is only turned off, and its equation and factors stay
// cached for the next draw that needs them.
void GLRenderer::drawLine(MPointF a, MPointF b, MColor c)
{
    switchToOpenGL();
    setBlending(false);
    const float v[4] = {a.x, a.y, b.x, b.y};
    drawFlat(GL_LINES, v, 2, c);
}

// All weights are 1, so the colour is added in full to the destination and saturates at white.
void GLRenderer::drawLineAdd(MPointF a, MPointF b, MColor c)
{
    switchToOpenGL();
    setBlend(GL_FUNC_ADD, GL_CONSTANT_COLOR, GL_CONSTANT_ALPHA, 1, 1, 1, 1);
    const float v[4] = {a.x, a.y, b.x, b.y};
    drawFlat(GL_LINES, v, 2, c);
}

void GLRenderer::drawPoint(MPoint p, MColor c)
{
    switchToOpenGL();
    setBlending(false);
    const float v[2] = {float(p.x), float(p.y)};
    drawFlat(GL_POINTS, v, 1, c);
}

void GLRenderer::drawPointAdd(MPoint p, MColor c)
{
    switchToOpenGL();
    setBlend(GL_FUNC_ADD, GL_CONSTANT_COLOR, GL_CONSTANT_ALPHA, 1, 1, 1, 1);
    const float v[2] = {float(p.x), float(p.y)};
    drawFlat(GL_POINTS, v, 1, c);
}

// Picks the cheapest shader for the effect: 0 leaves the colour alone, 1 adds and multiplies, and
// 2 also balances colour, which any value other than 256 asks for. Perspective adds 6 to reach the
// PERSPECTIVE_EVEN rows, so a warped sprite with a colour of 200 gets kind 8.
int GLRenderer::programKind(bool perspective, const MPalFXInfo& effect)
{
    int mode = 0;
    if (effect.color != 256)
        mode = 2;
    else if (effect.addR || effect.addG || effect.addB || effect.mulR != 256 || effect.mulG != 256
             || effect.mulB != 256)
        mode = 1;
    return (perspective ? 6 : 0) + mode;
}

// Draws one sprite as a strip of four vertices. It returns before touching GL state when a scale
// is 0, the bitmap is missing, or an indexed sprite has no usable palette.
void GLRenderer::drawSprite(const MSprite* sprite, const MPalette* palette, const MRenderPacket& packet,
                            const MPalFXInfo& effect)
{
    if (!sprite || packet.scaleX == 0 || packet.scaleY == 0 || packet.outerScaleX == 0 || packet.outerScaleY == 0)
        return;
    // Temporary bitmaps of raw pixels or a colour array go with the draw.
    const MDrawBitmap drawn = sprite->bitmap();
    // The cast checks nothing, so the bitmap must have been made as a texture. The pointer stays
    // good only while drawn lives, which is until the method returns.
    const auto* texture = static_cast<const KV::Texture*>(drawn.get());
    const bool indexed = sprite->m_depth <= 8;
    const MDrawBitmap drawnPalette = palette && indexed ? palette->bitmap() : MDrawBitmap();
    const KV::Texture* paletteTexture = static_cast<const KV::Texture*>(drawnPalette.get());
    if (!texture || (indexed && (!paletteTexture || palette->m_colorCount == 0)))
        return;
    switchToOpenGL();

    int trans = packet.trans;
    float adds[3] = {float(effect.addR), float(effect.addG), float(effect.addB)};
    // 3 - trans swaps 1 and 2, so adding becomes subtracting and the reverse, and the additions
    // change sign with it. Other values of trans stay as they are.
    if (effect.invertAll) {
        if (trans == 1 || trans == 2)
            trans = 3 - trans;
        for (float& a : adds)
            a = -a;
    }
    const float fh1 = (packet.flip & 1) ? -1.0f : 1.0f;
    const float fv1 = (packet.flip & 2) ? -1.0f : 1.0f;
    const float fh2 = (packet.outerFlip & 1) ? -1.0f : 1.0f;
    const float fv2 = (packet.outerFlip & 2) ? -1.0f : 1.0f;

    // Set before the matrix is read, so that the matrix is the one for this packet.
    setProjectionMode(packet.flags & MRenderPacket::FlippedProjection);
    // Transforms act on a vertex from the last call to the first: axis to the origin, inner flip
    // and scale, shear, rotations, outer flip and scale, position, then view. With an axis of 10,
    // a position of 100 and scales of 1, the left edge is at 90; flipped, it goes to 110, apart
    // from the small shifts below.
    QMatrix4x4 m = viewProjectionMatrix();
    const float zoom = MGraphicsSystem::m_zoomLvl;
    m.scale(MGraphicsSystem::m_viewScale.x * zoom, MGraphicsSystem::m_viewScale.y * zoom);
    // At scale 1 the shift puts an edge at 10.375, clear of the pixel centre at 10.5, so rounding
    // cannot change which pixels are covered.
    if (indexed)
        m.translate(0.375f, 0.375f);
    else
        m.translate(s_rgbaSpriteOffset.x, s_rgbaSpriteOffset.y);
    // A mirrored sprite would cover the pixels on the other side of its position: a column from
    // 100 to 101 would land on 99 to 100. Moving it by almost one pixel brings it back. Two flips,
    // or a flip with a negative scale, cancel out and need no shift.
    if (fh1 * fh2 * packet.scaleX * packet.outerScaleX < 0)
        m.translate(0.99999899f, 0);
    if (fv1 * fv2 * packet.scaleY * packet.outerScaleY < 0)
        m.translate(0, 0.99999899f);
    m.translate(packet.posX, packet.posY);
    m.scale(fh2 * packet.outerScaleX, fv2 * packet.outerScaleY, 1);
    m.rotate(packet.angleX, 1, 0, 0);
    m.rotate(packet.angleY, 0, 1, 0);
    m.rotate(-packet.angleZ, 0, 0, 1);
    // Given row by row: x gains shearX times y and y gains shearY times x. With a shearX of 0.5, a
    // point 10 below the axis moves 5 across.
    const QMatrix4x4 shear(1, packet.shearX, 0, 0, packet.shearY, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    m = m * shear;
    m.scale(fh1 * packet.scaleX, fv1 * packet.scaleY, 1);
    m.translate(float(-sprite->m_axis.x), float(-sprite->m_axis.y));

    if (packet.trans != 0) {
        // The shader has already multiplied by srcAlpha, hence the GL_ONE source factor. When the
        // alphas sum to about 1, the destination weight follows each pixel's own alpha: at 0.5 and
        // 0.5, a pixel of alpha 0.5 leaves 0.75 of the background, where the constant would leave
        // 0.5 and darken soft edges.
        const float sum = packet.srcAlpha + packet.dstAlpha;
        const GLenum dst = trans == 1 && sum >= 0.999f && sum <= 1.001f ? GL_ONE_MINUS_SRC_ALPHA : GL_CONSTANT_ALPHA;
        setBlend(trans == 1 ? GL_FUNC_ADD : GL_FUNC_REVERSE_SUBTRACT, GL_ONE, dst, packet.srcAlpha, packet.srcAlpha,
                 packet.srcAlpha, packet.dstAlpha);
    } else if (sprite->m_depth == 32) {
        setBlend(GL_FUNC_ADD, GL_ONE, GL_ONE_MINUS_SRC_ALPHA, 0, 0, 0, 0);
    } else {
        setBlending(false);
    }

    const float w = float(sprite->m_width);
    const float h = float(sprite->m_height);
    float x0 = 0;
    float x1 = w;
    // Makes the top edge topScale times as wide and shares the change by topAnchor; 0 holds the
    // left corner and 1 the right. With width 100, scale 0.5 and anchor 0.5, e is -50 and the top
    // runs from 25 to 75.
    if (packet.topScale != 1) {
        const float e = packet.topScale * w - w;
        x0 = -e * packet.topAnchor;
        x1 = w + e * (1 - packet.topAnchor);
    }
    const float vertices[8] = {x0, 0, x1, 0, 0, h, w, h};
    const bool perspective = packet.topScale != 1 || packet.texScaleTop != 1 || packet.texScaleBottom != 1
                             || packet.texOffsetTop != 0 || packet.texOffsetBottom != 0;
    // The sprite's part of its bitmap, in texture coordinates.
    const QPointF extent = texture->texCoordScale();
    const float* t = sprite->m_texCoords;
    const float u0 = t[0] * float(extent.x());
    // A width, unlike v1, which is an end coordinate.
    const float u = (t[2] - t[0]) * float(extent.x());
    const float v0 = t[1] * float(extent.y());
    const float v1 = t[3] * float(extent.y());
    float coords[16];
    int coordSize = 2;
    if (!perspective) {
        const float c[8] = {u0, v0, u0 + u, v0, u0, v1, u0 + u, v1};
        std::memcpy(coords, c, sizeof(c));
    } else {
        coordSize = 4;
        // Widths of texture shown along the top and bottom edges; a scale of 0 or less counts as
        // 1.
        const float a = (packet.texScaleTop > 0 ? packet.texScaleTop : 1) * u;
        const float b = (packet.texScaleBottom > 0 ? packet.texScaleBottom : 1) * u;
        // Makes s change at the same rate across both triangles, so the picture does not bend
        // along their shared diagonal. For width 100, topScale 0.5 and equal texture scales, r is
        // 2: the top runs 1 over 50 pixels and the bottom 2 over 100. A topScale of 0 is not
        // divided by.
        float r = a / b;
        if (packet.topScale != 0)
            r /= packet.topScale;
        // Each edge shows a window centred on the sprite's own range and moved by its offset. With
        // u0 = 0, u = 1, a = 2 and no offset, the top runs from -0.5 to 1.5, which relies on the
        // repeating wrap below. The bottom s values are multiplied by r because the shader divides
        // them by q.
        const float c[16] = {u0 + (u - a - 2 * packet.texOffsetTop) * 0.5f, v0, 0, 1,
                             u0 + (a + u - 2 * packet.texOffsetTop) * 0.5f, v0, 0, 1,
                             (u0 + (u - b - 2 * packet.texOffsetBottom) * 0.5f) * r, v1, 0, r,
                             (u0 + (u + b - 2 * packet.texOffsetBottom) * 0.5f) * r, v1, 0, r};
        std::memcpy(coords, c, sizeof(c));
    }

    if (!s_programs)
        return;
    SpriteProgram& record = (indexed ? s_programs->indexed : s_programs->rgba)[programKind(perspective, effect)];
    if (!record.program)
        return;
    bind(record.program.get());
    gl().glActiveTexture(GL_TEXTURE0);
    gl().glBindTexture(GL_TEXTURE_2D, texture->textureId());
    if (indexed) {
        gl().glActiveTexture(GL_TEXTURE1);
        gl().glBindTexture(GL_TEXTURE_2D, paletteTexture->textureId());
        // Back to unit 0, or the wrap mode below would be set on the palette's texture.
        gl().glActiveTexture(GL_TEXTURE0);
        // Perspective layers wrap around their width, as the painter's warp does.
        gl().glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, perspective ? GL_REPEAT : GL_CLAMP_TO_EDGE);
    } else {
        // Colours can be filtered linearly, whereas between two indices it would give the number
        // of an unrelated colour; the indexed branch therefore sets no filter.
        gl().glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, perspective ? GL_REPEAT : GL_CLAMP_TO_EDGE);
        gl().glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        gl().glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        gl().glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    }
    QOpenGLShaderProgram& p = *record.program;
    p.setUniformValue(record.texunit0, 0);
    p.setUniformValue(record.texunit1, 1);
    p.setUniformValue(record.matrix, m);
    p.setUniformValue(record.mask, packet.mask ? 1.0f : 0.0f);
    // Additions are scaled by 255 and multipliers by 256, so 256 is exactly 1 and leaves the
    // colour unchanged.
    p.setUniformValue(record.add, adds[0] / 255.0f, adds[1] / 255.0f, adds[2] / 255.0f);
    p.setUniformValue(record.mul, float(effect.mulR) / 256.0f, float(effect.mulG) / 256.0f,
                      float(effect.mulB) / 256.0f);
    p.setUniformValue(record.invertall, 0.0f);
    p.setUniformValue(record.colorbal, float(effect.color) / 256.0f);
    p.setUniformValue(record.srcAlphamul, packet.srcAlpha);
    gl().glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, vertices);
    gl().glVertexAttribPointer(1, coordSize, GL_FLOAT, GL_FALSE, 0, coords);
    gl().glEnableVertexAttribArray(0);
    gl().glEnableVertexAttribArray(1);
    gl().glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    gl().glDisableVertexAttribArray(0);
    // Left enabled, this array would still point into coords after the return, and drawFlat sets
    // up only attribute 0.
    gl().glDisableVertexAttribArray(1);
}

QMatrix4x4 GLRenderer::viewProjectionMatrix()
{
    return g_sys.viewProjectionMatrix();
}

void GLRenderer::setProjectionMode(bool flipped)
{
    MGraphicsSystem::setProjectionMode(flipped);
}

// The way back for painter drawing in the middle of a frame. The flag drops before the clip is
// applied, so that setClipRect addresses the painter again.
void GLRenderer::switchToPainter()
{
    if (!s_inOpenGL)
        return;
    MGraphicsSystem::m_painter->endNativePainting();
    s_inOpenGL = false;
    MGraphicsSystem::applyClipRect();
}

} // namespace Engine
