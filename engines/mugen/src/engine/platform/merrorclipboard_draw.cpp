/*
 * Draws the stored message lines from the oldest wanted one down to the current one, holding the
 * ring's mutex throughout.
 */
#include "engine/support/merrorclipboard.h"

#include "engine/platform/mfont.h"
#include "engine/platform/mgraphicssystem.h"

#include <QMutexLocker>

namespace Engine {

// Drawing needs the graphics system, which sits above the support layer of the ring.
void MErrorClipboard::draw(int y, int last, const MFont* font) const
{
    const QMutexLocker locker(m_mutex);
    const int mode = g_textMode;
    // The text mode is global, so the previous value is put back at the end.
    g_textMode = 2;
    const int lineHeight = font ? font->m_size.height + font->m_spacing.y : 0;
    float lineY = float(y);
    for (unsigned i = firstLine(last); i != m_current; i = (i + 1) % m_lineCount) {
        MGraphicsSystem::drawText(MPointF{10, lineY}, MPointF{1, 1}, font, 0, MFont::Left, 0xFFFFFF, m_lines[i]);
        lineY += float(lineHeight * g_textCurrLine);
    }
    // The current line ends the loop undrawn and is added only when it has text.
    if (m_lines[m_current][0])
        MGraphicsSystem::drawText(MPointF{10, lineY}, MPointF{1, 1}, font, 0, MFont::Left, 0xFFFFFF,
                                  m_lines[m_current]);
    g_textMode = mode;
}

} // namespace Engine
