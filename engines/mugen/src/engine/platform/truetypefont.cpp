/*
 * Draws and measures text with Qt fonts on the frame's shared QPainter. A QFont from createFont
 * belongs to the caller until destroyFont; drawing and measuring borrow it and accept null.
 */
#include "truetypefont.h"

#include "engine/platform/glrenderer.h"
#include "engine/platform/mgraphicssystem.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QString>

namespace Engine {

bool initFont()
{
    return true;
}

void deinitFont()
{
}

QFont* createFont(const char* name, const char*, int pixelSize, bool)
{
    auto* font = new QFont(QString::fromLatin1(name));
    font->setPixelSize(pixelSize > 0 ? pixelSize : 1);
    return font;
}

void fontDraw(const QFont* font, const char* text, MColor color, MPointF position, MPointF scale)
{
    QPainter* painter = MGraphicsSystem::m_painter;
    if (!font || !painter)
        return;
    // In OpenGL mode the renderer must hand over to the painter before any painter call below.
    if (MGraphicsSystem::m_renderMode == MGraphicsSystem::OpenGLMode)
        GLRenderer::switchToPainter();
    const float zoom = MGraphicsSystem::m_zoomLvl;
    // Clears the transform left by earlier drawing, so scales do not pile up. The position is
    // scaled too: x 10 at scale 2 and zoom 1 lands at 20.
    painter->resetTransform();
    painter->setFont(*font);
    painter->setPen(QColor(int(mRed(color)), int(mGreen(color)), int(mBlue(color))));
    painter->scale(double(scale.x * zoom), double(scale.y * zoom));
    painter->drawText(QPoint(int(position.x), int(position.y)), QString::fromLatin1(text));
}

int fontTextWidth(const QFont* font, const char* text)
{
    return font ? QFontMetrics(*font).horizontalAdvance(QString::fromLatin1(text)) : 0;
}

int fontAscent(const QFont*)
{
    return 0;
}

void destroyFont(QFont* font)
{
    delete font;
}

} // namespace Engine
