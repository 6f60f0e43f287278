#pragma once

#include "kv/kvglobal.h"

#include <QColor>
#include <QMatrix4x4>
#include <QOpenGLFunctions>
#include <QPoint>
#include <QSizeF>
#include <QVector>

class QPainter;
class QRectF;
class QWidget;

namespace KV {

class GLRenderWidget;
class GLState;
class RenderWidgetBase;
class Texture;

// A vertex position in the client's coordinates (pixels at zoom 1).
struct Vector2D
{
    float x;
    float y;
};

// A texture coordinate; the shaders sample at (s / q, t), so a caller may change q to warp
// a quad. The packet helpers store p = 0 and q = 1.
struct TexCoord
{
    float s;
    float t;
    float p;
    float q;
};

// A drawing client hosted by a render target. It draws through the target's GL state with
// the helpers below (bracketed by glBeginDrawImage and glEndDrawImage inside its painter
// pass) or with the painter alone; every GL helper does nothing without GL state.
class KV_EXPORT Renderer : public QOpenGLFunctions
{
public:
    enum BlendEquation { Add = 0, ReverseSubtract = 1 };
    enum BlendFactor {
        Zero = 0,
        One = 1,
        SrcColor = 2,
        DstColor = 3,
        SrcAlpha = 4,
        OneMinusSrcAlpha = 5,
        ConstantColor = 6,
        ConstantAlpha = 7,
    };
    enum ProjectionMode { Orthographic = 0, Perspective = 1 };

    // One textured quad or tile set.
    struct RenderPacket
    {
        const Texture* image = nullptr;
        // Null for true-colour images.
        const Texture* palette = nullptr;
        QVector<Vector2D> vertices;
        QVector<TexCoord> texCoords;
        // The target's projection times the client's model matrix.
        QMatrix4x4 matrix;
        float opacity = 1.0f;
        // False draws every texel opaque.
        bool mask = true;
        // Shader version: 0 plain, 1 grayscale, 2 lighter, 3 darker.
        quint8 effect = 0;
        // 0 triangle list, 1 strip, 2 fan.
        quint8 vertexMode = 1;
    };

    Renderer() = default;
    // Leaves its target without a client.
    virtual ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // autoRepeat: the key is held and the system repeats it (the repeat's releases never come).
    virtual void keyPressed(int key, Qt::KeyboardModifiers modifiers, bool autoRepeat = false);
    virtual void keyReleased(int key, Qt::KeyboardModifiers modifiers);
    virtual void keyString(QString text, int key);
    virtual void mousePressed(QPoint point, Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
    virtual void mouseReleased(QPoint point, Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
    virtual void mouseMoved(QPoint point, Qt::KeyboardModifiers modifiers);
    virtual void mouseWheel(int delta);
    virtual void sizeChanged(int width, int height);
    virtual void render(QPainter& painter) = 0;
    // Magenta.
    virtual QColor clearColor() const;

    void setFocus();
    void update();
    // "Native painter" (translated) or the name of the OpenGL API in use.
    static QString name(bool native);
    // The GL or painter widget; null when detached or off screen.
    QWidget* widget() const;
    RenderWidgetBase* target() const { return m_widget; }
    // The target draws through OpenGL.
    bool isOpenGL() const { return m_openGL; }
    // The target's GL state (and in *widget the GL widget, when it is one); null without.
    GLState* glState(GLRenderWidget** widget) const;

    void glBeginDrawImage(QPainter& painter);
    void glEndDrawImage(QPainter& painter);
    void glSetBlend(bool on);
    void glSetBlendEquation(BlendEquation equation);
    void glSetBlendFunction(BlendFactor src, BlendFactor dst);
    void setProjectionMode(ProjectionMode mode);
    // Identity without GL state.
    QMatrix4x4 viewProjectionMatrix() const;
    // `scale` widens the top edge around the fraction `anchor` of the width (stage
    // perspective); a plain quad passes 1.0 and 0.5. Flip bit 0 mirrors horizontally, bit 1
    // vertically. False when nothing can be drawn.
    bool glRenderPacket(RenderPacket& packet, const QMatrix4x4& model, const Texture* image,
                        const Texture* palette, quint8 flip, float scale, float anchor);
    // `tiles` extra copies in each direction, `spacing` apart.
    bool glRenderPacketTiled(RenderPacket& packet, QPoint tiles, QSizeF spacing, const QMatrix4x4& model,
                             const Texture* image, const Texture* palette, quint8 flip);
    // The packet lies wholly outside `visible` (normalised device coordinates, y down).
    bool glCullRenderPacket(const RenderPacket& packet, QRectF visible) const;
    void glDrawImage(const RenderPacket& packet);

    // Called by the targets only.
    void attach(RenderWidgetBase* target, bool openGL);
    void detach();

private:
    bool fillPacket(RenderPacket& packet, const QMatrix4x4& model, const Texture* image,
                    const Texture* palette) const;

    RenderWidgetBase* m_widget = nullptr;
    bool m_openGL = false;
};

} // namespace KV
