#pragma once

#include "mugenglobal.h"

#include "engine/platform/mgeometry.h"

class QFont;

// The TrueType back end of the emulator's text drawing, on the frame's QPainter.
namespace Engine {

bool initFont();
void deinitFont();
// A font of family `name` (Latin-1) at `pixelSize`; `folder` and `blend` are not used.
QFont* createFont(const char* name, const char* folder, int pixelSize, bool blend);
// Draws the text (Latin-1) at the position in the colour, scaled by `scale` and the zoom.
void fontDraw(const QFont* font, const char* text, MColor color, MPointF position, MPointF scale);
int fontTextWidth(const QFont* font, const char* text);
int fontAscent(const QFont* font);
void destroyFont(QFont* font);

} // namespace Engine
