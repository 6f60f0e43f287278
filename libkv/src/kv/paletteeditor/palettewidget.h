#pragma once

#include "kv/kvglobal.h"

#include <QWidget>

#include <memory>

namespace KV {

class PaletteObject;
class PaletteWidgetPrivate;

// A grid of up to 256 colour cells: picking, drag-moving a colour to another slot, and
// the last twelve states of the colours for undo. Owners edit the colours through
// palette() and copy them back out on changed().
class KV_EXPORT PaletteWidget : public QWidget
{
    Q_OBJECT
public:
    explicit PaletteWidget(QWidget* parent = nullptr);
    ~PaletteWidget() override;

    // Both kept within 1 to 255.
    void setCellSize(int size);
    void setColumnCount(int columns);
    void setRedistributable(bool on);
    void setMultiSelect(bool on);
    bool multiSelect() const;
    void setSelect(bool on);

    // While locked no state is pushed and reset, flatten, undo and redo do nothing.
    void lock();
    void unlock();
    bool isLocked() const;

    // The object whose table is the shown state.
    PaletteObject* palette();
    const PaletteObject* palette() const;
    // All transparent black, no base state.
    void reset();
    // The shown colours become the only state.
    void flatten();
    void undo();
    void redo();

    bool isSelected(unsigned char index) const { return selection[index]; }
    // The lowest selected index, 0 when none.
    unsigned char firstSelection() const;
    void clearSelection();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Public: owners read it as the entry mask of palette operations and may write it.
    bool selection[256];

public slots:
    void setColorCount(unsigned short count);

signals:
    void changed();
    void selectionChanged();
    void colorClick(unsigned short color, Qt::MouseButton button);
    void colorDblClick(unsigned short color);
    void multiColorClick();
    void colorMoved(unsigned short from, unsigned short to);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // A click's selection change by button and modifiers.
    void clickSelect(short index, Qt::MouseButton button, Qt::KeyboardModifiers modifiers);

    friend class PaletteWidgetPrivate;
    std::unique_ptr<PaletteWidgetPrivate> d;
};

} // namespace KV
