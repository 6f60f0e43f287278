#pragma once

#include "kv/render/shader.h"

#include <QMatrix4x4>

class QOpenGLFunctions;
class QOpenGLShaderProgram;

namespace KV {

class Texture;

// The GL drawing state a target shares with its client: shaders, projections and the
// caches that spare redundant GL calls between glBeginDrawImage and glEndDrawImage.
class GLState
{
public:
    static constexpr quint32 UnknownFactor = 0xFFFFFFFFu;

    Shader indexedShader;
    Shader rgbaShader;
    const Texture* currentPalette = nullptr;
    QOpenGLShaderProgram* currentProgram = nullptr;
    // 0 orthographic, 1 perspective.
    QMatrix4x4 projection[2];
    quint8 projectionMode = 0;
    bool blendEnabled = false;
    // 0: unknown.
    quint32 blendEquation = 0;
    quint32 blendSrc = UnknownFactor;
    quint32 blendDst = UnknownFactor;

    // Clear colour, no depth or stencil test; on the current context.
    static void initializeState(QOpenGLFunctions* gl);
    // Pixel coordinates, origin top left, y down; the perspective one shows the same
    // rectangle on its image plane.
    void setProjections(int width, int height);
    void createShaders();
    // Null sources take the built-in ones.
    void setupShaders(const char* indexedSource, const char* rgbaSource);
    void destroyShaders();
    // The blend equation and factors unknown, so that the next ones are set anew.
    void forgetBlend();
};

} // namespace KV
