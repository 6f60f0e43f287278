#pragma once

#include "kv/kvglobal.h"
#include "kv/core/rgba.h"

#include <QWidget>

namespace KV {

// The remap pen's strip of 32 source and target index pairs.
class KV_EXPORT PaletteRemapWidget : public QWidget
{
public:
    static constexpr unsigned char rowCount = 32;

    // Horizontal: pairs left to right, source above target; else top to bottom, source left.
    PaletteRemapWidget(QWidget* parent, bool horizontal);

    // The 256 colours the cells show; nothing is painted without.
    void setPalette(const RGBA* palette) { m_palette = palette; }
    void setSelectable(bool on) { m_selectable = on; }
    void setCurrentRow(unsigned char row);
    unsigned char currentRow() const { return m_currentRow; }
    // No repaint: callers update.
    void setRow(unsigned char row, unsigned char source, unsigned char target);
    unsigned char source(unsigned char row) const { return row < rowCount ? m_rows[row].source : 0; }
    unsigned char target(unsigned char row) const { return row < rowCount ? m_rows[row].target : 0; }
    // The pair under a widget point (may be past the last) and the remainder in the cell.
    QPair<int, int> getColorIndex(QPoint point) const;

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    struct Row
    {
        unsigned char source = 0;
        unsigned char target = 0;
    };

    int pairAt(QPointF point) const;
    void drawCell(QPainter& painter, int x, int y, const RGBA& colour, bool selected) const;

    const RGBA* m_palette = nullptr;
    Row m_rows[rowCount];
    bool m_horizontal;
    bool m_selectable = true;
    unsigned char m_currentRow = 0;
    unsigned char m_cellSize = 12;
};

} // namespace KV
