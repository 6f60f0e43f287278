/*
 * Holds the shaders, projections and cached GL values of one drawing target. Shaders are created
 * before they are set up, and setting up or destroying them drops the cached program, which might
 * no longer exist.
 */
#include "glstate.h"

#include <QOpenGLFunctions>

namespace KV {

void GLState::initializeState(QOpenGLFunctions* gl)
{
    gl->glClearColor(1, 1, 1, 1);
    gl->glDisable(GL_DEPTH_TEST);
    gl->glDisable(GL_STENCIL_TEST);
    // GL_PERSPECTIVE_CORRECTION_HINT, a compatibility-profile name QOpenGLFunctions lacks.
    constexpr GLenum perspectiveCorrectionHint = 0x0C50;
    gl->glHint(perspectiveCorrectionHint, GL_NICEST);
}

void GLState::setProjections(int width, int height)
{
    const float w = float(width);
    const float h = float(height);
    projection[0].setToIdentity();
    projection[0].ortho(0, w, h, 0, 1000, 10000);
    projection[0].translate(0, 0, -2000);
    projection[1].setToIdentity();
    // At the near depth of 1000 half the width is w / 4; z = 0 lands at depth 2000, where it is w
    // / 2, so a 320 wide target shows x from 0 to 320.
    projection[1].frustum(-w / 4, w / 4, h / 4, -h / 4, 1000, 10000);
    projection[1].translate(-w / 2, -h / 2, -2000);
}

void GLState::createShaders()
{
    indexedShader.create();
    rgbaShader.create();
}

void GLState::setupShaders(const char* indexedSource, const char* rgbaSource)
{
    indexedShader.setup(indexedSource, Shader::indexedSource());
    rgbaShader.setup(rgbaSource, Shader::rgbaSource());
    currentProgram = nullptr;
}

void GLState::destroyShaders()
{
    indexedShader.destroy();
    rgbaShader.destroy();
    currentProgram = nullptr;
}

void GLState::forgetBlend()
{
    // Neither 0 nor UnknownFactor matches a value the setters compare, so the next calls reach GL.
    blendEquation = 0;
    blendSrc = UnknownFactor;
    blendDst = UnknownFactor;
}

} // namespace KV
