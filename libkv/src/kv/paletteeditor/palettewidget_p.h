#pragma once

#include "kv/core/rgba.h"
#include "kv/image/paletteobject.h"

#include <QObject>
#include <QPoint>

class QPainter;

namespace KV {

class PaletteWidget;

class PaletteWidgetPrivate : public QObject
{
    Q_OBJECT
public:
    explicit PaletteWidgetPrivate(PaletteWidget* widget);

    // The entry under a widget point, -1 left of or above the grid; may be past the count.
    short getColorIndex(QPoint point) const;
    int leftMargin() const;
    void paintColor(QPainter* painter, int x, int y, const RGBA& color, bool selected) const;
    void clearSel();
    // Keeps a copy of the shown state for undo and aims the palette at the new one.
    void pushState();
    RGBA* shown() { return history[current]; }

    static constexpr int states = 12;

    RGBA history[states][256];
    PaletteObject palette;
    unsigned char current = 0;
    unsigned char count = 0;
    bool locked = false;
    bool multiSelect = true;
    bool select = true;
    bool dragging = false;
    QPoint pressOffset;
    QPoint dragPos;
    short pressed = -1;
    unsigned short colorCount = 256;
    unsigned char cellSize = 12;
    unsigned char columns = 16;
    bool redistributable = false;
    PaletteWidget* q;

public slots:
    void internalPalChanging();
    void internalPalChanged();
};

} // namespace KV
