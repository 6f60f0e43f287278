/*
 * Turns images into packets of vertices, texture coordinates and a matrix, and draws them with the
 * GL state of the target that hosts the client. A target first calls attach(). Within a paint pass
 * the client calls glBeginDrawImage(), fills packets with one of the two packet builders, may drop
 * those that glCullRenderPacket() reports as outside, passes the rest to glDrawImage() and
 * finishes with glEndDrawImage(). The blend setters, the program and the palette go through caches
 * in the shared GLState, so GL changes made around these helpers would leave the caches stale.
 */
#include "renderer.h"

#include "kv/render/glrenderwidget.h"
#include "kv/render/glstate.h"
#include "kv/render/texture.h"

#include <QCoreApplication>
#include <QOpenGLContext>
#include <QOpenGLShaderProgram>
#include <QPainter>
#include <QRectF>

namespace {

// Indexed by RenderPacket::vertexMode; glDrawImage() rejects values above 2.
const GLenum s_vertexModes[] = {GL_TRIANGLES, GL_TRIANGLE_STRIP, GL_TRIANGLE_FAN};

// Indexed by BlendFactor, so the order must follow that enum: SrcAlpha is 4 and entry 4 is
// GL_SRC_ALPHA.
const GLenum s_blendFuncs[] = {GL_ZERO,      GL_ONE,       GL_SRC_COLOR,         GL_DST_COLOR,
                               GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_CONSTANT_COLOR, GL_CONSTANT_ALPHA};

// The texture coordinates of one image, flip bit 0 horizontal, bit 1 vertical.
struct TexRange
{
    float s0, s1, tTop, tBottom;
};

// A flip swaps the two ends of a range and leaves the vertices alone. With sMax 0.75 and flip 1,
// s0 is 0.75 and s1 is 0, while t still runs from 0 to tMax.
TexRange texRange(float sMax, float tMax, quint8 flip)
{
    const bool h = flip & 1;
    const bool v = flip & 2;
    return {h ? sMax : 0.0f, h ? 0.0f : sMax, v ? tMax : 0.0f, v ? 0.0f : tMax};
}

// Corners go top left, top right, bottom left, bottom right, the order a triangle strip needs. x0
// and x1 belong to the top edge, x2 and x3 to the bottom one.
void setStrip(KV::Renderer::RenderPacket& packet, const TexRange& r, float x0, float x1, float x2, float x3,
              float height)
{
    packet.vertexMode = 1;
    packet.texCoords = {{r.s0, r.tTop, 0, 1}, {r.s1, r.tTop, 0, 1}, {r.s0, r.tBottom, 0, 1}, {r.s1, r.tBottom, 0, 1}};
    packet.vertices = {{x0, 0}, {x1, 0}, {x2, height}, {x3, height}};
}

// Six vertices a tile, row by row from the top; every tile has the image's own size.
void setTiles(KV::Renderer::RenderPacket& packet, int nx, int ny, QSizeF spacing, QSize size, const TexRange& r)
{
    packet.vertexMode = 0;
    // The loops append, so whatever a reused packet still holds must go first.
    packet.vertices.clear();
    packet.texCoords.clear();
    packet.vertices.reserve(nx * ny * 6);
    packet.texCoords.reserve(nx * ny * 6);
    const float w = float(size.width());
    const float h = float(size.height());
    for (int j = 0; j < ny; ++j) {
        for (int i = 0; i < nx; ++i) {
            // Spacing sets only where a tile starts. A spacing of 40 with a width of 32 leaves
            // gaps of 8, and one of 24 makes neighbours overlap by 8.
            const float x = float(i * spacing.width());
            const float y = float(j * spacing.height());
            // Two triangles per tile. The texture coordinates below must keep the same corner
            // order, because GL pairs the two arrays by index.
            packet.vertices << KV::Vector2D{x, y + h} << KV::Vector2D{x, y} << KV::Vector2D{x + w, y}
                            << KV::Vector2D{x + w, y} << KV::Vector2D{x + w, y + h} << KV::Vector2D{x, y + h};
            packet.texCoords << KV::TexCoord{r.s0, r.tBottom, 0, 1} << KV::TexCoord{r.s0, r.tTop, 0, 1}
                             << KV::TexCoord{r.s1, r.tTop, 0, 1} << KV::TexCoord{r.s1, r.tTop, 0, 1}
                             << KV::TexCoord{r.s1, r.tBottom, 0, 1} << KV::TexCoord{r.s0, r.tBottom, 0, 1};
        }
    }
}

// A palette is a texture too, but holds colours rather than a picture, so it is refused along with
// empty textures.
bool isImage(const KV::Texture* image)
{
    return image && image->textureId() != 0 && image->type() != KV::Texture::None
           && image->type() != KV::Texture::Palette;
}

} // namespace

namespace KV {

// Goes through the target so that it drops its pointer to this client as well.
Renderer::~Renderer()
{
    if (m_widget)
        m_widget->setRenderer(nullptr);
}

// The input handlers and sizeChanged() are empty here, so a client overrides just the events it
// uses.
void Renderer::keyPressed(int, Qt::KeyboardModifiers, bool)
{
}

void Renderer::keyReleased(int, Qt::KeyboardModifiers)
{
}

void Renderer::keyString(QString, int)
{
}

void Renderer::mousePressed(QPoint, Qt::MouseButton, Qt::KeyboardModifiers)
{
}

void Renderer::mouseReleased(QPoint, Qt::MouseButton, Qt::KeyboardModifiers)
{
}

void Renderer::mouseMoved(QPoint, Qt::KeyboardModifiers)
{
}

void Renderer::mouseWheel(int)
{
}

void Renderer::sizeChanged(int, int)
{
}

QColor Renderer::clearColor() const
{
    return Qt::magenta;
}

void Renderer::setFocus()
{
    if (m_widget)
        m_widget->setFocus();
}

void Renderer::update()
{
    if (m_widget)
        m_widget->update();
}

QString Renderer::name(bool native)
{
    if (native)
        return QCoreApplication::translate("QObject", "Native painter");
    return QOpenGLContext::openGLModuleType() == QOpenGLContext::LibGLES ? QStringLiteral("OpenGL ES")
                                                                          : QStringLiteral("OpenGL");
}

QWidget* Renderer::widget() const
{
    // Off-screen targets are not widgets, so the cast gives null for them.
    return dynamic_cast<QWidget*>(m_widget);
}

GLState* Renderer::glState(GLRenderWidget** widget) const
{
    GLState* state = m_widget ? m_widget->glState() : nullptr;
    // Written on every call that passes a pointer, so the caller never reads a stale value.
    if (widget)
        *widget = state ? dynamic_cast<GLRenderWidget*>(m_widget) : nullptr;
    return state;
}

void Renderer::attach(RenderWidgetBase* target, bool openGL)
{
    // A client has one target at a time. The old target must let go before m_widget changes, or
    // both would hold this client.
    if (m_widget && m_widget != target)
        m_widget->setRenderer(nullptr);
    m_widget = target;
    m_openGL = openGL;
    // Needs the target's context to be current, which the caller has to see to.
    if (openGL)
        initializeOpenGLFunctions();
}

void Renderer::detach()
{
    m_widget = nullptr;
}

void Renderer::glBeginDrawImage(QPainter& painter)
{
    GLState* gl = glState(nullptr);
    if (!gl)
        return;
    // Painter calls between two passes may have bound other textures and programs, so the cached
    // ones no longer count.
    gl->currentPalette = nullptr;
    gl->currentProgram = nullptr;
    painter.beginNativePainting();
}

void Renderer::glEndDrawImage(QPainter& painter)
{
    GLState* gl = glState(nullptr);
    if (!gl)
        return;
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, 0);
    // If blending was on, this also forgets the cached equation and factors, so the two calls
    // after it reach GL instead of being skipped as redundant.
    glSetBlend(false);
    // The painter's GL engine expects the usual alpha blend.
    glSetBlendEquation(Add);
    glSetBlendFunction(SrcAlpha, OneMinusSrcAlpha);
    if (gl->currentProgram) {
        gl->currentProgram->release();
        gl->currentProgram = nullptr;
    }
    painter.endNativePainting();
}

void Renderer::glSetBlend(bool on)
{
    GLState* gl = glState(nullptr);
    if (!gl || on == gl->blendEnabled)
        return;
    if (on) {
        glEnable(GL_BLEND);
    } else {
        glDisable(GL_BLEND);
        // Once blending is off the cached equation and factors are dropped, so they are sent anew
        // the next time they are set.
        gl->forgetBlend();
    }
    gl->blendEnabled = on;
}

void Renderer::glSetBlendEquation(BlendEquation equation)
{
    GLState* gl = glState(nullptr);
    if (!gl)
        return;
    const quint32 value = equation == ReverseSubtract ? GL_FUNC_REVERSE_SUBTRACT : GL_FUNC_ADD;
    if (value == gl->blendEquation)
        return;
    glBlendEquation(value);
    gl->blendEquation = value;
}

void Renderer::glSetBlendFunction(BlendFactor src, BlendFactor dst)
{
    GLState* gl = glState(nullptr);
    // The casts turn negative values into huge ones, so one comparison keeps both ends of the
    // table index in range.
    if (!gl || unsigned(src) > ConstantAlpha || unsigned(dst) > ConstantAlpha)
        return;
    const quint32 s = s_blendFuncs[src];
    const quint32 d = s_blendFuncs[dst];
    if (s == gl->blendSrc && d == gl->blendDst)
        return;
    glBlendFunc(s, d);
    gl->blendSrc = s;
    gl->blendDst = d;
}

// Affects packets filled from now on; a packet already filled keeps the matrix it was given.
void Renderer::setProjectionMode(ProjectionMode mode)
{
    if (GLState* gl = glState(nullptr))
        gl->projectionMode = mode == Perspective ? 1 : 0;
}

QMatrix4x4 Renderer::viewProjectionMatrix() const
{
    GLState* gl = glState(nullptr);
    return gl ? gl->projection[gl->projectionMode] : QMatrix4x4();
}

bool Renderer::fillPacket(RenderPacket& packet, const QMatrix4x4& model, const Texture* image,
                          const Texture* palette) const
{
    GLState* gl = glState(nullptr);
    if (!gl)
        return false;
    // The model matrix applies to the vertices first, then the projection.
    packet.matrix = gl->projection[gl->projectionMode] * model;
    packet.image = image;
    packet.palette = palette;
    // Opacity, mask and effect return to their defaults on every fill, so a caller sets its own
    // values after building the packet, not before.
    packet.opacity = 1.0f;
    packet.mask = true;
    packet.effect = 0;
    return true;
}

// Builds a quad whose bottom edge keeps the image width while the top edge may be wider or
// narrower. When it returns false the packet is unchanged.
bool Renderer::glRenderPacket(RenderPacket& packet, const QMatrix4x4& model, const Texture* image,
                              const Texture* palette, quint8 flip, float scale, float anchor)
{
    if (!isImage(image) || !fillPacket(packet, model, image, palette))
        return false;
    const QPointF extent = image->texCoordScale();
    const TexRange range = texRange(float(extent.x()), float(extent.y()), flip);
    const float w = float(image->imageSize().width());
    const float h = float(image->imageSize().height());
    float x0 = 0;
    float x1 = w;
    if (scale != 1.0f) {
        // d is the extra top width, shared out by the anchor. For w = 100 and scale 1.2, d is 20:
        // anchor 0.5 gives a top edge from -10 to 110, anchor 0 one from 0 to 120.
        const float d = scale * w - w;
        x0 = -d * anchor;
        x1 = w + (1 - anchor) * d;
    }
    setStrip(packet, range, x0, x1, 0, w, h);
    return true;
}

bool Renderer::glRenderPacketTiled(RenderPacket& packet, QPoint tiles, QSizeF spacing, const QMatrix4x4& model,
                                   const Texture* image, const Texture* palette, quint8 flip)
{
    // No extra copies in either direction, so a plain quad is enough.
    if (tiles.isNull())
        return glRenderPacket(packet, model, image, palette, flip, 1.0f, 0.5f);
    if (!image || image->textureId() == 0 || !fillPacket(packet, model, image, palette))
        return false;
    const int nx = tiles.x() + 1;
    const int ny = tiles.y() + 1;
    static const bool supportNPOT = QOpenGLContext::currentContext()
                                    && QOpenGLContext::currentContext()->functions()->hasOpenGLFeature(
                                        QOpenGLFunctions::NPOTTextureRepeat);
    const QSize size = image->imageSize();
    const QPointF extent = image->texCoordScale();
    const bool even = size.width() % 2 == 0 && size.height() % 2 == 0;
    // One quad can stand for all tiles only if they touch without gaps and the image fills its
    // whole texture, since texture coordinates wrap at 1 and would otherwise repeat the unused
    // part too.
    const bool singleQuad = qFuzzyCompare(spacing.width(), qreal(size.width()))
                            && qFuzzyCompare(spacing.height(), qreal(size.height())) && qFuzzyCompare(extent.x(), 1.0)
                            && qFuzzyCompare(extent.y(), 1.0) && (supportNPOT || even);
    if (singleQuad) {
        // Coordinates beyond 1 make the texture repeat. A 32 x 32 image with tiles (3, 1) gives nx
        // = 4 and ny = 2: one 128 x 64 quad with s up to 4 and t up to 2, where separate tiles
        // would need 48 vertices.
        const TexRange range = texRange(float(extent.x()) * nx, float(extent.y()) * ny, flip);
        const float width = float(spacing.width()) * nx;
        setStrip(packet, range, 0, width, 0, width, float(spacing.height()) * ny);
        return true;
    }
    setTiles(packet, nx, ny, spacing, size, texRange(float(extent.x()), float(extent.y()), flip));
    return true;
}

// Compares the packet's bounding box with the visible rectangle after projection. A packet without
// vertices counts as outside, so it is not drawn.
bool Renderer::glCullRenderPacket(const RenderPacket& packet, QRectF visible) const
{
    if (packet.vertices.isEmpty())
        return true;
    float minX = 999999, minY = 999999, maxX = -999999, maxY = -999999;
    for (const Vector2D& v : packet.vertices) {
        minX = qMin(minX, v.x);
        minY = qMin(minY, v.y);
        maxX = qMax(maxX, v.x);
        maxY = qMax(maxY, v.y);
    }
    // The mapping divides by w, so the perspective projection gives normalised coordinates as
    // well.
    const QPointF low = packet.matrix.map(QPointF(qreal(minX), qreal(minY)));
    const QPointF high = packet.matrix.map(QPointF(qreal(maxX), qreal(maxY)));
    // Clip-space y points up, the caller's rectangle down.
    const QRectF box(low.x(), -low.y(), high.x() - low.x(), low.y() - high.y());
    return !box.intersects(visible);
}

void Renderer::glDrawImage(const RenderPacket& packet)
{
    GLRenderWidget* glWidget = nullptr;
    GLState* gl = glState(&glWidget);
    // The effect and vertex mode index arrays below, so values out of range end the call here.
    if (!gl || !packet.image || packet.effect >= Shader::Versions || packet.vertexMode > 2)
        return;
    // Luminance images hold palette indices and need the indexed shader; the other types carry
    // their own colours.
    const Shader& shader = packet.image->type() == Texture::Luminance ? gl->indexedShader : gl->rgbaShader;
    QOpenGLShaderProgram* program = shader.programs[packet.effect];
    if (!program)
        return;
    if (program != gl->currentProgram) {
        gl->currentProgram = program;
        program->bind();
        // The image is sampled from texture unit 0 and the palette from unit 1, matching the
        // bindings below.
        program->setUniformValue(shader.image, 0);
        if (packet.palette)
            program->setUniformValue(shader.palette, 1);
    }
    // Unit 1 may still be active after an earlier palette change, so unit 0 is selected before
    // each image.
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, packet.image->textureId());
    // Consecutive packets with the same palette skip the rebinding; glBeginDrawImage() clears the
    // cached pointer for each pass.
    if (packet.palette && packet.palette != gl->currentPalette) {
        gl->currentPalette = packet.palette;
        if (packet.palette->textureId() != 0) {
            glActiveTexture(GL_TEXTURE1);
            glBindTexture(GL_TEXTURE_2D, packet.palette->textureId());
        }
    }
    program->setUniformValue(shader.mask, packet.mask ? 1.0f : 0.0f);
    program->setUniformValue(shader.opacity, packet.opacity);
    program->setUniformValue(shader.matrix, packet.matrix);
    // Comes after the uniforms above, so a connected slot can still replace them. Off-screen
    // targets have no such signal.
    if (glWidget)
        emit glWidget->setCustomShaderUniformValues(program);
    program->enableAttributeArray(shader.position);
    // GL reads straight from the packet's arrays during glDrawArrays(), so they must stay
    // unchanged until then and hold equally many entries. The sizes 2 and 4 match the float
    // members of Vector2D and TexCoord.
    program->setAttributeArray(shader.position, GL_FLOAT, packet.vertices.constData(), 2);
    program->enableAttributeArray(shader.texCoord);
    program->setAttributeArray(shader.texCoord, GL_FLOAT, packet.texCoords.constData(), 4);
    glDrawArrays(s_vertexModes[packet.vertexMode], 0, packet.vertices.size());
    program->disableAttributeArray(shader.texCoord);
}

} // namespace KV
